// Whole conversions through the converter: small mechanisms built in code,
// converted and written, checked joint by joint.

#include "conversion/cad2varn_fixtures.hpp"

#include "modelcore/cad2varn.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using namespace cad2varn_fixtures;
using modelcore::Cad2Varn;
using modelcore::Subsystem;

// The primitive text that view() gives for the single axis of every weld the tests expect: the
// primitive name followed by the axis formatted by vec().
const std::string kWeld = "weld(0.57735,0.57735,0.57735)";
// The text of one spherical primitive, used alone for spherical joints, twice for a massless
// connector and after three prismatic primitives for a free joint.
const std::string kSpherical = "spherical(0.57735,0.57735,0.57735)";
// Each log entry ends with this rule of 81 dashes and a newline.
const std::string kRule = std::string(81, '-') + "\n";

// Builds one log entry exactly as the converter is expected to write it: three labelled lines,
// then the rule. The mixed test chains four of these, so both order and spelling count.
std::string logEntry(const std::string &parts, const std::string &name,
                     const std::string &details)
{
    // "Constrain Name" is spelled as the log is expected to spell it.
    return "Constrained Parts: " + parts + "\nConstrain Name: " + name +
           "\nError Details: " + details + "\n" + kRule;
}

// Gets the position of the base frame of the joint at index joint, in the subsystem's joint order,
// as vec() text, so that, for example, an exact position compares equal to "(1,0,0)".
std::string basePosition(const Subsystem &subsystem, std::size_t joint)
{
    // getJointAt is given an index that the caller has checked or that the expected joint list has
    // fixed; nothing here checks it.
    return vec(subsystem.getJointAt(joint)->getBaseFrame()->getFrame()->getPosition());
}

// The same as basePosition, but for the joint's follower frame.
std::string followerPosition(const Subsystem &subsystem, std::size_t joint)
{
    return vec(subsystem.getJointAt(joint)->getFollowerFrame()->getFrame()->getPosition());
}

/// A base fixed in the assembly and an arm hinged to it about z at (1, 0, 0).
boost::shared_ptr<CadModel> pendulum()
{
    // The assembly's own definition has mass 0 and centre of gravity (0,0,-1); the pendulum test
    // expects the RootGround weld's base frame at that point.
    boost::shared_ptr<CadModel> top = definition("Pendulum", 0.0, {0, 0, -1});
    Placing fixed;
    fixed.fixed = true;
    // The base is fixed with no translation, so a point given in its frame is the same point in
    // the assembly.
    boost::shared_ptr<CadModelRef> base =
        place(*top, "base", "Base1", definition("base", 5.0, {1, 0, 0}), fixed);
    Placing shifted;
    shifted.translation = {1, 0, 0};
    boost::shared_ptr<CadModelRef> arm =
        place(*top, "arm", "Arm1", definition("arm", 1.0, {0, -1, 0}), shifted);
    const AssemComp armPath = path({arm});
    const AssemComp basePath = path({base});
    // Both ends meet at one point: the arm's origin, moved by its translation, lands at (1,0,0),
    // and the base's (1,0,0) stays at (1,0,0).
    hinge(*top, "Pivot", &armPath, {0, 0, 0}, &basePath, {1, 0, 0});
    return top;
}

