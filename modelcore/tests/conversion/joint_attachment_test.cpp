/*
 * Checks the geometry, naming and side-resolution helpers that turn a group of CAD constraints
 * into a joint. The NestedAssembly fixture places a flexible sub-assembly a holding rigid b, which
 * holds part c, plus d and e at the top. It then converts a to a subsystem and b, d and e to
 * bodies, leaving c unconverted. The resolution tests read its elementMap and instanceMap to see
 * which body and instance each constrained path lands on. Other tests drive free functions
 * directly: closest points of lines, tolerance-gated unit directions, DOF-driven attachment
 * points, and the error log and node identifiers that ConstrainToJoint builds.
 */
#include "conversion/constrain_to_joint.hpp"
#include "conversion/joint_attachment.hpp"

#include "conversion/constrain_to_joint_fixture.hpp"

#include "modelcore/conversion_tolerances.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fixture;
using modelcore::ConstrainToJoint;
using modelcore::DofConstraint;
using modelcore::DofFrame;

namespace {

// Compares all three components to within 1e-12 and tags any failure with the component index, so
// a mismatch names the coordinate.
void expectPoint(Vec expected, const double *actual) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(expected.v[k], actual[k], 1e-12) << "component " << k;
}

// Builds an attachment-point record whose two entity axes both point along z. Value-initialisation
// zeroes every field not set here, so only the two codes and the two locations vary between cases.
DofConstraint record(int translationCode, int rotationCode, Vec p1, Vec p2) {
    DofConstraint r{};
    r.translationCode = translationCode;
    r.rotationCode = rotationCode;
    for (int k = 0; k < 3; ++k) {
        r.location[0][k] = p1.v[k];
        r.location[1][k] = p2.v[k];
        r.axis[0][k] = kZ.v[k];
        r.axis[1][k] = kZ.v[k];
    }
    return r;
}

// A top assembly with a flexible sub-assembly a (id a) holding a rigid
// sub-assembly b (id b) that holds part c (id c), a part d (id d) in the top
// assembly, and c's definition placed once more in the top assembly as e.
struct NestedAssembly : Conversion {
    // Definitions come first, then placements, then conversion of those placements. The offsets
    // given to makeDefinition are what the weld-point test sums into a point. c is placed but
    // never converted, while e, another instance of c's definition, is converted, so that
    // definition still maps to a body.
    NestedAssembly() {
        subDefinition = makeDefinition("Sub");
        rigidDefinition = makeDefinition("Rigid", Vec{{9, 9, 9}});
        partC = makeDefinition("PartC", Vec{{0, 1, 0}});
        partD = makeDefinition("PartD", Vec{{0, 0, 2}});
        a = place(top, "a", "a", subDefinition, Vec{{10, 0, 0}}, true);
        b = place(subDefinition, "b", "b", rigidDefinition, Vec{{0, 20, 0}});
        c = place(rigidDefinition, "c", "c", partC, Vec{{0, 0, 30}});
        d = place(top, "d", "d", partD);
        e = place(top, "e", "e", partC);
        subsystemA = convertToSubsystem(a);
        // b's body is made inside a's subsystem with the path prefix {a}, unlike d and e, which go
        // straight into the top subsystem.
        bodyB = convertToBody(b, subsystemA, {a});
        bodyD = convertToBody(d, topSubsystem);
        bodyE = convertToBody(e, topSubsystem);
    }

    // Handles are kept so that tests can compare resolution results by identity against what the
    // constructor made.
    boost::shared_ptr<CadModel> subDefinition, rigidDefinition, partC, partD;
    boost::shared_ptr<CadModelRef> a, b, c, d, e;
    boost::shared_ptr<Subsystem> subsystemA;
    boost::shared_ptr<Body> bodyB, bodyD, bodyE;
};

} // namespace

