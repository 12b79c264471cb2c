#pragma once

#include "jointinfer/connection.hpp"
#include "jointinfer/constraint.hpp"

namespace tavi {
namespace jointinfer {

/// Long and short name of one kind, as the name tables hold them.
struct KindNames {
    const char* name;
    const char* shortName;
};

/// Names of a geometry kind; an out-of-range value reads as Unknown.
const KindNames& namesOf(ConstraintGeometry::Type type);
/// Names of a constraint kind; an out-of-range value reads as Unknown.
const KindNames& namesOf(Constraint::Type type);
/// Name of a connection kind; an out-of-range value reads as "Unknown".
const char* nameOf(Connection::Type type);

/// The value itself when it is a listed kind, otherwise Unknown.
ConstraintGeometry::Type listedOrUnknown(ConstraintGeometry::Type type);
/// The value itself when it is a listed kind, otherwise Unknown.
Constraint::Type listedOrUnknown(Constraint::Type type);

/// Lower-cases the bytes of a name for the lookup tables.
std::string lookupKey(const std::string& name);

} // namespace jointinfer
} // namespace tavi
