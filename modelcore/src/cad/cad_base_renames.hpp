#pragma once

#include <cstdint>

namespace modelcore {

/// Grows whenever a CAD object's name changes after construction, so that
/// lookups by name kept beside a list know when to rebuild themselves.
std::uint64_t cadRenameCount();

} // namespace modelcore