TEST(Cad2VarnEndToEnd, PendulumHingesArmToFixedBase)
{
    // The last argument names the assembly, and the converted model uses it in ids such as
    // "Pendulum/RootPart".
    Cad2Varn converter(pendulum(), "FyrnisLink", "pendulum.iam", "today", "tester", "Pendulum");
    TempFile file("cad2varn_pendulum");
    // The log starts as "untouched" so the test can show that a conversion with no refused
    // constraint leaves it as it was instead of clearing it.
    std::string log = "untouched";
    ASSERT_EQ(converter.writeToXML(log, file.path()), TAVIT_OK);
    EXPECT_EQ(log, "untouched");

    const Subsystem &top = *converter.getVarnModel()->getTopSubsystem();
    EXPECT_EQ(bodyIds(top), (std::vector<std::string>{"Base1", "Pendulum/RootPart", "Arm1"}));
    // Each joint takes two new frame ids, in joint order, so three joints use ids 0 to 5. Ends
    // read base to follower, and the name is the base instance's name, then "--", then the
    // follower's.
    const std::vector<JointView> expected = {
        {"Weld", "RootPart--base", "Base1:-:Pendulum/RootPart", "Pendulum/RootPart#0 -> Base1#1",
         kWeld, ""},
        {"SimpleJoint", "arm--base", "Arm1:-:Base1", "Arm1#2 -> Base1#3", "revolute(0,0,1)", ""},
        {"Weld", "RootGround--RootPart", "Pendulum/RootPart:-:RootGround",
         "RootGround#4 -> Pendulum/RootPart#5", kWeld, ""}};
    EXPECT_EQ(joints(top), expected);
    EXPECT_EQ(basePosition(top, 0), "(1,0,0)");
    EXPECT_EQ(basePosition(top, 1), "(1,0,0)");
    EXPECT_EQ(followerPosition(top, 1), "(1,0,0)");
    EXPECT_EQ(basePosition(top, 2), "(0,0,-1)");
    // The arm has its CG and CS1 links, which carry id -1, plus one link for the hinge frame #2 it
    // holds as the hinge's base.
    EXPECT_EQ(links(*bodyById(top, "Arm1")),
              (std::vector<std::string>{"CG=Arm1::CG(AUTOGEN)#-1", "CS1=Arm1::CS1(AUTOGEN)#-1",
                                        "CS2=Arm1:-:Base1::Arm1(AUTOGEN)#2"}));
    ASSERT_EQ(top.getGroundCount(), 1u);
    EXPECT_EQ(top.getGroundAt(0)->getNodeID(), "RootGround");

    // The file is read after the converter has written it, and only two markers are checked: the
    // file format tag and the hinge's node id.
    const std::string written = file.read();
    EXPECT_NE(written.find("PlenraXMLFile"), std::string::npos);
    EXPECT_NE(written.find("Arm1:-:Base1"), std::string::npos);
}

TEST(Cad2VarnEndToEnd, SliderCrankGivesThreeHingesAndASlideInCreationOrder)
{
    boost::shared_ptr<CadModel> top = definition("SliderCrank");
    Placing fixed;
    fixed.fixed = true;
    boost::shared_ptr<CadModelRef> frame = place(*top, "frame", "F", definition("frame"), fixed);
    boost::shared_ptr<CadModelRef> crank = place(*top, "crank", "C", definition("crank"));
    boost::shared_ptr<CadModelRef> rod = place(*top, "rod", "R", definition("rod"));
    boost::shared_ptr<CadModelRef> slider = place(*top, "slider", "S", definition("slider"));
    const AssemComp framePath = path({frame}), crankPath = path({crank}), rodPath = path({rod}),
                    sliderPath = path({slider});
    // Every part is placed at the origin, so each pair of hinge points is given in both parts'
    // frames at the same coordinates.
    hinge(*top, "CrankPin", &crankPath, {0, 0, 0}, &framePath, {0, 0, 0});
    hinge(*top, "CrankRod", &rodPath, {1, 0, 0}, &crankPath, {1, 0, 0});
    hinge(*top, "RodSlider", &sliderPath, {3, 0, 0}, &rodPath, {3, 0, 0});
    // The slider's point (3,0,0) is slid along x against the frame's origin, with faces whose
    // normal is y.
    slide(*top, "Slide", &sliderPath, {3, 0, 0}, &framePath, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});

    Cad2Varn converter(top, "u", "f", "o", "b", "SliderCrank");
    TempFile file("cad2varn_slider_crank");
    std::string log;
    ASSERT_EQ(converter.writeToXML(log, file.path()), TAVIT_OK);
    EXPECT_EQ(log, "");

    // Groups are visited by the creation order of their instances, lower
    // first: (frame, crank), (frame, slider), (crank, rod), (rod, slider).
    const Subsystem &sub = *converter.getVarnModel()->getTopSubsystem();
    // In each expected node id the two body ids appear in ascending text order, whichever end is
    // the base, so "F:-:S" belongs to a joint whose base is S.
    const std::vector<JointView> expected = {
        {"Weld", "RootPart--frame", "F:-:SliderCrank/RootPart", "SliderCrank/RootPart#0 -> F#1",
         kWeld, ""},
        {"SimpleJoint", "crank--frame", "C:-:F", "C#2 -> F#3", "revolute(0,0,1)", ""},
        {"SimpleJoint", "slider--frame", "F:-:S", "S#4 -> F#5", "prismatic(1,0,0)", ""},
        {"SimpleJoint", "rod--crank", "C:-:R", "R#6 -> C#7", "revolute(0,0,1)", ""},
        {"SimpleJoint", "slider--rod", "R:-:S", "S#8 -> R#9", "revolute(0,0,1)", ""},
        {"Weld", "RootGround--RootPart", "RootGround:-:SliderCrank/RootPart",
         "RootGround#10 -> SliderCrank/RootPart#11", kWeld, ""}};
    EXPECT_EQ(joints(sub), expected);
    // The slide's base frame is on the slider at its given point (3,0,0), and its follower frame
    // is on F at the frame's given origin.
    EXPECT_EQ(basePosition(sub, 2), "(3,0,0)");
    EXPECT_EQ(followerPosition(sub, 2), "(0,0,0)");
    EXPECT_EQ(basePosition(sub, 3), "(1,0,0)");
    EXPECT_EQ(followerPosition(sub, 4), "(3,0,0)");
    // F holds the follower frames #1, #3 and #5. After CG and CS1 they become CS2, CS3 and CS4, so
    // the last link is the slide's frame #5.
    EXPECT_EQ(links(*bodyById(sub, "F")).back(), "CS4=F:-:S::F(AUTOGEN)#5");
}

