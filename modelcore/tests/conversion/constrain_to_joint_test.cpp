/*
 * Drives ConstrainToJoint, which gathers the CAD constraints between two ends of one assembly and
 * turns them into a single joint. A group is made for an assembly together with the path of
 * flexible instances above it, and addConstrain stores a record with a translation and a rotation
 * code for each constraint. computeJoint then looks the ends up in the fixture's maps, returns the
 * joint, writes a result code (0, or 4 when it falls back to a weld), adds the bodies to the
 * connected set and leaves an error log. TwoParts supplies two placed parts, and
 * ConstrainToJointTestAccess hands in records with preset codes.
 */
#include "conversion/constrain_to_joint.hpp"

#include "conversion/constrain_to_joint_fixture.hpp"

#include "modelcore/frame.hpp"
#include "modelcore/joint.hpp"
#include "modelcore/primitive.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace fixture;
using modelcore::ConstrainToJoint;
using modelcore::Joint;

namespace {

// Every log entry ends with this line of 81 dashes.
const std::string kRule(81, '-');
// Tail added to the prismatic-spherical message in the log, which the joint's status leaves off.
const char *const kWeldAdded = " A weld joint has been added between the constrained parts.";

// One constraint as a test writes it. kind and the geometries are plain ints, and locations and
// axes are in each part's own frame.
struct Mate {
    const char *name;
    int kind;
    int geometry1;
    int geometry2;
    Vec loc1;
    Vec axis1;
    Vec loc2;
    Vec axis2;
};

// Expected log entry. The parts are named by their definitions, PartA and PartB, not by the
// instance ids.
std::string logEntry(const std::string &constrainName, const std::string &details) {
    return "Constrained Parts: PartA, PartB\nConstrain Name: " + constrainName +
           "\nError Details: " + details + "\n" + kRule + "\n";
}

// Names of the joint's primitives in order, separated by spaces. Each primitive is also checked to
// refer to WORLD.
std::string primitiveTypes(const Joint &joint) {
    std::string types;
    for (std::size_t i = 0; i < joint.getPrimitiveCount(); ++i) {
        const auto primitive = joint.getPrimitiveAt(i);
        EXPECT_EQ("WORLD", primitive->getRefFrame());
        types += (i ? " " : "") + primitive->getName();
    }
    return types;
}

const double *basePosition(const Joint &joint) {
    return joint.getBaseFrame()->getFrame()->getPosition();
}

const double *followerPosition(const Joint &joint) {
    return joint.getFollowerFrame()->getFrame()->getPosition();
}

void expectPoint(Vec expected, const double *actual) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(expected.v[k], actual[k], 1e-9) << "component " << k;
}

// Two parts in the top assembly: p (definition PartA, id p) at (1, 0, 0) and
// q (definition PartB, id q) at (0, 2, 0).
struct TwoParts : Conversion {
    // PartA's CG is (0, 0, 1) and PartB's is (0, 0, 3) in their own frames, so in the top frame
    // they sit at (1, 0, 1) and (0, 2, 3).
    TwoParts() {
        p = place(top, "p", "p", makeDefinition("PartA", Vec{{0, 0, 1}}), Vec{{1, 0, 0}});
        q = place(top, "q", "q", makeDefinition("PartB", Vec{{0, 0, 3}}), Vec{{0, 2, 0}});
        bodyP = convertToBody(p, topSubsystem);
        bodyQ = convertToBody(q, topSubsystem);
    }

    boost::shared_ptr<Joint> infer(const std::vector<Mate> &mates, int &result,
                                   std::string &log) {
        // The group covers the top assembly, so the empty path says no flexible instance lies
        // above it, and the part paths hold just p or q.
        ConstrainToJoint group(top, AssemComp());
        const AssemComp pathP = pathOf({p});
        const AssemComp pathQ = pathOf({q});
        for (const Mate &s : mates)
            group.addConstrain(makeConstrain(s.name, s.kind, &pathP, &pathQ, s.geometry1,
                                             s.geometry2, s.loc1, s.axis1, s.loc2, s.axis2));
        // Preset to -1 so that a test can tell computeJoint wrote the result.
        result = -1;
        auto joint = group.computeJoint(model, elementMap, instanceMap, connectedSet, result);
        log = group.getErrorLog();
        return joint;
    }