// The first line is the x axis, and the second passes through (0,1,5) and (0,1,7), so it runs
// along z at y = 1. The point of the second line nearest the x axis is (0,1,0), and that is what
// gets written.
TEST(JointAttachment, ClosestPointLiesOnTheSecondLine) {
    double out[3] = {7, 7, 7};
    ASSERT_TRUE(modelcore::closestPointOfLines(kOrigin.v, kX.v, Vec{{0, 1, 5}}.v,
                                               Vec{{0, 1, 7}}.v, out));
    expectPoint(Vec{{0, 1, 0}}, out);

    // A second line through (0,1,5) and (3,1,5) is parallel to the x axis, so there is no single
    // closest point. The call returns false and leaves the buffer's 7s in place.
    double untouched[3] = {7, 7, 7};
    EXPECT_FALSE(modelcore::closestPointOfLines(kOrigin.v, kX.v, Vec{{0, 1, 5}}.v,
                                                Vec{{3, 1, 5}}.v, untouched));
    expectPoint(Vec{{7, 7, 7}}, untouched);
}

TEST(JointAttachment, UnitDirectionIsZeroBelowTheLinearTolerance) {
    double out[3];
    // The result is the direction from the second point to the first, scaled to length one:
    // (3,0,4) has length 5, which gives (0.6,0,0.8).
    modelcore::unitDirection(Vec{{3, 0, 4}}.v, kOrigin.v, out);
    expectPoint(Vec{{0.6, 0, 0.8}}, out);
    // A length of 5e-4 is still above the default linear tolerance, so it normalises to the x
    // axis.
    modelcore::unitDirection(Vec{{5e-4, 0, 0}}.v, kOrigin.v, out);
    expectPoint(Vec{{1, 0, 0}}, out);

    // Raising the global tolerance to 1e-3 puts the same 5e-4 vector below it, so the output
    // becomes the zero vector. The old value is restored before the check so that other tests run
    // with the default.
    const double saved = modelcore::s_linearTolerance;
    modelcore::s_linearTolerance = 1e-3;
    modelcore::unitDirection(Vec{{5e-4, 0, 0}}.v, kOrigin.v, out);
    modelcore::s_linearTolerance = saved;
    expectPoint(kOrigin, out);
}

// Each entry is three labelled lines plus an 81-dash rule, appended after the previous entry. The
// parts list is joined with ", ", and an empty list still prints the label with its trailing
// space.
TEST(JointAttachment, LogEntriesHaveFourLinesAndFollowEachOther) {
    Conversion conversion;
    ConstrainToJoint group(conversion.top, AssemComp());
    group.appendErrorLogEntry({"A", "B"}, "C", "D");
    group.appendErrorLogEntry({}, "Mate1", "Unknown");
    const std::string rule(81, '-');
    EXPECT_EQ("Constrained Parts: A, B\nConstrain Name: C\nError Details: D\n" + rule + "\n" +
                  "Constrained Parts: \nConstrain Name: Mate1\nError Details: Unknown\n" + rule +
                  "\n",
              group.getErrorLog());
}

TEST(JointAttachment, NodeIdentifierJoinsConvertedInstancesInByteOrder) {
    NestedAssembly assembly;
    ConstrainToJoint group(assembly.top, AssemComp());
    // Cases come in both argument orders because the identifier sorts the two side texts: "a:b"
    // sorts before "d", and the empty text of a missing or empty side sorts before anything else.
    const AssemComp abc = pathOf({assembly.a, assembly.b, assembly.c});
    const AssemComp d = pathOf({assembly.d});
    const AssemComp empty;
    const AssemComp partC = pathOf({assembly.c});
    // Only the order of converted and unconverted instances matters here.
    const AssemComp acb = pathOf({assembly.a, assembly.c, assembly.b});
    struct Case {
        const AssemComp *component1;
        const AssemComp *component2;
        std::string expected;
    };
    // c's definition is also a body elsewhere (instance e), yet c itself was
    // not converted, so the side stops at b.
    const Case cases[] = {
        {&abc, &d, "a:b:-:d"},
        {&d, &abc, "a:b:-:d"},
        {&abc, nullptr, ":-:a:b"},
        {nullptr, &d, ":-:d"},
        {&empty, &d, ":-:d"},
        {nullptr, nullptr, ":-:"},
        // The first instance names the side even when it was not converted.
        {&partC, &d, "c:-:d"},
        // The text stops at the first unconverted instance below the first.
        {&acb, &d, "a:-:d"},
    };
    // out starts as "stale", so each case also shows that the text is replaced rather than
    // appended to.
    for (const Case &c : cases) {
        std::string out = "stale";
        group.composeJointName(out, assembly.elementMap, assembly.instanceMap, c.component1,
                               c.component2);
        EXPECT_EQ(c.expected, out);
    }
}