/// Massless connectors, refused constraints, a flexible and a rigid
/// sub-assembly, a constraint on the assembly itself and a free part.
struct MixedAssembly {
    boost::shared_ptr<CadModel> top = definition("Mixed");
    // One definition placed twice, as L1 and L2; the second instance of the same name appears in
    // joint names as "link-1".
    boost::shared_ptr<CadModel> link = definition("link");
    boost::shared_ptr<CadModelRef> ground, link1, link2, p1, q1, sub, r1, r2, rigid, free;

    MixedAssembly()
    {
        Placing fixed;
        fixed.fixed = true;
        ground = place(*top, "ground", "G", definition("ground"), fixed);
        link1 = place(*top, "link", "L1", link);
        link2 = place(*top, "link", "L2", link);

        boost::shared_ptr<CadModel> subDef = definition("subdef");
        // p1 and q1 live in subDef, not in top. Paths from top must reach them through sub.
        p1 = place(*subDef, "p", "P1", definition("p"));
        q1 = place(*subDef, "q", "Q1", definition("q"));
        const AssemComp pPath = path({p1}), qPath = path({q1});
        // A coincident point-point constraint inside the flexible sub-assembly. The test expects
        // it as the sub-subsystem's single spherical joint p--q.
        constrain(*subDef, "Link", kCoincident, &pPath, kPoint, {0, 0, 0}, {0, 0, 1}, &qPath,
                  kPoint, {0, 0, 0}, {0, 0, 1});
        Placing flexible;
        flexible.flexible = true;
        // Placed as flexible, subDef becomes a subsystem of its own, and its parts P1 and Q1 are
        // left out of the top's bodies.
        sub = place(*top, "sub", "S", subDef, flexible);

        boost::shared_ptr<CadModel> rigidDef = definition("rigiddef");
        r1 = place(*rigidDef, "r", "R1", definition("r"));
        r2 = place(*rigidDef, "r", "R2", definition("r"));
        const AssemComp r1Path = path({r1}), r2Path = path({r2});
        // Inside a rigid sub-assembly: never collected, so never logged.
        constrain(*rigidDef, "Hidden", 9, &r1Path, kPoint, {0, 0, 0}, {0, 0, 1}, &r2Path, kPoint,
                  {0, 0, 0}, {0, 0, 1});
        // Not flexible, so the test expects RG as one body and no bodies for R1 and R2.
        rigid = place(*top, "rigid", "RG", rigidDef);
        // Nothing constrains this part; the test expects a free joint whose follower frame sits at
        // its centre of gravity (0,0,2).
        free = place(*top, "free", "FR", definition("free", 1.0, {0, 0, 2}));

        const AssemComp groundPath = path({ground}), link1Path = path({link1}),
                        link2Path = path({link2}), subP = path({sub, p1}), subQ = path({sub, q1}),
                        rigidR = path({rigid, r1});
        const Vec3 z = {0, 0, 1}, origin = {0, 0, 0};
        // Becomes a massless connector between L1 and L2, with its ends at the given points
        // (0,1,0) and (0,2,0).
        constrain(*top, "Rod", kMassless, &link1Path, kPoint, {0, 1, 0}, z, &link2Path, kPoint,
                  {0, 2, 0}, z);
        // Logged with the details "Unknown" and replaced by a weld.
        constrain(*top, "Glue", kRouteNine, &groundPath, kPoint, origin, z, &link1Path, kPoint,
                  origin, z);
        // Kind 9 is none of the named fixture kinds; it is logged as an unsupported type and a
        // weld is added.
        constrain(*top, "Odd", 9, &link2Path, kPoint, origin, z, &subP, kPoint, origin, z);
        // Pin1 and Pin2 join the same pair with the same point-point geometry. Only the second,
        // Pin2, is logged as refused.
        constrain(*top, "Pin1", kCoincident, &groundPath, kPoint, origin, z, &rigidR, kPoint,
                  origin, z);
        constrain(*top, "Pin2", kCoincident, &groundPath, kPoint, origin, z, &rigidR, kPoint,
                  origin, z);
        // A null second component is the assembly itself. Here a line on Q1, inside the flexible
        // sub-assembly, meets a plane of the assembly, and the test expects this logged as "<All
        // constrains>" and welded.
        constrain(*top, "Tilt", kCoincident, &subQ, kLine, origin, {1, 0, 0}, nullptr, kPlane,
                  origin, z);
    }
};