    boost::shared_ptr<CadModelRef> p, q;
    boost::shared_ptr<Body> bodyP, bodyQ;
};

// Geometry 0 on both sides, at each part's origin with z axes. kind is the constraint kind.
Mate pointPair(const char *name, int kind) {
    return Mate{name, kind, 0, 0, kOrigin, kZ, kOrigin, kZ};
}

// Kind 0 on geometry 1 on both sides, at the origins along z.
Mate linePair(const char *name) { return Mate{name, 0, 1, 1, kOrigin, kZ, kOrigin, kZ}; }

} // namespace

// addConstrain derives the codes from kind and geometries. Kind 0 on 0/0 gives translation 3 and
// rotation 0, kind 1 on 3/0 gives -2 and 0, and kind 9 gives rotation 11.
TEST(ConstrainToJoint, GroupKeepsItsRecordsInOrderAndReleasesThem) {
    Conversion conversion;
    std::vector<boost::shared_ptr<Constrain>> constrains = {
        makeConstrain("first", 0, nullptr, nullptr, 0, 0, kOrigin, kZ, kOrigin, kZ),
        makeConstrain("second", 1, nullptr, nullptr, 3, 0, kOrigin, kZ, kOrigin, kZ),
        makeConstrain("third", 9, nullptr, nullptr, 0, 0, kOrigin, kZ, kOrigin, kZ),
    };
    {
        ConstrainToJoint group(conversion.top, AssemComp());
        for (const auto &c : constrains)
            group.addConstrain(c);
        ASSERT_EQ(3u, group.getRecordCount());
        EXPECT_EQ("first", group.getRecordAt(0).constrain->getName());
        EXPECT_EQ(3, group.getRecordAt(0).translationCode);
        EXPECT_EQ(0, group.getRecordAt(0).rotationCode);
        EXPECT_EQ("second", group.getRecordAt(1).constrain->getName());
        EXPECT_EQ(-2, group.getRecordAt(1).translationCode);
        EXPECT_EQ(0, group.getRecordAt(1).rotationCode);
        EXPECT_EQ("third", group.getRecordAt(2).constrain->getName());
        EXPECT_EQ(11, group.getRecordAt(2).rotationCode);
        // Inside the scope the group holds one extra reference to each constraint. After the group
        // is destroyed, only the vector's reference remains.
        EXPECT_EQ(2, constrains[0].use_count());
        EXPECT_EQ(conversion.top, group.getAssembly());
    }
    for (const auto &c : constrains)
        EXPECT_EQ(1, c.use_count());
}

// With no records, computeJoint returns null, writes 0, and touches neither the connected set nor
// the log.
TEST(ConstrainToJoint, EmptyGroupMakesNoJoint) {
    Conversion conversion;
    ConstrainToJoint group(conversion.top, AssemComp());
    int result = -1;
    EXPECT_FALSE(group.computeJoint(conversion.model, conversion.elementMap,
                                    conversion.instanceMap, conversion.connectedSet, result));
    EXPECT_EQ(0, result);
    EXPECT_TRUE(conversion.connectedSet.empty());
    EXPECT_EQ("", group.getErrorLog());
}

