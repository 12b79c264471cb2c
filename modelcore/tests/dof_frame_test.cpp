/*
 * Checks how constraint codes become free and fixed axes, and how a group of constraints narrows
 * them to a joint's remaining freedom. makeDofFrame turns a code and an axis into a frame of three
 * axes, each flagged 1 for free or -1 for fixed. computeGroupDof folds a list of constraints into
 * a rotation frame and a translation frame, and intersectDofFrames narrows one frame by one
 * constraint and is tested on its own. checkAxisConfiguration returns a message for axis layouts
 * no joint supports and an empty string otherwise. Local helpers build the constraints and frames,
 * so each case states only codes, geometry and axes.
 */
#include "dof_frame.hpp"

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

// A plain three-component value; .v gives the pointer form that the library functions take.
struct Vec {
    double v[3];
};

const Vec kX{{1, 0, 0}};
const Vec kY{{0, 1, 0}};
const Vec kZ{{0, 0, 1}};
const Vec kOrigin{{0, 0, 0}};

// Geometry codes written into each side's geometryType: 0 for a point, 1 for a line, 2 for a
// plane.
const int kPoint = 0;
const int kLine = 1;
const int kPlane = 2;

// Fills both sides of a constraint: the two codes, plus each side's geometry type, location and
// axis.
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
    return constraint(-2, -2, kLine, point1, axis, kLine, point2, axis);
}

// Coincidence of two planes (codes 1/-2) with the given normal.
DofConstraint planeOnPlane(Vec point, Vec normal) {
    return constraint(1, -2, kPlane, point, normal, kPlane, point, normal);
}

// Checks an axis to 1e-12 per component and tags failures with the component index.
void expectAxis(const double *axis, Vec expected) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(expected.v[k], axis[k], 1e-12) << "component " << k;
}

// Direction check with a 1e-9 tolerance, used for axes whose exact components are not asserted.
bool isParallelTo(const double *axis, Vec direction) {
    return modelcore::util::isParallelVec3(axis, direction.v, 1e-9);
}

// The free axes of a frame, in index order.
std::vector<const double *> freeAxes(const DofFrame &frame) {
    std::vector<const double *> result;
    for (int i = 0; i < 3; ++i)
        if (frame.isFree(i))
            result.push_back(frame.axes[i]);
    return result;
}

// Copies flags and axes exactly as given, without normalising or orthogonalising them, so tests
// can hand any frame to the functions under test.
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
    // Code 0 frees all three axes and replaces the given axis (3,4,5) with x, y and z.
    const DofFrame allFree = makeDofFrame(0, Vec{{3, 4, 5}}.v, kX.v, true);
    EXPECT_EQ(3, countFreeAxes(allFree.flags));
    expectAxis(allFree.axes[0], kX);
    expectAxis(allFree.axes[1], kY);
    expectAxis(allFree.axes[2], kZ);

    // Code 3 fixes all three axes. The first axis is the given one, and the second is the
    // perpendicular that perpendicularVec3 picks at tolerance 1e-5.
    const DofFrame allFixed = makeDofFrame(3, a.v, kX.v, true);
    EXPECT_EQ(0, countFreeAxes(allFixed.flags));
    double perpendicular[3];
    modelcore::util::perpendicularVec3(a.v, perpendicular, 1e-5);
    expectAxis(allFixed.axes[0], a);
    expectAxis(allFixed.axes[1], Vec{{perpendicular[0], perpendicular[1], perpendicular[2]}});

    // |code| 2 ignores b even when asked to use it.
    const DofFrame aboutZ = makeDofFrame(-2, a.v, kX.v, true);
    // Code -2 frees only the first axis, which is the given one.
    EXPECT_EQ(1, aboutZ.flags[0]);
    EXPECT_EQ(-1, aboutZ.flags[1]);
    EXPECT_EQ(-1, aboutZ.flags[2]);
    expectAxis(aboutZ.axes[0], a);
    expectAxis(aboutZ.axes[1], Vec{{-1, 0, std::cos(1.5707963267948966)}});

    // Code -1 frees two axes ordered as a, then b, then the third, which here gives z, x, y.
    const DofFrame twoFree = makeDofFrame(-1, a.v, kX.v, true);
    EXPECT_EQ(1, twoFree.flags[0]);
    EXPECT_EQ(1, twoFree.flags[1]);
    EXPECT_EQ(-1, twoFree.flags[2]);
    expectAxis(twoFree.axes[0], kZ);
    expectAxis(twoFree.axes[1], kX);
    expectAxis(twoFree.axes[2], kY);

    // Code 1 fixes the first axis and frees the other two.
    const DofFrame oneFixed = makeDofFrame(1, a.v, kX.v, false);
    EXPECT_EQ(-1, oneFixed.flags[0]);
    EXPECT_EQ(1, oneFixed.flags[1]);
    EXPECT_EQ(1, oneFixed.flags[2]);
}

