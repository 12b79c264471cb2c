// Subsystems, bodies, frames and fixed-instance welds built from the CAD
// assembly tree (models without constraints, so only the tree walk, the
// ground and the free-body joints act).

#include "conversion/cad2varn_fixtures.hpp"

#include "modelcore/cad2varn.hpp"
#include "modelcore/cad_unit.hpp"

#include <gtest/gtest.h>

namespace {

using namespace cad2varn_fixtures;
using modelcore::Body;
using modelcore::Subsystem;
using modelcore::VarnModel;

// Runs the whole conversion on the given top definition with fixed argument strings and the chosen
// model name. The status check is an EXPECT, so a conversion that does not return TAVIT_OK is
// reported, but the test goes on with whatever getVarnModel returns.
boost::shared_ptr<VarnModel> convert(boost::shared_ptr<CadModel> top,
                                     const std::string &modelName = "Arm")
{
    modelcore::Cad2Varn converter(top, "u", "f", "o", "b", modelName);
    EXPECT_EQ(converter.convertToVarnModel(), TAVIT_OK);
    return converter.getVarnModel();
}

/// Restores the default unit that a test changes.
struct DefaultUnitGuard {
    // The destructor runs however the test leaves its scope, including the early return of a
    // failed ASSERT, so later tests in the process see kilograms and metres again.
    ~DefaultUnitGuard() { modelcore::s_getDefaultCadUnit().set(TAVIT_MASS_KG, TAVIT_LENGTH_M); }
};

// Two instances of one definition are placed. Body names come from the display name, with a -1
// suffix on the second. Node ids stay the instance ids w0 and w1, and the body refs keep the
// placement order.
TEST(Cad2VarnTree, RepeatedDefinitionGivesOneBodyPerInstanceNamedAfterDisplayName)
{
    boost::shared_ptr<CadModel> top = definition("Car");
    boost::shared_ptr<CadModel> wheel = definition("wheel");
    place(*top, "wheel", "w0", wheel);
    place(*top, "wheel", "w1", wheel);

    const boost::shared_ptr<VarnModel> model = convert(top);
    const Subsystem &sub = *model->getTopSubsystem();
    boost::shared_ptr<const Body> first = bodyById(sub, "w0");
    boost::shared_ptr<const Body> second = bodyById(sub, "w1");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getName(), "wheel");
    EXPECT_EQ(second->getName(), "wheel-1");
    EXPECT_EQ(sub.getBodyRefAt(0)->getName(), "wheel");
    EXPECT_EQ(sub.getBodyRefAt(0)->getNodeID(), "w0");
    EXPECT_EQ(sub.getBodyRefAt(1)->getName(), "wheel-1");
    // CG then origin frame, then the frame of the joint that keeps the body in the model.
    ASSERT_GE(second->getLinkCount(), 2u);
    // The frames are named after the instance id w1, not after the suffixed body name wheel-1.
    EXPECT_EQ(links(*second)[0], "CG=w1::CG(AUTOGEN)#-1");
    EXPECT_EQ(links(*second)[1], "CS1=w1::CS1(AUTOGEN)#-1");
    EXPECT_EQ(second->getCGFrame(), second->getLinkAt(0));
    EXPECT_EQ(second->getOriginFrame(), second->getLinkAt(1));
}

