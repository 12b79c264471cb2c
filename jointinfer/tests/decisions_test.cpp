/*
 * Runs Constraints2Connections end to end. Each case feeds constraints between the fixture's
 * instances A and B, runs computeConnections and takes the single connection produced. It then
 * checks the type, the status, how many constraints are kept and kept as originals, which instance
 * holds the base frame, and where that frame sits. Cases grow from single constraints, looked up
 * by pair code in a table, through pairs and triples that combine into joints, to redundant
 * constraints dropped before the decision. checkCase also requires the base and follower frames,
 * mapped through their instance poses, to meet in one assembly pose.
 */
#include "fixture.hpp"
#include "test_access.hpp"

#include "jointinfer/constraints2connections.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace tavi {
namespace jointinfer {
namespace {

using namespace fixture;
using G = ConstraintGeometry;
using C = Constraint;

// Halfway between kAxis and kAcross, used where a direction has to be neither parallel nor
// perpendicular to those two.
const Vector3_T kOblique = (kAxis + kAcross) / std::sqrt(2.0);
// Zero vector; in a Case it switches the origin or axis check off.
const Vector3_T kNone;

Vector3_T opposite(const Vector3_T& v)
{
    return times(v, -1);
}

Connection inferOne(const std::vector<Constraint>& constraints)
{
    Constraints2Connections engine;
    // Constraints are added in the caller's order; when nothing is dropped, the kept list follows
    // that order.
    for (const Constraint& constraint : constraints)
        engine.add(constraint);
    engine.computeConnections();
    // Every case here describes one joint between A and B, so exactly one connection is expected.
    EXPECT_EQ(1u, engine.getConnections().size());
    return engine.getConnections().front();
}

// Frequently used constraints between the two rotated instances A and B.
C concentric(const Vector3_T& at, const Vector3_T& axis, const char* name = "concentric")
{
    // Coaxial cylinders whose B side sits one axis step further along, so the pair is concentric
    // without sharing a position.
    return C(C::Concentric, name, onA(G::Cylinder, at, axis), onB(G::Cylinder, at + axis, axis));
}

C mate(const Vector3_T& at, const Vector3_T& normal, const char* name = "mate")
{
    // The B plane sits kThird away and faces the other way, as two mated faces do.
    return C(C::Coincident, name, onA(G::Plane, at, normal), onB(G::Plane, at + kThird, opposite(normal)));
}

C mateReversed(const Vector3_T& at, const Vector3_T& normal, const char* name = "mate")
{
    // The same planes as mate, but with B listed first, to check that side order does not change
    // the outcome.
    return C(C::Coincident, name, onB(G::Plane, at + kThird, opposite(normal)), onA(G::Plane, at, normal));
}

C axisLine(const Vector3_T& at, const Vector3_T& axis, const char* name = "axis")
{
    // The B line starts three axis steps further along the same line, so the two lines coincide
    // without sharing a start point.
    return C(C::Coincident, name, onA(G::Line, at, axis), onB(G::Line, at + times(axis, 3), axis));
}

C points(const Vector3_T& at, const char* name = "points")
{
    return C(C::Coincident, name, onA(G::Point, at), onB(G::Point, at));
}

C planesAt(C::Type type, const Vector3_T& onFirst, const Vector3_T& onSecond, const Vector3_T& normal,
           const char* name = "planes")
{
    // Both planes share one normal; the caller picks the constraint kind and the point each plane
    // passes through.
    return C(type, name, onA(G::Plane, onFirst, normal), onB(G::Plane, onSecond, normal));
}

// Any leaves the base instance unchecked, for cases where either side may take it.
enum class Base { A, B, Any };

struct Case {
    const char* what;
    std::vector<Constraint> constraints;
    Connection::Type type;
    Connection::ConstraintsToConnectionStatus status;
    Base base;
    Vector3_T origin; // assembly coordinates; zero: not checked
    Vector3_T zAxis;  // assembly coordinates; zero: not checked
    // Number of constraints the connection keeps after redundant ones are dropped.
    std::size_t used;
};

void checkCase(const Case& c)
{
    SCOPED_TRACE(c.what);
    const Connection connection = inferOne(c.constraints);
    EXPECT_EQ(c.type, connection.getType()) << connection.getTypeName();
    EXPECT_EQ(c.status, connection.getConstraintsToConnectionStatus());
    EXPECT_EQ(c.used, connection.getConstraints().size());
    // However many are dropped, the originals have to keep every constraint that was given.
    EXPECT_EQ(c.constraints.size(), JointinferTestAccess::originalConstraints(connection).size());

    // The base instance is recognised by its uid list, and the follower must then be the other
    // instance.
    const bool baseOnA = connection.getBaseFrame().getInstUids() == uidsA();
    if (c.base != Base::Any) {
        EXPECT_EQ(c.base == Base::A, baseOnA);
    }
    const Transform3_T basePose = baseOnA ? poseA() : poseB();
    const Transform3_T followerPose = baseOnA ? poseB() : poseA();
    EXPECT_EQ(baseOnA ? uidsB() : uidsA(), connection.getFollowerFrame().getInstUids());
    // Frame transforms are local to their instance. Composing each with its instance pose gives
    // the joint frame in the assembly, where base and follower must agree.
    const Transform3_T base = basePose.compose(connection.getBaseFrame().getTransform());
    expectSamePose(base, followerPose.compose(connection.getFollowerFrame().getTransform()));
    // A zero expectation skips its check; the z check compares the base frame's z direction with
    // the expected axis.
    if (c.origin.norm2() > 0)
        expectNear(c.origin, base.xformPoint(Vector3_T()));
    if (c.zAxis.norm2() > 0)
        expectAlong(c.zAxis, base.xformDir(Vector3_T::K));
}

TEST(Decisions, SingleConstraints)
{
    // A lone constraint is decided by its pair code. A tabled code with no builder, such as point
    // on line, and a code absent from the table, such as a tangent, both give Weld Unsolved. An
    // unknown constraint or geometry kind gives Weld with the matching Unsupported status, and an
    // unknown constraint wins over unknown geometry. For a line paired with a cylinder or circle
    // on B, the base moves to B at that feature.
    const Case cases[] = {
        {"two coincident circles turn", {C(C::Coincident, "m", onA(G::Circle, kCentre, kAxis), onB(G::Circle, kCentre, kAxis))},
         Connection::Revolute, Connection::Solved, Base::A, kCentre, kAxis, 1},
        {"two coincident lines slide and turn", {axisLine(kCentre, kAxis)}, Connection::Cylindrical,
         Connection::Solved, Base::A, kCentre, kAxis, 1},
        {"concentric cylinders", {concentric(kCentre, kAxis)}, Connection::Cylindrical, Connection::Solved, Base::A,
         kCentre, kAxis, 1},
        {"one plane mate", {mate(kCentre, kAxis)}, Connection::Planar, Connection::Solved, Base::A, kCentre, kAxis,
         1},
        {"coincident spheres", {C(C::Coincident, "m", onA(G::Sphere, kCentre), onB(G::Sphere, kCentre))},
         Connection::Spherical, Connection::Solved, Base::A, kCentre, kNone, 1},
        {"concentric spheres", {C(C::Concentric, "m", onA(G::Sphere, kCentre), onB(G::Sphere, kCentre))},
         Connection::Spherical, Connection::Solved, Base::A, kCentre, kNone, 1},
        {"parallel planes", {planesAt(C::Parallel, kCentre, kCentre + kAcross, kAxis)}, Connection::Parallel,
         Connection::Solved, Base::A, kCentre, kAxis, 1},
        {"rigid points", {C(C::Rigid, "m", onA(G::Point, kCentre, kAxis), onB(G::Point, kCentre, kAxis))},
         Connection::Weld, Connection::Solved, Base::A, kCentre, kAxis, 1},
        {"point on a line has no builder",
         {C(C::Coincident, "m", onA(G::Point, kCentre), onB(G::Line, kCentre, kAxis))}, Connection::Weld,
         Connection::Unsolved, Base::A, kCentre, kNone, 1},
        {"tangent plane and cylinder are not in the table",
         {C(C::Tangent, "m", onA(G::Plane, kCentre, kAxis), onB(G::Cylinder, kCentre, kAcross))}, Connection::Weld,
         Connection::Unsolved, Base::A, kCentre, kAxis, 1},
        {"unknown constraint kind",
         {C(C::getType("gear"), "m", onA(G::Cylinder, kCentre, kAxis), onB(G::Cylinder, kCentre, kAxis))},
         Connection::Weld, Connection::UnsupportedConstraint, Base::A, kCentre, kAxis, 1},
        {"unknown geometry kind",
         {C(C::Coincident, "m", onA(G::getType("spline"), kCentre, kAxis), onB(G::Plane, kCentre, kAxis))},
         Connection::Weld, Connection::UnsupportedGeometry, Base::A, kCentre, kAxis, 1},
        {"plane at a distance", {planesAt(C::Distance, kCentre, kCentre + kAxis, kAxis)}, Connection::Planar,
         Connection::Solved, Base::A, kCentre, kAxis, 1},
        {"line parallel to a cylinder: the cylinder bears the base",
         {C(C::Parallel, "m", onA(G::Line, kCentre, kAxis), onB(G::Cylinder, kCentre + kAcross, kAxis))},
         Connection::Parallel, Connection::Solved, Base::B, kCentre + kAcross, kAxis, 1},
        {"cylinder concentric with a line", {C(C::Concentric, "m", onA(G::Cylinder, kCentre, kAxis), onB(G::Line, kCentre, kAxis))},
         Connection::Cylindrical, Connection::Solved, Base::A, kCentre, kAxis, 1},
        {"line concentric with a cylinder: the cylinder bears the base",
         {C(C::Concentric, "m", onA(G::Line, kCentre, kAxis), onB(G::Circle, kCentre + kAxis, kAxis))},
         Connection::Cylindrical, Connection::Solved, Base::B, kCentre + kAxis, kAxis, 1},
        {"line on a point has no builder", {C(C::Coincident, "m", onA(G::Line, kCentre, kAxis), onB(G::Sphere, kCentre))},
         Connection::Weld, Connection::Unsolved, Base::A, kCentre, kAxis, 1},
        {"unknown constraint over unknown geometry",
         {C(C::Unknown, "m", onA(G::Unknown, kCentre, kAxis), onB(G::Plane, kCentre, kAxis))}, Connection::Weld,
         Connection::UnsupportedConstraint, Base::A, kCentre, kAxis, 1},
    };
    for (const Case& c : cases)
        checkCase(c);
}

// Each code keeps the type of its first insertion: the later Perpendicular rows of two codes
// leave them Parallel.
TEST(Decisions, SingleConstraintTableKeepsFirstInsertions)
{
    // Mirrored codes such as PntLinCn and LinPntCn map to one type, so swapping the sides leaves
    // the lookup unchanged.
    const std::map<std::string, Connection::Type> expected = {
        {"PntPntCn", Connection::Spherical},     {"SphSphCn", Connection::Spherical},
        {"PntPntRg", Connection::Weld},          {"CirCirCn", Connection::Revolute},
        {"PntLinCn", Connection::Telescoping},   {"LinPntCn", Connection::Telescoping},
        {"CylPntCn", Connection::Telescoping},   {"PntCylCn", Connection::Telescoping},
        {"LinLinCn", Connection::Cylindrical},   {"LinCylCn", Connection::Cylindrical},
        {"CylLinCn", Connection::Cylindrical},   {"CylCylCn", Connection::Cylindrical},
        {"CylCirCn", Connection::Cylindrical},   {"CirCylCn", Connection::Cylindrical},
        {"CylCylCc", Connection::Cylindrical},   {"CirCirCc", Connection::Cylindrical},
        {"CylCirCc", Connection::Cylindrical},   {"CirCylCc", Connection::Cylindrical},
        {"CylLinCc", Connection::Cylindrical},   {"LinCylCc", Connection::Cylindrical},
        {"SphSphCc", Connection::Spherical},     {"PlnPlnCn", Connection::Planar},
        {"PlnPlnDt", Connection::Planar},        {"PlnPlnPl", Connection::Parallel},
        {"LinLinPl", Connection::Parallel},      {"CylCylPl", Connection::Parallel},
        {"LinCylPl", Connection::Parallel},      {"CylLinPl", Connection::Parallel},
        {"PlnPlnPp", Connection::Perpendicular}, {"LinLinPp", Connection::Perpendicular},
        {"CylCylPp", Connection::Perpendicular}, {"PntPntDt", Connection::Distance},
    };
    EXPECT_EQ(32u, expected.size());
    // The whole table is compared, so any added, removed or changed entry fails here.
    EXPECT_EQ(expected, JointinferTestAccess::singleConstraintTable());
}

TEST(Decisions, PerpendicularAndDistanceKeepFramesOnTheirOwnGeometry)
{
    // The follower frame's z axis comes from B's own line along kAcross, not from A's line along
    // kAxis.
    const Connection perpendicular =
        inferOne({C(C::Perpendicular, "m", onA(G::Line, kCentre, kAxis), onB(G::Line, kCentre + kThird, kAcross))});
    EXPECT_EQ(Connection::Perpendicular, perpendicular.getType());
    expectAlong(kAcross, poseB().compose(perpendicular.getFollowerFrame().getTransform()).xformDir(Vector3_T::K));

    // For points at a distance, the follower origin stays on B's point, kCentre + kAxis, instead
    // of meeting the base point.
    const Connection distance = inferOne({C(C::Distance, "m", onA(G::Point, kCentre), onB(G::Point, kCentre + kAxis))});
    EXPECT_EQ(Connection::Distance, distance.getType());
    expectNear(kCentre + kAxis, poseB().xformPoint(distance.getFollowerFrame().getTransform().translation()));
}

TEST(Decisions, TwoConstraints)
{
    // Two kAcross steps off the main axis, so features placed there are clearly apart from
    // kCentre.
    const Vector3_T elsewhere = kCentre + times(kAcross, 2);
    // An axis plus a plane across it makes a hinge, whatever the listing or side order. A line in
    // a mated plane slides, but a line oblique to it welds. Line coincidences on one axis, on
    // parallel axes and on crossing axes give cylindrical, prismatic and weld. Two parallel plane
    // pairs give Cartesian midway between kCentre and elsewhere, and two point pairs a revolute
    // halfway between them. Mates parallel on only one instance, or an unrecognised pair, give
    // Weld Unsolved.
    const Case cases[] = {
        {"hinge: concentric cylinders and a plane mate", {concentric(kCentre, kAxis), mate(kCentre, kAxis)},
         Connection::Revolute, Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"hinge listed plane first, instances reversed", {mateReversed(kCentre, kAxis), concentric(kCentre, kAxis)},
         Connection::Revolute, Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"hinge on coincident circles and a plane at a distance",
         {C(C::Coincident, "m", onA(G::Circle, kCentre, kAxis), onB(G::Circle, kCentre, kAxis)),
          planesAt(C::Distance, kCentre, kCentre + kAxis, kAxis)},
         Connection::Revolute, Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"line in the mated plane slides", {mate(kCentre, kAcross), axisLine(kCentre, kAxis)}, Connection::Prismatic,
         Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"line oblique to the mated plane welds", {mate(kCentre, kOblique), axisLine(kCentre, kAxis)},
         Connection::Weld, Connection::Solved, Base::A, kCentre, kOblique, 2},
        {"parallel planes beside an axis slide along it",
         {planesAt(C::Parallel, kCentre, kCentre + kThird, kAcross), concentric(kCentre, kAxis)},
         Connection::Prismatic, Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"two coincident lines on one axis",
         {axisLine(kCentre, kAxis),
          C(C::Coincident, "axis2", onB(G::Line, elsewhere, kAxis), onA(G::Line, kCentre + kAxis, kAxis))},
         Connection::Cylindrical, Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"two coincident lines on parallel axes",
         {axisLine(kCentre, kAxis),
          C(C::Coincident, "axis2", onB(G::Line, elsewhere, kAxis), onA(G::Line, elsewhere, kAxis))},
         Connection::Prismatic, Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"two coincident lines on crossing axes", {axisLine(kCentre, kAxis), axisLine(kCentre, kAcross, "axis2")},
         Connection::Weld, Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"perpendicular lines beside concentric cylinders listed first",
         {concentric(kCentre, kAxis),
          C(C::Perpendicular, "pp", onB(G::Line, elsewhere, kAcross), onA(G::Line, elsewhere, kThird))},
         Connection::Prismatic, Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"perpendicular lines listed before the axis",
         {C(C::Perpendicular, "pp", onA(G::Line, elsewhere, kThird), onB(G::Line, elsewhere, kAcross)),
          C(C::Coincident, "axis", onB(G::Line, kCentre, kAxis), onA(G::Line, kCentre, kAxis))},
         Connection::Prismatic, Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"pin through an axis", {points(kCentre + kAxis), concentric(kCentre, kAxis)}, Connection::Revolute,
         Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"two crossing plane mates slide along their line", {mate(kCentre, kAxis), mate(elsewhere, kAcross, "mate2")},
         Connection::Prismatic, Connection::Solved, Base::A, kCentre, kThird, 2},
        {"plane at a distance and a crossing plane mate",
         {planesAt(C::Distance, kCentre, kCentre + kAxis, kAxis), mateReversed(elsewhere, kAcross)},
         Connection::Prismatic, Connection::Solved, Base::A, elsewhere, kThird, 2},
        {"plane mates parallel on one instance only",
         {mate(kCentre, kAxis),
          C(C::Coincident, "mate2", onA(G::Plane, elsewhere, kAxis), onB(G::Plane, elsewhere, kAcross))},
         Connection::Weld, Connection::Unsolved, Base::A, kCentre, kAxis, 2},
        {"plane mate and perpendicular planes",
         {C(C::Perpendicular, "pp", onA(G::Plane, elsewhere, kAcross), onB(G::Plane, elsewhere, kThird)),
          mateReversed(kCentre, kAxis)},
         Connection::Rectangular, Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"plane at a distance and parallel lines",
         {planesAt(C::Distance, kCentre, kCentre + kAxis, kAxis),
          C(C::Parallel, "pl", onA(G::Line, elsewhere, kAcross), onB(G::Line, elsewhere, kAcross))},
         Connection::Rectangular, Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"two parallel plane pairs",
         {planesAt(C::Parallel, kCentre, elsewhere, kAxis), planesAt(C::Parallel, elsewhere, kCentre, kAcross)},
         Connection::Cartesian, Connection::Solved, Base::A, midpoint(kCentre, elsewhere), kNone, 2},
        {"universal: perpendicular lines through a point",
         {C(C::Perpendicular, "pp", onA(G::Line, kCentre, kAxis), onB(G::Line, kCentre, kAcross)), points(kCentre)},
         Connection::Universal, Connection::Solved, Base::A, kCentre, kThird, 2},
        {"two points: a revolute through both",
         {points(kCentre), points(kCentre + kAxis, "points2")},
         Connection::Revolute, Connection::Solved, Base::A, kCentre + times(kAxis, 0.5), kAxis, 2},
        {"point on a mated plane turns about the normal", {mateReversed(kCentre + kAcross, kAxis), points(kCentre)},
         Connection::Revolute, Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"points at a distance on a mated plane turn between them",
         {mate(kCentre, kAxis),
          C(C::Distance, "dt", onA(G::Point, kCentre), onB(G::Point, kCentre + times(kAcross, 2)))},
         Connection::Revolute, Connection::Solved, Base::Any, kNone, kAxis, 2},
        {"two rigid point pairs weld",
         {C(C::Rigid, "r1", onA(G::Point, kCentre, kAxis), onB(G::Point, kCentre, kAxis)),
          C(C::Rigid, "r2", onA(G::Point, elsewhere, kAxis), onB(G::Point, elsewhere, kAxis))},
         Connection::Weld, Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"unrecognised pair",
         {C(C::Tangent, "t", onA(G::Plane, kCentre, kAxis), onB(G::Cylinder, kCentre, kAcross)), mate(kCentre, kAxis)},
         Connection::Weld, Connection::Unsolved, Base::A, kCentre, kAxis, 2},
    };
    for (const Case& c : cases)
        checkCase(c);
}

TEST(Decisions, RevoluteBetweenPointsAtADistanceSitsMidway)
{
    const Vector3_T far = kCentre + times(kAcross, 2);
    // The mate fixes the normal kAxis; the points lie two kAcross steps apart, so the origin
    // should land at their midpoint, kCentre + kAcross, in A's frame.
    const Connection connection =
        inferOne({mate(kCentre, kAxis), C(C::Distance, "dt", onA(G::Point, kCentre), onB(G::Point, far))});
    ASSERT_EQ(uidsA(), connection.getBaseFrame().getInstUids());
    expectNear(midpoint(kCentre, far), poseA().compose(connection.getBaseFrame().getTransform()).xformPoint(Vector3_T()));
}

TEST(Decisions, ThreeAndMoreConstraints)
{
    const Vector3_T elsewhere = kCentre + times(kAcross, 2);
    const Vector3_T third = kCentre + kThird;
    // Axis and plane mixes of three constraints weld, as do three point pairs. Three parallel
    // plane pairs give Cartesian, with the origin at the midpoint of kCentre and elsewhere and
    // then midway to third. Three line coincidences on crossing axes are not recognised, and four
    // point pairs give Weld Unsolved although three of them weld.
    const Case cases[] = {
        {"axis and two plane mates weld", {concentric(kCentre, kAxis), mate(kCentre, kAxis), mate(elsewhere, kAcross, "m2")},
         Connection::Weld, Connection::Solved, Base::A, kCentre, kAxis, 3},
        {"three point pairs weld", {points(kCentre), points(elsewhere, "p2"), points(third, "p3")}, Connection::Weld,
         Connection::Solved, Base::A, kCentre, kNone, 3},
        {"three crossing plane mates weld",
         {mate(kCentre, kAxis), mate(elsewhere, kAcross, "m2"), mate(third, kThird, "m3")}, Connection::Weld,
         Connection::Solved, Base::A, kCentre, kAxis, 3},
        {"axis, a plane at a distance and one at an angle weld",
         {axisLine(kCentre, kAxis), planesAt(C::Distance, kCentre, kCentre + kAcross, kAcross),
          C(C::Angle, "an", onA(G::Plane, elsewhere, kAxis), onB(G::Plane, elsewhere, kOblique))},
         Connection::Weld, Connection::Solved, Base::A, kCentre, kAxis, 3},
        {"axis, a plane mate and perpendicular planes weld",
         {axisLine(kCentre, kAxis), mate(kCentre, kAcross), planesAt(C::Perpendicular, elsewhere, elsewhere, kOblique)},
         Connection::Weld, Connection::Solved, Base::A, kCentre, kAxis, 3},
        {"three parallel plane pairs",
         {planesAt(C::Parallel, kCentre, elsewhere, kAxis),
          C(C::Parallel, "pl2", onB(G::Plane, kCentre, kAcross), onA(G::Plane, elsewhere, kAcross)),
          planesAt(C::Parallel, third, kCentre, kThird)},
         Connection::Cartesian, Connection::Solved, Base::A,
         midpoint(midpoint(kCentre, elsewhere), third), kNone, 3},
        {"three unrecognised constraints",
         {axisLine(kCentre, kAxis), axisLine(elsewhere, kAcross, "a2"), axisLine(third, kThird, "a3")},
         Connection::Weld, Connection::Unsolved, Base::A, kCentre, kAxis, 3},
        {"four constraints", {points(kCentre), points(elsewhere, "p2"), points(third, "p3"), points(kCentre + kAxis, "p4")},
         Connection::Weld, Connection::Unsolved, Base::A, kCentre, kNone, 4},
    };
    for (const Case& c : cases)
        checkCase(c);
}

TEST(Decisions, RedundantConstraintsAreDroppedAndKeptAsOriginals)
{
    const Vector3_T elsewhere = kCentre + times(kAcross, 2);
    // Constraints implied by others are dropped before deciding, so fewer are kept than given. A
    // line coincidence on a concentric axis and a second mate of the same plane disappear, and of
    // a mate and a parallel plane at a distance only one stays. A parallel line off the axis is
    // not implied; it stays and turns the cylindrical joint into a prismatic one.
    const Case cases[] = {
        {"hinge with a redundant axis coincidence",
         {mate(kCentre, kAxis), axisLine(kCentre, kAxis), concentric(kCentre, kAxis)}, Connection::Revolute,
         Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"axis coincidence beside concentric cylinders", {axisLine(kCentre, kAxis), concentric(kCentre, kAxis)},
         Connection::Cylindrical, Connection::Solved, Base::A, kCentre, kAxis, 1},
        {"once the axis coincidence is dropped, parallel lines along the axis stay",
         {concentric(kCentre, kAxis), axisLine(kCentre, kAxis),
          C(C::Parallel, "pl", onA(G::Line, elsewhere, kAxis), onB(G::Line, elsewhere, kAxis))},
         Connection::Prismatic, Connection::Solved, Base::A, kCentre, kAxis, 2},
        {"the same plane mate twice", {mate(kCentre, kAxis), mateReversed(elsewhere, kAxis, "again")},
         Connection::Planar, Connection::Solved, Base::A, kCentre, kAxis, 1},
        {"plane mate and a parallel plane at a distance",
         {planesAt(C::Distance, elsewhere, elsewhere + kAxis, kAxis), mate(kCentre, kAxis)}, Connection::Planar,
         Connection::Solved, Base::A, kCentre, kAxis, 1},
    };
    for (const Case& c : cases)
        checkCase(c);
}

TEST(Decisions, ReducedGroupsComeInCodeOrderOthersInTheCallersOrder)
{
    // The line lies on the bore's axis and is dropped as redundant.
    const Connection reduced = inferOne({mate(kCentre, kAxis, "face"), axisLine(kCentre, kAxis, "line"),
                                         concentric(kCentre, kAxis, "bore")});
    ASSERT_EQ(2u, reduced.getConstraints().size());
    // After a reduction the kept constraints come out sorted by pair code, CylCylCc before
    // PlnPlnCn, so bore precedes face even though face was given first.
    EXPECT_EQ("bore", reduced.getConstraints()[0].getName());
    EXPECT_EQ("face", reduced.getConstraints()[1].getName());
    const auto& originals = JointinferTestAccess::originalConstraints(reduced);
    ASSERT_EQ(3u, originals.size());
    // The originals keep the caller's order, including the dropped line.
    EXPECT_EQ("face", originals[0].getName());
    EXPECT_EQ("line", originals[1].getName());
    EXPECT_EQ("bore", originals[2].getName());

    // Nothing is dropped here, so the kept list stays in the caller's order.
    const Connection kept = inferOne({mate(kCentre, kAcross, "face"), axisLine(kCentre, kAxis, "line")});
    ASSERT_EQ(2u, kept.getConstraints().size());
    EXPECT_EQ("face", kept.getConstraints()[0].getName());
    EXPECT_EQ("line", kept.getConstraints()[1].getName());
}

TEST(Decisions, EveryKeptAxisDropsItsParallelLines)
{
    const Vector3_T elsewhere = kCentre + times(kAcross, 2);
    // Each bore drops the line coincidence lying on its own axis, line1 on kAxis and line3 on
    // kAcross; line2 along kThird matches neither bore and stays.
    const Connection connection = inferOne({
        concentric(kCentre, kAxis, "bore1"),
        concentric(elsewhere, kAcross, "bore2"),
        axisLine(kCentre, kAxis, "line1"),
        axisLine(kCentre, kThird, "line2"),
        C(C::Coincident, "line3", onB(G::Line, elsewhere, kAcross), onA(G::Line, elsewhere, kAcross)),
    });
    std::vector<std::string> names;
    for (const Constraint& constraint : connection.getConstraints())
        names.push_back(constraint.getName());
    // The two bores come first and the surviving line last, in pair-code order.
    EXPECT_EQ((std::vector<std::string>{"bore1", "bore2", "line2"}), names);
}

} // namespace
} // namespace jointinfer
} // namespace tavi