TEST(Cad2VarnEndToEnd, MixedCaseLogsRefusedConstraintsAndMakesConnectorsAndFreeJoints)
{
    MixedAssembly assembly;
    Cad2Varn converter(assembly.top, "u", "f", "o", "b", "Mixed");
    TempFile file("cad2varn_mixed");
    // The expected log holds no trace of "replaced", so on refused constraints the log is
    // overwritten, not appended to.
    std::string log = "replaced";
    // Refused constraints give TAVIT_UNHANDLED_CONSTRAINT, yet the model is still built and
    // inspected below.
    ASSERT_EQ(converter.writeToXML(log, file.path()), TAVIT_UNHANDLED_CONSTRAINT);

    const std::string weldAdded = " A weld joint has been added between the constrained parts.";
    // The entries follow the order of the welds they add in the joint list, not the order in which
    // the constraints were created. Rod, Link, Pin1 and the rigid part's Hidden give no entry.
    EXPECT_EQ(log,
              logEntry("q, Mixed", "<All constrains>",
                       "Two sequential revolute joints are not supported." + weldAdded) +
                  logEntry("ground, link", "Glue", "Unknown") +
                  logEntry("ground, r", "Pin2",
                           "More than one point-point constraint is not supported." + weldAdded) +
                  logEntry("link, p", "Odd", "Unsupported constraint type." + weldAdded));

    const Subsystem &top = *converter.getVarnModel()->getTopSubsystem();
    EXPECT_EQ(bodyIds(top),
              (std::vector<std::string>{"G", "Mixed/RootPart", "L1", "L2", "RG", "FR"}));
    // Frame ids 12 and 13 go to the sub-subsystem's p--q joint, made between link-1--p and the
    // ground weld, so frame ids are counted across subsystems.
    const std::vector<JointView> expected = {
        {"Weld", "RootPart--ground", "G:-:Mixed/RootPart", "Mixed/RootPart#0 -> G#1", kWeld, ""},
        {"Weld", "q--RootPart", "Mixed/RootPart:-:S:Q1", "Q1#2 -> Mixed/RootPart#3", kWeld,
         "The Fyrnis CAD translator cannot solve for the CAD constraint between q and Mixed.\n"
         " Two sequential revolute joints are not supported."},
        {"Weld", "ground--link", "G:-:L1", "G#4 -> L1#5", kWeld,
         "Could not solve for constraint between ground and link because of CAD constraint Glue"},
        {"Weld", "ground--rigid", "G:-:RG", "G#6 -> RG#7", kWeld,
         "Could not solve for constraint between ground and r because of CAD constraint Pin2"},
        {"MasslessConnector", "link--link-1", "L1:-:L2", "L1#8 -> L2#9",
         kSpherical + " " + kSpherical, ""},
        {"Weld", "link-1--p", "L2:-:S:P1", "L2#10 -> P1#11", kWeld,
         "Could not solve for constraint between link and p because of CAD constraint Odd"},
        {"Weld", "RootGround--RootPart", "Mixed/RootPart:-:RootGround",
         "RootGround#14 -> Mixed/RootPart#15", kWeld, ""},
        {"SimpleJoint", "RootPart--free", "FR:-:Mixed/RootPart", "Mixed/RootPart#16 -> FR#17",
         "prismatic(1,0,0) prismatic(0,1,0) prismatic(0,0,1) " + kSpherical, ""}};
    EXPECT_EQ(joints(top), expected);
    // Joint 4 is the massless connector. Joint 7 is the free joint for FR.
    EXPECT_EQ(basePosition(top, 4), "(0,1,0)");
    EXPECT_EQ(followerPosition(top, 4), "(0,2,0)");
    EXPECT_EQ(followerPosition(top, 7), "(0,0,2)");

    ASSERT_EQ(top.getSubsystemRefCount(), 1u);
    const Subsystem &sub = *top.getSubsystemRefAt(0)->getSubsystem();
    EXPECT_EQ(bodyIds(sub), (std::vector<std::string>{"P1", "Q1"}));
    EXPECT_EQ(joints(sub), (std::vector<JointView>{{"SimpleJoint", "p--q", "P1:-:Q1",
                                                    "P1#12 -> Q1#13", kSpherical, ""}}));
}

