/*
 * Builds one Connection of each joint or constraint kind from the group of constraints between one
 * pair of part instances. Most builders first pick a geometry to anchor on, through
 * findReferenceGeom, findOriginalGeom or the first constraint. They then build a rigid pose in
 * that geometry's instance from a point and one or two directions. connectionFromBaseTransform
 * then re-expresses that pose in the other instance's coordinates, so both frames mark one pose in
 * the assembly. The perpendicular and distance builders instead put each frame on its own
 * geometry, and the helpers in the unnamed namespace do the searching and the basis construction.
 */
#include "jointinfer/constraints2connections.hpp"

#include <cmath>

namespace tavi {
namespace jointinfer {
namespace {

using Geometry = ConstraintGeometry;

// The first geometry that satisfies `matches`, constraints in order and geometry one before
// geometry two, with the other geometry of its constraint; the outputs stay as they were when
// none matches.
template <class Match>
bool findGeometry(const std::vector<Constraint>& constraints, const Geometry*& found, const Geometry*& partner,
                  Match matches)
{
    for (const Constraint& constraint : constraints) {
        if (matches(constraint.getGeometryOne())) {
            found = &constraint.getGeometryOne();
            partner = &constraint.getGeometryTwo();
            return true;
        }
        // Each constraint's second geometry is tried only after its first fails, so of two
        // matching sides of one constraint, geometry one wins.
        if (matches(constraint.getGeometryTwo())) {
            found = &constraint.getGeometryTwo();
            partner = &constraint.getGeometryOne();
            return true;
        }
    }
    return false;
}

// Multiplies each component by factor; twoAxisBasis uses it to take the part of b along x.
Vector3_T scaled(const Vector3_T& v, double factor)
{
    return Vector3_T(v.x() * factor, v.y() * factor, v.z() * factor);
}

bool hasDirection(double length)
{
    // A NaN length fails the first test, an infinite one the second, so neither is taken for a
    // direction.
    return length > 0 && std::isfinite(length);
}

// Right-handed unit axes with x along a and y in the plane of a and b. Without a usable a or
// b (zero, not finite, or b along a) the missing axes come from a's orthogonal basis, so the
// result is always a rotation.
void twoAxisBasis(const Vector3_T& a, const Vector3_T& b, Vector3_T& x, Vector3_T& y, Vector3_T& z)
{
    const double aLength = a.norm();
    // Without a usable a, the x axis falls back to Vector3_T::I.
    x = hasDirection(aLength) ? a / aLength : Vector3_T::I;
    // Removes from b its part along x. For a = (2, 0, 0) and b = (1, 1, 0): x = (1, 0, 0), across
    // = (0, 1, 0), so y = (0, 1, 0) and z = (0, 0, 1).
    const Vector3_T across = b - scaled(x, x.dot(b));
    const double acrossLength = across.norm();
    // A nonzero remainder is not enough: b within the angle tolerance of x is rejected too, so a
    // nearly collinear b cannot tip y.
    if (hasDirection(acrossLength) && !Constraint::isParallel(x, b)) {
        y = across / acrossLength;
    } else {
        Vector3_T unused, alongX;
        // Only the first axis of the basis built around x is kept as y; z is recomputed below
        // either way.
        x.compOrthogonalBasis(y, unused, alongX);
    }
    // Taking z as x cross y, rather than from b, makes the frame right-handed.
    z = x.cross(y);
}

Transform3_T rotationAt(const Vector3_T& x, const Vector3_T& y, const Vector3_T& z, const Vector3_T& origin)
{
    // The three axes become the rotation and origin the translation.
    return Transform3_T(Quaternion_T(Matrix3x3_T(x, y, z, true)), origin);
}

bool isLineOrPlane(Geometry::Type type)
{
    return type == Geometry::Line || type == Geometry::Plane;
}

} // namespace

Frame Constraints2Connections::computeBase(const Vector3_T& position, const Vector3_T& zAxis,
                                           const std::vector<std::string>& uids) const
{
    Vector3_T x, y, z = zAxis;
    // z starts as the given axis and is also the third output, so the basis call decides the final
    // z along with x and y.
    z.compOrthogonalBasis(x, y, z);
    return Frame(rotationAt(x, y, z, position), uids);
}

Connection Constraints2Connections::connectionFromBaseTransform(Connection::Type type,
                                                                const Transform3_T& baseTransform,
                                                                const ConstraintGeometry& base,
                                                                const ConstraintGeometry& follower,
                                                                const std::vector<Constraint>& constraints) const
{
    // The same pose, expressed in the follower instance's coordinates.
    const Transform3_T followerTransform =
        follower.getTransform().inverseCompose(base.getTransform().compose(baseTransform));
    // For example, with the base instance translated by (1, 0, 0), the follower by (3, 0, 0) and
    // an identity baseTransform, the pose sits at assembly point (1, 0, 0), which is (-2, 0, 0) in
    // the follower's coordinates.
    return Connection(type, Frame(baseTransform, base.getInstUids()),
                      Frame(followerTransform, follower.getInstUids()), constraints);
}

Connection Constraints2Connections::computeConnectionAlongZAxis(Connection::Type type, const Vector3_T& position,
                                                                const Vector3_T& zAxis,
                                                                const ConstraintGeometry& base,
                                                                const ConstraintGeometry& follower,
                                                                const std::vector<Constraint>& constraints) const
{
    // The frame's z runs along zAxis at position, in the base instance's coordinates.
    const Frame baseFrame = computeBase(position, zAxis, base.getInstUids());
    return connectionFromBaseTransform(type, baseFrame.getTransform(), base, follower, constraints);
}

Connection Constraints2Connections::computeTwoAxisConnection(Connection::Type type, const Vector3_T& origin,
                                                             const Vector3_T& a, const Vector3_T& b,
                                                             const ConstraintGeometry& base,
                                                             const ConstraintGeometry& follower,
                                                             const std::vector<Constraint>& constraints) const
{
    Vector3_T x, y, z;
    // x lies along a and y in the plane of a and b, with the fallbacks of twoAxisBasis when either
    // is missing.
    twoAxisBasis(a, b, x, y, z);
    return connectionFromBaseTransform(type, rotationAt(x, y, z, origin), base, follower, constraints);
}

Connection Constraints2Connections::computeThreeAxisConnection(Connection::Type type, const Vector3_T& origin,
                                                               const Vector3_T& a, const Vector3_T& b,
                                                               const Vector3_T& c, const ConstraintGeometry& base,
                                                               const ConstraintGeometry& follower,
                                                               const std::vector<Constraint>& constraints) const
{
    // The axes are used as given, with no normalising, so the caller must pass unit, mutually
    // perpendicular, right-handed axes.
    return connectionFromBaseTransform(type, rotationAt(a, b, c, origin), base, follower, constraints);
}

void Constraints2Connections::findCurrentGeom(const std::vector<Constraint>& constraints,
                                              const ConstraintGeometry*& found, const ConstraintGeometry*& partner,
                                              ConstraintGeometry::Type type) const
{
    // Matches on the kind after normalisation; when nothing matches, found and partner keep
    // whatever the caller set.
    findGeometry(constraints, found, partner, [type](const Geometry& g) { return g.getType() == type; });
}

void Constraints2Connections::findOriginalGeom(const std::vector<Constraint>& constraints,
                                               const ConstraintGeometry*& found, const ConstraintGeometry*& partner,
                                               ConstraintGeometry::Type type) const
{
    // Matches on the kind given at construction, so a geometry that normalisation changed is still
    // found by its old kind.
    findGeometry(constraints, found, partner, [type](const Geometry& g) { return g.getOriginalType() == type; });
}

// The joint axis: a cylinder or circle first, else a line, else a plane. Without any of them
// the first constraint's geometries stand in, so that no builder reads past its input.
void Constraints2Connections::findReferenceGeom(const std::vector<Constraint>& constraints,
                                                const ConstraintGeometry*& found,
                                                const ConstraintGeometry*& partner) const
{
    const auto roundOrOriginally = [](const Geometry& g) {
        return g.getOriginalType() == Geometry::Cylinder || g.getOriginalType() == Geometry::Circle;
    };
    // Round geometries are searched across every constraint before any line is considered, so
    // their priority does not depend on constraint order.
    if (findGeometry(constraints, found, partner, roundOrOriginally))
        return;
    // Each kind is its own full pass, so a line in a later constraint beats a plane in an earlier
    // one.
    for (const Geometry::Type type : {Geometry::Line, Geometry::Plane}) {
        if (findGeometry(constraints, found, partner, [type](const Geometry& g) { return g.getOriginalType() == type; }))
            return;
    }
    // The group must not be empty here.
    found = &constraints.front().getGeometryOne();
    partner = &constraints.front().getGeometryTwo();
}

Connection Constraints2Connections::createAlongReferenceGeometry(Connection::Type type,
                                                                 const std::vector<Constraint>& constraints) const
{
    const ConstraintGeometry* reference = nullptr;
    const ConstraintGeometry* partner = nullptr;
    findReferenceGeom(constraints, reference, partner);
    // The frame sits on the reference's point with z along its axis; the reference's instance is
    // the base and its partner the follower.
    return computeConnectionAlongZAxis(type, reference->getPosition(), reference->getAxis(), *reference, *partner,
                                       constraints);
}

Connection Constraints2Connections::createCylindricalJoint(const std::vector<Constraint>& constraints) const
{
    // The cylindrical, prismatic, revolute and parallel builders differ only in the kind they pass
    // on.
    return createAlongReferenceGeometry(Connection::Cylindrical, constraints);
}

Connection Constraints2Connections::createPrismaticJoint(const std::vector<Constraint>& constraints) const
{
    return createAlongReferenceGeometry(Connection::Prismatic, constraints);
}

Connection Constraints2Connections::createRevoluteJoint(const std::vector<Constraint>& constraints) const
{
    return createAlongReferenceGeometry(Connection::Revolute, constraints);
}

Connection Constraints2Connections::createParallelConstraint(const std::vector<Constraint>& constraints) const
{
    return createAlongReferenceGeometry(Connection::Parallel, constraints);
}

Connection Constraints2Connections::createPlanarJoint(const std::vector<Constraint>& constraints) const
{
    const ConstraintGeometry* plane = nullptr;
    const ConstraintGeometry* partner = nullptr;
    // Uses the original kind, so a plane that normalisation turned into another kind still anchors
    // the frame.
    findOriginalGeom(constraints, plane, partner, Geometry::Plane);
    // Null means no plane matched, because findOriginalGeom leaves the outputs untouched in that
    // case.
    if (plane == nullptr)
        findReferenceGeom(constraints, plane, partner);
    return computeConnectionAlongZAxis(Connection::Planar, plane->getPosition(), plane->getAxis(), *plane, *partner,
                                       constraints);
}

// Each frame stays on its own geometry, so the two frames need not coincide.
Connection Constraints2Connections::createPerpendicularConstraint(const std::vector<Constraint>& constraints) const
{
    const ConstraintGeometry* reference = nullptr;
    const ConstraintGeometry* partner = nullptr;
    findReferenceGeom(constraints, reference, partner);
    // Each frame's z runs along its own geometry's axis, expressed in that geometry's own
    // instance.
    return Connection(Connection::Perpendicular,
                      computeBase(reference->getPosition(), reference->getAxis(), reference->getInstUids()),
                      computeBase(partner->getPosition(), partner->getAxis(), partner->getInstUids()), constraints);
}

Connection Constraints2Connections::createSphericalJoint(const std::vector<Constraint>& constraints) const
{
    const ConstraintGeometry& one = constraints.front().getGeometryOne();
    const ConstraintGeometry& two = constraints.front().getGeometryTwo();
    // Only the first constraint is read: the frame has no rotation and sits at geometry one's
    // point.
    return connectionFromBaseTransform(Connection::Spherical, Transform3_T(one.getPosition()), one, two,
                                       constraints);
}

// Each frame sits at its own point, neither re-expressed in the other instance.
Connection Constraints2Connections::createDistanceConstraint(const std::vector<Constraint>& constraints) const
{
    const ConstraintGeometry& one = constraints.front().getGeometryOne();
    const ConstraintGeometry& two = constraints.front().getGeometryTwo();
    // Both frames have identity rotation.
    return Connection(Connection::Distance, Frame(Transform3_T(one.getPosition()), one.getInstUids()),
                      Frame(Transform3_T(two.getPosition()), two.getInstUids()), constraints);
}

Connection Constraints2Connections::createWeldJoint(const std::vector<Constraint>& constraints) const
{
    const ConstraintGeometry& one = constraints.front().getGeometryOne();
    const ConstraintGeometry& two = constraints.front().getGeometryTwo();
    // The first constraint's geometry one anchors the frame, with z along its axis.
    return computeConnectionAlongZAxis(Connection::Weld, one.getPosition(), one.getAxis(), one, two, constraints);
}

// One perpendicular constraint gives the two axes, one point coincidence the origin. Every
// value is read on one instance, whichever order each constraint lists its instances in.
Connection Constraints2Connections::createUniversalJoint(const std::vector<Constraint>& constraints) const
{
    // The group needs at least two constraints.
    const Constraint& first = constraints[0];
    const Constraint& second = constraints[1];
    const ConstraintGeometry& firstOne = first.getGeometryOne();
    const ConstraintGeometry& firstTwo = first.getGeometryTwo();
    // A line or plane in the second constraint makes it the perpendicular constraint, and the
    // first the coincidence that gives the origin at geometry one's point.
    if (isLineOrPlane(second.getGeometryOne().getType())) {
        // Throws when the second constraint has no side on firstOne's instance, so the axis is
        // read in that instance's coordinates.
        const ConstraintGeometry& axisHere = second.geometryOn(firstOne);
        const ConstraintGeometry& axisThere = second.partnerOf(axisHere);
        // The other side's axis is carried from its instance's coordinates into axisHere's, so a
        // and b are compared in one frame.
        const Vector3_T b =
            axisHere.getTransform().inverseCompose(axisThere.getTransform()).xformDir(axisThere.getAxis());
        return computeTwoAxisConnection(Connection::Universal, firstOne.getPosition(), axisHere.getAxis(), b,
                                        firstOne, firstTwo, constraints);
    }
    // Here the first constraint is the perpendicular: geometry two's axis is carried into geometry
    // one's coordinates.
    const Vector3_T b = firstOne.getTransform().inverseCompose(firstTwo.getTransform()).xformDir(firstTwo.getAxis());
    const ConstraintGeometry& pointHere = second.geometryOn(firstOne);
    // The point is taken on firstOne's instance, so the origin and both axes share one instance's
    // coordinates, and that point's side is the base.
    return computeTwoAxisConnection(Connection::Universal, pointHere.getPosition(), firstOne.getAxis(), b, pointHere,
                                    second.partnerOf(pointHere), constraints);
}

} // namespace jointinfer
} // namespace tavi