TEST(ConstrainToJoint, GroupsBecomeJointsConnectorsOrLoggedWelds) {
    const Vec tilted{{0, 1, 1}};
    struct Case {
        const char *name;
        std::vector<Mate> mates;
        int result;
        int jointType;
        std::string primitives;
        std::string status;
        std::string log;
    };
    // The status starts with this text and ends with the name of the deciding constraint: Link1
    // for two connectors, Ball2 for two point pairs, and Tangent after a line pair.
    const std::string couldNotSolve = "Could not solve for constraint between PartA and PartB "
                                      "because of CAD constraint ";
    const std::string twoPointPairs = "More than one point-point constraint is not supported. A "
                                      "weld joint has been added between the constrained parts.";
    const std::string prismaticSpherical =
        "Serial combination(s) of a prismatic and a spherical joint are not supported.";
    // Each case lists its mates in order, then the expected result code, joint type, primitive
    // names, status and log. Type 1 is an ordinary joint and 2 a connector. Type 7 is a weld, the
    // only type that comes with result 4. A geometry out of range is reported before a kind out of
    // range.
    const Case cases[] = {
        {"a rigid constraint gives a weld primitive without status",
         {Mate{"Rigid", 7, 2, 1, kOrigin, kZ, kOrigin, kZ}}, 0, 7, "weld", "", ""},
        {"a rigid constraint on an unknown geometry is refused",
         {Mate{"Glued", 7, 9, -3, kOrigin, kZ, kOrigin, kZ}}, 4, 7, "weld",
         couldNotSolve + "Glued",
         logEntry("Glued", "Unsupported geometry type for one or more constrained parts. A weld "
                           "joint has been added between the constrained parts.")},
        {"a point pair gives a spherical joint", {pointPair("Ball", 0)}, 0, 1, "spherical", "",
         ""},
        {"a line pair gives a cylindrical joint", {linePair("Shaft")}, 0, 1,
         "prismatic revolute", "", ""},
        {"two face pairs give a planar joint",
         {Mate{"Face1", 0, 2, 2, kOrigin, kZ, kOrigin, kZ},
          Mate{"Face2", 0, 2, 2, Vec{{0, 0, 0}}, kZ, kOrigin, Vec{{0, 0, -1}}}},
         0, 1, "prismatic prismatic revolute", "", ""},
        {"a point connector gives two spherical primitives", {pointPair("Link", 5)}, 0, 2,
         "spherical spherical", "", ""},
        {"two connectors between the same parts become a weld",
         {pointPair("Link1", 5), pointPair("Link2", 5)}, 4, 7, "weld", couldNotSolve + "Link1",
         logEntry("Link1",
                  "Massless connector is not supported if there is more than one constraint "
                  "between parts. A weld joint has been added between the constrained parts.")},
        {"a second point pair becomes a weld naming it",
         {pointPair("Ball1", 0), pointPair("Ball2", 0)}, 4, 7, "weld", couldNotSolve + "Ball2",
         logEntry("Ball2", twoPointPairs)},
        {"an unsupported table cell keeps the details unknown", {pointPair("Angle", 2)}, 4, 7,
         "weld", couldNotSolve + "Angle", logEntry("Angle", "Unknown")},
        {"a constraint kind out of range is named",
         {pointPair("Odd", 9)}, 4, 7, "weld", couldNotSolve + "Odd",
         logEntry("Odd", "Unsupported constraint type. A weld joint has been added between the "
                         "constrained parts.")},
        {"a geometry out of range wins over a kind out of range",
         {Mate{"Odder", 9, 6, 0, kOrigin, kZ, kOrigin, kZ}}, 4, 7, "weld",
         couldNotSolve + "Odder",
         logEntry("Odder", "Unsupported geometry type for one or more constrained parts. A weld "
                           "joint has been added between the constrained parts.")},
        {"a later unsupported constraint decides the weld",
         {linePair("Shaft"), Mate{"Tangent", 4, 1, 3, kOrigin, kZ, kOrigin, kZ}}, 4, 7, "weld",
         couldNotSolve + "Tangent", logEntry("Tangent", "Unknown")},
        {"one free translation with a spherical freedom is refused",
         {Mate{"Slot", 1, 3, 0, kOrigin, kZ, kOrigin, kZ}}, 4, 7, "weld",
         "The Fyrnis CAD translator cannot solve for the CAD constraint between PartA and "
         "PartB.\n " + prismaticSpherical,
         logEntry("<All constrains>", prismaticSpherical + kWeldAdded)},
        {"a line pair and a skew parallelism leave a prismatic joint",
         {linePair("Shaft"), Mate{"Parallel", 3, 1, 1, kOrigin, tilted, kOrigin, tilted}}, 0, 1,
         "prismatic", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh TwoParts, so the maps and the connected set do not carry over
        // between cases.
        TwoParts parts;
        int result = -1;
        std::string log;
        const auto joint = parts.infer(c.mates, result, log);
        ASSERT_TRUE(joint);
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.jointType, joint->getType());
        EXPECT_EQ(c.primitives, primitiveTypes(*joint));
        EXPECT_EQ(c.status, joint->getStatus());
        EXPECT_EQ(c.log, log);
        // The node id joins the instance ids p and q with :-:, and the name joins them with --.
        // Both bodies enter the connected set even when the group falls back to a weld.
        EXPECT_EQ("p:-:q", joint->getNodeID());
        EXPECT_EQ("p--q", joint->getName());
        EXPECT_EQ(1u, parts.connectedSet.count(parts.bodyP));
        EXPECT_EQ(1u, parts.connectedSet.count(parts.bodyQ));
    }
}

