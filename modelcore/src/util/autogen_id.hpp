#pragma once

// The node identifier of a frame the model attaches by itself.

#include <string>

namespace modelcore {

/// "<owner>::<name>(AUTOGEN)", built in one buffer: conversions make several
/// for every body and joint.
inline std::string autogenNodeID(const std::string &owner, const std::string &name)
{
    static const char kSeparator[] = "::";
    static const char kAutogen[] = "(AUTOGEN)";
    std::string id;
    id.reserve(owner.size() + name.size() + sizeof kSeparator + sizeof kAutogen);
    id.append(owner).append(kSeparator).append(name).append(kAutogen);
    return id;
}

} // namespace modelcore
