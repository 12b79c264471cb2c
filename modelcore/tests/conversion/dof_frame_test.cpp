/*
 * Tests the degree-of-freedom frames used to turn constraint groups into joints. A frame holds
 * three axes, each flagged 1 when free and -1 when fixed. makeDofFrame builds a frame from one
 * code and axis. intersectDofFrames narrows a rotation or translation frame by a single
 * constraint, recording in AxisLocations where free rotation axes must pass. computeGroupDof
 * chains these over a list of DofConstraints, and checkAxisConfiguration returns an error message,
 * or "" when the mix of free rotations and translations is supported. Local helpers build
 * constraints and frames from plain three-component vectors, so each case states its axes
 * directly.
 */
#include "conversion/dof_frame.hpp"

#include "modelcore/vector_util.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using modelcore::AxisLocations;
using modelcore::DofConstraint;
using modelcore::DofFrame;
using modelcore::DofPass;
using modelcore::GroupDof;
using modelcore::checkAxisConfiguration;
using modelcore::computeGroupDof;
using modelcore::countFreeAxes;
using modelcore::intersectDofFrames;
using modelcore::makeDofFrame;

namespace {

// Wraps a raw array so direction and point constants can be passed by value, while .v gives the
// double pointer the library functions take.
struct Vec {
    double v[3];
};

const Vec kX{{1, 0, 0}};
const Vec kY{{0, 1, 0}};
const Vec kZ{{0, 0, 1}};
const Vec kOrigin{{0, 0, 0}};

// Geometry kinds as stored in DofConstraint::geometryType; these tests use only these three.
const int kPoint = 0;
const int kLine = 1;
const int kPlane = 2;

// Side 0 of each array is the first entity and side 1 the second; codes and geometry kinds are
// copied unchanged.
DofConstraint constraint(int translationCode, int rotationCode, int geometry1, Vec loc1, Vec axis1,
                         int geometry2, Vec loc2, Vec axis2) {
    DofConstraint c;
    c.translationCode = translationCode;
    c.rotationCode = rotationCode;
    c.geometryType[0] = geometry1;
    c.geometryType[1] = geometry2;
    for (int k = 0; k < 3; ++k) {
        c.location[0][k] = loc1.v[k];
        c.location[1][k] = loc2.v[k];
        c.axis[0][k] = axis1.v[k];
        c.axis[1][k] = axis2.v[k];
    }
    return c;
}

// Coincidence of two lines (codes -2/-2) through the two points along axis.
DofConstraint lineOnLine(Vec point1, Vec point2, Vec axis) {
    // Both lines share one axis, so they are parallel; the points may differ and so set where the
    // lines lie.
    return constraint(-2, -2, kLine, point1, axis, kLine, point2, axis);
}

// Coincidence of two planes (codes 1/-2) with the given normal.
DofConstraint planeOnPlane(Vec point, Vec normal) {
    // Both entities get the same point and normal.
    return constraint(1, -2, kPlane, point, normal, kPlane, point, normal);
}

// Compares components within 1e-12, so the sign of the axis matters here, unlike a parallelism
// check.
void expectAxis(const double *axis, Vec expected) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(expected.v[k], axis[k], 1e-12) << "component " << k;
}

// The tolerance of 1e-9 is looser than expectAxis; it is used where a computed free axis should
// lie along a known direction.
bool isParallelTo(const double *axis, Vec direction) {
    return modelcore::util::isParallelVec3(axis, direction.v, 1e-9);
}

// The free axes of a frame, in index order.
std::vector<const double *> freeAxes(const DofFrame &frame) {
    // Returns pointers into frame.axes, so the frame must outlive the vector.
    std::vector<const double *> result;
    for (int i = 0; i < 3; ++i)
        if (frame.isFree(i))
            result.push_back(frame.axes[i]);
    return result;
}

// Copies flags and axes exactly as given, with no normalising or orthogonalising. Tests can
// therefore start from frames makeDofFrame would not build, such as two x axes in {kX, kX, kY}.
DofFrame frameWith(const int32_t flags[3], Vec a0, Vec a1, Vec a2) {
    DofFrame frame;
    const Vec axes[3] = {a0, a1, a2};
    for (int i = 0; i < 3; ++i) {
        frame.flags[i] = flags[i];
        for (int k = 0; k < 3; ++k)
            frame.axes[i][k] = axes[i].v[k];
    }
    return frame;
}

} // namespace