// Inside a flexible sub-assembly, the connector's ends are the entities' locations carried through
// both placements.
TEST(ConstrainToJoint, ConnectorEndsSitAtTheEntityLocationsInTheTopFrame) {
    Conversion conversion;
    const auto sub = makeDefinition("Sub");
    const auto a = place(conversion.top, "a", "a", sub, Vec{{10, 0, 0}}, true);
    const auto p = place(sub, "p", "p", makeDefinition("PartA"), Vec{{0, 1, 0}});
    const auto q = place(sub, "q", "q", makeDefinition("PartB"), Vec{{0, 0, 2}});
    const auto subsystem = conversion.convertToSubsystem(a);
    conversion.convertToBody(p, subsystem, {a});
    conversion.convertToBody(q, subsystem, {a});
    const AssemComp pathP = pathOf({p});
    const AssemComp pathQ = pathOf({q});

    // The group is for Sub with a above it, so the part paths stay one level deep and the bodies
    // are found under the keys {a, p} and {a, q}.
    ConstrainToJoint group(sub, pathOf({a}));
    group.addConstrain(makeConstrain("Link", 5, &pathP, &pathQ, 0, 0, Vec{{1, 0, 0}}, kZ,
                                     Vec{{0, 0, 1}}, kZ));
    int result = -1;
    const auto joint = group.computeJoint(conversion.model, conversion.elementMap,
                                          conversion.instanceMap, conversion.connectedSet, result);
    EXPECT_EQ(0, result);
    // (1, 0, 0) in p's frame plus p's (0, 1, 0) plus a's (10, 0, 0) gives (11, 1, 0). (0, 0, 1)
    // plus q's (0, 0, 2) plus (10, 0, 0) gives (10, 0, 3).
    expectPoint(Vec{{11, 1, 0}}, basePosition(*joint));
    expectPoint(Vec{{10, 0, 3}}, followerPosition(*joint));
    EXPECT_EQ("", group.getErrorLog());
}

TEST(ConstrainToJoint, CombinedJointAxesAndWeldPointsAreInTheTopFrame) {
    TwoParts parts;
    int result = -1;
    std::string log;
    // Coaxial lines along x, located in each part's own frame; both points
    // land on (1, 0, 0) once the placements are applied.
    const auto joint = parts.infer({Mate{"Shaft", 0, 1, 1, kOrigin, kX, Vec{{1, -2, 0}}, kX}},
                                   result, log);
    // The coaxial lines give a prismatic and a revolute primitive, both along x.
    ASSERT_EQ(2u, joint->getPrimitiveCount());
    expectPoint(kX, joint->getPrimitiveAt(0)->getAxis());
    expectPoint(kX, joint->getPrimitiveAt(1)->getAxis());
    expectPoint(Vec{{1, 0, 0}}, basePosition(*joint));
    expectPoint(Vec{{1, 0, 0}}, followerPosition(*joint));

    // A weld attaches at the first side's centre of gravity.
    TwoParts weldParts;
    const auto weld = weldParts.infer({pointPair("Angle", 2)}, result, log);
    // PartA's CG (0, 0, 1) plus p's placement (1, 0, 0) gives (1, 0, 1). Kind 2 on two points has
    // no supported cell, so a weld is made.
    expectPoint(Vec{{1, 0, 1}}, basePosition(*weld));
    expectPoint(Vec{{1, 0, 1}}, followerPosition(*weld));
}