TEST(Cad2VarnEndToEnd, FourWheelsOfOneDefinitionGetFourHingesOnFourBodies)
{
    boost::shared_ptr<CadModel> top = definition("Car");
    boost::shared_ptr<CadModelRef> axle = place(*top, "axle", "A", definition("axle"));
    boost::shared_ptr<CadModel> wheel = definition("wheel");
    const AssemComp axlePath = path({axle});
    // Every wheel uses the same definition, is placed at (i,0,0) and is hinged at its own origin
    // to the axle's point (i,0,0).
    for (int i = 1; i <= 4; ++i) {
        Placing at;
        at.translation = {double(i), 0, 0};
        boost::shared_ptr<CadModelRef> ref = place(*top, "wheel", "W" + std::to_string(i), wheel, at);
        const AssemComp wheelPath = path({ref});
        hinge(*top, "Hub" + std::to_string(i), &wheelPath, {0, 0, 0}, &axlePath,
              {double(i), 0, 0});
    }

    Cad2Varn converter(top, "u", "f", "o", "b", "Car");
    // Converts without writing a file, so only the in-memory model is checked.
    ASSERT_EQ(converter.convertToVarnModel(), TAVIT_OK);
    const Subsystem &sub = *converter.getVarnModel()->getTopSubsystem();
    const std::vector<JointView> expected = {
        {"SimpleJoint", "wheel--axle", "A:-:W1", "W1#0 -> A#1", "revolute(0,0,1)", ""},
        {"SimpleJoint", "wheel-1--axle", "A:-:W2", "W2#2 -> A#3", "revolute(0,0,1)", ""},
        {"SimpleJoint", "wheel-2--axle", "A:-:W3", "W3#4 -> A#5", "revolute(0,0,1)", ""},
        {"SimpleJoint", "wheel-3--axle", "A:-:W4", "W4#6 -> A#7", "revolute(0,0,1)", ""}};
    EXPECT_EQ(joints(sub), expected);
    for (int i = 1; i <= 4; ++i) {
        // Three links: CG, CS1 and the one hinge frame each wheel holds.
        EXPECT_EQ(bodyById(sub, "W" + std::to_string(i))->getLinkCount(), 3u) << "wheel " << i;
        // The joint index is i - 1 because joints follow wheel creation order; the base on wheel i
        // sits at its placement (i,0,0).
        EXPECT_EQ(basePosition(sub, i - 1), "(" + std::to_string(i) + ",0,0)");
    }
}