TEST(DofFrames, CodesBecomeFreeAndFixedAxes) {
    const Vec a{{0, 0, 1}};
    // With code 0 every axis is free and the frame is the world x, y, z, whatever the direction
    // passed ({3, 4, 5} here).
    const DofFrame allFree = makeDofFrame(0, Vec{{3, 4, 5}}.v, kX.v, true);
    EXPECT_EQ(3, countFreeAxes(allFree.flags));
    expectAxis(allFree.axes[0], kX);
    expectAxis(allFree.axes[1], kY);
    expectAxis(allFree.axes[2], kZ);

    // With code 3 all axes are fixed, the first is a, and the second is recomputed here with
    // perpendicularVec3 at tolerance 1e-5 to compare.
    const DofFrame allFixed = makeDofFrame(3, a.v, kX.v, true);
    EXPECT_EQ(0, countFreeAxes(allFixed.flags));
    double perpendicular[3];
    modelcore::util::perpendicularVec3(a.v, perpendicular, 1e-5);
    expectAxis(allFixed.axes[0], a);
    expectAxis(allFixed.axes[1], Vec{{perpendicular[0], perpendicular[1], perpendicular[2]}});

    // |code| 2 ignores b even when asked to use it.
    const DofFrame aboutZ = makeDofFrame(-2, a.v, kX.v, true);
    EXPECT_EQ(1, aboutZ.flags[0]);
    EXPECT_EQ(-1, aboutZ.flags[1]);
    EXPECT_EQ(-1, aboutZ.flags[2]);
    expectAxis(aboutZ.axes[0], a);
    // cos of a half turn is about 6e-17, inside the 1e-12 tolerance, so the expected second axis
    // is (-1, 0, 0) in effect.
    expectAxis(aboutZ.axes[1], Vec{{-1, 0, std::cos(1.5707963267948966)}});

    // Code -1 with b in use: a and b are the free axes, and the fixed third is their cross
    // product, z × x = y.
    const DofFrame twoFree = makeDofFrame(-1, a.v, kX.v, true);
    EXPECT_EQ(1, twoFree.flags[0]);
    EXPECT_EQ(1, twoFree.flags[1]);
    EXPECT_EQ(-1, twoFree.flags[2]);
    expectAxis(twoFree.axes[0], kZ);
    expectAxis(twoFree.axes[1], kX);
    expectAxis(twoFree.axes[2], kY);

    // Only flags are checked: with code 1 the first axis is fixed and the other two are free.
    const DofFrame oneFixed = makeDofFrame(1, a.v, kX.v, false);
    EXPECT_EQ(-1, oneFixed.flags[0]);
    EXPECT_EQ(1, oneFixed.flags[1]);
    EXPECT_EQ(1, oneFixed.flags[2]);
}

TEST(DofFrames, GroupsIntersectToTheExpectedFreedom) {
    const Vec tilted{{1 / std::sqrt(2.0), 0, 1 / std::sqrt(2.0)}};
    struct Case {
        const char *name;
        std::vector<DofConstraint> constraints;
        int freeRotations;
        int freeTranslations;
        Vec rotationAxis;  // checked when one rotation stays free
        bool planar;       // free translations lie in the plane normal to rotationAxis
    };
    const Case cases[] = {
        {"two coplanar face pairs leave a planar joint",
         {planeOnPlane(kOrigin, kZ), planeOnPlane(Vec{{2, 3, 0}}, Vec{{0, 0, -1}})},
         1, 2, kZ, true},
        {"a line pair then a face pair normal to it leave a revolute joint",
         {lineOnLine(kOrigin, kOrigin, kZ), planeOnPlane(Vec{{0, 0, 4}}, kZ)},
         1, 0, kZ, false},
        {"a line pair then a parallelism at an angle leave no rotation",
         {lineOnLine(kOrigin, kOrigin, kZ),
          constraint(0, -2, kLine, kOrigin, tilted, kLine, kOrigin, tilted)},
         0, 1, kZ, false},
        {"a single point pair leaves a spherical joint",
         {constraint(3, 0, kPoint, kOrigin, kX, kPoint, kOrigin, kY)}, 3, 0, kZ, false},
        {"a rigid constraint leaves nothing free",
         {constraint(3, 3, kPlane, kOrigin, kX, kLine, kOrigin, kY)}, 0, 0, kZ, false},
    };
    // Each case runs the whole group through computeGroupDof and compares only counts of free
    // axes, plus directions where noted.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const GroupDof dof = computeGroupDof(c.constraints);
        EXPECT_EQ(c.freeRotations, countFreeAxes(dof.rotation.flags));
        EXPECT_EQ(c.freeTranslations, countFreeAxes(dof.translation.flags));
        // Only a single free rotation has a well-defined axis to compare; with three free
        // rotations the case's rotationAxis is unused.
        if (c.freeRotations == 1) {
            EXPECT_TRUE(isParallelTo(freeAxes(dof.rotation)[0], c.rotationAxis));
        }
        if (c.planar) {
            // Every free translation must be normal to the rotation axis, and the configuration
            // check must then accept the frame pair.
            for (const double *axis : freeAxes(dof.translation))
                EXPECT_NEAR(0.0, modelcore::util::dotVec3(axis, c.rotationAxis.v), 1e-9);
            EXPECT_EQ("", checkAxisConfiguration(dof.rotation, dof.translation));
        }
    }
}

