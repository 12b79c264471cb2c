#pragma once

#include "jointinfer/constraint.hpp"

namespace tavi {
namespace jointinfer {

/// Whether the geometry is compared by its axis (every kind but a point) while the axis is
/// zero. A zero vector passes every parallel test, so such a geometry would count as alike
/// every other: redundancy removal neither drops it nor lets it drop anything.
bool lacksDirection(const ConstraintGeometry& geometry);
/// Whether either side of the constraint lacks its direction.
bool lacksDirection(const Constraint& constraint);

} // namespace jointinfer
} // namespace tavi