TEST(JointAttachment, SideResolvesToTheDeepestConvertedInstance) {
    NestedAssembly assembly;
    const AssemComp abc = pathOf({assembly.a, assembly.b, assembly.c});
    // The result pairs a body with the instance it was found through. For a:b:c the walk stops at
    // b, the deepest converted instance, so c's own placement plays no part.
    const auto resolved =
        modelcore::resolveComponentBody(abc, assembly.elementMap, assembly.instanceMap);
    EXPECT_EQ(assembly.bodyB, resolved.first);
    EXPECT_EQ(assembly.b, resolved.second);

    // A path that names no converted placement resolves through its
    // definitions: c's definition became e's body.
    const AssemComp unplaced = pathOf({assembly.c});
    const auto byDefinition =
        modelcore::resolveComponentBody(unplaced, assembly.elementMap, assembly.instanceMap);
    EXPECT_EQ(assembly.bodyE, byDefinition.first);
    EXPECT_EQ(assembly.c, byDefinition.second);

    // A path whose definitions became nothing resolves to nothing.
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // stray is built outside the fixture and its definition is never converted, so neither map
    // holds anything for it.
    const auto stray = boost::make_shared<CadModelRef>("stray", "s", makeDefinition("Stray"),
                                                       identity, kOrigin.v, 1.0, false, false,
                                                       nullptr);
    const AssemComp unconverted = pathOf({stray});
    const auto nothing =
        modelcore::resolveComponentBody(unconverted, assembly.elementMap, assembly.instanceMap);
    // Both halves of the pair come back empty, with no fallback to some other body.
    EXPECT_FALSE(nothing.first);
    EXPECT_FALSE(nothing.second);
}

TEST(JointAttachment, SideInstanceIsTheOneItsBodyResolvesThrough) {
    // Recorded as the converter records them, so that the map knows which
    // elements are not subsystems, and as the fixture records them, so that
    // it does not.
    NestedAssembly assembly;
    // In this hand-built map, enter returns the place of an instance under a parent place, and
    // record ties a converted element to that place. So a's place holds the subsystem, and b is
    // entered beneath it.
    InstanceMap recorded;
    const InstanceMap::Place a = recorded.enter(InstanceMap::top, assembly.a.get());
    recorded.record(a, assembly.subsystemA);
    recorded.record(recorded.enter(a, assembly.b.get()), assembly.bodyB);
    recorded.record(recorded.enter(InstanceMap::top, assembly.d.get()), assembly.bodyD);
    recorded.record(recorded.enter(InstanceMap::top, assembly.e.get()), assembly.bodyE);
    // loose sits inside a's definition but is never converted, so a path through it stops at a and
    // resolves to the subsystem.
    const auto loose = place(assembly.subDefinition, "loose", "x", makeDefinition("Loose"));
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const auto stray = boost::make_shared<CadModelRef>("stray", "s", makeDefinition("Stray"),
                                                       identity, kOrigin.v, 1.0, false, false,
                                                       nullptr);
    struct Case {
        const char *name;
        AssemComp path;
    };
    const Case cases[] = {
        {"body inside a rigid sub-assembly", pathOf({assembly.a, assembly.b, assembly.c})},
        {"body in the top assembly", pathOf({assembly.d})},
        {"subsystem", pathOf({assembly.a, loose})},
        {"by definition", pathOf({assembly.c})},
        {"nothing", pathOf({stray})},
    };
    // A subsystem side stands for its root body, made when the side is
    // resolved even when only its instance is asked for.
    ASSERT_FALSE(assembly.subsystemA->getRootBodyRef());
    // Asking only for the instance is enough to create the subsystem's root body; afterwards a
    // holds b's body and the new root body.
    EXPECT_EQ(assembly.a, modelcore::resolveComponentInstance(pathOf({assembly.a, loose}),
                                                              assembly.elementMap, recorded));
    ASSERT_TRUE(assembly.subsystemA->getRootBodyRef());
    EXPECT_EQ(2u, assembly.subsystemA->getBodyRefCount());

    // For every side, both entry points must give the same instance and the same depth, whichever
    // map is used. This is what makes the instance a side reports the one its body was found
    // through.
    for (const InstanceMap *map : {&recorded, &assembly.instanceMap}) {
        for (const Case &side : cases) {
            SCOPED_TRACE(side.name);
            // Both depths start at the same value, so equality shows that both functions wrote the
            // same depth.
            std::size_t instanceDepth = 99, bodyDepth = 99;
            const auto instance = modelcore::resolveComponentInstance(
                side.path, assembly.elementMap, *map, nullptr, &instanceDepth);
            const auto body = modelcore::resolveComponentBody(side.path, assembly.elementMap, *map,
                                                              nullptr, &bodyDepth);
            EXPECT_EQ(body.second, instance);
            EXPECT_EQ(bodyDepth, instanceDepth);
        }
    }
}