TEST(DofFrames, ObliqueRotationConstraintKeepsOnlyCompatibleAxes) {
    const int32_t flags[3] = {1, 1, -1};
    // Rotation is free about x and y and fixed about z. Each case applies a rotation code -2 along
    // axisA. The diagonal (r2, r2, 0) lies in the free plane and stays as one free axis. Any
    // direction with a z component, including z itself, leaves nothing free.
    const DofFrame start = frameWith(flags, kX, kY, kZ);
    const double r2 = 1 / std::sqrt(2.0);
    const double r3 = 1 / std::sqrt(3.0);
    struct Case {
        Vec axisA;
        int freeAfter;
    };
    const Case cases[] = {
        {Vec{{r2, r2, 0}}, 1},
        {Vec{{r3, r3, r3}}, 0},
        {Vec{{r3, r3, -r3}}, 0},
        {kZ, 0},
    };
    for (const Case &c : cases) {
        AxisLocations locations;
        // Arguments go rotation frame, translation frame, locations, the two constraint axes,
        // rotation code, translation code, location, pass. The translation side is a default frame
        // with code 0.
        const DofFrame result = intersectDofFrames(start, DofFrame(), locations, c.axisA.v,
                                                   kX.v, -2, 0, kOrigin.v, DofPass::Rotation);
        EXPECT_EQ(c.freeAfter, countFreeAxes(result.flags))
            << c.axisA.v[0] << " " << c.axisA.v[1] << " " << c.axisA.v[2];
        if (c.freeAfter == 1) {
            EXPECT_TRUE(isParallelTo(freeAxes(result)[0], c.axisA));
        }
    }
}

TEST(DofFrames, LineInPlaceKeepsTheReadingThatFreesMoreRotation) {
    // A shaft along x, then a line along x lying in the plane z = 0. Read with
    // the plane normal as primary axis the rotation about x would be lost; read
    // with the line as primary axis it stays.
    const std::vector<DofConstraint> constraints = {
        lineOnLine(kOrigin, kOrigin, kX),
        constraint(1, -1, kLine, Vec{{5, 0, 0}}, kX, kPlane, kOrigin, kZ),
    };
    // The line-in-plane constraint (1/-1) could be read about either entity; the group keeps the
    // reading that leaves rotation about x free.
    const GroupDof dof = computeGroupDof(constraints);
    ASSERT_EQ(1, countFreeAxes(dof.rotation.flags));
    EXPECT_TRUE(isParallelTo(freeAxes(dof.rotation)[0], kX));
}