// Scale 2 multiplies the volume by 2³ = 8 and the surface area by 2² = 4, and leaves the mass at
// 1.0.
TEST(Cad2VarnTree, BodyScalesVolumeAreaAndInertiaWithInstanceButNotMass)
{
    boost::shared_ptr<CadModel> top = definition("Arm");
    const double inertia[6] = {1, 2, 3, 0.5, 0.25, 0.125};
    const double cg[3] = {1, 0, 0};
    boost::shared_ptr<CadModel> part =
        boost::make_shared<CadModel>("part", 1.0, inertia, cg, 1.0, 1.0, "part.stl", nullptr);
    // The nine values act on the CG as a row vector times the matrix, so (1, 0, 0) picks out the
    // first row (0, 1, 0) before doubling and the lift.
    const double quarterTurnZ[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    Placing placing;
    placing.scale = 2.0;
    placing.translation = {0, 0, 5};
    placing.rotation = quarterTurnZ;
    place(*top, "part", "p1", part, placing);

    const boost::shared_ptr<VarnModel> model = convert(top);
    boost::shared_ptr<const Body> body = bodyById(*model->getTopSubsystem(), "p1");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->getMass(), 1.0);
    EXPECT_EQ(body->getVolume(), 8.0);
    EXPECT_EQ(body->getSArea(), 4.0);
    // The six inputs match xx, yy, zz, xy, xz, yz. Each is multiplied by 2² = 4 and laid out as a
    // symmetric 3×3 row by row: 0.5 becomes 2 at [0][1] and [1][0], 0.25 becomes 1 and 0.125
    // becomes 0.5. The quarter turn does not swap the 4 and 8 on the diagonal.
    const double expected[9] = {4, 2, 1, 2, 8, 0.5, 1, 0.5, 12};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(body->getInertia()[i], expected[i]) << "inertia value " << i;
    }
    EXPECT_EQ(body->getFileName(), "part.stl");
    // The CG (1, 0, 0) turned a quarter about z, doubled and lifted by 5.
    EXPECT_EQ(vec(body->getCGFrame()->getPosition()), "(0,2,5)");
    // The definition's origin is at zero, so rotation and scale leave it there and only the
    // translation remains.
    EXPECT_EQ(vec(body->getOriginFrame()->getPosition()), "(0,0,5)");
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(body->getCGFrame()->getOrientation()[i], quarterTurnZ[i]);
    }
    // Frame positions are given relative to the world, not to the parent placement.
    EXPECT_EQ(body->getCGFrame()->getPosRefFrame(), "WORLD");
}

// The default CAD unit is process-wide state read during conversion, so the guard puts it back
// after the loop.
TEST(Cad2VarnTree, InertiaAndUnitsFollowTheDefaultCadUnit)
{
    DefaultUnitGuard restore;
    struct Case {
        TavitMassUnit mass;
        TavitLengthUnit length;
        double factor;
    };
    // factor is the expected multiplier on the definition's first inertia value: 1.0 for grams
    // with centimetres, and 1e-6, which equals (1e-3)², for kilograms with millimetres.
    const Case cases[] = {{TAVIT_MASS_G, TAVIT_LENGTH_CM, 1.0},
                          {TAVIT_MASS_KG, TAVIT_LENGTH_MM, 1e-6}};
    for (const Case &unitCase : cases) {
        // The unit is set before conversion so that the converter reads the new setting.
        modelcore::s_getDefaultCadUnit().set(unitCase.mass, unitCase.length);
        // This is a reference to the shared unit, so the expectations below compare against the
        // setting just made.
        const modelcore::CadUnit &units = modelcore::s_getDefaultCadUnit();
        boost::shared_ptr<CadModel> top = definition("Arm");
        place(*top, "part", "p1", definition("part"));

        const boost::shared_ptr<VarnModel> model = convert(top);
    boost::shared_ptr<const Body> body = bodyById(*model->getTopSubsystem(), "p1");
        ASSERT_TRUE(body);
        EXPECT_EQ(body->getInertia()[0], unitCase.factor * 1.0);
        EXPECT_EQ(body->getMassUnits(), units.getMassUnit());
        EXPECT_EQ(body->getInertiaUnits(), units.getInertiaUnit());
        EXPECT_EQ(body->getVolumeUnits(), units.getVolUnit());
        EXPECT_EQ(body->getSAreaUnits(), units.getSAreaUnit());
        // Frame positions carry the length unit itself, not a derived one.
        EXPECT_EQ(body->getCGFrame()->getPositionUnits(), unitCase.length);
    }
}