TEST(Cad2VarnEndToEnd, SubAssemblyPlacedTwiceHingesEachPlacementsOwnParts)
{
    // One flexible leg definition (thigh and shin with a knee) placed twice,
    // each placement hinged to the body at its hip.
    boost::shared_ptr<CadModel> top = definition("Robot");
    Placing fixed;
    fixed.fixed = true;
    boost::shared_ptr<CadModelRef> torso = place(*top, "torso", "B", definition("torso"), fixed);
    boost::shared_ptr<CadModel> leg = definition("leg");
    boost::shared_ptr<CadModelRef> thigh = place(*leg, "thigh", "T", definition("thigh"));
    boost::shared_ptr<CadModelRef> shin = place(*leg, "shin", "S", definition("shin"));
    const AssemComp thighPath = path({thigh}), shinPath = path({shin});
    // The knee's points are both (0,0,-1) in thigh and shin frames, with the axis along x.
    hinge(*leg, "Knee", &thighPath, {0, 0, -1}, &shinPath, {0, 0, -1}, {1, 0, 0});

    const AssemComp torsoPath = path({torso});
    std::vector<boost::shared_ptr<CadModelRef>> legs;
    for (int i = 0; i < 2; ++i) {
        Placing at;
        at.flexible = true;
        // L1 is moved to x = -1 and L2 to x = 1.
        at.translation = {i == 0 ? -1.0 : 1.0, 0, 0};
        legs.push_back(place(*top, "leg", "L" + std::to_string(i + 1), leg, at));
        // Both hip paths end in the same thigh object, so only the placement at the front of the
        // path tells which leg's thigh is meant.
        const AssemComp hipPath = path({legs.back(), thigh});
        // The torso point for each hip is the placement's own x, so hip and thigh origin coincide.
        hinge(*top, "Hip" + std::to_string(i + 1), &hipPath, {0, 0, 0}, &torsoPath,
              {at.translation[0], 0, 0}, {1, 0, 0});
    }

    Cad2Varn converter(top, "u", "f", "o", "b", "Robot");
    ASSERT_EQ(converter.convertToVarnModel(), TAVIT_OK);
    const Subsystem &robot = *converter.getVarnModel()->getTopSubsystem();
    ASSERT_EQ(robot.getSubsystemRefCount(), 2u);
    // Gets the body that owns a joint end's frame, to be compared with bodyById's result.
    const auto ownerOf = [](const modelcore::FrameRef &end) { return end.getFrame()->getParent(); };
    for (std::size_t i = 0; i < 2; ++i) {
        const Subsystem &legSub = *robot.getSubsystemRefAt(i)->getSubsystem();
        // The knee base is the thigh's point (0,0,-1) moved by the leg's translation, for example
        // (-1,0,0) + (0,0,-1) = (-1,0,-1).
        const std::string at = i == 0 ? "(-1,0,-1)" : "(1,0,-1)";
        // Only the knee: thigh and shin are connected, so no free joints.
        ASSERT_EQ(legSub.getJointCount(), 1u) << "leg " << i;
        const modelcore::Joint &knee = *legSub.getJointAt(0);
        EXPECT_EQ(view(knee).primitives, "revolute(1,0,0)");
        EXPECT_EQ(ownerOf(*knee.getBaseFrame()), bodyById(legSub, "T")) << "leg " << i;
        EXPECT_EQ(ownerOf(*knee.getFollowerFrame()), bodyById(legSub, "S")) << "leg " << i;
        EXPECT_EQ(basePosition(legSub, 0), at);
    }
    // The top holds the torso's weld, one hip per placement, each on that
    // placement's own thigh, and the ground weld.
    ASSERT_EQ(robot.getJointCount(), 4u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Subsystem &legSub = *robot.getSubsystemRefAt(i)->getSubsystem();
        // Placement i's hip is expected at joint index i + 1, after the torso weld.
        const modelcore::Joint &hip = *robot.getJointAt(i + 1);
        EXPECT_EQ(view(hip).primitives, "revolute(1,0,0)");
        EXPECT_EQ(ownerOf(*hip.getBaseFrame()), bodyById(legSub, "T")) << "leg " << i;
        EXPECT_EQ(ownerOf(*hip.getFollowerFrame()), bodyById(robot, "B")) << "leg " << i;
        EXPECT_EQ(basePosition(robot, i + 1), i == 0 ? "(-1,0,0)" : "(1,0,0)");
    }
}

TEST(Cad2VarnEndToEnd, ConstraintOnInstanceThatPlacesNothingFailsWithAnError)
{
    boost::shared_ptr<CadModel> top = definition("Bench");
    boost::shared_ptr<CadModelRef> part = place(*top, "part", "P", definition("part"));
    // A null definition: this instance places nothing.
    boost::shared_ptr<CadModelRef> empty = place(*top, "empty", "E", nullptr);
    const AssemComp partPath = path({part}), emptyPath = path({empty});
    constrain(*top, "Odd", kRouteNine, &partPath, kPoint, {0, 0, 0}, {0, 0, 1}, &emptyPath,
              kPoint, {0, 0, 0}, {0, 0, 1});

    // The side that places nothing resolves to no body, which no joint can
    // join: the conversion fails with an error instead of a crash, and keeps
    // no model.
    Cad2Varn converter(top, "u", "f", "o", "b", "Bench");
    EXPECT_THROW(converter.convertToVarnModel(), std::invalid_argument);
    EXPECT_FALSE(converter.getVarnModel());
}

TEST(Cad2VarnEndToEnd, ConstraintOnPartInsideRigidSubAssemblyAttachesToTheRigidBody)
{
    // The bolt's definition is also placed on its own, as a body of its own.
    boost::shared_ptr<CadModel> top = definition("Jig");
    boost::shared_ptr<CadModel> bolt = definition("bolt");
    boost::shared_ptr<CadModelRef> plate = place(*top, "plate", "P", definition("plate"));
    boost::shared_ptr<CadModel> holderDef = definition("holder");
    // The bolt definition placed inside the holder as HB.
    boost::shared_ptr<CadModelRef> held = place(*holderDef, "bolt", "HB", bolt);
    boost::shared_ptr<CadModelRef> holder = place(*top, "holder", "H", holderDef);
    // The same definition placed at the top as B, a body of its own, which the constraint must not
    // pick.
    place(*top, "bolt", "B", bolt);
    const AssemComp platePath = path({plate}), heldPath = path({holder, held});
    // A point-point coincident constraint that reaches the bolt only through the holder's path.
    constrain(*top, "Ball", kCoincident, &platePath, kPoint, {0, 0, 0}, {0, 0, 1}, &heldPath,
              kPoint, {0, 0, 0}, {0, 0, 1});

    Cad2Varn converter(top, "u", "f", "o", "b", "Jig");
    ASSERT_EQ(converter.convertToVarnModel(), TAVIT_OK);
    const Subsystem &sub = *converter.getVarnModel()->getTopSubsystem();
    // Guards index 0 before the joint is read.
    ASSERT_GE(sub.getJointCount(), 1u);
    // The test expects a spherical joint from P to H, the rigid holder's body, not to B.
    EXPECT_EQ(view(*sub.getJointAt(0)),
              (JointView{"SimpleJoint", "plate--holder", "H:-:P", "P#0 -> H#1", kSpherical, ""}));
}