TEST(DofFrames, CoaxialLinePairsKeepTheRotationAboutTheCommonAxis) {
    // Two line coincidences on the z axis away from the point (1, 0, 0): the
    // first records where the axis lies, so the second finds itself on it.
    const std::vector<DofConstraint> cylinder = {
        lineOnLine(Vec{{0, 0, 1}}, Vec{{0, 0, 1}}, kZ),
        lineOnLine(Vec{{0, 0, 6}}, Vec{{0, 0, 6}}, kZ),
    };
    // Both lines lie on the z axis, so the second lies on the line the first recorded, and
    // rotation and translation along z stay free.
    const GroupDof cylindrical = computeGroupDof(cylinder);
    EXPECT_EQ(1, countFreeAxes(cylindrical.rotation.flags));
    EXPECT_EQ(1, countFreeAxes(cylindrical.translation.flags));
    // A free rotation and a free translation along the same axis are accepted as a cylindrical
    // joint.
    EXPECT_EQ("", checkAxisConfiguration(cylindrical.rotation, cylindrical.translation));

    // A pin in two coaxial bores with a face pair, in either order.
    const Vec bore1{{2, 3, 0}};
    const Vec bore2{{2, 3, 10}};
    const Vec face{{7, -1, 5}};
    // The face pair comes before or after the second bore; both orders must give one free rotation
    // and no free translation.
    const std::vector<std::vector<DofConstraint>> pins = {
        {lineOnLine(bore1, bore1, kZ), lineOnLine(bore2, bore2, kZ), planeOnPlane(face, kZ)},
        {lineOnLine(bore1, bore1, kZ), planeOnPlane(face, kZ), lineOnLine(bore2, bore2, kZ)},
    };
    for (const auto &pin : pins) {
        const GroupDof revolute = computeGroupDof(pin);
        EXPECT_EQ(1, countFreeAxes(revolute.rotation.flags));
        EXPECT_EQ(0, countFreeAxes(revolute.translation.flags));
    }

    // Two parallel shafts that are apart still lock the rotation.
    const std::vector<DofConstraint> offset = {
        lineOnLine(kOrigin, kOrigin, kZ),
        lineOnLine(Vec{{0, 2, 0}}, Vec{{0, 2, 0}}, kZ),
    };
    EXPECT_EQ(0, countFreeAxes(computeGroupDof(offset).rotation.flags));
}

TEST(DofFrames, ConfigurationCheckNamesTheUnsupportedSerialChains) {
    const int32_t none[3] = {-1, -1, -1};
    const int32_t first[3] = {1, -1, -1};
    const int32_t two[3] = {1, 1, -1};
    const int32_t all[3] = {1, 1, 1};
    const Vec minusZ{{0, 0, -1}};
    struct Case {
        const int32_t *rotationFlags;
        Vec rotationAxis;
        const int32_t *translationFlags;
        Vec translation0;
        Vec translation1;
        std::string message;
    };
    const Case cases[] = {
        {none, kZ, all, kX, kY, ""},
        {first, kZ, none, kX, kY, ""},
        {first, kZ, first, kX, kY,
         "Non-collinear prismatic and revolute axes in a cylindrical joint are not supported."},
        {first, kZ, first, minusZ, kY, ""},
        {first, kZ, two, kX, kY, ""},
        {first, kX, two, kX, kY,
         "The two prismatic axes are not lying in the plane perpendicular to the revolute axis in "
         "a planar joint. This axis configuration is not supported."},
        {first, kZ, all, kX, kY, ""},
        {two, kZ, none, kX, kY, "Two sequential revolute joints are not supported."},
        {two, kZ, all, kX, kY, "Two sequential revolute joints are not supported."},
        {all, kZ, none, kX, kY, ""},
        {all, kZ, first, kX, kY,
         "Serial combination(s) of a prismatic and a spherical joint are not supported."},
        {all, kZ, two, kX, kY,
         "Serial combination(s) of prismatic and spherical joints are not supported."},
        {all, kZ, all, kX, kY, ""},
    };
    for (const Case &c : cases) {
        // The rotation axis goes first, so with the "first" flags it is the one free rotation. The
        // translation frame's third axis is always z. An example: rotation about z with a free
        // translation along x is rejected as non-collinear, while translation along -z is
        // accepted.
        const DofFrame rotation = frameWith(c.rotationFlags, c.rotationAxis, kY, kX);
        const DofFrame translation = frameWith(c.translationFlags, c.translation0, c.translation1,
                                               kZ);
        EXPECT_EQ(c.message, checkAxisConfiguration(rotation, translation));
    }
}

