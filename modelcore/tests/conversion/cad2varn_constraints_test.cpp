// How constraints are grouped into joints and where the joints go, the root
// ground and the joints that keep unconnected bodies in the model.

#include "conversion/cad2varn_fixtures.hpp"

#include "modelcore/cad2varn.hpp"

#include <gtest/gtest.h>

namespace {

using namespace cad2varn_fixtures;
using modelcore::Subsystem;
using modelcore::VarnModel;

// Runs one conversion of the given definition under the given model name. The result check is
// non-fatal, so a failed conversion still returns whatever model the converter holds, and the
// caller's own assertions then report what went wrong.
boost::shared_ptr<VarnModel> convert(boost::shared_ptr<CadModel> top, const std::string &name)
{
    modelcore::Cad2Varn converter(top, "u", "f", "o", "b", name);
    EXPECT_EQ(converter.convertToVarnModel(), TAVIT_OK);
    return converter.getVarnModel();
}

// The second constraint names the pair as b then a, and the third repeats the first. All three
// still merge into a single joint. A coincident line plus a coincident plane along z leave only
// rotation about z, hence revolute(0,0,1).
TEST(Cad2VarnConstraints, ConstraintsOfOnePairInEitherOrderFormOneJoint)
{
    boost::shared_ptr<CadModel> top = definition("Arm");
    boost::shared_ptr<CadModelRef> a = place(*top, "a", "A", definition("a"));
    boost::shared_ptr<CadModelRef> b = place(*top, "b", "B", definition("b"));
    const AssemComp aPath = path({a}), bPath = path({b});
    const Vec3 z = {0, 0, 1}, origin = {0, 0, 0};
    // The joint name "a--b" comes from the definition names, while "A:-:B" and "A#0 -> B#1" come
    // from the instance identifiers, with A as base.
    constrain(*top, "Axis", kCoincident, &aPath, kLine, origin, z, &bPath, kLine, origin, z);
    constrain(*top, "Face", kCoincident, &bPath, kPlane, origin, z, &aPath, kPlane, origin, z);
    constrain(*top, "Again", kCoincident, &aPath, kLine, origin, z, &bPath, kLine, origin, z);

    const boost::shared_ptr<VarnModel> model = convert(top, "Arm");
    const Subsystem &sub = *model->getTopSubsystem();
    ASSERT_EQ(sub.getJointCount(), 1u); // one hinge; nothing else is left free
    EXPECT_EQ(view(*sub.getJointAt(0)),
              (JointView{"SimpleJoint", "a--b", "A:-:B", "A#0 -> B#1", "revolute(0,0,1)", ""}));
}

// One constraint lives inside the flexible sub-assembly's definition and one lives in the top. The
// top one reaches the same parts through paths starting at the sub instance, so both land in the
// sub's subsystem as one joint.
TEST(Cad2VarnConstraints, PairConstrainedInsideAndAboveFlexibleSubAssemblyBelongsToIt)
{
    boost::shared_ptr<CadModel> top = definition("Arm");
    boost::shared_ptr<CadModel> subDef = definition("subdef");
    boost::shared_ptr<CadModelRef> p = place(*subDef, "p", "P", definition("p"));
    boost::shared_ptr<CadModelRef> q = place(*subDef, "q", "Q", definition("q"));
    Placing flexible;
    flexible.flexible = true;
    boost::shared_ptr<CadModelRef> s = place(*top, "sub", "S", subDef, flexible);
    const Vec3 z = {0, 0, 1}, origin = {0, 0, 0};
    const AssemComp pInSub = path({p}), qInSub = path({q});
    constrain(*subDef, "Axis", kCoincident, &pInSub, kLine, origin, z, &qInSub, kLine, origin, z);
    // These paths start at the sub instance "s", so this top-level constraint names parts that lie
    // inside the flexible sub-assembly.
    const AssemComp pInTop = path({s, p}), qInTop = path({s, q});
    constrain(*top, "Face", kCoincident, &pInTop, kPlane, origin, z, &qInTop, kPlane, origin, z);

    const boost::shared_ptr<VarnModel> model = convert(top, "Arm");
    const Subsystem &topSub = *model->getTopSubsystem();
    const Subsystem &sub = *topSub.getSubsystemRefAt(0)->getSubsystem();
    ASSERT_EQ(sub.getJointCount(), 1u);
    EXPECT_EQ(view(*sub.getJointAt(0)),
              (JointView{"SimpleJoint", "p--q", "P:-:Q", "P#0 -> Q#1", "revolute(0,0,1)", ""}));
    EXPECT_EQ(topSub.getJointCount(), 0u); // no root body in the top: the ground stays unwelded
    EXPECT_EQ(topSub.getGroundCount(), 1u);
}

// An unconstrained part gets a new root part to hang from. The six-degree joint is three prismatic
// axes plus a spherical primitive whose axis is (1,1,1)/√3, about 0.57735 per component. The
// points given to definition reappear as the base (0,0,4) and follower (1,2,3) frame positions.
TEST(Cad2VarnConstraints, FreePartGetsSixDofJointToNewRootPartAndGroundStaysUnwelded)
{
    boost::shared_ptr<CadModel> top = definition("Arm", 1.0, {0, 0, 4});
    place(*top, "part", "p1", definition("part", 1.0, {1, 2, 3}));

    const boost::shared_ptr<VarnModel> model = convert(top, "Arm");
    const Subsystem &sub = *model->getTopSubsystem();
    ASSERT_EQ(sub.getGroundCount(), 1u);
    boost::shared_ptr<const modelcore::Ground> ground = sub.getGroundAt(0);
    EXPECT_EQ(ground->getName(), "RootGround");
    EXPECT_EQ(ground->getNodeID(), "RootGround");
    EXPECT_EQ(ground->getFrame()->getName(), "CS1");
    EXPECT_EQ(ground->getFrame()->getID(), 0);
    // The placed part comes first and the root part follows, with an identifier built from the
    // model name, not the definition name.
    EXPECT_EQ(bodyIds(sub), (std::vector<std::string>{"p1", "Arm/RootPart"}));
    EXPECT_EQ(joints(sub),
              (std::vector<JointView>{
                  {"SimpleJoint", "RootPart--part", "Arm/RootPart:-:p1", "Arm/RootPart#1 -> p1#2",
                   "prismatic(1,0,0) prismatic(0,1,0) prismatic(0,0,1) "
                   "spherical(0.57735,0.57735,0.57735)",
                   ""}}));
    EXPECT_EQ(vec(sub.getJointAt(0)->getBaseFrame()->getFrame()->getPosition()), "(0,0,4)");
    EXPECT_EQ(vec(sub.getJointAt(0)->getFollowerFrame()->getFrame()->getPosition()), "(1,2,3)");
}

// A fixed part is welded to the ground, and the weld's node ID puts the smaller identifier first.
// "Arm/RootPart" sorts before "RootGround" because 'A' < 'R'. "RootGround" sorts before
// "model/RootPart" because uppercase 'R' sorts before lowercase 'm'.
TEST(Cad2VarnConstraints, GroundWeldNamesTheSmallerNodeIdentifierFirst)
{
    const struct {
        const char *modelName;
        const char *weldId;
    } cases[] = {{"Arm", "Arm/RootPart:-:RootGround"}, {"model", "RootGround:-:model/RootPart"}};
    for (const auto &weldCase : cases) {
        boost::shared_ptr<CadModel> top = definition("Top", 1.0, {0, 0, 2});
        Placing fixed;
        fixed.fixed = true;
        place(*top, "part", "p1", definition("part"), fixed);

        const boost::shared_ptr<VarnModel> model = convert(top, weldCase.modelName);
        const Subsystem &sub = *model->getTopSubsystem();
        // Joint 0 ties the part to the root part and joint 1 is the ground weld, placed at the top
        // definition's point (0,0,2).
        ASSERT_EQ(sub.getJointCount(), 2u);
        EXPECT_EQ(sub.getJointAt(1)->getNodeID(), weldCase.weldId);
        EXPECT_EQ(vec(sub.getJointAt(1)->getBaseFrame()->getFrame()->getPosition()), "(0,0,2)");
    }
}

// A free part inside a flexible sub-assembly joins a root part of that subsystem, named after the
// sub instance "S1". The top gets no root part, so it has neither a root body nor joints.
TEST(Cad2VarnConstraints, FreePartsOfNestedSubsystemsJoinTheirOwnSubsystemsRootPart)
{
    boost::shared_ptr<CadModel> top = definition("Arm");
    boost::shared_ptr<CadModel> subDef = definition("subdef", 1.0, {0, 0, 1});
    place(*subDef, "leaf", "L1", definition("leaf", 1.0, {1, 0, 0}));
    Placing flexible;
    flexible.flexible = true;
    place(*top, "sub", "S1", subDef, flexible);

    const boost::shared_ptr<VarnModel> model = convert(top, "Arm");
    const Subsystem &topSub = *model->getTopSubsystem();
    EXPECT_EQ(topSub.getJointCount(), 0u);
    EXPECT_FALSE(topSub.getRootBodyRef()); // nothing in the top needs one
    const Subsystem &sub = *topSub.getSubsystemRefAt(0)->getSubsystem();
    EXPECT_EQ(bodyIds(sub), (std::vector<std::string>{"L1", "S1/RootPart"}));
    ASSERT_EQ(sub.getJointCount(), 1u);
    EXPECT_EQ(view(*sub.getJointAt(0)).nodeID, "L1:-:S1/RootPart");
    EXPECT_EQ(view(*sub.getJointAt(0)).ends, "S1/RootPart#1 -> L1#2");
    EXPECT_EQ(vec(sub.getJointAt(0)->getBaseFrame()->getFrame()->getPosition()), "(0,0,1)");
    EXPECT_EQ(vec(sub.getJointAt(0)->getFollowerFrame()->getFrame()->getPosition()), "(1,0,0)");
}

} // namespace
