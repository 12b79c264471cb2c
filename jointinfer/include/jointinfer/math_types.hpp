#pragma once

#include "geomath/math3d.hpp"

namespace tavi {
namespace jointinfer {

/// Point or direction in the coordinates of one part instance.
using Vector3_T = math3d::Vector3_T<tav_math::comp_trace::Numeric>;
/// Rotation as a unit quaternion.
using Quaternion_T = math3d::Quaternion_T<tav_math::comp_trace::Numeric>;
/// Rotation as a 3-by-3 matrix.
using Matrix3x3_T = math3d::Matrix3x3_T<tav_math::comp_trace::Numeric>;
/// Rigid pose: rotation, then translation.
using Transform3_T = math3d::Transform3_T<tav_math::comp_trace::Numeric>;

} // namespace jointinfer
} // namespace tavi