namespace {

// checkedAxis -1 skips the axis comparison, leaving expectedAxis unused (filled with kX).
struct FlagsCase {
    const char *name;
    int32_t startFlags[3];
    Vec startAxes[3];
    Vec axisA;
    int32_t code;
    int32_t expectedFlags[3];
    int checkedAxis; // -1: no axis checked
    Vec expectedAxis;
};

// Narrows the start frame as a translation, so that no location bookkeeping
// takes part.
void expectNarrowing(const FlagsCase &c) {
    SCOPED_TRACE(c.name);
    const DofFrame start = frameWith(c.startFlags, c.startAxes[0], c.startAxes[1], c.startAxes[2]);
    AxisLocations locations;
    // Only the translation pass is run, so no location may be recorded; the loop after the flags
    // checks this.
    const DofFrame result = intersectDofFrames(DofFrame(), start, locations, c.axisA.v, kX.v, 0,
                                               c.code, kOrigin.v, DofPass::Translation);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.expectedFlags[i], result.flags[i]) << "flag " << i;
    if (c.checkedAxis >= 0) {
        expectAxis(result.axes[c.checkedAxis], c.expectedAxis);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(locations.located[i]);
}

} // namespace

TEST(DofFrames, AlongAFreeAxisTheCodeDecides) {
    const double r2 = 1 / std::sqrt(2.0);
    const Vec oblique{{r2, 0, r2}};
    const Vec minusZ{{0, 0, -1}};
    // Traced, "code 1 fixes the axis along it" has y matching axes[1], so only flag 1 turns to -1.
    // In "a fixed axis along it is passed over", axes 0 and 1 are both x; the fixed one is skipped
    // and the free one is fixed.
    const FlagsCase cases[] = {
        {"code 3 fixes all", {1, 1, 1}, {kX, kY, kZ}, kX, 3, {-1, -1, -1}, -1, kX},
        {"code 1 fixes the axis along it", {1, 1, 1}, {kX, kY, kZ}, kY, 1, {1, -1, 1}, -1, kX},
        {"code 0 changes nothing", {1, 1, 1}, {kX, kY, kZ}, kX, 0, {1, 1, 1}, -1, kX},
        {"code 2 changes nothing along a free axis", {1, 1, 1}, {kX, kY, kZ}, kX, 2, {1, 1, 1},
         -1, kX},
        {"code -1 fixes the perpendicular axes", {1, 1, 1}, {kX, kY, kZ}, kZ, -1, {-1, -1, 1},
         -1, kX},
        {"an opposite direction counts as along", {1, 1, 1}, {kX, kY, kZ}, minusZ, -2,
         {-1, -1, 1}, -1, kX},
        {"a fixed axis along it is passed over", {-1, 1, 1}, {kX, kX, kY}, kX, 1, {-1, -1, 1},
         -1, kX},
        {"an oblique free axis stays free", {1, 1, -1}, {kZ, oblique, kY}, kZ, -2, {1, 1, -1},
         -1, kX},
    };
    for (const FlagsCase &c : cases)
        expectNarrowing(c);
}