TEST(JointAttachment, RepeatedPartsResolveToTheirOwnBodies) {
    Conversion conversion;
    const auto wheel = makeDefinition("Wheel");
    std::vector<boost::shared_ptr<CadModelRef>> wheels;
    std::vector<boost::shared_ptr<Body>> bodies;
    for (int i = 0; i < 4; ++i) {
        // All four share one definition and one name and differ only in their id, so only the
        // recorded instance can tell them apart.
        wheels.push_back(place(conversion.top, "wheel", "w" + std::to_string(i), wheel));
        bodies.push_back(conversion.convertToBody(wheels.back(), conversion.topSubsystem));
    }
    for (int i = 0; i < 4; ++i) {
        const AssemComp path = pathOf({wheels[i]});
        const auto resolved = modelcore::resolveComponentBody(path, conversion.elementMap,
                                                              conversion.instanceMap);
        EXPECT_EQ(bodies[i], resolved.first) << "wheel " << i;
        EXPECT_EQ(wheels[i], resolved.second) << "wheel " << i;
    }

    // Without recorded instances every wheel gives the body made last.
    const AssemComp first = pathOf({wheels[0]});
    EXPECT_EQ(bodies[3],
              modelcore::resolveComponentBody(first, conversion.elementMap, InstanceMap()).first);
}

TEST(JointAttachment, FlexibleSideStandsForItsSubsystemsRootBody) {
    NestedAssembly assembly;
    ConstrainToJoint group(assembly.top, AssemComp());
    const auto part = makeDefinition("Loose");
    const auto loose = place(assembly.subDefinition, "loose", "x", part);
    (void)loose; // placed but not converted: the side stops at a
    // The path passes a flexible sub-assembly and then an unconverted part. The side therefore
    // stops at a and stands for a's subsystem rather than for a part body.
    const AssemComp path = pathOf({assembly.a, loose});
    const modelcore::ResolvedSide side =
        group.resolveBody(assembly.elementMap, assembly.instanceMap, &path);
    ASSERT_TRUE(side.body);
    EXPECT_EQ("RootPart", side.body->getName());
    // The root body's node identifier is prefixed with a and a slash.
    EXPECT_EQ("a/RootPart", side.body->getNodeID());
    EXPECT_EQ(assembly.subsystemA->getRootBodyRef()->getBody(), side.body);
    // Resolving again returns the same root body, and the count stays at two, so repeated sides
    // add no further root bodies.
    const modelcore::ResolvedSide again =
        group.resolveBody(assembly.elementMap, assembly.instanceMap, &path);
    EXPECT_EQ(side.body, again.body);
    EXPECT_EQ(2u, assembly.subsystemA->getBodyRefCount()); // b's body and the root body
}