/// A base fixed in the rig, an arm, and a flexible leg of a thigh and a shin
/// placed once or twice; constraints are added by the test.
struct Rig {
    explicit Rig(int legPlacements)
    {
        Placing fixed;
        fixed.fixed = true;
        base = place(*top, "base", "B", definition("base"), fixed);
        arm = place(*top, "arm", "A", definition("arm"));
        boost::shared_ptr<CadModel> leg = definition("leg");
        thigh = place(*leg, "thigh", "T", definition("thigh"));
        place(*leg, "shin", "S", definition("shin"));
        for (int i = 0; i < legPlacements; ++i) {
            Placing at;
            at.flexible = true;
            // Leg i is moved to (0, i + 1, 0), so two placements do not overlap.
            at.translation = {0, double(i + 1), 0};
            legs.push_back(place(*top, "leg", "L" + std::to_string(i + 1), leg, at));
        }
    }

    /// Hinges the instance at the end of path to the base, about z at the origin.
    void hingeToBase(const AssemComp &path)
    {
        // Qualified because the parameter named path hides the fixture function.
        const AssemComp basePath = cad2varn_fixtures::path({base});
        // Both points are the origin of their own parts, with the axis along z.
        hinge(*top, "Pivot", &path, {0, 0, 0}, &basePath, {0, 0, 0});
    }

    boost::shared_ptr<CadModel> top = definition("Rig");
    boost::shared_ptr<CadModelRef> base, arm, thigh;
    std::vector<boost::shared_ptr<CadModelRef>> legs;
};

/// An instance object like ref but not the one placed in the tree.
boost::shared_ptr<CadModelRef> copyOf(const boost::shared_ptr<CadModelRef> &ref)
{
    // Builds a distinct object from *ref with CadModelRef's copy constructor. A path through it
    // holds an instance that is not the placed one.
    return boost::make_shared<CadModelRef>(*ref);
}

TEST(Cad2VarnEndToEnd, ConstraintPathOfUnplacedInstancesResolvesThroughTheirDefinitions)
{
    struct PathCase {
        const char *what;
        int legPlacements;
        std::function<AssemComp(const Rig &)> unplaced; // the path the caller built
        std::function<AssemComp(const Rig &)> placed;   // the path through the placed instances, when alike
        int hingedLeg;                                  // the leg placement holding the hinged body, or -1
        std::string hinged;                             // node identifier of the body hinged to the base
    };
    const PathCase cases[] = {
        {"a part of the rig", 0, [](const Rig &r) { return path({copyOf(r.arm)}); },
         [](const Rig &r) { return path({r.arm}); }, -1, "A"},
        {"a part of a sub-assembly placed once, its placement copied", 1,
         [](const Rig &r) { return path({copyOf(r.legs[0]), r.thigh}); },
         [](const Rig &r) { return path({r.legs[0], r.thigh}); }, 0, "T"},
        {"a part of a sub-assembly placed once, both copied", 1,
         [](const Rig &r) { return path({copyOf(r.legs[0]), copyOf(r.thigh)}); },
         [](const Rig &r) { return path({r.legs[0], r.thigh}); }, 0, "T"},
        // A definition stands for the element made last from it: the second
        // placement's thigh, whatever placement the path was copied from.
        {"a part of a sub-assembly placed twice", 2,
         [](const Rig &r) { return path({copyOf(r.legs[0]), r.thigh}); }, nullptr, 1, "T"},
    };
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.what);
        Rig unplacedRig(c.legPlacements);
        // The rig under test gets its hinge through the unplaced path.
        unplacedRig.hingeToBase(c.unplaced(unplacedRig));
        Cad2Varn unplaced(unplacedRig.top, "u", "f", "o", "b", "Rig");
        TempFile unplacedFile("cad2varn_unplaced_path");
        // The log must stay "stale", which shows that no constraint was refused.
        std::string log = "stale";
        ASSERT_EQ(unplaced.writeToXML(log, unplacedFile.path()), TAVIT_OK);
        EXPECT_EQ(log, "stale");

        const Subsystem &rigTop = *unplaced.getVarnModel()->getTopSubsystem();
        // A hinged body from a leg lives in that placement's subsystem, and the arm lives in the
        // top.
        const Subsystem &holder =
            c.hingedLeg < 0 ? rigTop : *rigTop.getSubsystemRefAt(c.hingedLeg)->getSubsystem();
        const auto hinged = bodyById(holder, c.hinged);
        ASSERT_TRUE(hinged);
        int hinges = 0;
        // Only revolute joints about z are counted; the rig has exactly one hinge, and one of its
        // ends must be on the expected body.
        for (std::size_t i = 0; i < rigTop.getJointCount(); ++i) {
            const modelcore::Joint &joint = *rigTop.getJointAt(i);
            if (view(joint).primitives != "revolute(0,0,1)")
                continue;
            ++hinges;
            EXPECT_TRUE(joint.getBaseFrame()->getFrame()->getParent() == hinged ||
                        joint.getFollowerFrame()->getFrame()->getParent() == hinged);
        }
        EXPECT_EQ(hinges, 1);

        // The last case has no placed path that is alike, so the file comparison is skipped.
        if (c.placed) {
            // The very file that the path of the placed instances gives.
            Rig placedRig(c.legPlacements);
            placedRig.hingeToBase(c.placed(placedRig));
            Cad2Varn placed(placedRig.top, "u", "f", "o", "b", "Rig");
            TempFile placedFile("cad2varn_placed_path");
            ASSERT_EQ(placed.writeToXML(log, placedFile.path()), TAVIT_OK);
            // The unplaced and placed paths must give byte-identical files.
            EXPECT_EQ(unplacedFile.read(), placedFile.read());
        }
    }

    // An unplaced instance of a definition that nothing was made from still resolves to nothing.
    Rig rig(0);
    // "elsewhere" is never placed in the rig, so the stray instance's definition has nothing made
    // from it there.
    rig.hingeToBase(path({place(*definition("elsewhere"), "stray", "X", definition("stray"))}));
    Cad2Varn converter(rig.top, "u", "f", "o", "b", "Rig");
    EXPECT_THROW(converter.convertToVarnModel(), std::invalid_argument);
    EXPECT_FALSE(converter.getVarnModel());
}