TEST(DofFrames, GroupsIntersectToTheExpectedFreedom) {
    // Halfway between x and z, this axis is 45 degrees off the shaft in the third case.
    const Vec tilted{{1 / std::sqrt(2.0), 0, 1 / std::sqrt(2.0)}};
    struct Case {
        const char *name;
        std::vector<DofConstraint> constraints;
        int freeRotations;
        int freeTranslations;
        Vec rotationAxis;  // checked when one rotation stays free
        bool planar;       // free translations lie in the plane normal to rotationAxis
    };
    // Constraints apply in the order listed. rotationAxis is compared only when one rotation stays
    // free, and planar additionally checks that every free translation is normal to it.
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const GroupDof dof = computeGroupDof(c.constraints);
        EXPECT_EQ(c.freeRotations, countFreeAxes(dof.rotation.flags));
        EXPECT_EQ(c.freeTranslations, countFreeAxes(dof.translation.flags));
        if (c.freeRotations == 1)
            EXPECT_TRUE(isParallelTo(freeAxes(dof.rotation)[0], c.rotationAxis));
        if (c.planar) {
            for (const double *axis : freeAxes(dof.translation))
                EXPECT_NEAR(0.0, modelcore::util::dotVec3(axis, c.rotationAxis.v), 1e-9);
            // Planar results must also pass the configuration check.
            EXPECT_EQ("", checkAxisConfiguration(dof.rotation, dof.translation));
        }
    }
}

TEST(DofFrames, ObliqueRotationConstraintKeepsOnlyCompatibleAxes) {
    const int32_t flags[3] = {1, 1, -1};
    // The start frame has rotations about x and y free and about z fixed; each case then applies a
    // -2 rotation constraint about axisA.
    const DofFrame start = frameWith(flags, kX, kY, kZ);
    const double r2 = 1 / std::sqrt(2.0);
    const double r3 = 1 / std::sqrt(3.0);
    struct Case {
        Vec axisA;
        int freeAfter;
    };
    // Only an axisA inside the free xy plane keeps a rotation: (r2,r2,0) keeps one along itself,
    // while any z component, including z itself, leaves none.
    const Case cases[] = {
        {Vec{{r2, r2, 0}}, 1},
        {Vec{{r3, r3, r3}}, 0},
        {Vec{{r3, r3, -r3}}, 0},
        {kZ, 0},
    };
    for (const Case &c : cases) {
        AxisLocations locations;
        // Only the rotation pass runs, with an empty second frame and no recorded axis locations.
        const DofFrame result = intersectDofFrames(start, DofFrame(), locations, c.axisA.v,
                                                   kX.v, -2, 0, kOrigin.v, DofPass::Rotation);
        EXPECT_EQ(c.freeAfter, countFreeAxes(result.flags))
            << c.axisA.v[0] << " " << c.axisA.v[1] << " " << c.axisA.v[2];
        if (c.freeAfter == 1)
            EXPECT_TRUE(isParallelTo(freeAxes(result)[0], c.axisA));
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
    const GroupDof cylindrical = computeGroupDof(cylinder);
    EXPECT_EQ(1, countFreeAxes(cylindrical.rotation.flags));
    EXPECT_EQ(1, countFreeAxes(cylindrical.translation.flags));
    EXPECT_EQ("", checkAxisConfiguration(cylindrical.rotation, cylindrical.translation));

    // A pin in two coaxial bores with a face pair, in either order.
    const Vec bore1{{2, 3, 0}};
    const Vec bore2{{2, 3, 10}};
    const Vec face{{7, -1, 5}};
    const std::vector<std::vector<DofConstraint>> pins = {
        {lineOnLine(bore1, bore1, kZ), lineOnLine(bore2, bore2, kZ), planeOnPlane(face, kZ)},
        {lineOnLine(bore1, bore1, kZ), planeOnPlane(face, kZ), lineOnLine(bore2, bore2, kZ)},
    };
    // Both orders must give the same revolute joint: one rotation and no translation.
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
    // frameWith is given rotation axes (rotationAxis, y, x) and translation axes (translation0,
    // translation1, z). With one free rotation about z and one free translation, x fails as not
    // collinear while -z passes. With translations x and y, rotation about z passes the planar
    // check but rotation about x fails. Two free rotations fail whatever the translations. Three
    // free rotations fail only with one or two free translations, with singular and plural
    // wording.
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
        const DofFrame rotation = frameWith(c.rotationFlags, c.rotationAxis, kY, kX);
        const DofFrame translation = frameWith(c.translationFlags, c.translation0, c.translation1,
                                               kZ);
        // An empty expected message means the configuration is accepted.
        EXPECT_EQ(c.message, checkAxisConfiguration(rotation, translation));
    }
}