TEST(JointAttachment, WeldPointIsTheDeepestDefinitionsCentreOfGravity) {
    NestedAssembly assembly;
    // The group belongs to sub-assembly a, placed at (10, 0, 0).
    ConstrainToJoint group(assembly.subDefinition, pathOf({assembly.a}));
    // Worked point: a at (10,0,0), b at (0,20,0), c at (0,0,30) and PartC's (0,1,0) add up to
    // (10,21,30). Rigid's (9,9,9) is not added, because c's definition is the deeper one.
    const AssemComp bc = pathOf({assembly.b, assembly.c});
    const modelcore::ResolvedSide part =
        group.resolveBody(assembly.elementMap, assembly.instanceMap, &bc);
    EXPECT_EQ(assembly.bodyB, part.body);
    expectPoint(Vec{{10, 21, 30}}, part.point);

    // A side without a component stands for the group's assembly.
    const modelcore::ResolvedSide own =
        group.resolveBody(assembly.elementMap, assembly.instanceMap, nullptr);
    EXPECT_EQ(assembly.subsystemA->getRootBodyRef()->getBody(), own.body);
    // With no component, the point is a's placement, (10,0,0).
    expectPoint(Vec{{10, 0, 0}}, own.point);

    // A top-level group given an empty path stands for the top assembly's root body, as it would
    // with no component.
    ConstrainToJoint topGroup(assembly.top, AssemComp());
    const AssemComp emptyPath;
    const modelcore::ResolvedSide topSide =
        topGroup.resolveBody(assembly.elementMap, assembly.instanceMap, &emptyPath);
    EXPECT_EQ("Arm/RootPart", topSide.body->getNodeID());
    expectPoint(Vec{{0, 0, -1}}, topSide.point);

    // An assembly that nothing was made from stands for no body.
    ConstrainToJoint strayGroup(makeDefinition("Stray", Vec{{1, 2, 3}}), pathOf({assembly.a}));
    const modelcore::ResolvedSide stray =
        strayGroup.resolveBody(assembly.elementMap, assembly.instanceMap, nullptr);
    EXPECT_FALSE(stray.body);
    // A point is still produced: Stray's (1,2,3) plus a's (10,0,0) gives (11,2,3).
    expectPoint(Vec{{11, 2, 3}}, stray.point);
}

