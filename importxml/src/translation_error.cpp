/*
 * Builds one report entry for a constraint or joint that could not be translated. The entry is
 * three labelled lines (instance paths, name, details) followed by a rule of dashes, and each ends
 * in a line feed. Entries can therefore be concatenated straight into one report. No text is
 * escaped.
 */
#include "importxml/translation_error.hpp"

namespace {

// Number of dashes in the closing rule. The line feed after it is not counted.
constexpr std::size_t kRuleLength = 81;

} // namespace

std::string FormatTranslationError(const std::vector<std::string> &instancePaths,
                                   const std::string &name,
                                   const std::string &details,
                                   bool isConstraint)
{
    const char *instancesLabel = isConstraint ? "Constrained Instances: " : "Jointed Instances: ";
    const char *nameLabel = isConstraint ? "Constraint Name: " : "Joint Name: ";

    std::string entry;
    // Only a capacity hint. Paths longer than the slack still work, because += grows the string.
    entry.reserve(128 + name.size() + details.size() + kRuleLength);
    entry += instancesLabel;
    // An empty path list prints the bare word Unknown, unquoted. An empty path inside a non-empty
    // list still prints as ''.
    if (instancePaths.empty()) {
        entry += "Unknown";
    } else {
        for (std::size_t index = 0; index < instancePaths.size(); ++index) {
            if (index > 0)
                entry += ", ";
            entry += '\'';
            entry += instancePaths[index];
            entry += '\'';
        }
    }
    entry += '\n';
    entry += nameLabel;
    entry += name;
    entry += '\n';
    entry += "Error Details: ";
    entry += details;
    entry += '\n';
    entry.append(kRuleLength, '-');
    entry += '\n';
    return entry;
}
