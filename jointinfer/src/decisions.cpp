/*
 * Decides which joint a group of constraints between two instances forms. Each constraint is
 * reduced to a code string and the group to the set of its codes, so repeated codes collapse. A
 * group of one, two or three constraints is matched against a map or a table of exact code sets,
 * and the matching rule picks the joint type, origin and axis from the geometry. Values of later
 * constraints are read on the instance of the first constraint's geometry one through geometryOn,
 * which throws a std::string if that instance is absent. A group that no rule recognises becomes a
 * weld whose status tells why.
 */
#include "jointinfer/constraints2connections.hpp"

#include <initializer_list>
#include <set>

namespace tavi {
namespace jointinfer {
namespace {

using Geometry = ConstraintGeometry;
using CodeSet = std::set<std::string>;

// A set, so two "PlnPlnPl" constraints give just {"PlnPlnPl"}; that is why some rows list a single
// code for a pair.
CodeSet codeSetOf(const std::vector<Constraint>& constraints)
{
    CodeSet codes;
    for (const Constraint& constraint : constraints)
        codes.insert(constraint.getConstraintType());
    return codes;
}

// Every set of one code from each list: "one of these with one of those".
std::vector<CodeSet> oneOfEach(std::initializer_list<std::initializer_list<const char*>> lists)
{
    // Starts from one empty set and multiplies it by each list: {{"A", "B"}, {"C"}} gives {A, C}
    // and {B, C}. An empty inner list leaves no sets at all.
    std::vector<CodeSet> sets = {CodeSet()};
    for (const auto& list : lists) {
        std::vector<CodeSet> grown;
        for (const CodeSet& set : sets) {
            for (const char* code : list) {
                CodeSet larger = set;
                larger.insert(code);
                grown.push_back(larger);
            }
        }
        sets.swap(grown);
    }
    return sets;
}

std::vector<CodeSet> joined(std::vector<CodeSet> first, const std::vector<CodeSet>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

enum class TwoRule {
    AxisDecides,
    PrismaticOnReference,
    CoaxialLines,
    PrismaticAlongAxial,
    RevoluteOnReference,
    CrossingPlanes,
    RectangularOnCoincident,
    RectangularOnDistance,
    CartesianOfTwo,
    Universal,
    RevoluteThroughPoints,
    RevoluteAtPointOnPlane,
    RevoluteBetweenPointsOnPlane,
    RigidPoints,
};

struct TwoRow {
    TwoRule rule;
    std::vector<CodeSet> sets;
};

// The decisions for two constraints, tried in order; the first row whose code sets hold the
// group's code set decides (the crossing-planes row may pass the decision on).
const std::vector<TwoRow>& twoConstraintRows()
{
    static const std::vector<TwoRow> rows = {
        {TwoRule::AxisDecides,
         {{"PlnPlnCn", "LinLinCn"}, {"PlnPlnDt", "LinLinCn"}, {"PlnPlnCn", "CylCylCc"}, {"PlnPlnDt", "CylCylCc"}}},
        {TwoRule::PrismaticOnReference, oneOfEach({{"PlnPlnPl", "PlnPlnPp", "PlnPlnAn"}, {"LinLinCn", "CylCylCc"}})},
        {TwoRule::CoaxialLines, {{"LinLinCn"}, {"CylCylCc", "LinLinCn"}, {"CylCylCc"}}},
        {TwoRule::PrismaticAlongAxial, oneOfEach({{"LinLinPl", "LinLinPp", "LinLinAn"}, {"LinLinCn", "CylCylCc"}})},
        {TwoRule::RevoluteOnReference, oneOfEach({{"PntPntCn", "PntPntDt"}, {"LinLinCn", "CylCylCc"}})},
        {TwoRule::CrossingPlanes, {{"PlnPlnCn"}, {"PlnPlnDt", "PlnPlnCn"}, {"PlnPlnDt"}}},
        {TwoRule::RectangularOnCoincident, oneOfEach({{"PlnPlnPl", "PlnPlnPp", "PlnPlnAn", "LinLinPl"}, {"PlnPlnCn"}})},
        {TwoRule::RectangularOnDistance, oneOfEach({{"PlnPlnPl", "PlnPlnPp", "PlnPlnAn", "LinLinPl"}, {"PlnPlnDt"}})},
        {TwoRule::CartesianOfTwo, {{"PlnPlnPl"}}},
        {TwoRule::Universal, {{"LinLinPp", "PntPntCn"}, {"PlnPlnPp", "PntPntCn"}}},
        {TwoRule::RevoluteThroughPoints, {{"PntPntCn"}}},
        {TwoRule::RevoluteAtPointOnPlane, oneOfEach({{"PlnPlnCn", "PlnPlnDt", "PlnPlnPl"}, {"PntPntCn"}})},
        {TwoRule::RevoluteBetweenPointsOnPlane, oneOfEach({{"PlnPlnCn", "PlnPlnDt", "PlnPlnPl"}, {"PntPntDt"}})},
        {TwoRule::RigidPoints, {{"PntPntRg"}}},
    };
    return rows;
}

// Three constraints that hold the two instances together become a weld.
const std::vector<CodeSet>& threeConstraintWeldSets()
{
    // Checked before anything else in processThree. The single-code sets cover three constraints
    // that all share one code, such as three point coincidences.
    static const std::vector<CodeSet> sets = joined(
        joined({{"LinLinCn", "PlnPlnCn"},
                {"LinLinCn", "PlnPlnCn", "PlnPlnDt"},
                {"CylCylCc", "PlnPlnCn"},
                {"CylCylCc", "PlnPlnCn", "PlnPlnDt"}},
               oneOfEach({{"LinLinCn", "CylCylCc"}, {"PlnPlnCn", "PlnPlnDt"}, {"PlnPlnAn", "PlnPlnPl"}})),
        {{"PntPntCn", "PlnPlnCn"},
         {"PntPntCn"},
         {"PlnPlnCn"},
         {"PlnPlnCn", "PlnPlnDt"},
         {"PlnPlnDt"},
         {"LinLinCn", "PlnPlnCn", "PlnPlnPp"},
         {"CylCylCc", "PlnPlnCn", "PlnPlnPp"}});
    return sets;
}

// Exact equality: a group whose set has an extra code matches no row that lacks that code.
bool holds(const std::vector<CodeSet>& sets, const CodeSet& codes)
{
    for (const CodeSet& set : sets) {
        if (set == codes)
            return true;
    }
    return false;
}

bool isAxial(const Constraint& constraint)
{
    const std::string code = constraint.getConstraintType();
    return code == "LinLinCn" || code == "CylCylCc";
}

Vector3_T midpoint(const Vector3_T& a, const Vector3_T& b)
{
    return (a + b) / 2;
}

} // namespace

Connection Constraints2Connections::processSingle(const std::vector<Constraint>& constraints) const
{
    // Only the first constraint's code is looked up, and front() needs the group to be non-empty.
    const auto found = s_zMapSingle.find(constraints.front().getConstraintType());
    if (found == s_zMapSingle.end())
        return processGeneral(constraints);
    switch (found->second) {
    case Connection::Spherical:
        return createSphericalJoint(constraints);
    case Connection::Cylindrical:
        return createCylindricalJoint(constraints);
    case Connection::Revolute:
        return createRevoluteJoint(constraints);
    case Connection::Planar:
        return createPlanarJoint(constraints);
    case Connection::Parallel:
        return createParallelConstraint(constraints);
    case Connection::Perpendicular:
        return createPerpendicularConstraint(constraints);
    case Connection::Distance:
        return createDistanceConstraint(constraints);
    case Connection::Weld:
        return createWeldJoint(constraints);
    default:
        // Telescoping has no builder.
        return processGeneral(constraints);
    }
}

// Every value of the second constraint is read on the instance of the first constraint's
// geometry one (or, for the other instance, on its geometry two), whichever order the second
// constraint lists its instances in.
Connection Constraints2Connections::processTwo(const std::vector<Constraint>& constraints) const
{
    // Indexes 0 and 1 are used unchecked, so the group needs at least two constraints.
    const Constraint& a = constraints[0];
    const Constraint& b = constraints[1];
    const ConstraintGeometry& a1 = a.getGeometryOne();
    const ConstraintGeometry& a2 = a.getGeometryTwo();
    // geometryOn throws a std::string when b has no geometry on a1's instance.
    const ConstraintGeometry& bk = b.geometryOn(a1);
    const ConstraintGeometry& bOther = b.partnerOf(bk);
    const CodeSet codes = codeSetOf(constraints);

    for (const TwoRow& row : twoConstraintRows()) {
        if (!holds(row.sets, codes))
            continue;
        switch (row.rule) {
        // Reached for a plane pair plus an axial pair. Axes that are parallel give a revolute
        // joint, perpendicular axes a prismatic joint, and any angle in between a weld.
        case TwoRule::AxisDecides:
            if (Constraint::isParallel(a1.getAxis(), bk.getAxis()))
                return createRevoluteJoint(constraints);
            if (Constraint::isOrthogonal(a1.getAxis(), bk.getAxis()))
                return createPrismaticJoint(constraints);
            return createWeldJoint(constraints);
        case TwoRule::PrismaticOnReference:
            return createPrismaticJoint(constraints);
        case TwoRule::CoaxialLines:
            // Non-parallel axes give a weld. With parallel axes, a point of one line lying on the
            // other gives a cylindrical joint; parallel lines that do not touch give a prismatic
            // joint.
            if (!Constraint::isParallel(a1.getAxis(), bk.getAxis()))
                return createWeldJoint(constraints);
            if (Constraint::isPointOnLine(a1.getPosition(), a1.getAxis(), bk.getPosition()) ||
                Constraint::isPointOnLine(a2.getPosition(), a2.getAxis(), bOther.getPosition()))
                return createCylindricalJoint(constraints);
            return createPrismaticJoint(constraints);
        case TwoRule::PrismaticAlongAxial: {
            // The slide follows the axial constraint's line, whichever of a and b carries it.
            const ConstraintGeometry& axis = isAxial(a) ? a1 : bk;
            return computeConnectionAlongZAxis(Connection::Prismatic, axis.getPosition(), axis.getAxis(), a1, a2,
                                               constraints);
        }
        case TwoRule::RevoluteOnReference:
            return createRevoluteJoint(constraints);
        // Two crossing planes meet in a line along the cross product of their normals; for
        // example, normals (1, 0, 0) and (0, 1, 0) give (0, 0, 1). The origin comes from a1 if a
        // is the coincidence, else from bk.
        case TwoRule::CrossingPlanes: {
            if (Constraint::isParallel(a1.getAxis(), bk.getAxis()))
                continue; // parallel planes leave the decision to the later rows
            const Vector3_T& position = a.getType() == Constraint::Coincident ? a1.getPosition() : bk.getPosition();
            return computeConnectionAlongZAxis(Connection::Prismatic, position, a1.getAxis().cross(bk.getAxis()), a1,
                                               a2, constraints);
        }
        case TwoRule::RectangularOnCoincident:
        case TwoRule::RectangularOnDistance: {
            const Constraint::Type onFirst =
                row.rule == TwoRule::RectangularOnCoincident ? Constraint::Coincident : Constraint::Distance;
            // The plane comes from a if a has the row's type, else from b. The joint's z axis is
            // that plane's normal.
            const ConstraintGeometry& plane = a.getType() == onFirst ? a1 : bk;
            return computeConnectionAlongZAxis(Connection::Rectangular, plane.getPosition(), plane.getAxis(), a1, a2,
                                               constraints);
        }
        case TwoRule::CartesianOfTwo:
            // The origin is halfway between the two constraints' positions on one instance, and
            // the axes are the fixed I, J and K.
            return computeThreeAxisConnection(Connection::Cartesian, midpoint(a1.getPosition(), bk.getPosition()),
                                              Vector3_T::I, Vector3_T::J, Vector3_T::K, a1, a2, constraints);
        case TwoRule::Universal:
            return createUniversalJoint(constraints);
        case TwoRule::RevoluteThroughPoints: {
            // The axis runs from a1's point to bk's: points (0, 0, 0) and (0, 0, 2) give origin
            // (0, 0, 1) and axis (0, 0, 2).
            const Vector3_T& q = bk.getPosition();
            return computeConnectionAlongZAxis(Connection::Revolute, midpoint(a1.getPosition(), q),
                                               q - a1.getPosition(), a1, a2, constraints);
        }
        case TwoRule::RevoluteAtPointOnPlane:
        case TwoRule::RevoluteBetweenPointsOnPlane: {
            const ConstraintGeometry* point = nullptr;
            const ConstraintGeometry* partner = nullptr;
            findCurrentGeom(constraints, point, partner, Geometry::Point);
            // The plane constraint is the one that does not hold the point; its normal is read
            // on the point's instance.
            const Constraint& planes = &a.getGeometryOne() == point || &a.getGeometryTwo() == point ? b : a;
            const Vector3_T& normal = planes.geometryOn(*point).getAxis();
            Vector3_T origin = point->getPosition();
            if (row.rule == TwoRule::RevoluteBetweenPointsOnPlane) {
                // Each point is mapped through its own geometry's transform, the two are averaged,
                // and the midpoint is mapped back into the point's frame, so the origin sits
                // halfway between the points.
                const Vector3_T here = point->getTransform().xformPoint(point->getPosition());
                const Vector3_T there = partner->getTransform().xformPoint(partner->getPosition());
                origin = point->getTransform().inverseXformPoint(midpoint(here, there));
            }
            return computeConnectionAlongZAxis(Connection::Revolute, origin, normal, *point, *partner, constraints);
        }
        case TwoRule::RigidPoints:
            return createWeldJoint(constraints);
        }
    }
    // Also reached when crossing planes turn out parallel. No later row holds {"PlnPlnCn"},
    // {"PlnPlnDt", "PlnPlnCn"} or {"PlnPlnDt"}, so such a pair ends as a processGeneral weld.
    return processGeneral(constraints);
}

Connection Constraints2Connections::processThree(const std::vector<Constraint>& constraints) const
{
    const CodeSet codes = codeSetOf(constraints);
    if (holds(threeConstraintWeldSets(), codes))
        return createWeldJoint(constraints);
    // Matches only when every constraint in the group has the code "PlnPlnPl", since any other
    // code would add to the set.
    if (codes == CodeSet{"PlnPlnPl"}) {
        const ConstraintGeometry& a1 = constraints[0].getGeometryOne();
        // b and c are read on a1's instance, so all three positions share a frame: a1 (0, 0, 0), b
        // (4, 0, 0) and c (0, 4, 0) give origin (1, 2, 0).
        const Vector3_T& b = constraints[1].geometryOn(a1).getPosition();
        const Vector3_T& c = constraints[2].geometryOn(a1).getPosition();
        // Weights of one quarter, one quarter and one half.
        const Vector3_T origin = midpoint(midpoint(a1.getPosition(), b), c);
        return computeThreeAxisConnection(Connection::Cartesian, origin, Vector3_T::I, Vector3_T::J, Vector3_T::K,
                                          a1, constraints[0].getGeometryTwo(), constraints);
    }
    return processGeneral(constraints);
}

// A weld stands in for a group that no rule recognises; the status says why.
Connection Constraints2Connections::processGeneral(const std::vector<Constraint>& constraints) const
{
    Connection connection = createWeldJoint(constraints);
    bool unknownConstraint = false;
    bool unknownGeometry = false;
    for (const Constraint& constraint : constraints) {
        unknownConstraint = unknownConstraint || constraint.getType() == Constraint::Unknown;
        unknownGeometry = unknownGeometry || constraint.getGeometryOne().getType() == Geometry::Unknown ||
                          constraint.getGeometryTwo().getType() == Geometry::Unknown;
    }
    // The whole group is scanned, and an unknown constraint type outranks an unknown geometry. A
    // group with one constraint of each gives UnsupportedConstraint; a group with neither is
    // marked Unsolved.
    connection.setConstraintsToConnectionStatus(unknownConstraint ? Connection::UnsupportedConstraint
                                                : unknownGeometry ? Connection::UnsupportedGeometry
                                                                  : Connection::Unsolved);
    return connection;
}

} // namespace jointinfer
} // namespace tavi
