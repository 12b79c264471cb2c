/*
 * Exercises the connection builders through JointinferTestAccess with constraints between
 * geometries on two instances, A and B, whose poses and uids come from the fixture. Most tests
 * compose each frame with its instance's pose to carry it into the assembly. They then check that
 * base and follower land on the same pose, where the origin and axes point, and which instance is
 * the base. They also check that each frame rotation is orthonormal and right-handed. Smaller
 * tests pin the frame helpers directly, with zero, long and oblique axes, and the scans that pick
 * the reference geometry.
 */
#include "fixture.hpp"
#include "test_access.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tavi {
namespace jointinfer {
namespace {

using namespace fixture;
using G = ConstraintGeometry;
using C = Constraint;
using Access = JointinferTestAccess;

// An offset from kCentre that puts a geometry where the expected origin is not, so a test shows
// which geometry the builder chose.
const Vector3_T kAside(2, -1, 0.5);

enum class Instance { A, B };

Transform3_T poseOf(Instance instance)
{
    return instance == Instance::A ? poseA() : poseB();
}

const std::vector<std::string>& uidsOf(Instance instance)
{
    return instance == Instance::A ? uidsA() : uidsB();
}

// The columns are the images of local x, y and z. Unit, orthogonal x and y with z equal to x cross
// y make the matrix a proper rotation with determinant +1.
void expectRotation(const Transform3_T& transform)
{
    const Matrix3x3_T m(transform.rotation());
    const Vector3_T x(m(0, 0), m(1, 0), m(2, 0));
    const Vector3_T y(m(0, 1), m(1, 1), m(2, 1));
    const Vector3_T z(m(0, 2), m(1, 2), m(2, 2));
    EXPECT_NEAR(1.0, x.norm(), 1e-12);
    EXPECT_NEAR(1.0, y.norm(), 1e-12);
    EXPECT_NEAR(0.0, x.dot(y), 1e-12);
    expectNear(z, x.cross(y), 1e-12);
}

// Builders that put both frames on one pose: the base frame carried into assembly coordinates
// by the base instance equals the follower frame carried by the follower instance.
TEST(JointBuilders, FramesCoincideInTheAssemblyOnTheChosenAxis)
{
    // One builder run: its input constraints, the type and base instance it must report, and the
    // base frame's expected origin and z axis.
    struct Case {
        const char* what;
        Access::Builder builder;
        std::vector<Constraint> constraints;
        Connection::Type type;
        Instance base;
        Vector3_T origin; // assembly coordinates
        Vector3_T zAxis;  // assembly coordinates; zero: the base frame is not rotated locally
    };
    // Several cases put a decoy first: a line offset by twice kAxis, a circle offset by kAcross,
    // and coincident lines ahead of the cylinders. Only the expected base and origin show that the
    // builder skipped them. In the last case, geometry one of the concentric constraint is on B at
    // kCentre + kAxis, so B is the base and that point is the origin.
    const Case cases[] = {
        {"revolute on two coincident circles", Access::revolute(),
         {C(C::Coincident, "m", onA(G::Circle, kCentre, kAxis), onB(G::Circle, kCentre, kAxis))},
         Connection::Revolute, Instance::A, kCentre, kAxis},
        {"cylindrical on the cylinder, not the line listed first", Access::cylindrical(),
         {C(C::Coincident, "m", onA(G::Line, kCentre + times(kAxis, 2), kAxis), onB(G::Cylinder, kCentre, kAxis))},
         Connection::Cylindrical, Instance::B, kCentre, kAxis},
        {"prismatic on concentric cylinders", Access::prismatic(),
         {C(C::Concentric, "m", onA(G::Cylinder, kCentre, kAxis), onB(G::Cylinder, kCentre + kAxis, kAxis))},
         Connection::Prismatic, Instance::A, kCentre, kAxis},
        {"parallel on the first plane normal", Access::parallel(),
         {C(C::Parallel, "m", onA(G::Plane, kCentre, kAxis), onB(G::Plane, kCentre + kAside, kAxis))},
         Connection::Parallel, Instance::A, kCentre, kAxis},
        {"planar on the plane given as one, not the circle made a plane", Access::planar(),
         {C(C::Coincident, "m", onA(G::Circle, kCentre + kAcross, kAxis), onB(G::Plane, kCentre, kAxis))},
         Connection::Planar, Instance::B, kCentre, kAxis},
        {"weld on geometry one", Access::weld(),
         {C(C::Rigid, "m", onA(G::Point, kCentre, kAxis), onB(G::Point, kCentre, kAcross))},
         Connection::Weld, Instance::A, kCentre, kAxis},
        {"spherical at the first point", Access::spherical(),
         {C(C::Coincident, "m", onA(G::Sphere, kCentre), onB(G::Sphere, kCentre))},
         Connection::Spherical, Instance::A, kCentre, Vector3_T()},
        {"cylinder of a later constraint before a line of the first", Access::revolute(),
         {C(C::Coincident, "m", onA(G::Line, kCentre, kAcross), onB(G::Line, kCentre, kAcross)),
          C(C::Concentric, "n", onB(G::Cylinder, kCentre + kAxis, kAxis), onA(G::Cylinder, kCentre, kAxis))},
         Connection::Revolute, Instance::B, kCentre + kAxis, kAxis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Connection connection = Access::build(c.builder, c.constraints);
        EXPECT_EQ(c.type, connection.getType());
        EXPECT_EQ(Connection::Solved, connection.getConstraintsToConnectionStatus());
        EXPECT_TRUE(connection.translated());
        EXPECT_EQ(c.constraints.size(), connection.getConstraints().size());
        // Both the used and the original constraint lists keep the input count, so nothing here is
        // reduced.
        EXPECT_EQ(c.constraints.size(), Access::originalConstraints(connection).size());

        const Instance follower = c.base == Instance::A ? Instance::B : Instance::A;
        EXPECT_EQ(uidsOf(c.base), connection.getBaseFrame().getInstUids());
        EXPECT_EQ(uidsOf(follower), connection.getFollowerFrame().getInstUids());
        // Each frame composed with its own instance's pose gives its assembly pose, and the two
        // must match.
        const Transform3_T base = poseOf(c.base).compose(connection.getBaseFrame().getTransform());
        const Transform3_T followerInAssembly = poseOf(follower).compose(connection.getFollowerFrame().getTransform());
        expectSamePose(base, followerInAssembly);
        expectNear(c.origin, base.xformPoint(Vector3_T()));
        expectRotation(connection.getBaseFrame().getTransform());
        // A zero expected axis means no local rotation: a unit quaternion with w near 1 is near
        // the identity.
        if (c.zAxis.norm2() > 0)
            expectAlong(c.zAxis, base.xformDir(Vector3_T::K));
        else
            EXPECT_NEAR(1.0, connection.getBaseFrame().getTransform().rotation().w(), 1e-12);
    }
}

// x along the perpendicular constraint's first axis, y along its second, origin at the
// coincident points, read on one instance whichever order each constraint lists them in.
TEST(JointBuilders, UniversalTakesAxesAndOriginOnOneInstance)
{
    // Each constraint appears in both side orders. The perpendicular lines are offset by kAside,
    // so their positions cannot supply the origin.
    const C points(C::Coincident, "pt", onA(G::Point, kCentre), onB(G::Point, kCentre));
    const C pointsReversed(C::Coincident, "pt", onB(G::Point, kCentre), onA(G::Point, kCentre));
    const C lines(C::Perpendicular, "pp", onA(G::Line, kCentre + kAside, kAxis), onB(G::Line, kCentre, kAcross));
    const C linesReversed(C::Perpendicular, "pp", onB(G::Line, kCentre, kAcross),
                          onA(G::Line, kCentre + kAside, kAxis));
    const C planes(C::Perpendicular, "pp", onA(G::Plane, kCentre, kAxis), onB(G::Plane, kCentre + kAside, kAcross));
    struct Case {
        const char* what;
        std::vector<Constraint> constraints;
        Vector3_T x;
        Vector3_T y;
    };
    // Every case expects x along kAxis and y along kAcross, so neither constraint order nor side
    // order may swap the axes.
    const Case cases[] = {
        {"perpendicular lines second", {points, lines}, kAxis, kAcross},
        {"perpendicular lines second, instances reversed", {points, linesReversed}, kAxis, kAcross},
        {"perpendicular planes second", {points, planes}, kAxis, kAcross},
        {"perpendicular lines first", {lines, points}, kAxis, kAcross},
        {"perpendicular lines first, points reversed", {lines, pointsReversed}, kAxis, kAcross},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Connection connection = Access::build(Access::universal(), c.constraints);
        EXPECT_EQ(Connection::Universal, connection.getType());
        const Frame& baseFrame = connection.getBaseFrame();
        const Frame& followerFrame = connection.getFollowerFrame();
        // The base instance is not fixed here; it is read back from the base frame's uids, and the
        // follower must be the other one.
        const Instance base = baseFrame.getInstUids() == uidsA() ? Instance::A : Instance::B;
        const Instance follower = base == Instance::A ? Instance::B : Instance::A;
        EXPECT_EQ(uidsOf(follower), followerFrame.getInstUids());
        const Transform3_T inAssemblyBase = poseOf(base).compose(baseFrame.getTransform());
        expectSamePose(inAssemblyBase, poseOf(follower).compose(followerFrame.getTransform()));
        expectRotation(baseFrame.getTransform());
        expectNear(kCentre, inAssemblyBase.xformPoint(Vector3_T()));
        expectAlong(c.x, inAssemblyBase.xformDir(Vector3_T::I));
        expectAlong(c.y, inAssemblyBase.xformDir(Vector3_T::J));
    }
}

TEST(JointBuilders, PerpendicularKeepsEachFrameOnItsOwnGeometry)
{
    const Vector3_T elsewhere = kCentre + kAside;
    const std::vector<Constraint> constraints = {
        C(C::Perpendicular, "m", onA(G::Plane, kCentre, kAxis), onB(G::Cylinder, elsewhere, kAcross))};
    // The plane is on A at kCentre; the cylinder is on B, away by kAside, with another axis. No
    // shared assembly pose is expected.
    const Connection connection = Access::build(Access::perpendicular(), constraints);
    EXPECT_EQ(Connection::Perpendicular, connection.getType());
    // The cylinder, given as geometry two, is the reference: it comes before any plane.
    EXPECT_EQ(uidsB(), connection.getBaseFrame().getInstUids());
    EXPECT_EQ(uidsA(), connection.getFollowerFrame().getInstUids());
    // Each frame sits on its own geometry with z along that geometry's axis: the base frame on the
    // cylinder, the follower frame on the plane normal.
    const Transform3_T base = poseB().compose(connection.getBaseFrame().getTransform());
    const Transform3_T follower = poseA().compose(connection.getFollowerFrame().getTransform());
    expectNear(elsewhere, base.xformPoint(Vector3_T()));
    expectAlong(kAcross, base.xformDir(Vector3_T::K));
    expectNear(kCentre, follower.xformPoint(Vector3_T()));
    expectAlong(kAxis, follower.xformDir(Vector3_T::K));
}

TEST(JointBuilders, DistanceFramesAreTranslationsToEachPoint)
{
    const std::vector<Constraint> constraints = {
        C(C::Distance, "m", onA(G::Point, kCentre), onB(G::Point, kCentre + kAside))};
    const Connection connection = Access::build(Access::distance(), constraints);
    EXPECT_EQ(Connection::Distance, connection.getType());
    const Frame& base = connection.getBaseFrame();
    const Frame& follower = connection.getFollowerFrame();
    EXPECT_EQ(uidsA(), base.getInstUids());
    EXPECT_EQ(uidsB(), follower.getInstUids());
    // Zero tolerance: the translation must be the stored position itself, with no rounding.
    expectNear(constraints[0].getGeometryOne().getPosition(), base.getTransform().translation(), 0);
    expectNear(constraints[0].getGeometryTwo().getPosition(), follower.getTransform().translation(), 0);
    // An exact w of 1 means neither frame carries a rotation.
    EXPECT_EQ(1.0, base.getTransform().rotation().w());
    EXPECT_EQ(1.0, follower.getTransform().rotation().w());
}

TEST(JointBuilders, ComputeBasePutsZOnTheAxisAtThePosition)
{
    const Frame frame = Access::computeBase(Vector3_T(1, 2, 3), Vector3_T(0, -2, 0), uidsA());
    EXPECT_EQ(uidsA(), frame.getInstUids());
    expectNear(Vector3_T(1, 2, 3), frame.getTransform().translation(), 0);
    // The axis (0, -2, 0) gives z = (0, -1, 0): the direction is kept and the length dropped.
    expectNear(Vector3_T(0, -1, 0), zAxisOf(frame), 1e-12);
    expectRotation(frame.getTransform());
}

// A zero axis has no direction: the frame falls back to the instance's axes instead of NaNs.
TEST(JointBuilders, ZeroAxisGivesAFiniteFrame)
{
    const Frame frame = Access::computeBase(Vector3_T(1, 2, 3), Vector3_T(), uidsA());
    // For a zero axis, z comes out exactly K, with no rounding.
    expectNear(Vector3_T::K, zAxisOf(frame), 0);
    const std::vector<Constraint> constraints = {
        C(C::Rigid, "m", ConstraintGeometry(G::Point, uidsA(), poseA(), Vector3_T(1, 0, 0), Vector3_T()),
          ConstraintGeometry(G::Point, uidsB(), poseB(), Vector3_T(0, 1, 0), Vector3_T()))};
    const Connection weld = Access::build(Access::weld(), constraints);
    const Quaternion_T q = weld.getFollowerFrame().getTransform().rotation();
    // Summing first makes a NaN or an infinity in any component fail the check.
    EXPECT_TRUE(std::isfinite(q.w() + q.x() + q.y() + q.z()));
    expectSamePose(poseA().compose(weld.getBaseFrame().getTransform()),
                   poseB().compose(weld.getFollowerFrame().getTransform()));
}

// The two-axis frame is a rotation even when its axes are neither unit nor perpendicular.
TEST(JointBuilders, TwoAxisFrameIsARotation)
{
    const ConstraintGeometry base = onA(G::Point, kCentre);
    const ConstraintGeometry follower = onB(G::Point, kCentre);
    struct Case {
        const char* what;
        Vector3_T a;
        Vector3_T b;
        Vector3_T x;
        Vector3_T y;
    };
    // In the first case, x is (0, 0, 3) scaled to K, and y is (1, 0, 1) less its part along K, (1,
    // 0, 0), scaled to I. With parallel or zero axes, y has no direction to follow, so only x and
    // the rotation are checked. A zero first axis gives x = I; otherwise x follows the first axis.
    const Case cases[] = {
        {"oblique and long axes", Vector3_T(0, 0, 3), Vector3_T(1, 0, 1), Vector3_T::K, Vector3_T::I},
        {"unit perpendicular axes", Vector3_T::I, Vector3_T::J, Vector3_T::I, Vector3_T::J},
        {"parallel axes", Vector3_T(0, 0, 2), Vector3_T(0, 0, -1), Vector3_T::K, Vector3_T()},
        {"zero first axis", Vector3_T(), Vector3_T(0, 1, 1), Vector3_T::I, Vector3_T()},
        {"zero second axis", Vector3_T(0, 2, 0), Vector3_T(), Vector3_T::J, Vector3_T()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Connection connection = Access::computeTwoAxisConnection(Vector3_T(1, 1, 1), c.a, c.b, base, follower, {});
        const Transform3_T& transform = connection.getBaseFrame().getTransform();
        expectRotation(transform);
        expectNear(c.x, transform.xformDir(Vector3_T::I), 1e-12);
        if (c.y.norm2() > 0)
            expectNear(c.y, transform.xformDir(Vector3_T::J), 1e-12);
        expectNear(Vector3_T(1, 1, 1), transform.translation(), 0);
        expectSamePose(poseA().compose(transform),
                       poseB().compose(connection.getFollowerFrame().getTransform()));
    }
}

TEST(JointBuilders, ThreeAxisFrameTakesTheAxesAsGiven)
{
    const std::vector<Constraint> constraints = {
        C(C::Parallel, "m", onA(G::Plane, kCentre, kAxis), onB(G::Plane, kCentre + kAside, kAxis))};
    const Connection connection =
        Access::computeThreeAxisConnection(Vector3_T(1, 2, 3), Vector3_T::J, Vector3_T::K, Vector3_T::I,
                                           constraints[0].getGeometryOne(), constraints[0].getGeometryTwo(),
                                           constraints);
    // The type is Cartesian even though the constraint is between parallel planes.
    EXPECT_EQ(Connection::Cartesian, connection.getType());
    EXPECT_EQ(Connection::Solved, connection.getConstraintsToConnectionStatus());
    EXPECT_EQ(1u, connection.getConstraints().size());
    EXPECT_EQ(uidsA(), connection.getBaseFrame().getInstUids());
    EXPECT_EQ(uidsB(), connection.getFollowerFrame().getInstUids());
    const Transform3_T& transform = connection.getBaseFrame().getTransform();
    expectNear(Vector3_T::J, transform.xformDir(Vector3_T::I), 1e-12);
    expectNear(Vector3_T::K, transform.xformDir(Vector3_T::J), 1e-12);
    expectNear(Vector3_T::I, transform.xformDir(Vector3_T::K), 1e-12);
    expectNear(Vector3_T(1, 2, 3), transform.translation(), 0);
    expectSamePose(poseA().compose(transform), poseB().compose(connection.getFollowerFrame().getTransform()));
}

TEST(JointBuilders, ScansFindTheFirstGeometryInOrder)
{
    const std::vector<Constraint> constraints = {
        C(C::Coincident, "plane", onA(G::Plane, kCentre), onB(G::Plane, kCentre)),
        C(C::Coincident, "circles", onB(G::Circle, kCentre), onA(G::Circle, kCentre)),
        C(C::Coincident, "lines", onA(G::Line, kCentre), onB(G::Line, kCentre)),
    };
    const ConstraintGeometry* found = nullptr;
    const ConstraintGeometry* partner = nullptr;
    // The plane constraint is passed over. The circles of the second constraint are found before
    // the later lines: found is its geometry one, on B, and partner is its geometry two.
    Access::findReferenceGeom(constraints, found, partner);
    EXPECT_EQ(&constraints[1].getGeometryOne(), found);
    EXPECT_EQ(&constraints[1].getGeometryTwo(), partner);

    // The circles are lines now: the first current line is geometry one of the second constraint.
    Access::findCurrentGeom(constraints, found, partner, G::Line);
    EXPECT_EQ(&constraints[1].getGeometryOne(), found);

    const ConstraintGeometry* untouched = &constraints[0].getGeometryOne();
    found = untouched;
    partner = untouched;
    // With no sphere present, both outputs keep what they held, so a caller must preset them to
    // detect a miss.
    Access::findCurrentGeom(constraints, found, partner, G::Sphere);
    EXPECT_EQ(untouched, found);
    EXPECT_EQ(untouched, partner);
}

} // namespace
} // namespace jointinfer
} // namespace tavi