// Material comes from the instance when it has one, otherwise from the definition.
TEST(Cad2VarnTree, InstanceMaterialWinsOverDefinitionMaterial)
{
    tavit_vis_mat_prop red = {{1, 0, 0}, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    tavit_vis_mat_prop blue = {{0, 0, 1}, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    boost::shared_ptr<CadModel> top = definition("Arm");
    boost::shared_ptr<CadModel> part = definition("part");
    part->setMatProp(&red);
    place(*top, "part", "plain", part);
    // place returns the new instance, so this blue belongs to the painted instance only and
    // overrides the definition's red.
    place(*top, "part", "painted", part)->setMatProp(&blue);
    place(*top, "bare", "bare", definition("bare"));

    const boost::shared_ptr<VarnModel> model = convert(top);
    const Subsystem &sub = *model->getTopSubsystem();
    EXPECT_EQ(bodyById(sub, "plain")->getMatProps()->color[0], 1.0);
    EXPECT_EQ(bodyById(sub, "painted")->getMatProps()->color[2], 1.0);
    // Neither the instance nor its definition has a material, so the body gets none.
    EXPECT_EQ(bodyById(sub, "bare")->getMatProps(), nullptr);
}

// A fixed instance is welded to its assembly's root body, and the root body is in turn welded to
// the ground.
TEST(Cad2VarnTree, FixedInstanceIsWeldedToRootBodyWithOrderedNodeIds)
{
    struct Case {
        const char *idInParent;
        const char *weldId;
    };
    // The weld's node id joins the two ends' node ids with :-: in byte order. Arm/RootPart
    // precedes p1 and B1 because 'A' sorts before 'B' and 'p', while '1' sorts before 'A', so the
    // id 1 comes first.
    const Case cases[] = {{"p1", "Arm/RootPart:-:p1"},
                          {"B1", "Arm/RootPart:-:B1"},
                          {"1", "1:-:Arm/RootPart"}};
    for (const Case &weldCase : cases) {
        boost::shared_ptr<CadModel> top = definition("Arm", 1.0, {0, 0, 3});
        Placing fixed;
        fixed.fixed = true;
        fixed.translation = {1, 0, 0};
        // The part's CG (0, 1, 0) shifted by the translation (1, 0, 0) puts the fixed weld at (1,
        // 1, 0). The top's CG (0, 0, 3) holds the ground weld.
        place(*top, "part", weldCase.idInParent, definition("part", 1.0, {0, 1, 0}), fixed);

        const boost::shared_ptr<VarnModel> model = convert(top);
    const Subsystem &sub = *model->getTopSubsystem();
        // The bodies list the placed instance before the root body.
        EXPECT_EQ(bodyIds(sub), (std::vector<std::string>{weldCase.idInParent, "Arm/RootPart"}));
        const std::string part = weldCase.idInParent;
        // The fixed weld comes before the ground weld. 0.57735 is each component of (1, 1, 1)/√3.
        const std::vector<JointView> expected = {
            {"Weld", "RootPart--part", weldCase.weldId,
             "Arm/RootPart#0 -> " + part + "#1", "weld(0.57735,0.57735,0.57735)", ""},
            {"Weld", "RootGround--RootPart", "Arm/RootPart:-:RootGround",
             "RootGround#2 -> Arm/RootPart#3", "weld(0.57735,0.57735,0.57735)", ""}};
        EXPECT_EQ(joints(sub), expected);
        // The fixed weld sits at the part's CG, the ground weld at the top's.
        EXPECT_EQ(vec(sub.getJointAt(0)->getBaseFrame()->getFrame()->getPosition()), "(1,1,0)");
        EXPECT_EQ(vec(sub.getJointAt(1)->getBaseFrame()->getFrame()->getPosition()), "(0,0,3)");
        // The root body gains one frame for each weld attached to it, after its CG and origin
        // frames and in the joints' order.
        EXPECT_EQ(links(*sub.getRootBodyRef()->getBody()),
                  (std::vector<std::string>{
                      "CG=Arm/RootPart::CG(AUTOGEN)#-1", "CS1=Arm/RootPart::CS1(AUTOGEN)#-1",
                      "CS2=" + std::string(weldCase.weldId) + "::Arm/RootPart(AUTOGEN)#0",
                      "CS3=Arm/RootPart:-:RootGround::Arm/RootPart(AUTOGEN)#3"}));
    }
}

// A sub-assembly placed without the flexible flag is flattened into one body.
TEST(Cad2VarnTree, RigidSubAssemblyIsOneBodyWithAllCoordinateSystemsDepthFirst)
{
    boost::shared_ptr<CadModel> top = definition("Arm");
    boost::shared_ptr<CadModel> rigid = definition("rigid", 7.0);
    boost::shared_ptr<CadModel> inner = definition("inner");
    const double noTurn[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double at1[3] = {1, 0, 0};
    const double at2[3] = {0, 2, 0};
    const double at3[3] = {0, 0, 3};
    rigid->addCS(boost::make_shared<modelcore::CadCS>("own", "cs-own", noTurn, at1));
    inner->addCS(boost::make_shared<modelcore::CadCS>("deep", "cs-deep", noTurn, at2));
    rigid->addCS(boost::make_shared<modelcore::CadCS>("own2", "cs-own2", noTurn, at3));
    Placing shifted;
    shifted.translation = {10, 0, 0};
    place(*rigid, "inner", "i1", inner, shifted);
    place(*top, "rigid", "r1", rigid, shifted);

    const boost::shared_ptr<VarnModel> model = convert(top);
    const Subsystem &sub = *model->getTopSubsystem();
    // The sub-assembly, inner part included, collapses into the single body r1, and no subsystem
    // is made.
    EXPECT_EQ(sub.getSubsystemRefCount(), 0u);
    boost::shared_ptr<const Body> body = bodyById(sub, "r1");
    ASSERT_TRUE(body);
    // The mass is the rigid definition's own 7.0.
    EXPECT_EQ(body->getMass(), 7.0);
    const std::vector<std::string> frames = links(*body);
    ASSERT_GE(frames.size(), 5u);
    // The assembly's own systems come first, in the order added (own, then own2), before the
    // nested instance's deep. A system's link is named by its id, while its display name keeps the
    // CAD name.
    EXPECT_EQ(frames[2], "CS2=cs-own#-1");
    EXPECT_EQ(frames[3], "CS3=cs-own2#-1");
    EXPECT_EQ(frames[4], "CS4=cs-deep#-1");
    EXPECT_EQ(body->getLinkAt(2)->getDisplayName(), "own");
    // own at (1, 0, 0) plus r1's shift (10, 0, 0) gives (11, 0, 0). deep at (0, 2, 0) plus the
    // shifts of i1 and r1, 10 each along x, gives (20, 2, 0).
    EXPECT_EQ(vec(body->getLinkAt(2)->getPosition()), "(11,0,0)");
    EXPECT_EQ(vec(body->getLinkAt(4)->getPosition()), "(20,2,0)");
}

// A flexible instance with children becomes a subsystem, and its fixed weld takes its place among
// the other fixed welds in placement order.
TEST(Cad2VarnTree, FlexibleSubAssemblyBecomesSubsystemAndItsFixedWeldFollowsEarlierInstances)
{
    boost::shared_ptr<CadModel> top = definition("Arm");
    boost::shared_ptr<CadModel> subDef = definition("sub", 1.0, {0, 0, 1});
    place(*subDef, "leaf", "L1", definition("leaf"));
    Placing fixedFlexible;
    fixedFlexible.fixed = true;
    fixedFlexible.flexible = true;
    fixedFlexible.translation = {0, 5, 0};
    fixedFlexible.scale = 3.0;
    Placing fixedPart;
    fixedPart.fixed = true;
    place(*top, "first", "F1", definition("first"), fixedPart);
    place(*top, "sub", "S1", subDef, fixedFlexible);
    place(*top, "last", "Z1", definition("last"), fixedPart);
    Placing flexibleLeaf;
    flexibleLeaf.flexible = true;
    place(*top, "lone", "N1", definition("lone"), flexibleLeaf); // no children: a body

    const boost::shared_ptr<VarnModel> model = convert(top);
    const Subsystem &topSub = *model->getTopSubsystem();
    ASSERT_EQ(topSub.getSubsystemRefCount(), 1u);
    boost::shared_ptr<const modelcore::SubsystemRef> ref = topSub.getSubsystemRefAt(0);
    // The ref takes the definition's name and leaves its node id empty. The instance id S1 goes on
    // the subsystem instead.
    EXPECT_EQ(ref->getName(), "sub");
    EXPECT_EQ(ref->getNodeID(), "");
    // The ref's scale stays 1.0 although the placing asks for 3.0. The scale shows up in the
    // subsystem's CG: the definition CG (0, 0, 1) times 3 plus (0, 5, 0) gives (0, 5, 3).
    EXPECT_EQ(ref->getScale(), 1.0);
    EXPECT_EQ(vec(ref->getTrans()), "(0,5,0)");
    const Subsystem &sub = *ref->getSubsystem();
    EXPECT_EQ(sub.getName(), "sub");
    EXPECT_EQ(sub.getNodeID(), "S1");
    EXPECT_EQ(vec(sub.getCGFrame()->getPosition()), "(0,5,3)");
    // A flexible instance without children still becomes a body.
    EXPECT_TRUE(bodyById(topSub, "N1"));

    const std::vector<JointView> topJoints = joints(topSub);
    ASSERT_GE(topJoints.size(), 3u);
    // The fixed welds follow the placement order F1, S1, Z1. The sub-assembly's weld targets its
    // own root part, named under the instance id as S1/RootPart.
    EXPECT_EQ(topJoints[0].nodeID, "Arm/RootPart:-:F1");
    EXPECT_EQ(topJoints[1].nodeID, "Arm/RootPart:-:S1/RootPart");
    EXPECT_EQ(topJoints[1].ends, "Arm/RootPart#2 -> S1/RootPart#3");
    EXPECT_EQ(topJoints[2].nodeID, "Arm/RootPart:-:Z1");
    // The sub-assembly's weld sits at its CG.
    EXPECT_EQ(vec(topSub.getJointAt(1)->getBaseFrame()->getFrame()->getPosition()), "(0,5,3)");
}

// Coordinate systems are attached at the level that declares them, on that level's root body.
TEST(Cad2VarnTree, CoordinateSystemsOfAnAssemblyLevelGoOnItsRootBody)
{
    boost::shared_ptr<CadModel> top = definition("Arm");
    const double noTurn[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double at[3] = {0, 0, 2};
    top->addCS(boost::make_shared<modelcore::CadCS>("mount", "m1", noTurn, at));
    boost::shared_ptr<CadModel> subDef = definition("sub");
    subDef->addCS(boost::make_shared<modelcore::CadCS>("flange", "f1", noTurn, at));
    boost::shared_ptr<CadModel> leafDef = definition("leaf");
    leafDef->addCS(boost::make_shared<modelcore::CadCS>("hole", "h1", noTurn, at));
    place(*subDef, "leaf", "L1", leafDef);
    Placing flexible;
    flexible.flexible = true;
    flexible.translation = {4, 0, 0};
    place(*top, "sub", "S1", subDef, flexible);

    const boost::shared_ptr<VarnModel> model = convert(top);
    const Subsystem &topSub = *model->getTopSubsystem();
    // The top assembly's system m1 goes on its root body after the CG and origin frames and before
    // the ground weld's frame.
    EXPECT_EQ(links(*topSub.getRootBodyRef()->getBody()),
              (std::vector<std::string>{"CG=Arm/RootPart::CG(AUTOGEN)#-1",
                                        "CS1=Arm/RootPart::CS1(AUTOGEN)#-1", "CS2=m1#-1",
                                        "CS3=Arm/RootPart:-:RootGround::Arm/RootPart(AUTOGEN)#1"}));
    const Subsystem &sub = *topSub.getSubsystemRefAt(0)->getSubsystem();
    boost::shared_ptr<const Body> subRoot = sub.getRootBodyRef()->getBody();
    ASSERT_GE(subRoot->getLinkCount(), 3u);
    EXPECT_EQ(links(*subRoot)[2], "CS2=f1#-1");
    // The flange at (0, 0, 2) moves with the sub-assembly's translation (4, 0, 0) to (4, 0, 2).
    EXPECT_EQ(vec(subRoot->getLinkAt(2)->getPosition()), "(4,0,2)");
    // The flange's level does not descend: the leaf's hole is on the leaf.
    boost::shared_ptr<const Body> leaf = bodyById(sub, "L1");
    ASSERT_GE(leaf->getLinkCount(), 3u);
    EXPECT_EQ(links(*leaf)[2], "CS2=h1#-1");
}

} // namespace
