#pragma once

#include <string>
#include <vector>

#include "importxml/export.hpp"

/// One error-report entry for a constraint (isConstraint) or a joint that
/// could not be carried over unchanged: four lines, each ending in a line
/// feed, the last a rule of 81 hyphens. An empty path list shows as
/// "Unknown"; nothing is escaped or shortened.
IMPORTXML_API std::string FormatTranslationError(const std::vector<std::string> &instancePaths,
                                                 const std::string &name,
                                                 const std::string &details,
                                                 bool isConstraint);