TEST(ConstrainToJoint, EachRepeatedPartGetsItsOwnHinge) {
    Conversion conversion;
    const auto axle = place(conversion.top, "axle", "axle", makeDefinition("Axle"));
    const auto axleBody = conversion.convertToBody(axle, conversion.topSubsystem);
    // All four wheels share this definition, so elementMap ends up pointing at the last wheel's
    // body, and each joint must find its wheel through instanceMap.
    const auto wheel = makeDefinition("Wheel");
    std::vector<boost::shared_ptr<CadModelRef>> wheels;
    std::vector<boost::shared_ptr<Body>> bodies;
    // The whole tree is built before any constraint is resolved.
    for (int i = 0; i < 4; ++i) {
        wheels.push_back(place(conversion.top, "wheel", "w" + std::to_string(i), wheel));
        bodies.push_back(conversion.convertToBody(wheels.back(), conversion.topSubsystem));
    }
    const AssemComp axlePath = pathOf({axle});
    for (int i = 0; i < 4; ++i) {
        const AssemComp wheelPath = pathOf({wheels[i]});
        ConstrainToJoint group(conversion.top, AssemComp());
        // A line pair together with a face pair leaves a single revolute primitive.
        group.addConstrain(makeConstrain("Hinge", 0, &axlePath, &wheelPath, 1, 1, kOrigin, kZ,
                                         kOrigin, kZ));
        group.addConstrain(makeConstrain("Face", 0, &axlePath, &wheelPath, 2, 2, kOrigin, kZ,
                                         kOrigin, kZ));
        int result = -1;
        const auto joint = group.computeJoint(conversion.model, conversion.elementMap,
                                              conversion.instanceMap, conversion.connectedSet,
                                              result);
        EXPECT_EQ(0, result);
        EXPECT_EQ("revolute", primitiveTypes(*joint));
        EXPECT_EQ("axle:-:w" + std::to_string(i), joint->getNodeID());
        // The follower end sits on the wheel placed in this round, not on the one that elementMap
        // names.
        EXPECT_EQ(bodies[i], joint->getFollowerFrame()->getFrame()->getParent());
    }
    // The axle takes part in every hinge but is counted once: one axle plus four wheels.
    EXPECT_EQ(5u, conversion.connectedSet.size());
    EXPECT_EQ(1u, conversion.connectedSet.count(axleBody));
}

TEST(ConstrainToJoint, JointsToTheAssemblyItselfKeepTheirPartsNames) {
    TwoParts parts;
    std::vector<std::string> identifiers;
    for (const auto &ref : {parts.p, parts.q}) {
        // Only comp1 is given. A null comp2 stands for the assembly itself, whose side is named by
        // the top subsystem's node id followed by /RootPart.
        const AssemComp path = pathOf({ref});
        ConstrainToJoint group(parts.top, AssemComp());
        group.addConstrain(
            makeConstrain("Shaft", 0, &path, nullptr, 1, 1, kOrigin, kZ, kOrigin, kZ));
        int result = -1;
        const auto joint = group.computeJoint(parts.model, parts.elementMap, parts.instanceMap,
                                              parts.connectedSet, result);
        EXPECT_EQ(0, result);
        identifiers.push_back(joint->getNodeID());
    }
    EXPECT_EQ("Arm/RootPart:-:p", identifiers[0]);
    EXPECT_EQ("Arm/RootPart:-:q", identifiers[1]);

    // Connectors and screening welds keep the plain identifier.
    const AssemComp path = pathOf({parts.p});
    ConstrainToJoint group(parts.top, AssemComp());
    // Here the assembly is the first side. Its part of the node id is empty, and the status names
    // the top definition, Top.
    group.addConstrain(makeConstrain("Angle", 2, nullptr, &path, 0, 0, kOrigin, kZ, kOrigin, kZ));
    int result = -1;
    const auto weld = group.computeJoint(parts.model, parts.elementMap, parts.instanceMap,
                                         parts.connectedSet, result);
    EXPECT_EQ(4, result);
    EXPECT_EQ(":-:p", weld->getNodeID());
    EXPECT_EQ("Could not solve for constraint between Top and PartA because of CAD constraint "
              "Angle",
              weld->getStatus());
}

namespace modelcore {
// Declared in modelcore to reach the group's records member, so that a record can carry codes that
// addConstrain would not derive.
struct ConstrainToJointTestAccess {
    static void addRecord(ConstrainToJoint &group, int32_t translationCode, int32_t rotationCode,
                          boost::shared_ptr<const Constrain> constrain) {
        // Fields are in ConstraintRecord order: translation code, rotation code, constraint.
        group.records.push_back(ConstraintRecord{translationCode, rotationCode, constrain});
    }
};
} // namespace modelcore

