#pragma once

#include <cstdint>
#include <string>

#include "modelcore/export.hpp"

namespace modelcore {

/// What a reader of a Plenra XML file carries through one file.
struct MODELCORE_API ReadHelper {
    virtual ~ReadHelper();

    /// The file's "formatVersion" text, unquoted; empty until read.
    std::string formatVersion;
    /// The file's "internalVersion"; 0 when the file has none.
    int32_t internalVersion = 0;
};

} // namespace modelcore