TEST(JointAttachment, AttachmentPointsFollowTheFreeAxes) {
    const double *z = kZ.v;
    // The frames below work as follows. Code 3 fixes every axis and code 0 frees all three. Code
    // -2 frees only the z axis, as a rotation when the last argument is true and as a translation
    // when it is false. Code 1 fixes the first axis and frees the other two.
    const DofFrame nothing = modelcore::makeDofFrame(3, z, kX.v, false);
    const DofFrame aboutZ = modelcore::makeDofFrame(-2, z, kX.v, true);
    const DofFrame alongZ = modelcore::makeDofFrame(-2, z, kX.v, false);
    const DofFrame allRotations = modelcore::makeDofFrame(0, z, kX.v, true);
    const DofFrame inPlane = modelcore::makeDofFrame(1, z, kX.v, false);
    const Vec p{{1, 2, 3}};
    struct Case {
        const char *name;
        std::vector<DofConstraint> records;
        const DofFrame *rotation;
        const DofFrame *translation;
        Vec base;
        Vec follower;
    };
    // Worked cases: in the crossing case, the second record's points (1,0,2) and (-1,0,2) span a
    // line across the z axis that meets it at (0,0,2), where both ends are placed. In the slider
    // case, the offset (2,0,0) does not run along z and is passed over, while (0,0,3) does, so the
    // second record's points are used.
    const Case cases[] = {
        {"a point pair at one location ends the search at once",
         {record(3, 0, p, p)}, &allRotations, &nothing, p, p},
        {"nothing free puts both ends at the first entity",
         {record(3, 3, p, Vec{{4, 5, 6}})}, &nothing, &nothing, p, p},
        {"a line pair on its own line gives no crossing",
         {record(-2, -2, Vec{{0, 0, 1}}, Vec{{0, 0, 4}})}, &aboutZ, &alongZ, Vec{{0, 0, 1}},
         Vec{{0, 0, 1}}},
        {"a located revolute pair at one point neither completes nor updates",
         {record(3, -2, p, p)}, &aboutZ, &nothing, p, p},
        {"a crossing line fixes both ends on the joint line",
         {record(1, -2, kOrigin, Vec{{0, 0, 5}}), record(-2, -2, Vec{{1, 0, 2}}, Vec{{-1, 0, 2}})},
         &aboutZ, &nothing, Vec{{0, 0, 2}}, Vec{{0, 0, 2}}},
        {"a planar pair whose offset lies in the plane ends the search",
         {record(1, 0, Vec{{0, 0, 1}}, Vec{{3, 4, 1}})}, &allRotations,
         &inPlane, Vec{{0, 0, 1}},
         Vec{{3, 4, 1}}},
        {"an offset out of the plane never fits and nothing crosses",
         {record(1, 0, kOrigin, Vec{{0, 0, 2}})}, &allRotations, &inPlane, kOrigin, kOrigin},
        {"a slider takes the first record whose offset runs along the slide",
         {record(-2, 3, kOrigin, Vec{{2, 0, 0}}), record(-2, 3, Vec{{0, 1, 0}}, Vec{{0, 1, 3}})},
         &nothing, &alongZ, Vec{{0, 1, 0}}, Vec{{0, 1, 3}}},
        {"a line pair moves the ends and a later free rotation completes the search",
         {record(-2, -2, Vec{{0, 0, 1}}, Vec{{0, 0, 4}}),
          record(-2, 0, Vec{{0, 0, 7}}, Vec{{0, 0, 9}})},
         &aboutZ, &alongZ, Vec{{0, 0, 7}}, Vec{{0, 0, 9}}},
        {"with every translation free every record fits",
         {record(3, -2, kOrigin, Vec{{1, 2, 3}}), record(0, 0, Vec{{4, 4, 4}}, Vec{{5, 5, 5}})},
         &aboutZ, &allRotations, Vec{{4, 4, 4}}, Vec{{5, 5, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double base[3], follower[3];
        // The output arrays start uninitialised, so each case also checks that both ends get
        // written.
        modelcore::computeAttachmentPoints(c.records, *c.rotation, *c.translation, base, follower);
        expectPoint(c.base, base);
        expectPoint(c.follower, follower);
    }
}

TEST(JointAttachment, SideWithoutComponentNamesACombinedJointByItsBody) {
    // Each case refuses its axis configuration (a slot on a ball: one free
    // translation and three free rotations) and checks the identifier that
    // the weld carries, then accepts a shaft and checks the joint's.
    NestedAssembly assembly;
    const AssemComp pathD = pathOf({assembly.d});
    const AssemComp pathE = pathOf({assembly.e});
    const AssemComp empty;
    struct Case {
        const AssemComp *component1;
        const AssemComp *component2;
        std::string expected;
    };
    // The side with a component keeps its own text, so the joints of two
    // parts to the assembly itself never share an identifier.
    const Case cases[] = {
        {&pathD, nullptr, "Arm/RootPart:-:d"},
        {nullptr, &pathE, "Arm/RootPart:-:e"},
        {&empty, nullptr, ":-:Arm/RootPart"},
    };
    for (const Case &c : cases) {
        for (const bool refused : {true, false}) {
            SCOPED_TRACE(c.expected + (refused ? " refused" : " accepted"));
            // A fresh group for each run keeps the previous run's constraint out of this one.
            ConstrainToJoint group(assembly.top, AssemComp());
            group.addConstrain(makeConstrain("Mate", refused ? 1 : 0, c.component1, c.component2,
                                             refused ? 3 : 1, refused ? 0 : 1, kOrigin, kZ,
                                             kOrigin, kZ));
            int result = -1;
            // computeJoint reports through result, which is preset to -1. It gives 4 when the axis
            // check refuses the configuration and 0 otherwise, and a joint object comes back in
            // both cases.
            const auto joint = group.computeJoint(assembly.model, assembly.elementMap,
                                                  assembly.instanceMap, assembly.connectedSet,
                                                  result);
            ASSERT_TRUE(joint);
            EXPECT_EQ(refused ? 4 : 0, result);
            // A null side is named by the body it stands for, the top root "Arm/RootPart", while
            // an empty path keeps its empty text. The two texts are then sorted bytewise, which
            // puts "Arm/RootPart" before "d" and "e".
            EXPECT_EQ(c.expected, joint->getNodeID());
        }
    }
}
