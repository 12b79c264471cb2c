/*
 * Checks how Joint connects two ends, each a Body or a Ground. For each body end the constructor
 * makes a new nameless frame, numbers it from the VarnModel's shared frame counter and links it to
 * that body. A ground end lends its own frame, which is only moved and relabelled. Refused ends
 * leave bodies and the counter untouched. Factory functions then add primitives: a weld at the
 * body end's position, a six-DOF joint of three slides and a ball, and massless connectors chosen
 * by kind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "modelcore/varn.hpp"

using namespace modelcore;
using boost::shared_ptr;

namespace {

const double kNoInertia[9] = {};
// 1/sqrt(3): each component of the all-ones null axis once it is normalised to unit length.
const double kInvSqrt3 = 0.5773502691896258;

// Each test gets a fresh subsystem and model, so the model's frame counter starts at 0 every time.
class JointTest : public testing::Test {
protected:
    shared_ptr<Subsystem> top{new Subsystem("Top")};
    shared_ptr<VarnModel> model{new VarnModel("u", "f", "o", "b", "M", top)};

    // A unit-mass body with no inertia, volume, area, file or material; its node ID is what the
    // joint puts into its frames' node IDs.
    static shared_ptr<Body> body(const std::string &name, const std::string &nodeID) {
        shared_ptr<Body> result(new Body(name, 1.0, TAVIT_MASS_KG, kNoInertia,
                                         TAVIT_INERTIA_KG_M2, 0.0, TAVIT_VOL_M3, 0.0,
                                         TAVIT_SAREA_M2, "", nullptr));
        result->setNodeID(nodeID);
        return result;
    }
    // The ground's frame has ID 3 and inches, so tests can show that a joint keeps both.
    static shared_ptr<Ground> ground(const std::string &nodeID) {
        shared_ptr<Frame> frame(new Frame("GF", 3, TAVIT_LENGTH_IN));
        shared_ptr<Ground> result(new Ground("G", frame));
        result->setNodeID(nodeID);
        return result;
    }
    // Compares the three coordinates exactly; the ASSERT stops only this helper.
    static void expectPosition(const shared_ptr<FrameRef> &ref, const double *expected) {
        ASSERT_TRUE(ref && ref->getFrame());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ref->getFrame()->getPosition()[i], expected[i]);
    }
};

const double kBasePosition[3] = {1, 2, 3};
const double kFollowerPosition[3] = {4, 5, 6};

TEST_F(JointTest, AttachesNumberedFramesToBothBodies) {
    for (int i = 0; i < 5; ++i)
        model->getNextFrameId(); // counter now at 4
    auto a = body("A", "a"), b = body("B", "b");
    // B already holds CS1 before the joint is built, so the joint's follower frame must become
    // CS2.
    b->addLink(shared_ptr<Frame>(new Frame("", -1, TAVIT_LENGTH_M))); // B's CS1

    // The base frame is made before the follower, so it takes counter value 5 and the follower
    // takes 6.
    Joint joint(model, a, b, kBasePosition, kFollowerPosition, TAVIT_LENGTH_MM, "J");
    // The joint's name is the two end names joined by "--".
    EXPECT_EQ(joint.getName(), "A--B");
    EXPECT_EQ(joint.getNodeID(), "J");
    EXPECT_EQ(joint.getType(), TAVIT_JOINT_SIMPLE);
    EXPECT_EQ(joint.getStatus(), "");
    // The plain constructor adds no primitives and leaves the type SIMPLE.
    EXPECT_EQ(joint.getPrimitiveCount(), 0u);
    EXPECT_FALSE(joint.getParent());

    shared_ptr<FrameRef> base = joint.getBaseFrame(), follower = joint.getFollowerFrame();
    ASSERT_TRUE(base && follower);
    shared_ptr<Frame> baseFrame = base->getFrame(), followerFrame = follower->getFrame();
    EXPECT_EQ(baseFrame->getName(), "CS1");
    EXPECT_EQ(baseFrame->getID(), 5);
    // The frame's node ID is the joint's node ID, "::", the end's node ID, then "(AUTOGEN)".
    EXPECT_EQ(baseFrame->getNodeID(), "J::a(AUTOGEN)");
    EXPECT_EQ(baseFrame->getPositionUnits(), TAVIT_LENGTH_MM);
    EXPECT_EQ(baseFrame->getParent(), a);
    EXPECT_EQ(followerFrame->getName(), "CS2");
    EXPECT_EQ(followerFrame->getID(), 6);
    EXPECT_EQ(followerFrame->getNodeID(), "J::b(AUTOGEN)");
    EXPECT_EQ(followerFrame->getParent(), b);
    EXPECT_EQ(base->getName(), "CS1"); // the references have no name of their own
    EXPECT_EQ(a->getLinkAt(0), baseFrame);
    EXPECT_EQ(b->getLinkAt(1), followerFrame);
    expectPosition(base, kBasePosition);
    expectPosition(follower, kFollowerPosition);
    EXPECT_EQ(model->getNextFrameId(), 7); // shares the model's counter
}

TEST_F(JointTest, GroundEndLendsAndMovesItsOwnFrame) {
    auto g = ground("g");
    auto b = body("B", "b");
    shared_ptr<Frame> groundFrame = g->getFrame();
    // The ground end reuses its frame instead of making one.
    Joint joint(model, g, b, kBasePosition, kFollowerPosition, TAVIT_LENGTH_MM, "J");
    EXPECT_EQ(joint.getName(), "G--B");
    EXPECT_EQ(joint.getBaseFrame()->getFrame(), groundFrame);
    EXPECT_EQ(groundFrame->getNodeID(), "J::g(AUTOGEN)");
    EXPECT_EQ(groundFrame->getParent(), g);
    EXPECT_EQ(groundFrame->getID(), 3);
    EXPECT_EQ(groundFrame->getPositionUnits(), TAVIT_LENGTH_IN); // only new frames take the unit
    expectPosition(joint.getBaseFrame(), kBasePosition);
    EXPECT_EQ(joint.getFollowerFrame()->getFrame()->getID(), 0); // the ground took no number
}

TEST_F(JointTest, GroundToGroundSharesTheFrameAndNeedsNoModel) {
    auto g = ground("g");
    // No model is needed here, because neither end draws a number from the counter.
    Joint joint(shared_ptr<VarnModel>(), g, g, kBasePosition, kFollowerPosition, TAVIT_LENGTH_M, "J");
    EXPECT_EQ(joint.getBaseFrame()->getFrame(), joint.getFollowerFrame()->getFrame());
    expectPosition(joint.getBaseFrame(), kFollowerPosition); // the follower position is applied last
}

TEST_F(JointTest, SuccessiveJointsOnOneBodyNumberItsFrames) {
    auto g = ground("g");
    auto b = body("B", "b");
    Joint first(model, g, b, kBasePosition, kFollowerPosition, TAVIT_LENGTH_M, "J1");
    Joint second(model, g, b, kBasePosition, kFollowerPosition, TAVIT_LENGTH_M, "J2");
    // Each joint adds a new frame to B: the first is CS1 with ID 0, the second CS2 with ID 1.
    EXPECT_EQ(first.getFollowerFrame()->getFrame()->getName(), "CS1");
    EXPECT_EQ(second.getFollowerFrame()->getFrame()->getName(), "CS2");
    EXPECT_EQ(first.getFollowerFrame()->getFrame()->getID(), 0);
    EXPECT_EQ(second.getFollowerFrame()->getFrame()->getID(), 1);
    // Every joint rewrites the shared ground frame's node ID, so the latest joint's ID is what
    // remains.
    EXPECT_EQ(g->getFrame()->getNodeID(), "J2::g(AUTOGEN)");
    // A joint from a body to itself gives it two frames.
    Joint loop(model, b, b, kBasePosition, kFollowerPosition, TAVIT_LENGTH_M, "L");
    // Two frames from the earlier joints plus two from this loop joint.
    EXPECT_EQ(b->getLinkCount(), 4u);
    EXPECT_NE(loop.getBaseFrame()->getFrame(), loop.getFollowerFrame()->getFrame());
}

// What the constructor cannot join is refused before anything is attached.
TEST_F(JointTest, RejectsUnjoinableEndsWithoutSideEffects) {
    auto b = body("B", "b");
    shared_ptr<VarnBase> plain(new VarnBase("plain"));
    shared_ptr<VarnBase> frame(new Frame("F", -1, TAVIT_LENGTH_M));
    shared_ptr<VarnBase> empty;
    // In turn the rows give: an end of no joinable kind, a Frame as an end, each end empty, no
    // model with body ends, and each position missing.
    const struct {
        shared_ptr<VarnModel> model;
        shared_ptr<VarnBase> base, follower;
        const double *basePosition, *followerPosition;
    } cases[] = {
        {model, b, plain, kBasePosition, kFollowerPosition},
        {model, frame, b, kBasePosition, kFollowerPosition},
        {model, empty, b, kBasePosition, kFollowerPosition},
        {model, b, empty, kBasePosition, kFollowerPosition},
        {shared_ptr<VarnModel>(), b, ground("g"), kBasePosition, kFollowerPosition},
        {model, b, ground("g"), nullptr, kFollowerPosition},
        {model, b, ground("g"), kBasePosition, nullptr},
    };
    // Both the constructor and the six-DOF factory must refuse every row.
    for (const auto &c : cases) {
        EXPECT_THROW(Joint(c.model, c.base, c.follower, c.basePosition, c.followerPosition,
                           TAVIT_LENGTH_M, "J"),
                     std::invalid_argument);
        EXPECT_THROW(Joint::varnCreateSixDOFJoint(c.model, c.base, c.follower, c.basePosition,
                                                  c.followerPosition, TAVIT_LENGTH_M, "J"),
                     std::invalid_argument);
    }
    // The weld factory is checked once, with an end of no joinable kind.
    EXPECT_THROW(Joint::varnCreateWeldJoint(model, b, plain, kBasePosition, kFollowerPosition,
                                            TAVIT_LENGTH_M, "J"),
                 std::invalid_argument);
    // Nothing was linked to B and no number was drawn from the counter.
    EXPECT_EQ(b->getLinkCount(), 0u);
    EXPECT_EQ(model->getNextFrameId(), 0);
}

TEST_F(JointTest, WeldSitsAtTheBodyEndPosition) {
    // Only a ground base with a body follower puts the weld at the follower position; every other
    // combination uses the base position.
    const struct {
        bool baseIsBody, followerIsBody;
        const double *expected;
    } cases[] = {
        {false, true, kFollowerPosition},
        {true, false, kBasePosition},
        {true, true, kBasePosition},
        {false, false, kBasePosition},
    };
    for (const auto &c : cases) {
        shared_ptr<VarnBase> base = c.baseIsBody ? shared_ptr<VarnBase>(body("A", "a"))
                                                 : shared_ptr<VarnBase>(ground("g"));
        shared_ptr<VarnBase> follower = c.followerIsBody ? shared_ptr<VarnBase>(body("B", "b"))
                                                         : shared_ptr<VarnBase>(ground("h"));
        shared_ptr<Joint> weld(Joint::varnCreateWeldJoint(model, base, follower, kBasePosition,
                                                          kFollowerPosition, TAVIT_LENGTH_M, "W"));
        expectPosition(weld->getBaseFrame(), c.expected);
        // Both frames of a weld sit at the same point.
        expectPosition(weld->getFollowerFrame(), c.expected);
        EXPECT_EQ(weld->getType(), TAVIT_JOINT_WELD);
        // A WELD joint still reports the type name SimpleJoint.
        EXPECT_EQ(weld->getTypeName(), "SimpleJoint");
        ASSERT_EQ(weld->getPrimitiveCount(), 1u);
        shared_ptr<const Primitive> primitive = weld->getPrimitiveAt(0);
        EXPECT_EQ(primitive->getName(), "weld");
        EXPECT_EQ(primitive->getType(), TAVIT_PRIM_WELD);
        EXPECT_EQ(primitive->getRefFrame(), "WORLD");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(primitive->getAxis()[i], kInvSqrt3);
        // An index past the last primitive gives an empty pointer.
        EXPECT_FALSE(weld->getPrimitiveAt(1));
    }
}

TEST_F(JointTest, SixDOFJointHasThreeSlidesAndABall) {
    auto g = ground("g");
    auto b = body("B", "b");
    shared_ptr<Joint> joint(Joint::varnCreateSixDOFJoint(model, g, b, kBasePosition,
                                                         kFollowerPosition, TAVIT_LENGTH_M, "S"));
    // Adding the joint to the subsystem lists it there but does not set its parent.
    top->addJoint(joint);
    EXPECT_EQ(joint->getType(), TAVIT_JOINT_SIMPLE);
    expectPosition(joint->getBaseFrame(), kBasePosition);
    expectPosition(joint->getFollowerFrame(), kFollowerPosition);
    const TavitPrimType types[4] = {TAVIT_PRIM_PRISMATIC, TAVIT_PRIM_PRISMATIC,
                                    TAVIT_PRIM_PRISMATIC, TAVIT_PRIM_SPHERICAL};
    ASSERT_EQ(joint->getPrimitiveCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(joint->getPrimitiveAt(i)->getType(), types[i]);
        EXPECT_EQ(joint->getPrimitiveAt(i)->getRefFrame(), "WORLD");
    }
    // Prismatic primitive i slides along unit axis i: x, then y, then z.
    for (int axis = 0; axis < 3; ++axis)
        for (int component = 0; component < 3; ++component)
            EXPECT_EQ(joint->getPrimitiveAt(axis)->getAxis()[component], axis == component ? 1.0 : 0.0);
    // The ball carries the normalised null axis; component 1 is checked.
    EXPECT_EQ(joint->getPrimitiveAt(3)->getAxis()[1], kInvSqrt3);
    EXPECT_EQ(top->getJointAt(0), joint);
    EXPECT_FALSE(joint->getParent());
}

TEST_F(JointTest, MasslessConnectorKindChoosesPrimitives) {
    // Kinds 3 to 6 each pick their own pair of primitives, while the other values tested (1, 7 and
    // 0) fall back to two revolutes. The joint type becomes MASSLESS_CONNECTOR whatever the kind.
    const struct {
        int kind;
        TavitPrimType first, second;
    } cases[] = {
        {3, TAVIT_PRIM_REVOLUTE, TAVIT_PRIM_REVOLUTE},   {4, TAVIT_PRIM_REVOLUTE, TAVIT_PRIM_SPHERICAL},
        {5, TAVIT_PRIM_SPHERICAL, TAVIT_PRIM_SPHERICAL}, {6, TAVIT_PRIM_PRISMATIC, TAVIT_PRIM_SPHERICAL},
        {1, TAVIT_PRIM_REVOLUTE, TAVIT_PRIM_REVOLUTE},   {7, TAVIT_PRIM_REVOLUTE, TAVIT_PRIM_REVOLUTE},
        {0, TAVIT_PRIM_REVOLUTE, TAVIT_PRIM_REVOLUTE},
    };
    // Lengths 2 and 3 normalise to unit axes, so the checks below expect 1.0.
    const double axis1[3] = {0, 0, 2}, axis2[3] = {0, 3, 0};
    for (const auto &c : cases) {
        Joint joint(model, ground("g"), body("B", "b"), kBasePosition, kFollowerPosition,
                    TAVIT_LENGTH_M, "C");
        joint.addMassLessConnectorPrims(static_cast<TavitJointType>(c.kind), axis1, "F1", axis2, "F2");
        EXPECT_EQ(joint.getType(), TAVIT_JOINT_MASSLESS_CONNECTOR) << c.kind;
        ASSERT_EQ(joint.getPrimitiveCount(), 2u);
        EXPECT_EQ(joint.getPrimitiveAt(0)->getType(), c.first) << c.kind;
        EXPECT_EQ(joint.getPrimitiveAt(1)->getType(), c.second) << c.kind;
        EXPECT_EQ(joint.getPrimitiveAt(0)->getRefFrame(), "F1");
        EXPECT_EQ(joint.getPrimitiveAt(1)->getRefFrame(), "F2");
        EXPECT_EQ(joint.getPrimitiveAt(0)->getAxis()[2], 1.0);
        EXPECT_EQ(joint.getPrimitiveAt(1)->getAxis()[1], 1.0);
    }
}

TEST_F(JointTest, TypeTextsAndStatus) {
    Joint joint(model, ground("g"), body("B", "b"), kBasePosition, kFollowerPosition,
                TAVIT_LENGTH_M, "J");
    // Type text matches case by case: "Weld" gives WELD, while "weld" below gives NONE with an
    // empty type name.
    joint.setType(std::string("Weld"));
    EXPECT_EQ(joint.getType(), TAVIT_JOINT_WELD);
    EXPECT_EQ(joint.getTypeName(), "SimpleJoint");
    joint.setType(std::string("MasslessConnectorPS"));
    EXPECT_EQ(joint.getType(), TAVIT_JOINT_MASSLESS_CONNECTOR_PS);
    joint.setType(std::string("weld"));
    EXPECT_EQ(joint.getType(), TAVIT_JOINT_NONE);
    EXPECT_EQ(joint.getTypeName(), "");
    joint.setType(TAVIT_JOINT_MASSLESS_CONNECTOR_SS);
    EXPECT_EQ(joint.getTypeName(), "MasslessConnectorSS");
    joint.setStatus("replaced by weld");
    EXPECT_EQ(joint.getStatus(), "replaced by weld");

    shared_ptr<Primitive> shared(new Primitive(TAVIT_PRIM_REVOLUTE));
    // The same primitive added twice is stored twice.
    joint.addPrimitive(shared);
    joint.addPrimitive(shared);
    EXPECT_EQ(joint.getPrimitiveCount(), 2u);
    EXPECT_EQ(joint.getPrimitiveAt(1), shared);

    // A copy shares the base frame reference and the primitive pointers rather than cloning them.
    Joint copy(joint);
    EXPECT_EQ(copy.getBaseFrame(), joint.getBaseFrame());
    EXPECT_EQ(copy.getPrimitiveAt(0), shared);
    EXPECT_EQ(copy.getStatus(), "replaced by weld");
}

// Axes of length 2 and 5 scale to unit length; for example {3, 4, 0} divided by 5 gives {0.6, 0.8,
// 0}. A zero axis and the tested lengths of 1e-6 and 1e-7 are kept as given.
TEST(Primitive, AxisIsNormalisedUnlessTiny) {
    const struct {
        double in[3];
        double out[3];
    } cases[] = {
        {{0, 0, 2}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 0}},
        {{3, 4, 0}, {0.6, 0.8, 0}},
        {{1e-7, 0, 0}, {1e-7, 0, 0}},
        {{1e-6, 0, 0}, {1e-6, 0, 0}},
    };
    for (const auto &c : cases) {
        Primitive primitive(TAVIT_PRIM_PRISMATIC);
        primitive.setAxis(c.in);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(primitive.getAxis()[i], c.out[i]);
        // The constructor that takes an axis normalises it the same way setAxis does.
        Primitive made(TAVIT_PRIM_PRISMATIC, c.in, "W");
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(made.getAxis()[i], c.out[i]);
    }
}

TEST(Primitive, NameComesFromTypeOnlyWithAnAxis) {
    // Without an axis, the name is empty, the reference frame is WORLD and the axis is zero.
    Primitive bare(TAVIT_PRIM_SPHERICAL);
    EXPECT_EQ(bare.getName(), "");
    EXPECT_EQ(bare.getRefFrame(), "WORLD");
    EXPECT_EQ(bare.getType(), TAVIT_PRIM_SPHERICAL);
    EXPECT_EQ(bare.getAxis()[0], 0.0);

    const double axis[3] = {1, 0, 0};
    const struct {
        TavitPrimType type;
        const char *name;
    } cases[] = {{TAVIT_PRIM_WELD, "weld"},           {TAVIT_PRIM_PRISMATIC, "prismatic"},
                 {TAVIT_PRIM_REVOLUTE, "revolute"},   {TAVIT_PRIM_SPHERICAL, "spherical"},
                 {TAVIT_PRIM_NONE, ""},               {static_cast<TavitPrimType>(9), ""}};
    for (const auto &c : cases) {
        Primitive primitive(c.type, axis, "Base");
        EXPECT_EQ(primitive.getName(), c.name);
        EXPECT_EQ(primitive.getType(), c.type);
        EXPECT_EQ(primitive.getRefFrame(), "Base");
    }
    Primitive moved(TAVIT_PRIM_REVOLUTE, axis, "Base");
    moved.setRefFrame("Other");
    EXPECT_EQ(moved.getRefFrame(), "Other");
}

TEST(Joint, NullAxisIsAllOnes) {
    // This all-ones axis is what the weld and ball primitives start from before it is normalised.
    for (double value : Joint::varnNullAxis)
        EXPECT_EQ(value, 1.0);
}

} // namespace