TEST(DofFrames, AcrossTheFreeAxesPerpendicularAndObliqueRulesApply) {
    const double r2 = 1 / std::sqrt(2.0);
    const double r3 = 1 / std::sqrt(3.0);
    const Vec diagonal{{r2, r2, 0}};
    const Vec antiDiagonal{{r2, -r2, 0}};
    const Vec spatial{{r3, r3, r3}};
    const Vec riser{{0, r2, r2}};
    // In "oblique pair, code 1" x and y are free and z fixed; the one axis left free is normal to
    // both the diagonal and z, expected as (r2, -r2, 0) at index 1. The last two cases differ only
    // in which of riser and x comes first, and the first axis met decides which rule applies.
    const FlagsCase cases[] = {
        // Both free axes perpendicular to the constraint axis.
        {"perpendicular, code 3", {1, 1, -1}, {kX, kY, kZ}, kZ, 3, {-1, -1, -1}, -1, kX},
        {"perpendicular, code 0", {1, 1, -1}, {kX, kY, kZ}, kZ, 0, {1, 1, -1}, -1, kX},
        {"perpendicular, code 1", {1, 1, -1}, {kX, kY, kZ}, kZ, 1, {1, 1, -1}, 0, kX},
        {"perpendicular, code 2", {1, 1, -1}, {kX, kY, kZ}, kZ, 2, {1, 1, -1}, 1, kY},
        {"perpendicular, code -1", {1, 1, -1}, {kX, kY, kZ}, kZ, -1, {-1, -1, -1}, -1, kX},
        // One free axis, oblique to the constraint axis.
        {"oblique single, code -2", {1, -1, -1}, {kX, kY, kZ}, diagonal, -2, {-1, -1, -1}, -1,
         kX},
        {"oblique single, code 1", {1, -1, -1}, {kX, kY, kZ}, diagonal, 1, {-1, -1, -1}, -1, kX},
        {"oblique single, code 2", {1, -1, -1}, {kX, kY, kZ}, diagonal, 2, {1, -1, -1}, 0, kX},
        {"oblique single, code 0", {1, -1, -1}, {kX, kY, kZ}, diagonal, 0, {1, -1, -1}, 0, kX},
        {"oblique single, code 3", {1, -1, -1}, {kX, kY, kZ}, diagonal, 3, {-1, -1, -1}, -1, kX},
        // Two free axes, one fixed: code 1 keeps the axis normal to it and to the fixed one.
        {"oblique pair, code 1", {1, 1, -1}, {kX, kY, kZ}, diagonal, 1, {-1, 1, -1}, 1,
         antiDiagonal},
        // Three free axes: only the constraint axis is kept.
        {"oblique triple, code 1", {1, 1, 1}, {kX, kY, kZ}, spatial, 1, {1, -1, -1}, 0, spatial},
        {"oblique triple, code -2", {1, 1, 1}, {kX, kY, kZ}, spatial, -2, {1, -1, -1}, 0,
         spatial},
        // A perpendicular axis met first keeps the oblique rule from applying.
        {"perpendicular before oblique", {1, 1, -1}, {kX, riser, kZ}, kZ, -2, {-1, 1, -1}, 1,
         riser},
        // An oblique axis met first applies its rule; the pair's plane does
        // not hold the constraint axis.
        {"oblique before perpendicular", {1, 1, -1}, {riser, kX, kZ}, kZ, -2, {-1, -1, -1}, -1,
         kX},
    };
    for (const FlagsCase &c : cases)
        expectNarrowing(c);
}