/// Builds the mixed assembly with unrelated allocations in between, so that
/// its objects lie elsewhere in memory than those of an earlier build.
std::unique_ptr<MixedAssembly> mixedAssemblyElsewhere()
{
    // Blocks of varied size, for example 16, 53 and 90 bytes for i = 0, 1, 2, are kept alive while
    // the assembly is built.
    std::vector<std::unique_ptr<char[]>> clutter;
    for (int i = 0; i < 64; ++i) {
        clutter.emplace_back(new char[(i * 37) % 500 + 16]);
    }
    std::unique_ptr<MixedAssembly> assembly(new MixedAssembly());
    // The clutter is freed only after the assembly exists, so the assembly's objects keep their
    // shifted addresses.
    clutter.clear();
    return assembly;
}

TEST(Cad2VarnEndToEnd, ConversionsOfOneModelAndOfIdenticalModelsWriteIdenticalFiles)
{
    MixedAssembly assembly;
    Cad2Varn first(assembly.top, "u", "f", "o", "b", "Mixed");
    // Two converters on the very same model objects: converting twice must not change the output.
    Cad2Varn second(assembly.top, "u", "f", "o", "b", "Mixed");
    std::unique_ptr<MixedAssembly> rebuilt = mixedAssemblyElsewhere();
    // A third converter on an equal model built at other addresses. Output that followed memory
    // addresses would differ here.
    Cad2Varn third(rebuilt->top, "u", "f", "o", "b", "Mixed");

    TempFile firstFile("cad2varn_same_1"), secondFile("cad2varn_same_2"),
        thirdFile("cad2varn_same_3");
    std::string log1, log2, log3;
    // Each converter is run on its own, and each refuses the same constraints.
    ASSERT_EQ(first.writeToXML(log1, firstFile.path()), TAVIT_UNHANDLED_CONSTRAINT);
    ASSERT_EQ(second.writeToXML(log2, secondFile.path()), TAVIT_UNHANDLED_CONSTRAINT);
    ASSERT_EQ(third.writeToXML(log3, thirdFile.path()), TAVIT_UNHANDLED_CONSTRAINT);

    const std::string written = firstFile.read();
    EXPECT_FALSE(written.empty());
    // Files and logs must match byte for byte across all three conversions.
    EXPECT_EQ(written, secondFile.read());
    EXPECT_EQ(written, thirdFile.read());
    EXPECT_EQ(log1, log2);
    EXPECT_EQ(log1, log3);
}

} // namespace