TEST(ConstrainToJoint, ConnectorRoutesTakeTheirAxesFromTheDecidingConstraint) {
    // Routes 4 and 5 stand in no table cell, so the records are handed in
    // with their codes already set; the entities are located at each part's
    // origin, that is at (1, 0, 0) and (0, 2, 0) in the top frame.
    struct Record {
        int32_t translationCode;
        int32_t rotationCode;
        int geometry1;
        int geometry2;
    };
    struct Case {
        const char *name;
        std::vector<Record> records;
        int result;
        int jointType;
        std::string primitives;
        Vec firstAxis;
        std::string log;
    };
    const std::string tooMany =
        "Massless connector is not supported if there is more than one constraint between "
        "parts. A weld joint has been added between the constrained parts.";
    // Every record comes from a kind-5 constraint at the origins, with entity 1's axis along x and
    // entity 2's along y. Rotation 4 gives two revolutes. Rotation 5 gives a revolute and a
    // spherical; the revolute takes the axis of the entity with the greater geometry kind, and
    // entity 2's on a tie.
    const Case cases[] = {
        {"two revolute primitives about the two entities' axes", {{0, 4, 1, 1}}, 0, 2,
         "revolute revolute", kX, ""},
        {"the revolute axis is entity 1's when its geometry kind is greater", {{0, 5, 2, 1}}, 0,
         2, "revolute spherical", kX, ""},
        {"the revolute axis is entity 2's when its geometry kind is greater", {{0, 5, 1, 2}}, 0,
         2, "revolute spherical", kY, ""},
        {"the revolute axis is entity 2's when both kinds are equal", {{0, 5, 1, 1}}, 0, 2,
         "revolute spherical", kY, ""},
        {"a connector after another constraint becomes a weld naming the connector",
         {{-2, -2, 1, 1}, {0, 4, 1, 1}}, 4, 7, "weld", kX, logEntry("Mate1", tooMany)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TwoParts parts;
        ConstrainToJoint group(parts.top, AssemComp());
        const AssemComp pathP = pathOf({parts.p});
        const AssemComp pathQ = pathOf({parts.q});
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            const Record &r = c.records[i];
            // The constraints are named Mate0, Mate1 by index, so in the weld case the log and the
            // status name the connector, which is the second record.
            modelcore::ConstrainToJointTestAccess::addRecord(
                group, r.translationCode, r.rotationCode,
                makeConstrain("Mate" + std::to_string(i), 5, &pathP, &pathQ, r.geometry1,
                              r.geometry2, kOrigin, kX, kOrigin, kY));
        }
        int result = -1;
        const auto joint = group.computeJoint(parts.model, parts.elementMap, parts.instanceMap,
                                              parts.connectedSet, result);
        ASSERT_TRUE(joint);
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.jointType, joint->getType());
        EXPECT_EQ(c.primitives, primitiveTypes(*joint));
        EXPECT_EQ(c.log, group.getErrorLog());
        EXPECT_EQ("p:-:q", joint->getNodeID());
        EXPECT_EQ(1u, parts.connectedSet.count(parts.bodyP));
        EXPECT_EQ(1u, parts.connectedSet.count(parts.bodyQ));
        // A weld has no connector axes to check, so only its status is compared.
        if (c.result != 0) {
            EXPECT_EQ("Could not solve for constraint between PartA and PartB because of CAD "
                      "constraint Mate1",
                      joint->getStatus());
            continue;
        }
        EXPECT_EQ("", joint->getStatus());
        expectPoint(c.firstAxis, joint->getPrimitiveAt(0)->getAxis());
        // Route 4's second revolute takes entity 2's y axis. Route 5's spherical comes out with
        // every component equal to 1/√3.
        if (c.records.front().rotationCode == 4)
            expectPoint(kY, joint->getPrimitiveAt(1)->getAxis());
        else
            expectPoint(Vec{{1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}},
                        joint->getPrimitiveAt(1)->getAxis()); // the null axis, normalised
        // The base end is on the first side, p, and the follower end on q.
        expectPoint(Vec{{1, 0, 0}}, basePosition(*joint));
        expectPoint(Vec{{0, 2, 0}}, followerPosition(*joint));
    }
}