TEST(DofFrames, RotationAlongALocatedAxisMustStayOnItsLine) {
    // Rotation about z is free, about x and y fixed. Each case applies a rotation code -2 about z
    // with a given translation code and point on the line.
    const int32_t aboutZ[3] = {1, -1, -1};
    const DofFrame start = frameWith(aboutZ, kZ, kX, kY);
    struct Case {
        const char *name;
        bool located;
        int32_t translationCode;
        Vec locA;
        int expectedFlag;
        bool expectLocated;
        Vec expectedAnchor;
    };
    const Case cases[] = {
        {"an unlocated axis takes the constraint's line", false, -2, Vec{{0, 0, 5}}, 1, true,
         Vec{{0, 0, 5}}},
        {"a second point on the same line keeps the rotation", true, -2, Vec{{0, 0, 5}}, 1, true,
         kOrigin},
        {"a parallel line apart fixes the rotation", true, -2, Vec{{1, 0, 0}}, -1, true, kOrigin},
        {"an offset within the linear tolerance is no offset", true, -2, Vec{{1e-6, 0, 0}}, 1,
         true, kOrigin},
        {"a face pair does not locate the rotation about its normal", true, 1, Vec{{1, 0, 0}}, 1,
         true, kOrigin},
        {"nor does it locate an unlocated axis", false, 1, Vec{{1, 0, 0}}, 1, false, kX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AxisLocations locations;
        if (c.located) {
            // A default AxisLocations has anchor 0 at (1, 0, 0), as the unlocated cases show.
            // Zeroing its first component therefore places the located axis through the origin.
            locations.located[0] = true;
            locations.anchors[0][0] = 0.0;
        }
        const DofFrame result = intersectDofFrames(start, DofFrame(), locations, kZ.v, kZ.v, -2,
                                                   c.translationCode, c.locA.v,
                                                   DofPass::Rotation);
        // An offset of 1e-6 counts as no offset, while 1 unit apart fixes the rotation. A
        // face-pair translation code (1) neither checks nor records a location.
        EXPECT_EQ(c.expectedFlag, result.flags[0]);
        EXPECT_EQ(c.expectLocated, locations.located[0]);
        expectAxis(locations.anchors[0], c.expectedAnchor);
    }
}

TEST(DofFrames, OneAxisCodesRepeatThePassAndKeepTheFirstReadingOnATie) {
    const double r3 = 1 / std::sqrt(3.0);
    const Vec spatial{{r3, r3, r3}};
    const DofConstraint ball = constraint(3, 0, kPoint, kOrigin, kX, kPoint, kOrigin, kX);

    // Code 1 about an oblique axis: the first pass keeps only that axis free,
    // the second fixes it.
    const GroupDof repeated =
        computeGroupDof({ball, constraint(0, 1, kLine, kOrigin, spatial, kLine, kOrigin, spatial)});
    // Traced: the ball leaves all rotations free, the first pass with code 1 keeps only the
    // spatial axis free, and the repeated pass fixes it.
    EXPECT_EQ(0, countFreeAxes(repeated.rotation.flags));

    // Two planes at an angle (0/-1) between entities of equal kind: the
    // reading about entity 2's normal (y) and the one about entity 1's (x)
    // free one rotation each; the first reading is kept.
    const GroupDof tie =
        computeGroupDof({ball, constraint(0, -1, kPlane, kOrigin, kX, kPlane, kOrigin, kY)});
    ASSERT_EQ(1, countFreeAxes(tie.rotation.flags));
    // The tie goes to the first reading, the one about entity 2's normal y.
    EXPECT_TRUE(isParallelTo(freeAxes(tie.rotation)[0], kY));
}

TEST(DofFrames, LocationBookkeepingFollowsTheFreeTranslations) {
    const int32_t none[3] = {-1, -1, -1};
    const int32_t aboutZAndX[3] = {1, 1, -1};
    const int32_t all[3] = {1, 1, 1};
    const DofFrame rotation = frameWith(aboutZAndX, kZ, kX, kY);
    const DofFrame noRotation = frameWith(none, kZ, kX, kY);
    // Per makeDofFrame, code 1 about z frees two translations in the xy plane, and code -2 frees
    // only z.
    const DofFrame inPlaneXY = makeDofFrame(1, kZ.v, kX.v, false);
    const DofFrame alongZ = makeDofFrame(-2, kZ.v, kX.v, false);
    const DofFrame fixedInPlace = frameWith(none, kX, kY, kZ);
    const DofFrame anywhere = frameWith(all, kX, kY, kZ);
    const Vec point{{4, 5, 6}};

    // Nothing to locate: no flag, anchors untouched.
    for (const DofFrame *translation : {&anywhere, &fixedInPlace}) {
        AxisLocations locations;
        // The fully free translation frame is paired with free rotations, the fully fixed one with
        // no free rotation; in neither case is anything located.
        modelcore::alignRotationAxes(locations, *translation,
                                     translation == &anywhere ? rotation : noRotation, point.v);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(locations.located[i]);
        expectAxis(locations.anchors[0], kX);
    }

    // Two free translations: a free rotation about their plane's normal
    // needs no location, any other free rotation is tied to the point.
    AxisLocations planar;
    // Free rotations are about z (index 0) and x (index 1). Both anchors 0 and 1 receive the
    // point, but only axis 1 is flagged located. Fixed axis 2 keeps its default anchor, (0, 0, 1).
    modelcore::alignRotationAxes(planar, inPlaneXY, rotation, point.v);
    EXPECT_FALSE(planar.located[0]);
    EXPECT_TRUE(planar.located[1]);
    EXPECT_FALSE(planar.located[2]);
    expectAxis(planar.anchors[0], point);
    expectAxis(planar.anchors[1], point);
    expectAxis(planar.anchors[2], kZ);

    // At most one free translation: every axis is located; an axis that has
    // no anchor yet takes the point, one that has keeps it.
    AxisLocations fixedAxis;
    // With one free translation, all three axes are flagged and anchored at the point, the fixed
    // index 2 included.
    modelcore::alignRotationAxes(fixedAxis, alongZ, rotation, point.v);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(fixedAxis.located[i]);
        expectAxis(fixedAxis.anchors[i], point);
    }
    // Calling again with the origin leaves the anchors at (4, 5, 6), since every axis already has
    // one.
    modelcore::alignRotationAxes(fixedAxis, fixedInPlace, rotation, kOrigin.v);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(fixedAxis.located[i]);
        expectAxis(fixedAxis.anchors[i], point);
    }
}
