/*
 * Tests for MechanismSimplifier. Each test builds a mechanism from the fixture helpers, runs the
 * simplifier once with one option, and then reads names back from the top subsystem and its nested
 * subsystems. The options tested are flattening nested subsystems (names gain a backslash-joined
 * prefix), grouping welded bodies into rigid subsystems named RigidSubsystemN, and both together.
 * Expected name lists depend on the order in which bodies, welds and subsystems are placed,
 * because the simplifier moves items in reverse of that order. The Mechanism helper keeps the
 * model, its top subsystem and the bodies, so tests can refer to bodies by index.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "modelcore/mechanism_simplifier.hpp"
#include "plenra_xml/varn_xml_fixtures.hpp"

using namespace varn_xml_test;

namespace {

// Reads each name from the Body that a reference points to, not from the reference itself. After
// flattening, the first test expects both kinds of name to carry the same prefix.
std::vector<std::string> bodyNames(const shared_ptr<Subsystem> &subsystem)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < subsystem->getBodyRefCount(); ++i)
        names.push_back(subsystem->getBodyRefAt(i)->getBody()->getName());
    return names;
}

// Reads the reference's own name, which can differ from the name of the body it refers to.
std::vector<std::string> bodyRefNames(const shared_ptr<Subsystem> &subsystem)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < subsystem->getBodyRefCount(); ++i)
        names.push_back(subsystem->getBodyRefAt(i)->getName());
    return names;
}

std::vector<std::string> jointNames(const shared_ptr<Subsystem> &subsystem)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < subsystem->getJointCount(); ++i)
        names.push_back(subsystem->getJointAt(i)->getName());
    return names;
}

std::vector<std::string> subsystemRefNames(const shared_ptr<Subsystem> &subsystem)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < subsystem->getSubsystemRefCount(); ++i)
        names.push_back(subsystem->getSubsystemRefAt(i)->getName());
    return names;
}

// Follows the subsystem reference at index to the Subsystem it holds. Callers ASSERT the reference
// count or names first wherever the index might be out of range.
shared_ptr<Subsystem> nestedAt(const shared_ptr<Subsystem> &subsystem, size_t index)
{
    return subsystem->getSubsystemRefAt(index)->getSubsystem();
}

using Names = std::vector<std::string>;

/// A model whose top subsystem holds the named bodies, in order.
struct Mechanism {
    // model is declared before top, so it is initialised first. The initialiser for top relies on
    // that order. Bodies are kept in the order given, so body(i) is the i-th name.
    explicit Mechanism(const Names &names) : model(makeModel()), top(model->getTopSubsystem())
    {
        for (const std::string &name : names) {
            bodies.push_back(makeBody(name));
            place(top, bodies.back());
        }
    }
    // Uses at(), so a bad index throws std::out_of_range instead of reading past the vector.
    shared_ptr<Body> body(size_t index) const { return bodies.at(index); }
    // Places the weld in top, base first. The tests then expect the joint to be named
    // "base--follower", e.g. "A--B".
    void weldBodies(size_t base, size_t follower) { place(top, weld(model, body(base), body(follower))); }
    void hinge(size_t base, size_t follower) { place(top, revolute(model, body(base), body(follower))); }
    // Constructing the simplifier does all of the work on top. The temporary object is dropped
    // straight away and nothing else is kept.
    void simplify(MechanismSimplifier::Option option) { MechanismSimplifier(top, option); }

    shared_ptr<VarnModel> model;
    shared_ptr<Subsystem> top;
    std::vector<shared_ptr<Body>> bodies;
};

} // namespace

TEST(MechanismSimplifier, FlatteningMovesNestedContentsWithPrefixedNamesInReverseOrder)
{
    Mechanism mechanism({"Base"});
    shared_ptr<Subsystem> arm = boost::make_shared<Subsystem>("Arm");
    place(mechanism.top, arm);
    shared_ptr<Body> b1 = makeBody("B1");
    shared_ptr<Body> b2 = makeBody("B2");
    place(arm, b1);
    place(arm, b2);
    place(arm, revolute(mechanism.model, b1, b2));
    shared_ptr<Ground> floor = makeGround("Floor", -1);
    place(arm, floor);

    mechanism.simplify(MechanismSimplifier::FlattenSubsystems);
    const shared_ptr<Subsystem> &top = mechanism.top;
    // Base stays first. Arm's B1 and B2 follow in reverse order, each prefixed with "Arm\\".
    EXPECT_EQ(bodyNames(top), (Names{"Base", "Arm\\B2", "Arm\\B1"}));
    EXPECT_EQ(bodyRefNames(top), (Names{"Base", "Arm\\B2", "Arm\\B1"}));
    EXPECT_EQ(jointNames(top), (Names{"Arm\\B1--B2"}));
    ASSERT_EQ(top->getGroundCount(), 1u);
    EXPECT_EQ(top->getGroundAt(0)->getName(), "Arm\\Floor");
    EXPECT_EQ(top->getSubsystemRefCount(), 0u);
    // Moved items must also have their parent reset to top, not left pointing at the removed Arm.
    EXPECT_EQ(b1->getParent(), top);
    EXPECT_EQ(top->getJointAt(0)->getParent(), top);
    EXPECT_EQ(floor->getParent(), top);
}

// Deep sits two levels down, so both prefixes accumulate into "L1\\L2\\". The subsystem with an
// empty name adds no prefix at all.
TEST(MechanismSimplifier, FlatteningCarriesEveryLevelsPrefixAndSkipsEmptyNames)
{
    Mechanism mechanism({});
    shared_ptr<Subsystem> outer = boost::make_shared<Subsystem>("L1");
    shared_ptr<Subsystem> middle = boost::make_shared<Subsystem>("L2");
    shared_ptr<Subsystem> unnamed = boost::make_shared<Subsystem>("");
    place(mechanism.top, outer);
    place(outer, middle);
    place(mechanism.top, unnamed);
    place(middle, makeBody("Deep"));
    place(unnamed, makeBody("Plain"));

    mechanism.simplify(MechanismSimplifier::FlattenSubsystems);
    // Subsystem references are taken from the last, so the unnamed one's body comes first.
    EXPECT_EQ(bodyNames(mechanism.top), (Names{"Plain", "L1\\L2\\Deep"}));
    EXPECT_EQ(mechanism.top->getSubsystemRefCount(), 0u);
}

TEST(MechanismSimplifier, WeldedBodiesMoveIntoOneRigidSubsystem)
{
    // The welds A-B and B-C chain A, B and C into one group. The hinge C--D is not a weld, so D
    // and the hinge stay in top.
    Mechanism mechanism({"A", "B", "C", "D"});
    mechanism.weldBodies(0, 1);
    mechanism.weldBodies(1, 2);
    mechanism.hinge(2, 3);

    mechanism.simplify(MechanismSimplifier::GroupRigidBodies);
    const shared_ptr<Subsystem> &top = mechanism.top;
    EXPECT_EQ(bodyNames(top), (Names{"D"}));
    EXPECT_EQ(jointNames(top), (Names{"C--D"}));
    ASSERT_EQ(subsystemRefNames(top), (Names{"RigidSubsystem1"}));
    const shared_ptr<Subsystem> rigid = nestedAt(top, 0);
    EXPECT_EQ(rigid->getName(), "RigidSubsystem1");
    // A new rigid subsystem is flagged rigid, has an empty node ID, is referenced at scale 1 and
    // has top as its parent.
    EXPECT_TRUE(rigid->getRigidFlag());
    EXPECT_EQ(rigid->getNodeID(), "");
    EXPECT_EQ(rigid->getParent(), top);
    EXPECT_EQ(top->getSubsystemRefAt(0)->getScale(), 1);
    // Bodies and welds in the group come out in reverse of the order in which they were added.
    EXPECT_EQ(bodyNames(rigid), (Names{"C", "B", "A"}));
    EXPECT_EQ(jointNames(rigid), (Names{"B--C", "A--B"}));
    EXPECT_EQ(mechanism.body(0)->getParent(), rigid);
    EXPECT_EQ(rigid->getJointAt(0)->getParent(), rigid);
    EXPECT_EQ(mechanism.body(3)->getParent(), top);
}

TEST(MechanismSimplifier, GroupsThatLeaveNothingToSeparateChangeNothing)
{
    // The whole subsystem is already one rigid group.
    Mechanism pair({"A", "B"});
    pair.weldBodies(0, 1);
    pair.simplify(MechanismSimplifier::GroupRigidBodies);
    EXPECT_EQ(bodyNames(pair.top), (Names{"A", "B"}));
    EXPECT_EQ(pair.top->getSubsystemRefCount(), 0u);

    // A weld to a ground, and a joint whose one weld is not alone, are no rigid links.
    Mechanism grounded({"A", "B", "C"});
    shared_ptr<Ground> floor = makeGround("Floor", -1);
    place(grounded.top, floor);
    place(grounded.top, weld(grounded.model, floor, grounded.body(0)));
    shared_ptr<Joint> mixed = weld(grounded.model, grounded.body(1), grounded.body(2));
    const double axis[3] = {1, 0, 0};
    // Adding a prismatic primitive makes this joint more than a weld, so B and C are not rigidly
    // linked.
    mixed->addPrimitive(TAVIT_PRIM_PRISMATIC, axis, "WORLD");
    place(grounded.top, mixed);
    grounded.simplify(MechanismSimplifier::GroupRigidBodies);
    EXPECT_EQ(bodyNames(grounded.top), (Names{"A", "B", "C"}));
    EXPECT_EQ(grounded.top->getSubsystemRefCount(), 0u);

    // Welded bodies that no subsystem holds have nowhere to be grouped.
    Mechanism loose({"A", "B", "C"});
    // Clears the parents of A, B and their weld, so the group they form has no owning subsystem to
    // receive it.
    loose.body(0)->setParent(shared_ptr<VarnBase>());
    loose.body(1)->setParent(shared_ptr<VarnBase>());
    loose.weldBodies(0, 1);
    loose.top->getJointAt(0)->setParent(shared_ptr<VarnBase>());
    loose.simplify(MechanismSimplifier::GroupRigidBodies);
    EXPECT_EQ(loose.top->getSubsystemRefCount(), 0u);
    EXPECT_EQ(bodyNames(loose.top), (Names{"A", "B", "C"}));

    // Options outside the four do nothing.
    Mechanism other({"A", "B", "C"});
    other.weldBodies(0, 1);
    other.simplify(static_cast<MechanismSimplifier::Option>(7));
    EXPECT_EQ(other.top->getSubsystemRefCount(), 0u);
}

TEST(MechanismSimplifier, SeparateGroupsAreNumberedPerOwnerInOrderOfTheirFirstWeld)
{
    // C-D is welded before A-B. Grouping in top therefore numbers C-D as RigidSubsystem1 and A-B
    // as RigidSubsystem2, and E is left in top.
    Mechanism mechanism({"A", "B", "C", "D", "E"});
    mechanism.weldBodies(2, 3);
    mechanism.weldBodies(0, 1);
    shared_ptr<Subsystem> arm = boost::make_shared<Subsystem>("Arm");
    place(mechanism.top, arm);
    shared_ptr<Body> x = makeBody("X");
    shared_ptr<Body> y = makeBody("Y");
    shared_ptr<Body> z = makeBody("Z");
    place(arm, x);
    place(arm, y);
    place(arm, z);
    place(arm, weld(mechanism.model, x, y));

    mechanism.simplify(MechanismSimplifier::GroupRigidBodies);
    const shared_ptr<Subsystem> &top = mechanism.top;
    // New rigid subsystem references are appended after the existing Arm reference.
    EXPECT_EQ(subsystemRefNames(top), (Names{"Arm", "RigidSubsystem1", "RigidSubsystem2"}));
    EXPECT_EQ(bodyNames(nestedAt(top, 1)), (Names{"D", "C"}));
    EXPECT_EQ(bodyNames(nestedAt(top, 2)), (Names{"B", "A"}));
    EXPECT_EQ(bodyNames(top), (Names{"E"}));
    // Numbering restarts in each owner, so Arm's X-Y group is also RigidSubsystem1. Z stays in
    // Arm.
    EXPECT_EQ(subsystemRefNames(arm), (Names{"RigidSubsystem1"}));
    EXPECT_EQ(bodyNames(nestedAt(arm, 0)), (Names{"Y", "X"}));
    EXPECT_EQ(bodyNames(arm), (Names{"Z"}));
}

TEST(MechanismSimplifier, MergedGroupsSurviveUnderTheBaseBodysGroup)
{
    // A-B forms group 0, E-F group 1, C-D group 2; the weld D-A then merges
    // group 0 into group 2, so E-F is numbered first.
    Mechanism mechanism({"A", "B", "C", "D", "E", "F", "G"});
    mechanism.weldBodies(0, 1);
    mechanism.weldBodies(4, 5);
    mechanism.weldBodies(2, 3);
    mechanism.weldBodies(3, 0);

    mechanism.simplify(MechanismSimplifier::GroupRigidBodies);
    const shared_ptr<Subsystem> &top = mechanism.top;
    ASSERT_EQ(subsystemRefNames(top), (Names{"RigidSubsystem1", "RigidSubsystem2"}));
    EXPECT_EQ(bodyNames(nestedAt(top, 0)), (Names{"F", "E"}));
    // The merged group lists its original pair D, C first, then B, A from the absorbed group. All
    // three welds move with it, leaving top with no joints.
    EXPECT_EQ(bodyNames(nestedAt(top, 1)), (Names{"D", "C", "B", "A"}));
    EXPECT_EQ(jointNames(nestedAt(top, 1)), (Names{"D--A", "C--D", "A--B"}));
    EXPECT_EQ(bodyNames(top), (Names{"G"}));
    EXPECT_EQ(top->getJointCount(), 0u);
}

TEST(MechanismSimplifier, ChainOfMergedWeldsLeavesOnlyTheUnweldedBody)
{
    // A-B and C-D first form two groups. The weld B-C then merges them into one group of four. E
    // stays outside, so the group is moved.
    Mechanism withE({"A", "B", "C", "D", "E"});
    withE.weldBodies(0, 1);
    withE.weldBodies(2, 3);
    withE.weldBodies(1, 2);
    withE.simplify(MechanismSimplifier::GroupRigidBodies);
    ASSERT_EQ(withE.top->getSubsystemRefCount(), 1u);
    EXPECT_EQ(bodyNames(nestedAt(withE.top, 0)), (Names{"D", "C", "B", "A"}));
    EXPECT_EQ(jointNames(nestedAt(withE.top, 0)), (Names{"B--C", "C--D", "A--B"}));
    EXPECT_EQ(bodyNames(withE.top), (Names{"E"}));

    // Without E, the merged group would be every body and weld in top, so as in the pair case
    // nothing changes.
    Mechanism withoutE({"A", "B", "C", "D"});
    withoutE.weldBodies(0, 1);
    withoutE.weldBodies(2, 3);
    withoutE.weldBodies(1, 2);
    withoutE.simplify(MechanismSimplifier::GroupRigidBodies);
    EXPECT_EQ(withoutE.top->getSubsystemRefCount(), 0u);
    EXPECT_EQ(bodyNames(withoutE.top), (Names{"A", "B", "C", "D"}));
}

TEST(MechanismSimplifier, BodyWeldedToItselfIsMovedOnceButCountsTwice)
{
    // A self-weld that starts a group enters its body twice: the group is
    // measured against its subsystem with both entries, and moves the body once.
    struct Case {
        const char *what;
        Names bodies;
        std::vector<std::pair<size_t, size_t>> welds;
        bool hingeLastToFirst;
        Names rigidBodies; // empty: nothing changes
        Names rigidJoints;
        Names keptBodies;
    };
    // Traced counts for the cases in order. Case 1: five entries against three bodies plus two
    // welds, so they match. Case 2: the hinge raises the subsystem to six, so the group moves.
    // Case 3: five against two bodies plus two welds (four). Case 4: four against four. Case 5:
    // three (A twice plus the weld) against two.
    const Case cases[] = {
        // Five entries (A twice, B, two welds) match three bodies and two welds.
        {"self-weld and a weld to a second body, a third body apart", {"A", "B", "C"}, {{0, 0}, {0, 1}}, false,
         {}, {}, {"A", "B", "C"}},
        {"self-weld, a weld to a second body and a hinge to a third", {"A", "B", "C"}, {{0, 0}, {0, 1}}, true,
         {"B", "A"}, {"A--B", "A--A"}, {"C"}},
        {"self-weld and a weld to the only other body", {"A", "B"}, {{0, 0}, {0, 1}}, false,
         {"B", "A"}, {"A--B", "A--A"}, {}},
        // A self-weld within a group formed already adds the weld alone.
        {"weld to the only other body, then a self-weld", {"A", "B"}, {{1, 0}, {0, 0}}, false,
         {}, {}, {"A", "B"}},
        {"a body alone with its self-weld", {"A"}, {{0, 0}}, false, {"A"}, {"A--A"}, {}},
        // Two entries of A and the weld match the two bodies and the weld.
        {"self-weld beside an unwelded body", {"A", "B"}, {{0, 0}}, false, {}, {}, {"A", "B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Mechanism mechanism(c.bodies);
        for (const auto &weld : c.welds)
            mechanism.weldBodies(weld.first, weld.second);
        if (c.hingeLastToFirst)
            mechanism.hinge(c.bodies.size() - 1, 0);
        // Counts the extra hinge, so that joint totals in top can be compared in both branches.
        const std::size_t otherJoints = c.hingeLastToFirst ? 1 : 0;
        mechanism.simplify(MechanismSimplifier::GroupRigidBodies);
        if (c.rigidBodies.empty()) {
            EXPECT_EQ(mechanism.top->getSubsystemRefCount(), 0u);
            EXPECT_EQ(bodyNames(mechanism.top), c.keptBodies);
            // When no group moves, every weld and the hinge are still joints of top.
            EXPECT_EQ(mechanism.top->getJointCount(), c.welds.size() + otherJoints);
            continue;
        }
        ASSERT_EQ(subsystemRefNames(mechanism.top), (Names{"RigidSubsystem1"}));
        const shared_ptr<Subsystem> rigid = nestedAt(mechanism.top, 0);
        EXPECT_TRUE(rigid->getRigidFlag());
        EXPECT_EQ(bodyNames(rigid), c.rigidBodies);
        EXPECT_EQ(jointNames(rigid), c.rigidJoints);
        EXPECT_EQ(bodyNames(mechanism.top), c.keptBodies);
        EXPECT_EQ(mechanism.top->getJointCount(), otherJoints);
        // A body's parent must be the rigid subsystem exactly when the case lists it as moved, and
        // top otherwise.
        for (const shared_ptr<Body> &body : mechanism.bodies) {
            const bool moved =
                std::find(c.rigidBodies.begin(), c.rigidBodies.end(), body->getName()) != c.rigidBodies.end();
            EXPECT_EQ(body->getParent(), moved ? rigid : mechanism.top) << body->getName();
        }
    }
}

TEST(MechanismSimplifier, FlattenThenGroupLeavesOnlyRigidSubsystems)
{
    Mechanism mechanism({"T"});
    shared_ptr<Subsystem> arm = boost::make_shared<Subsystem>("Arm");
    place(mechanism.top, arm);
    shared_ptr<Body> a = makeBody("A");
    shared_ptr<Body> b = makeBody("B");
    place(arm, a);
    place(arm, b);
    place(arm, weld(mechanism.model, a, b));

    // Flattening runs first, which lifts Arm's A, B and their weld into top with the "Arm\\"
    // prefix. Grouping then moves that welded pair. T has no weld and stays.
    mechanism.simplify(MechanismSimplifier::FlattenAndGroupRigidBodies);
    EXPECT_EQ(subsystemRefNames(mechanism.top), (Names{"RigidSubsystem1"}));
    EXPECT_EQ(bodyNames(nestedAt(mechanism.top, 0)), (Names{"Arm\\A", "Arm\\B"}));
    EXPECT_EQ(jointNames(nestedAt(mechanism.top, 0)), (Names{"Arm\\A--B"}));
    EXPECT_EQ(bodyNames(mechanism.top), (Names{"T"}));
}

TEST(MechanismSimplifier, WeldBetweenSubsystemsStaysWithTheSubsystemThatHoldsIt)
{
    // Top holds A and C and the welds A-B and A-C; B sits in Arm. The weld
    // to B joins the group but cannot move, as its ends have different parents.
    Mechanism mechanism({"A", "C"});
    shared_ptr<Subsystem> arm = boost::make_shared<Subsystem>("Arm");
    place(mechanism.top, arm);
    shared_ptr<Body> b = makeBody("B");
    place(arm, b);
    place(arm, makeBody("Other"));
    // The weld A-B is placed in top, although its follower B is held by Arm.
    place(mechanism.top, weld(mechanism.model, mechanism.body(0), b));
    mechanism.weldBodies(0, 1);

    mechanism.simplify(MechanismSimplifier::GroupRigidBodies);
    const shared_ptr<Subsystem> &top = mechanism.top;
    ASSERT_EQ(subsystemRefNames(top), (Names{"Arm", "RigidSubsystem1"}));
    EXPECT_EQ(bodyNames(nestedAt(top, 1)), (Names{"C", "A"}));
    EXPECT_EQ(jointNames(nestedAt(top, 1)), (Names{"A--C"}));
    // A-C moves into the group, but A-B stays in top because its two ends have different parents.
    // No body is left in top.
    EXPECT_EQ(jointNames(top), (Names{"A--B"}));
    EXPECT_TRUE(bodyNames(top).empty());
    // B joined the group but is not moved out of Arm, so Arm keeps both of its bodies.
    EXPECT_EQ(bodyNames(arm), (Names{"B", "Other"}));
    EXPECT_EQ(arm->getSubsystemRefCount(), 0u) << "B alone is no group to move";
}
