#pragma once

// Two part instances at non-trivial poses, and features placed on them in assembly
// coordinates, so that every test sees local coordinates that differ from the assembly's.

#include "jointinfer/constraint.hpp"
#include "jointinfer/connection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace fixture {

using tavi::jointinfer::Constraint;
using tavi::jointinfer::ConstraintGeometry;
using tavi::jointinfer::Frame;
using tavi::jointinfer::Quaternion_T;
using tavi::jointinfer::Transform3_T;
using tavi::jointinfer::Vector3_T;

inline Quaternion_T rotationAbout(const Vector3_T& axis, double angle)
{
    const Vector3_T unit = axis / axis.norm();
    const double s = std::sin(angle / 2);
    return Quaternion_T(std::cos(angle / 2), unit.x() * s, unit.y() * s, unit.z() * s);
}

inline Transform3_T poseA()
{
    return Transform3_T(rotationAbout(Vector3_T(1, 2, 3), 0.8), Vector3_T(1, -2, 0.5));
}

inline Transform3_T poseB()
{
    return Transform3_T(rotationAbout(Vector3_T(-1, 0.5, 2), 2.1), Vector3_T(4, 3, -1));
}

inline const std::vector<std::string>& uidsA()
{
    static const std::vector<std::string> uids = {"Root", "PartA:1"};
    return uids;
}

inline const std::vector<std::string>& uidsB()
{
    static const std::vector<std::string> uids = {"Root", "PartB:1"};
    return uids;
}

/// The direction carried back from assembly into a pose's local coordinates.
inline Vector3_T localDirection(const Transform3_T& pose, const Vector3_T& direction)
{
    return Transform3_T(pose.rotation(), Vector3_T()).inverseXformPoint(direction);
}

/// A feature given in assembly coordinates, stored in the local coordinates of an instance.
inline ConstraintGeometry placed(ConstraintGeometry::Type type, const Transform3_T& pose,
                                 const std::vector<std::string>& uids, const Vector3_T& position,
                                 const Vector3_T& axis = Vector3_T::K)
{
    return ConstraintGeometry(type, uids, pose, pose.inverseXformPoint(position), localDirection(pose, axis));
}

inline ConstraintGeometry onA(ConstraintGeometry::Type type, const Vector3_T& position,
                              const Vector3_T& axis = Vector3_T::K)
{
    return placed(type, poseA(), uidsA(), position, axis);
}

inline ConstraintGeometry onB(ConstraintGeometry::Type type, const Vector3_T& position,
                              const Vector3_T& axis = Vector3_T::K)
{
    return placed(type, poseB(), uidsB(), position, axis);
}

/// A joint axis through a centre, and directions perpendicular to it and to each other.
const Vector3_T kCentre(0.3, -0.4, 1.2);
const Vector3_T kAxis = Vector3_T(1, 2, -1) / std::sqrt(6.0);
const Vector3_T kAcross = Vector3_T(1, 0, 1) / std::sqrt(2.0);
const Vector3_T kThird = kAxis.cross(kAcross);

inline Vector3_T times(const Vector3_T& v, double factor)
{
    return Vector3_T(v.x() * factor, v.y() * factor, v.z() * factor);
}

inline Vector3_T midpoint(const Vector3_T& a, const Vector3_T& b)
{
    return (a + b) / 2;
}

inline void expectNear(const Vector3_T& expected, const Vector3_T& actual, double within = 1e-9)
{
    EXPECT_NEAR(expected.x(), actual.x(), within);
    EXPECT_NEAR(expected.y(), actual.y(), within);
    EXPECT_NEAR(expected.z(), actual.z(), within);
}

/// Whether two directions are parallel or opposite within a rounding tolerance.
inline void expectAlong(const Vector3_T& expected, const Vector3_T& actual)
{
    const Vector3_T a = expected / expected.norm();
    const Vector3_T b = actual / actual.norm();
    EXPECT_NEAR(0.0, a.cross(b).norm(), 1e-9) << "(" << b.x() << ", " << b.y() << ", " << b.z() << ")";
}

/// Whether two transforms carry points alike.
inline void expectSamePose(const Transform3_T& expected, const Transform3_T& actual)
{
    for (const Vector3_T& p : {Vector3_T(), Vector3_T::I, Vector3_T::J, Vector3_T::K})
        expectNear(expected.xformPoint(p), actual.xformPoint(p));
}

/// A frame's pose in assembly coordinates, carried by the transform of the geometry's instance.
inline Transform3_T inAssembly(const ConstraintGeometry& instance, const Frame& frame)
{
    return instance.getTransform().compose(frame.getTransform());
}

/// The frame's z axis in its instance's coordinates.
inline Vector3_T zAxisOf(const Frame& frame)
{
    return frame.getTransform().xformDir(Vector3_T::K);
}

} // namespace fixture
