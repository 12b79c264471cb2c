/*
 * Tests the XML writer and reader of models. Models are built in code, written to a scratch
 * folder, read back and compared field by field. One small model is also checked against its exact
 * expected text, and edited copies of that text feed the cases the reader must refuse or tolerate.
 * Frame numbers get their own tests: the writer puts out each numbered frame's id plus one, the
 * reader keeps the number it finds, and each side refuses numbers the other cannot take back.
 * Further tests cover the read options passed to the simplifier, nesting limits, failed writes and
 * writing through a symbolic link.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "modelcore/mechanism_simplifier.hpp"
#include "plenra_xml/varn_xml_fixtures.hpp"

using namespace varn_xml_test;

namespace {

// The folder of this source file plus "varn_xml_data/", so the handwritten data files are found
// from any working directory.
const std::string kDataFolder = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/varn_xml_data/";

/// Written reals keep six significant digits.
void expectClose(double written, double read, const std::string &what)
{
    // The tolerance is 5e-6 times the larger of 1 and the written value's size. A written 2000 may
    // differ by 0.01, while any value below 1, such as 1e-3, may differ by only 5e-6.
    EXPECT_NEAR(read, written, 5e-6 * std::max(1.0, std::fabs(written))) << what;
}

void expectCloseArray(const double *written, const double *read, int count, const std::string &what)
{
    // Each element is checked on its own, and a failure names it with its index, as "B3
    // inertia[4]".
    for (int i = 0; i < count; ++i)
        expectClose(written[i], read[i], what + "[" + std::to_string(i) + "]");
}

shared_ptr<VarnModel> readModel(const std::string &path, TavitError &error,
                                MechanismSimplifier::Option option = MechanismSimplifier::NoSimplification)
{
    // Set to a failure value first, so a reader that returns without writing the error fails the
    // callers' TAVIT_OK checks instead of leaving them to test an unset variable.
    error = TAVIT_GENERIC_FAILURE;
    return VarnModel::readFromXML(&error, path, option);
}

shared_ptr<VarnModel> roundTrip(const shared_ptr<VarnModel> &model, const ScratchFolder &folder)
{
    // Always the same file name, so a second round trip in one folder overwrites the first one's
    // file.
    const std::string path = folder.file("round_trip.xml");
    EXPECT_EQ(model->writeToXML(path), TAVIT_OK);
    TavitError error;
    shared_ptr<VarnModel> read = readModel(path, error);
    EXPECT_EQ(error, TAVIT_OK);
    return read;
}

shared_ptr<Frame> makeFrame(int index, int id)
{
    // Position and orientation grow with the index, so no two frames carry the same values. For
    // example, frame 2 sits at (2.5, -0.5, 0.001).
    const double position[3] = {index + 0.5, -index / 4.0, 1e-3};
    double orientation[9];
    for (int k = 0; k < 9; ++k)
        orientation[k] = (index + 1) * 0.125 * (k + 1);
    // Units and rotation types cycle through index % 8, % 3 and % 14. The rich model's 16 frames,
    // indexes 0 to 15, therefore use rotation type values 0 to 13.
    shared_ptr<Frame> frame = boost::make_shared<Frame>(
        "F" + std::to_string(index), id, position, static_cast<TavitLengthUnit>(index % 8),
        "P" + std::to_string(index), orientation, static_cast<TavitAngleUnit>(index % 3),
        static_cast<TavitRotType>(index % 14), "O" + std::to_string(index));
    frame->setDisplayName("Display " + std::to_string(index));
    frame->setNodeID("frame-node-" + std::to_string(index));
    return frame;
}

/// A body of the index's units, with a material on every other body and
/// two frames of its own.
shared_ptr<Body> makeRichBody(int index, int &frameIndex)
{
    // Each inertia element differs, for example 3, 3.25, ... 5 for body 3, so a swapped element
    // would be caught.
    double inertia[9];
    for (int k = 0; k < 9; ++k)
        inertia[k] = index + k * 0.25;
    // The red part of the color grows with the index. The material is passed only for even
    // indexes, so the model has bodies both with and without one.
    tavit_vis_mat_prop material = {{0.1 * index, 0.5, 1}, 0.25, 0.5, 0.75, 12, 0.125, 0.0625};
    shared_ptr<Body> body = boost::make_shared<Body>(
        "B" + std::to_string(index), 0.5 + index, static_cast<TavitMassUnit>(index % 6), inertia,
        static_cast<TavitInertiaUnit>(index % 6), 1.5 * index, static_cast<TavitVolUnit>(index % 8), 2.25 * index,
        static_cast<TavitSAreaUnit>(index % 8), "b" + std::to_string(index) + ".stl",
        index % 2 == 0 ? &material : nullptr);
    body->setNodeID("body-node-" + std::to_string(index));
    // `frameIndex` is passed by reference and moves on across bodies, so body i gets frames 2i and
    // 2i+1.
    for (int k = 0; k < 2; ++k, ++frameIndex) {
        // Frame 15, body 7's second frame, has no number (-1). Every other frame gets 100 plus its
        // index, for example 103 for frame 3.
        shared_ptr<Frame> frame = makeFrame(frameIndex, frameIndex == 15 ? -1 : 100 + frameIndex);
        body->addLink(frame);
        frame->setParent(body);
    }
    return body;
}

/// A model using every element kind, unit, rotation type, materials, grounds
/// and the joint types that read back, with two levels of nesting.
shared_ptr<VarnModel> makeRichModel()
{
    shared_ptr<VarnModel> model = makeModel("Rich");
    model->setNodeID("model-node");
    shared_ptr<Subsystem> top = model->getTopSubsystem();
    top->setNodeID("top-node");

    int frameIndex = 0;
    std::vector<shared_ptr<Body>> bodies;
    for (int i = 0; i < 8; ++i)
        bodies.push_back(makeRichBody(i, frameIndex));
    // Ground frame ids 200 and 201 stay apart from the body frames' 100 to 114.
    shared_ptr<Ground> floor = makeGround("Floor", 200);
    floor->setNodeID("floor-node");
    shared_ptr<Ground> wall = makeGround("Wall", 201);

    // Arm is nested in the top subsystem and Hand in Arm, giving two levels. Empty holds nothing,
    // which checks empty lists.
    shared_ptr<Subsystem> arm = boost::make_shared<Subsystem>("Arm");
    arm->setNodeID("arm-node");
    shared_ptr<Subsystem> hand = boost::make_shared<Subsystem>("Hand");
    hand->setNodeID("hand-node");
    shared_ptr<Subsystem> empty = boost::make_shared<Subsystem>("Empty");

    // The top subsystem holds B0 to B4, Floor, Arm and Empty. Arm holds B5, B6, Wall and Hand, and
    // Hand holds B7.
    for (int i = 0; i < 5; ++i)
        place(top, bodies[i]);
    place(top, floor);
    place(top, arm);
    place(top, empty);
    place(arm, bodies[5]);
    place(arm, bodies[6]);
    place(arm, wall);
    place(arm, hand);
    place(hand, bodies[7]);

    // The ends sit off the origin and use millimetres, while later joints use inches and feet, so
    // each joint carries its own length unit.
    const double at[3] = {0.25, 0.5, 0.75};
    shared_ptr<Joint> simple =
        boost::make_shared<Joint>(model, bodies[0], bodies[1], at, at, TAVIT_LENGTH_MM, "simple-node");
    const double x[3] = {1, 0, 0};
    const double y[3] = {0, 2, 0};
    // Three primitives in order: one with a frame name, F0, as its reference, and a spherical one
    // with the null axis. This checks order, reference frames and axes.
    simple->addPrimitive(TAVIT_PRIM_PRISMATIC, x, "WORLD");
    simple->addPrimitive(TAVIT_PRIM_REVOLUTE, y, "F0");
    simple->addPrimitive(TAVIT_PRIM_SPHERICAL, Joint::varnNullAxis, "WORLD");
    simple->setStatus("inferred from two constraints");
    shared_ptr<Joint> connector =
        boost::make_shared<Joint>(model, bodies[2], bodies[3], at, at, TAVIT_LENGTH_IN, "connector-node");
    // A PS connector whose two primitives refer to frames F4 and F6.
    connector->addMassLessConnectorPrims(TAVIT_JOINT_MASSLESS_CONNECTOR_PS, x, "F4", y, "F6");
    shared_ptr<Joint> welded = weld(model, floor, bodies[4]);
    welded->setStatus("fixed part");
    // The six-degree-of-freedom joint runs from the Wall ground in Arm to B5.
    shared_ptr<Joint> sixDof(Joint::varnCreateSixDOFJoint(model, wall, bodies[5], at, at, TAVIT_LENGTH_FT, "six"));
    // Joins B6 in Arm to B7 in Hand, and is placed in Arm, so a joint end can lie in a nested
    // subsystem.
    shared_ptr<Joint> inner = revolute(model, bodies[6], bodies[7]);

    // Simple joints come first in the file's joint lists; build them so.
    place(top, simple);
    place(top, welded);
    place(top, connector);
    place(arm, sixDof);
    place(arm, inner);
    return model;
}

void expectSameFrame(const Frame &written, const Frame &read)
{
    EXPECT_EQ(read.getName(), written.getName());
    EXPECT_EQ(read.getDisplayName(), written.getDisplayName());
    EXPECT_EQ(read.getNodeID(), written.getNodeID());
    // The read frame carries the number found in the file, which is the written id plus one. For
    // example, frame 3's id 103 is written as 104 and reads back as 104. A frame with id -1 is
    // written without a number and reads back as -1.
    EXPECT_EQ(read.getID(), written.getID() == -1 ? -1 : written.getID() + 1) << written.getName();
    // Reals are compared within the six-digit tolerance; units, types and texts must match
    // exactly.
    expectCloseArray(written.getPosition(), read.getPosition(), 3, written.getName() + " position");
    EXPECT_EQ(read.getPositionUnits(), written.getPositionUnits());
    EXPECT_EQ(read.getPosRefFrame(), written.getPosRefFrame());
    expectCloseArray(written.getOrientation(), read.getOrientation(), 9, written.getName() + " orientation");
    EXPECT_EQ(read.getOrientationType(), written.getOrientationType());
    EXPECT_EQ(read.getOrientationUnits(), written.getOrientationUnits());
    EXPECT_EQ(read.getOrientationRefFrame(), written.getOrientationRefFrame());
}

void expectSameBody(const Body &written, const shared_ptr<Body> &read)
{
    EXPECT_EQ(read->getName(), written.getName());
    EXPECT_EQ(read->getNodeID(), written.getNodeID());
    expectClose(written.getMass(), read->getMass(), written.getName() + " mass");
    EXPECT_EQ(read->getMassUnits(), written.getMassUnits());
    expectCloseArray(written.getInertia(), read->getInertia(), 9, written.getName() + " inertia");
    EXPECT_EQ(read->getInertiaUnits(), written.getInertiaUnits());
    expectClose(written.getVolume(), read->getVolume(), written.getName() + " volume");
    EXPECT_EQ(read->getVolumeUnits(), written.getVolumeUnits());
    expectClose(written.getSArea(), read->getSArea(), written.getName() + " area");
    EXPECT_EQ(read->getSAreaUnits(), written.getSAreaUnits());
    EXPECT_EQ(read->getFileName(), written.getFileName());
    // The ASSERT stops the check before a missing read material could be dereferenced below.
    ASSERT_EQ(read->getMatProps() != nullptr, written.getMatProps() != nullptr) << written.getName();
    if (const tavit_vis_mat_prop *material = written.getMatProps()) {
        const tavit_vis_mat_prop *back = read->getMatProps();
        expectCloseArray(material->color, back->color, 3, "color");
        expectClose(material->ambient, back->ambient, "ambient");
        expectClose(material->diffuse, back->diffuse, "diffuse");
        expectClose(material->specular, back->specular, "specular");
        expectClose(material->shininess, back->shininess, "shininess");
        expectClose(material->transparency, back->transparency, "transparency");
        expectClose(material->emission, back->emission, "emission");
    }
    ASSERT_EQ(read->getLinkCount(), written.getLinkCount());
    for (size_t i = 0; i < written.getLinkCount(); ++i) {
        expectSameFrame(*written.getLinkAt(i), *read->getLinkAt(i));
        // Each read frame must name the read body as its parent, not the written one.
        EXPECT_EQ(read->getLinkAt(i)->getParent(), read);
    }
}

void expectSameJoint(const Joint &written, const shared_ptr<Joint> &read)
{
    EXPECT_EQ(read->getName(), written.getName());
    EXPECT_EQ(read->getNodeID(), written.getNodeID());
    EXPECT_EQ(read->getStatus(), written.getStatus());
    // A weld reads back as a simple joint, so the written type is mapped before comparing. Every
    // other type must match as it is.
    EXPECT_EQ(read->getType(), written.getType() == TAVIT_JOINT_WELD ? TAVIT_JOINT_SIMPLE : written.getType());
    ASSERT_EQ(read->getPrimitiveCount(), written.getPrimitiveCount());
    for (size_t i = 0; i < written.getPrimitiveCount(); ++i) {
        const shared_ptr<const Primitive> primitive = written.getPrimitiveAt(i);
        const shared_ptr<const Primitive> back = read->getPrimitiveAt(i);
        EXPECT_EQ(back->getName(), primitive->getName());
        EXPECT_EQ(back->getType(), primitive->getType());
        EXPECT_EQ(back->getRefFrame(), primitive->getRefFrame());
        expectCloseArray(primitive->getAxis(), back->getAxis(), 3, "axis");
        // Each read primitive must name the read joint as its parent.
        EXPECT_EQ(back->getParent(), read);
    }
    // Pairs each written joint end with the read one. The read end's frame must exist and carry
    // the written frame's id plus one and its node id, which shows the reader joined the end to
    // the frame it read.
    const shared_ptr<FrameRef> ends[2][2] = {{written.getBaseFrame(), read->getBaseFrame()},
                                             {written.getFollowerFrame(), read->getFollowerFrame()}};
    for (const auto &end : ends) {
        ASSERT_TRUE(end[1]->getFrame()) << written.getName();
        EXPECT_EQ(end[1]->getFrame()->getID(), end[0]->getFrame()->getID() + 1);
        EXPECT_EQ(end[1]->getFrame()->getNodeID(), end[0]->getFrame()->getNodeID());
    }
}

void expectSameContents(const Subsystem &written, const shared_ptr<Subsystem> &read)
{
    ASSERT_EQ(read->getBodyRefCount(), written.getBodyRefCount());
    for (size_t i = 0; i < written.getBodyRefCount(); ++i) {
        const shared_ptr<BodyRef> ref = read->getBodyRefAt(i);
        expectSameBody(*written.getBodyRefAt(i)->getBody(), ref->getBody());
        EXPECT_EQ(ref->getName(), ref->getBody()->getName());
        EXPECT_EQ(ref->getBody()->getParent(), read);
        // Read body references get a scale of 1 and a rotation whose middle element, index 4 of
        // the nine, is 1.
        EXPECT_EQ(ref->getScale(), 1);
        EXPECT_EQ(ref->getRotation()[4], 1);
    }
    ASSERT_EQ(read->getJointCount(), written.getJointCount());
    for (size_t i = 0; i < written.getJointCount(); ++i) {
        expectSameJoint(*written.getJointAt(i), read->getJointAt(i));
        EXPECT_EQ(read->getJointAt(i)->getParent(), read);
    }
    ASSERT_EQ(read->getGroundCount(), written.getGroundCount());
    for (size_t i = 0; i < written.getGroundCount(); ++i) {
        const shared_ptr<Ground> ground = read->getGroundAt(i);
        EXPECT_EQ(ground->getName(), written.getGroundAt(i)->getName());
        EXPECT_EQ(ground->getNodeID(), written.getGroundAt(i)->getNodeID());
        expectSameFrame(*written.getGroundAt(i)->getFrame(), *ground->getFrame());
        EXPECT_EQ(ground->getFrame()->getParent(), ground);
        // The ground must name the read subsystem, not the written one, as its parent.
        EXPECT_EQ(ground->getParent(), read);
    }
    ASSERT_EQ(read->getSubsystemRefCount(), written.getSubsystemRefCount());
    for (size_t i = 0; i < written.getSubsystemRefCount(); ++i) {
        const shared_ptr<const Subsystem> nested = written.getSubsystemRefAt(i)->getSubsystem();
        const shared_ptr<Subsystem> back = read->getSubsystemRefAt(i)->getSubsystem();
        EXPECT_EQ(back->getName(), nested->getName());
        EXPECT_EQ(back->getNodeID(), nested->getNodeID());
        EXPECT_EQ(read->getSubsystemRefAt(i)->getName(), nested->getName());
        EXPECT_EQ(back->getParent(), read);
        // Recurses into each nested subsystem, so the whole tree under the top subsystem is
        // compared.
        expectSameContents(*nested, back);
    }
}

/// The small model whose file is checked byte by byte.
shared_ptr<VarnModel> makeSmallModel()
{
    shared_ptr<VarnModel> model = makeModel("Small");
    model->setNodeID("M1");
    shared_ptr<Subsystem> top = model->getTopSubsystem();
    shared_ptr<Body> arm = makeBody("Arm", 2.5);
    // With `setMatProp` the body has a material, which the file writes as a MaterialProp element
    // after the geometry file name.
    const tavit_vis_mat_prop steel = {{0.5, 0.5, 0.5}, 0.2, 0.8, 0.1, 20, 0, 0};
    arm->setMatProp(&steel);
    place(top, arm);
    // A fresh model's next frame id is 0 (see `makeModel`), so the file writes this ground's frame
    // as ref "1". The weld then adds frame CS1 on Arm, which the file shows as ref "2".
    shared_ptr<Ground> floor = makeGround("Floor", model->getNextFrameId());
    place(top, floor);
    place(top, weld(model, floor, arm));
    return model;
}

// Compared byte for byte with the writer's output, so blank lines, indentation and quoting here
// must match the writer exactly. The other tests read edited copies of this text.
const char *const kSmallModelFile = R"XML(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<PlenraXMLFile>

  <formatVersion>"1.0.4"</formatVersion>

  <internalVersion>1</internalVersion>

  <createdUsing>"tests"</createdUsing>

  <createdFrom>"code"</createdFrom>

  <createdOn>"today"</createdOn>

  <createdBy>"tester"</createdBy>

  <name>"Small"</name>

  <Fyrnis>
    <name>"Small"</name>
    <nodeID>"M1"</nodeID>
    <bodies>
      <Body>
        <name>"Arm"</name>
        <nodeID>"id:Arm"</nodeID>
        <status>""</status>
        <mass>2.5</mass>
        <massUnits>"kg"</massUnits>
        <inertia>1,0,0,0,2,0,0,0,3</inertia>
        <inertiaUnits>"kg*m^2"</inertiaUnits>
        <volume>0.5</volume>
        <volumeUnits>"m^3"</volumeUnits>
        <surfaceArea>0.25</surfaceArea>
        <surfaceAreaUnits>"m^2"</surfaceAreaUnits>
        <frames>
          <Frame ref="2">
            <name>"CS1"</name>
            <displayName>""</displayName>
            <nodeID>"Floor-Arm::id:Arm(AUTOGEN)"</nodeID>
            <position>0,0,0</position>
            <positionOrigin>"WORLD"</positionOrigin>
            <positionReferenceFrame>"WORLD"</positionReferenceFrame>
            <positionUnits>"m"</positionUnits>
            <orientation>1,0,0,0,1,0,0,0,1</orientation>
            <orientationType>"3x3 Transform"</orientationType>
            <orientationUnits>"rad"</orientationUnits>
            <orientationReferenceFrame>"WORLD"</orientationReferenceFrame>
          </Frame>
        </frames>
        <geometryFileName>"Arm.step"</geometryFileName>
        <MaterialProp>
          <color>0.5,0.5,0.5</color>
          <ambient>0.2</ambient>
          <diffuse>0.8</diffuse>
          <specular>0.1</specular>
          <shininess>20</shininess>
          <transparency>0</transparency>
          <emission>0</emission>
        </MaterialProp>
      </Body>
    </bodies>
    <joints>
      <SimpleJoint>
        <name>"Floor--Arm"</name>
        <nodeID>"Floor-Arm"</nodeID>
        <status>""</status>
        <base>
          <JointSide>
            <name>""</name>
            <connection>
              <Frame ref="1"></Frame>
            </connection>
          </JointSide>
        </base>
        <follower>
          <JointSide>
            <name>""</name>
            <connection>
              <Frame ref="2"></Frame>
            </connection>
          </JointSide>
        </follower>
        <primitives>
          <Primitive>
            <name>"weld"</name>
            <nodeID>""</nodeID>
            <referenceFrame>"WORLD"</referenceFrame>
            <axis>0.57735,0.57735,0.57735</axis>
          </Primitive>
        </primitives>
      </SimpleJoint>
    </joints>
    <grounds>
      <Ground>
        <name>"Floor"</name>
        <nodeID>""</nodeID>
        <status>""</status>
        <frame>
          <Frame ref="1">
            <name>"G"</name>
            <displayName>""</displayName>
            <nodeID>"Floor-Arm::(AUTOGEN)"</nodeID>
            <position>0,0,0</position>
            <positionOrigin>"WORLD"</positionOrigin>
            <positionReferenceFrame>"WORLD"</positionReferenceFrame>
            <positionUnits>"m"</positionUnits>
            <orientation>1,0,0,0,1,0,0,0,1</orientation>
            <orientationType>"3x3 Transform"</orientationType>
            <orientationUnits>"rad"</orientationUnits>
            <orientationReferenceFrame>"WORLD"</orientationReferenceFrame>
          </Frame>
        </frame>
      </Ground>
    </grounds>
    <subsystems></subsystems>
    <connectionPorts></connectionPorts>
    <id>0</id>
  </Fyrnis>

</PlenraXMLFile>
)XML";

/// The small model's file with one piece of text replaced.
std::string damaged(const std::string &from, const std::string &to)
{
    // Only the first occurrence is replaced. "<name>\"Small\"</name>" matches the file-level name
    // before the Fyrnis one, and "<Frame ref=\"1\"></Frame>" matches the joint's base end. A text
    // that is not found is reported as a test failure, and the file comes back unchanged.
    std::string text = kSmallModelFile;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string replacedEverywhere(const std::string &from, const std::string &to)
{
    std::string text = kSmallModelFile;
    // Searching again from just past the inserted text keeps a replacement that contains the
    // searched text from being found a second time. "Fyrnis>" matches both the opening and the
    // closing tag.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string withoutElement(const std::string &open, const std::string &close)
{
    std::string text = kSmallModelFile;
    // Removes everything from the first opening tag through the first closing tag after it.
    // "<frame>" does not match "<frames>", so for the ground case the ground's frame element is
    // what goes.
    const size_t begin = text.find(open);
    const size_t end = text.find(close, begin);
    EXPECT_NE(end, std::string::npos) << open;
    text.erase(begin, end + close.size() - begin);
    return text;
}

/// A document with the earlier and the current layout side by side, whose
/// model name tells which one the reader took.
std::string bothLayouts(const std::string &version)
{
    const std::string subsystem = "<bodies></bodies><joints></joints><grounds></grounds><subsystems></subsystems>";
    // The earlier layout keeps modelName, nodeID and a subsystem element, while the current one
    // keeps name and Fyrnis. The model read is named "Earlier" or "Current" after the layout the
    // reader took.
    return "<PlenraXMLFile><formatVersion>\"" + version +
           "\"</formatVersion><modelName>\"Earlier\"</modelName><nodeID>\"old\"</nodeID>"
           "<subsystem><Subsystem><name>\"OldTop\"</name>" +
           subsystem + "</Subsystem></subsystem><name>\"Current\"</name><Fyrnis><name>\"Current\"</name>" + subsystem +
           "</Fyrnis></PlenraXMLFile>";
}

} // namespace

TEST(VarnXml, ModelReadBackEqualsModelWrittenOnEveryCarriedField)
{
    ScratchFolder folder;
    const shared_ptr<VarnModel> written = makeRichModel();
    const shared_ptr<VarnModel> read = roundTrip(written, folder);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getName(), "Rich");
    // The written top subsystem was named "Top", but the read one carries the model's name and
    // node id.
    EXPECT_EQ(read->getNodeID(), "") << "the model's node id moves to its top subsystem";
    const shared_ptr<Subsystem> top = read->getTopSubsystem();
    EXPECT_EQ(top->getName(), "Rich");
    EXPECT_EQ(top->getNodeID(), "model-node");
    EXPECT_EQ(top->getParent(), read);
    // This compares the whole tree under the top subsystem, with every body, frame, joint, ground
    // and nested subsystem.
    expectSameContents(*written->getTopSubsystem(), top);

    // The header texts have no readers of their own: written again, the
    // model that was read gives the same header.
    const std::string again = folder.file("again.xml");
    ASSERT_EQ(read->writeToXML(again), TAVIT_OK);
    // The header is everything before "<Fyrnis>", which holds the format version and the created
    // texts.
    const auto header = [](const std::string &text) { return text.substr(0, text.find("<Fyrnis>")); };
    EXPECT_EQ(header(readFile(again)), header(readFile(folder.file("round_trip.xml"))));
    EXPECT_NE(header(readFile(again)).find("<createdBy>\"tester\"</createdBy>"), std::string::npos);
}

TEST(VarnXml, WrittenLayoutOfSmallModelIsExact)
{
    ScratchFolder folder;
    const std::string path = folder.file("small.xml");
    ASSERT_EQ(makeSmallModel()->writeToXML(path), TAVIT_OK);
    // Any change to the writer's formatting fails here until kSmallModelFile is changed to match.
    EXPECT_EQ(readFile(path), kSmallModelFile);
}

TEST(VarnXml, DamagedFilesFailWithReadError)
{
    ScratchFolder folder;
    // Used by the external_entity case: a reader that expanded the entity would put "SECRET" into
    // the model name, so that case must fail instead.
    writeFile(folder.file("secret.txt"), "SECRET");
    // Each repeat opens a Subsystem and its subsystems list. 600 levels exceed the 499 levels
    // below the top subsystem that the writer still accepts.
    std::string deep = "<Subsystem><name>\"S\"</name><subsystems>";
    std::string nested;
    for (int i = 0; i < 600; ++i)
        nested += deep;
    for (int i = 0; i < 600; ++i)
        nested += "</subsystems></Subsystem>";
    // Hostile sizes: 100,000 nested elements, 100,000 nested subsystems and
    // a name longer than any value a file may hold.
    std::string deepElements;
    for (int i = 0; i < 100000; ++i)
        deepElements += "<a>";
    for (int i = 0; i < 100000; ++i)
        deepElements += "</a>";
    std::string deepSubsystems;
    for (int i = 0; i < 100000; ++i)
        deepSubsystems += deep;
    for (int i = 0; i < 100000; ++i)
        deepSubsystems += "</subsystems></Subsystem>";
    const std::string small = kSmallModelFile;
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"truncated", small.substr(0, small.size() / 2)},
        {"truncated_last_tag", small.substr(0, small.size() - 4)},
        {"empty_version", damaged("<formatVersion>\"1.0.4\"", "<formatVersion>\"\"")},
        {"earlier_version_on_current_layout", damaged("<formatVersion>\"1.0.4\"", "<formatVersion>\"1.0.3\"")},
        {"missing_version", withoutElement("<formatVersion>", "</formatVersion>")},
        {"bad_internal_version", damaged("<internalVersion>1<", "<internalVersion>one<")},
        {"empty_name", damaged("<name>\"Small\"</name>", "<name>\"\"</name>")},
        {"no_model_element", replacedEverywhere("Fyrnis>", "Other>")},
        {"bad_mass", damaged("<mass>2.5<", "<mass>heavy<")},
        {"short_inertia", damaged("<inertia>1,0,0,0,2,0,0,0,3<", "<inertia>1,0,0,0,2,0,0,0<")},
        {"bad_volume", damaged("<volume>0.5<", "<volume><")},
        {"bad_area", damaged("<surfaceArea>0.25<", "<surfaceArea>x<")},
        {"short_position", damaged("<position>0,0,0<", "<position>0,0<")},
        {"bad_orientation", damaged("<orientation>1,0,0,0,1,0,0,0,1<", "<orientation>1,,0,0,1,0,0,0,1<")},
        {"bad_frame_number", damaged("<Frame ref=\"2\">", "<Frame ref=\"two\">")},
        {"bad_reference_number", damaged("<Frame ref=\"1\"></Frame>", "<Frame ref=\"x\"></Frame>")},
        {"short_axis", damaged("<axis>0.57735,0.57735,0.57735<", "<axis>1,2<")},
        {"joint_without_base", withoutElement("<base>", "</base>")},
        {"joint_side_without_frame", damaged("<Frame ref=\"1\"></Frame>", "")},
        {"ground_without_frame", withoutElement("<frame>", "</frame>")},
        {"external_entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE PlenraXMLFile [<!ENTITY secret SYSTEM \"file://" +
                                folder.file("secret.txt") + "\">]>\n" +
                                damaged("<name>\"Small\"</name>", "<name>&secret;</name>").substr(56)},
        {"internal_entity", "<!DOCTYPE PlenraXMLFile [<!ENTITY n \"Small\">]>" + small.substr(56)},
        {"not_xml", "formatVersion 1.0.4 name Small"},
        {"empty", ""},
        {"binary", std::string("\0\xff\xfe<\x01", 5)},
        {"nested_too_deep", "<PlenraXMLFile><formatVersion>\"1.0.4\"</formatVersion><name>\"Deep\"</name><Fyrnis>"
                            "<subsystems>" + nested + "</subsystems></Fyrnis></PlenraXMLFile>"},
        {"elements_nested_100000_deep", damaged("<connectionPorts></connectionPorts>", deepElements)},
        {"subsystems_nested_100000_deep", damaged("<subsystems></subsystems>", "<subsystems>" + deepSubsystems + "</subsystems>")},
        {"name_of_two_megabytes", damaged("<name>\"Arm\"</name>", "<name>\"" + std::string(2 << 20, 'A') + "\"</name>")},
    };
    for (const auto &c : cases) {
        const std::string path = folder.file(c.name);
        writeFile(path, c.text);
        TavitError error;
        // Each case must both return no model and set the read error.
        EXPECT_FALSE(readModel(path, error)) << c.name;
        EXPECT_EQ(error, TAVIT_XML_READ_ERROR) << c.name;
    }
    TavitError error;
    // A path that does not exist and a path that names a folder fail the same way as a damaged
    // file.
    EXPECT_FALSE(readModel(folder.file("does_not_exist.xml"), error));
    EXPECT_EQ(error, TAVIT_XML_READ_ERROR);
    EXPECT_FALSE(readModel(folder.path, error)) << "a folder is not a file";
    EXPECT_EQ(error, TAVIT_XML_READ_ERROR);
}

TEST(VarnXml, ValidFileReadsAfterAFailedRead)
{
    ScratchFolder folder;
    // Only the first 100 bytes are written, which cuts the text inside its XML declaration line.
    writeFile(folder.file("bad.xml"), std::string(kSmallModelFile).substr(0, 100));
    writeFile(folder.file("good.xml"), kSmallModelFile);
    TavitError error;
    EXPECT_FALSE(readModel(folder.file("bad.xml"), error));
    // A good file read right after the failed one gives a model and TAVIT_OK, so nothing from the
    // failed read carries over.
    EXPECT_TRUE(readModel(folder.file("good.xml"), error));
    EXPECT_EQ(error, TAVIT_OK);
}

TEST(VarnXml, EarlierFormatReadsFromHandwrittenFile)
{
    TavitError error;
    const shared_ptr<VarnModel> model = readModel(kDataFolder + "earlier_format.xml", error);
    ASSERT_TRUE(model);
    EXPECT_EQ(error, TAVIT_OK);
    EXPECT_EQ(model->getName(), "Gripper");
    // In the earlier layout the model keeps its own node id and the top subsystem its own name,
    // unlike a current-layout file, where both go to the top subsystem.
    EXPECT_EQ(model->getNodeID(), "gripper-node");
    const shared_ptr<Subsystem> top = model->getTopSubsystem();
    EXPECT_EQ(top->getName(), "GripperTop");
    EXPECT_EQ(top->getNodeID(), "top-node");
    EXPECT_EQ(top->getParent(), model);

    ASSERT_EQ(top->getBodyRefCount(), 2u);
    const shared_ptr<Body> palm = top->getBodyRefAt(0)->getBody();
    const shared_ptr<Body> finger = top->getBodyRefAt(1)->getBody();
    EXPECT_EQ(palm->getName(), "Palm");
    EXPECT_EQ(palm->getMass(), 1.5);
    ASSERT_NE(palm->getMatProps(), nullptr);
    EXPECT_EQ(palm->getMatProps()->color[2], 0.6);
    EXPECT_EQ(finger->getMassUnits(), TAVIT_MASS_G);
    EXPECT_EQ(finger->getInertiaUnits(), TAVIT_INERTIA_G_CM2);
    EXPECT_EQ(finger->getMatProps(), nullptr);
    const shared_ptr<const Frame> pin = finger->getLinkAt(0);
    EXPECT_EQ(pin->getID(), 2);
    EXPECT_EQ(pin->getDisplayName(), "");
    EXPECT_EQ(pin->getPosRefFrame(), "PalmPin");
    EXPECT_EQ(pin->getOrientationType(), TAVIT_ROT_EULER_XYZ);
    EXPECT_EQ(pin->getOrientationUnits(), TAVIT_ANGLE_DEG);
    EXPECT_EQ(palm->getLinkAt(0)->getDisplayName(), "Pin of the palm");

    ASSERT_EQ(top->getJointCount(), 2u);
    const shared_ptr<Joint> knuckle = top->getJointAt(0);
    const shared_ptr<Joint> link = top->getJointAt(1);
    EXPECT_EQ(knuckle->getName(), "Knuckle") << "simple joints are read before connectors";
    EXPECT_EQ(knuckle->getType(), TAVIT_JOINT_SIMPLE);
    EXPECT_EQ(knuckle->getStatus(), "kept");
    // The joint ends must resolve to the same frame objects that the read bodies hold.
    EXPECT_EQ(knuckle->getBaseFrame()->getFrame(), palm->getLinkAt(0));
    EXPECT_EQ(knuckle->getFollowerFrame()->getFrame(), pin);
    EXPECT_EQ(knuckle->getPrimitiveAt(0)->getAxis()[2], 1) << "axes are normalised";
    EXPECT_EQ(link->getName(), "Link");
    EXPECT_EQ(link->getType(), TAVIT_JOINT_MASSLESS_CONNECTOR);
    EXPECT_EQ(link->getPrimitiveAt(1)->getType(), TAVIT_PRIM_SPHERICAL);
}

TEST(VarnXml, FormatVersionSelectsLayoutByByteComparison)
{
    ScratchFolder folder;
    const struct {
        const char *version;
        const char *name;
    } cases[] = {{"1.0.3", "Earlier"}, {"1.0", "Earlier"}, {"1.0.10", "Earlier"}, {"0.9", "Earlier"},
                 {"1.0.4", "Current"}, {"1.0.5", "Current"}, {"1.1", "Current"},   {"2", "Current"}};
    for (const auto &c : cases) {
        const std::string path = folder.file(std::string("v") + c.version);
        writeFile(path, bothLayouts(c.version));
        TavitError error;
        const shared_ptr<VarnModel> model = readModel(path, error);
        ASSERT_TRUE(model) << c.version;
        EXPECT_EQ(model->getName(), c.name) << c.version;
    }
}

TEST(VarnXml, ReaderToleratesWhatTheFormatLeavesOpen)
{
    ScratchFolder folder;
    // Another root name, the "Varn" element, no internal version (so the
    // material is not read), a frame without number, a reference to 0 and a
    // connector kind the reader does not take.
    const std::string text = R"XML(<Root><formatVersion>"1.0.4"</formatVersion><name>"Loose"</name>
      <Varn><name>"Loose"</name>
        <bodies><Body><name>"A"</name><mass>1</mass><inertia>1,0,0,0,1,0,0,0,1</inertia><volume>1</volume>
          <surfaceArea>1</surfaceArea><massUnits>"stone"</massUnits>
          <frames><Frame><name>""</name><position>0,0,0</position><orientation>1,0,0,0,1,0,0,0,1</orientation></Frame></frames>
          <MaterialProp><color>1,1,1</color></MaterialProp></Body></bodies>
        <joints>
          <MasslessConnectorSS><name>"Skipped"</name></MasslessConnectorSS>
          <SimpleJoint><name>"J"</name>
            <base><JointSide><connection><Frame ref="0"/></connection></JointSide></base>
            <follower><JointSide><connection><Frame/></connection></JointSide></follower>
            <primitives><Primitive><name>"twist"</name><axis>0,0,0</axis></Primitive></primitives>
          </SimpleJoint>
        </joints>
        <subsystems><Subsystem><name>"Inner"</name><subsystems><Subsystem><name>"Deeper"</name>
          <bodies><Body><name>"Deep"</name><mass>1</mass><inertia>1,0,0,0,1,0,0,0,1</inertia><volume>1</volume>
          <surfaceArea>1</surfaceArea></Body></bodies></Subsystem></subsystems></Subsystem></subsystems>
      </Varn></Root>)XML";
    writeFile(folder.file("loose.xml"), text);
    TavitError error;
    const shared_ptr<VarnModel> model = readModel(folder.file("loose.xml"), error);
    ASSERT_TRUE(model);
    const shared_ptr<Subsystem> top = model->getTopSubsystem();
    const shared_ptr<Body> body = top->getBodyRefAt(0)->getBody();
    EXPECT_EQ(body->getMatProps(), nullptr);
    // An unknown unit text such as "stone" reads as no unit rather than failing the read.
    EXPECT_EQ(body->getMassUnits(), TAVIT_MASS_NONE);
    // A frame element without a ref attribute reads with id -1.
    EXPECT_EQ(body->getLinkAt(0)->getID(), -1);
    EXPECT_EQ(body->getLinkAt(0)->getName(), "CS1") << "a nameless frame is named when linked";
    ASSERT_EQ(top->getJointCount(), 1u);
    const shared_ptr<Joint> joint = top->getJointAt(0);
    // A ref of 0 and a Frame element without ref both leave the joint end with no frame.
    EXPECT_FALSE(joint->getBaseFrame()->getFrame());
    EXPECT_FALSE(joint->getFollowerFrame()->getFrame());
    // The primitive named "twist" with a zero axis reads with no primitive type.
    EXPECT_EQ(joint->getPrimitiveAt(0)->getType(), TAVIT_PRIM_NONE);
    const shared_ptr<Subsystem> inner = top->getSubsystemRefAt(0)->getSubsystem();
    EXPECT_EQ(inner->getBodyRefCount(), 0u) << "a nested subsystem's bodies are not its parent's";
    // Deeper, two levels down, keeps its own body.
    EXPECT_EQ(inner->getSubsystemRefAt(0)->getSubsystem()->getBodyRefCount(), 1u);
}

TEST(VarnXml, FrameNumbersResolveFirstBodyFrameAndLastGroundFrame)
{
    ScratchFolder folder;
    shared_ptr<VarnModel> model = makeModel();
    shared_ptr<Subsystem> top = model->getTopSubsystem();
    shared_ptr<Body> first = makeBody("First");
    shared_ptr<Body> second = makeBody("Second");
    // "one" and "two" share id 4, and "three" shares id 6 with the ground, so each pair is written
    // under one number, 5 and 7.
    first->addLink(boost::make_shared<Frame>("one", 4, TAVIT_LENGTH_M));
    second->addLink(boost::make_shared<Frame>("two", 4, TAVIT_LENGTH_M));
    second->addLink(boost::make_shared<Frame>("three", 6, TAVIT_LENGTH_M));
    place(top, first);
    place(top, second);
    place(top, makeGround("Floor", 6));
    const double at[3] = {0, 0, 0};
    shared_ptr<Joint> joint = boost::make_shared<Joint>(model, first, second, at, at, TAVIT_LENGTH_M, "j");
    // The base end names frame "one" and the follower end names frame "three".
    joint->getBaseFrame()->setFrame(first->getLinkAt(0) ? boost::const_pointer_cast<Frame>(first->getLinkAt(0))
                                                        : shared_ptr<Frame>());
    joint->getFollowerFrame()->setFrame(boost::const_pointer_cast<Frame>(second->getLinkAt(1)));
    place(top, joint);

    const std::string path = folder.file("numbers.xml");
    ASSERT_EQ(model->writeToXML(path), TAVIT_OK);
    const std::string text = readFile(path);
    // Frame "one" is written as ref 5, with its name on the next line at twelve spaces of indent.
    EXPECT_NE(text.find("<Frame ref=\"5\">\n            <name>\"one\""), std::string::npos);
    TavitError error;
    const shared_ptr<VarnModel> read = readModel(path, error);
    ASSERT_TRUE(read);
    const shared_ptr<Joint> back = read->getTopSubsystem()->getJointAt(0);
    EXPECT_EQ(back->getBaseFrame()->getFrame()->getName(), "one") << "the first body frame keeps its number";
    EXPECT_EQ(back->getFollowerFrame()->getFrame()->getName(), "G") << "a ground frame takes the number over";
}

TEST(VarnXml, FramesAddedAfterReadTakeUnusedNumbers)
{
    ScratchFolder folder;
    shared_ptr<VarnModel> model = makeModel();
    shared_ptr<Body> a = makeBody("A");
    shared_ptr<Body> b = makeBody("B");
    place(model->getTopSubsystem(), a);
    place(model->getTopSubsystem(), b);
    place(model->getTopSubsystem(), revolute(model, a, b)); // frames 0 and 1, written 1 and 2
    shared_ptr<VarnModel> read = roundTrip(model, folder);
    ASSERT_TRUE(read);
    // After frames numbered 1 and 2 are read, the next free number is 3, so frames made afterwards
    // do not reuse those numbers.
    EXPECT_EQ(read->getNextFrameId(), 3);

    // A joint added to the model that was read must still find its own
    // frames after the next write and read.
    shared_ptr<Subsystem> top = read->getTopSubsystem();
    shared_ptr<Body> readA = top->getBodyRefAt(0)->getBody();
    shared_ptr<Body> readB = top->getBodyRefAt(1)->getBody();
    const double at[3] = {1, 2, 3};
    // The joint gets end frames on B and A at (1, 2, 3). The checks below find them after the
    // second round trip by their parent and position.
    shared_ptr<Joint> added = boost::make_shared<Joint>(read, readB, readA, at, at, TAVIT_LENGTH_M, "added");
    const double axis[3] = {1, 0, 0};
    added->addPrimitive(TAVIT_PRIM_PRISMATIC, axis, "WORLD");
    place(top, added);
    shared_ptr<VarnModel> again = roundTrip(read, folder);
    ASSERT_TRUE(again);
    // Index 1, because the joint from the first model stays at index 0.
    const shared_ptr<Joint> addedBack = again->getTopSubsystem()->getJointAt(1);
    // The name comes from the end bodies, "B--A", not from the "added" argument.
    EXPECT_EQ(addedBack->getName(), "B--A");
    EXPECT_EQ(addedBack->getBaseFrame()->getFrame()->getParent(), again->getTopSubsystem()->getBodyRefAt(1)->getBody());
    EXPECT_EQ(addedBack->getBaseFrame()->getFrame()->getPosition()[2], 3);
    EXPECT_EQ(addedBack->getFollowerFrame()->getFrame()->getPosition()[0], 1);
}

TEST(VarnXml, ReaderRefusesFrameNumbersAWriteCannotReproduce)
{
    ScratchFolder folder;
    // The small model's body frame is number 2, and the weld's follower refers to it.
    const std::string bodyFrame = "<Frame ref=\"2\">";
    const std::string followerEnd = "<Frame ref=\"2\"></Frame>";
    // The smallest int marks a case the reader must refuse; no accepted case expects that id.
    const int none = std::numeric_limits<int>::min(); // the case is refused
    const struct {
        const char *name;
        std::string text;
        int bodyFrameId;
        bool followerFound;
    } cases[] = {
        {"as written", kSmallModelFile, 2, true},
        {"frame -2", damaged(bodyFrame, "<Frame ref=\"-2\">"), none, false},
        {"frame smallest", damaged(bodyFrame, "<Frame ref=\"-2147483648\">"), none, false},
        {"frame largest", damaged(bodyFrame, "<Frame ref=\"2147483647\">"), none, false},
        {"frame one below largest", damaged(bodyFrame, "<Frame ref=\"2147483646\">"), 2147483646, false},
        {"frame -1", damaged(bodyFrame, "<Frame ref=\"-1\">"), -1, false},
        {"frame without number", damaged(bodyFrame, "<Frame>"), -1, false},
        {"end -2", damaged(followerEnd, "<Frame ref=\"-2\"></Frame>"), none, false},
        {"end largest", damaged(followerEnd, "<Frame ref=\"2147483647\"></Frame>"), none, false},
        {"end -1", damaged(followerEnd, "<Frame ref=\"-1\"></Frame>"), 2, false},
        {"end without number", damaged(followerEnd, "<Frame></Frame>"), 2, false},
    };
    for (const auto &c : cases) {
        const std::string path = folder.file("numbers.xml");
        writeFile(path, c.text);
        TavitError error;
        const shared_ptr<VarnModel> model = readModel(path, error);
        if (c.bodyFrameId == none) {
            EXPECT_FALSE(model) << c.name;
            EXPECT_EQ(error, TAVIT_XML_READ_ERROR) << c.name;
            continue;
        }
        ASSERT_TRUE(model) << c.name;
        const shared_ptr<Subsystem> top = model->getTopSubsystem();
        EXPECT_EQ(top->getBodyRefAt(0)->getBody()->getLinkAt(0)->getID(), c.bodyFrameId) << c.name;
        EXPECT_EQ(static_cast<bool>(top->getJointAt(0)->getFollowerFrame()->getFrame()), c.followerFound) << c.name;
    }
}

TEST(VarnXml, WriterRefusesFrameIdentifiersTheReaderCannotTakeBack)
{
    ScratchFolder folder;
    const std::string path = folder.file("model.xml");
    const struct {
        int id;
        bool written;
    } cases[] = {
        {-2, false}, {std::numeric_limits<int32_t>::min(), false}, {std::numeric_limits<int32_t>::max() - 1, false},
        {std::numeric_limits<int32_t>::max(), false}, {-1, true}, {std::numeric_limits<int32_t>::max() - 2, true},
    };
    for (const auto &c : cases) {
        // The "previous" text shows whether a refused write left the existing file untouched.
        writeFile(path, "previous");
        shared_ptr<VarnModel> model = makeModel();
        shared_ptr<Body> body = makeBody("A");
        body->addLink(boost::make_shared<Frame>("frame", c.id, TAVIT_LENGTH_M));
        place(model->getTopSubsystem(), body);
        // A joint end naming the frame, which must find it again after the read.
        const double at[3] = {0, 0, 0};
        // The joint runs from the body to itself, with its base end set to the tested frame.
        shared_ptr<Joint> joint = boost::make_shared<Joint>(model, body, body, at, at, TAVIT_LENGTH_M, "j");
        joint->getBaseFrame()->setFrame(boost::const_pointer_cast<Frame>(body->getLinkAt(0)));
        place(model->getTopSubsystem(), joint);

        EXPECT_EQ(model->writeToXML(path), c.written ? TAVIT_OK : TAVIT_XML_READ_ERROR) << c.id;
        if (!c.written) {
            EXPECT_EQ(readFile(path), "previous") << c.id;
            continue;
        }
        TavitError error;
        const shared_ptr<VarnModel> read = readModel(path, error);
        ASSERT_TRUE(read) << c.id;
        const shared_ptr<Body> back = read->getTopSubsystem()->getBodyRefAt(0)->getBody();
        EXPECT_EQ(back->getLinkAt(0)->getID(), c.id == -1 ? -1 : c.id + 1);
        // A frame without a number is referred to as no frame.
        EXPECT_EQ(read->getTopSubsystem()->getJointAt(0)->getBaseFrame()->getFrame() == back->getLinkAt(0), c.id != -1)
            << c.id;
    }
}

TEST(VarnXml, WriterFailsWithoutWhatTheFormatNeeds)
{
    ScratchFolder folder;
    const std::string path = folder.file("model.xml");
    writeFile(path, "previous");

    // A model whose top subsystem pointer is empty.
    shared_ptr<VarnModel> noTop = boost::make_shared<VarnModel>("", "", "", "", "NoTop", shared_ptr<Subsystem>());
    shared_ptr<VarnModel> emptyBodyRef = makeModel();
    // Each model below holds one empty entry in a different list: a body reference, a subsystem
    // reference and a ground.
    emptyBodyRef->getTopSubsystem()->addBodyRef(boost::make_shared<BodyRef>("ghost", shared_ptr<Body>()));
    shared_ptr<VarnModel> emptySubsystemRef = makeModel();
    emptySubsystemRef->getTopSubsystem()->addSubsystemRef(
        boost::make_shared<SubsystemRef>("ghost", shared_ptr<Subsystem>()));
    shared_ptr<VarnModel> emptyGround = makeModel();
    emptyGround->getTopSubsystem()->addGround(shared_ptr<Ground>());
    shared_ptr<VarnModel> untypedJoint = makeModel();
    shared_ptr<Body> a = makeBody("A");
    place(untypedJoint->getTopSubsystem(), a);
    shared_ptr<Joint> joint = revolute(untypedJoint, a, a);
    // TAVIT_JOINT_NONE has no element name to write, so the write must fail.
    joint->setType(TAVIT_JOINT_NONE);
    place(untypedJoint->getTopSubsystem(), joint);

    const struct {
        const char *name;
        shared_ptr<VarnModel> model;
    } cases[] = {{"no top subsystem", noTop},
                 {"body reference without body", emptyBodyRef},
                 {"subsystem reference without subsystem", emptySubsystemRef},
                 {"empty ground entry", emptyGround},
                 {"joint type without text", untypedJoint}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.model->writeToXML(path), TAVIT_XML_READ_ERROR) << c.name;
        EXPECT_EQ(readFile(path), "previous") << c.name << ": a failed write leaves the file alone";
    }
    // The "missing" folder does not exist, so the file cannot be made. A failed write reports the
    // same TAVIT_XML_READ_ERROR code as a failed read.
    EXPECT_EQ(makeModel()->writeToXML(folder.file("missing/model.xml")), TAVIT_XML_READ_ERROR);
}

TEST(VarnXml, ReferenceWithoutFrameIsWrittenAsZeroAndReadsBackWithoutFrame)
{
    ScratchFolder folder;
    shared_ptr<VarnModel> model = makeModel();
    shared_ptr<Body> a = makeBody("A");
    place(model->getTopSubsystem(), a);
    shared_ptr<Joint> joint = revolute(model, a, a);
    // The follower end is emptied, so the writer has no frame number for it.
    joint->getFollowerFrame()->setFrame(shared_ptr<Frame>());
    place(model->getTopSubsystem(), joint);
    const std::string path = folder.file("model.xml");
    ASSERT_EQ(model->writeToXML(path), TAVIT_OK);
    // The empty end is written as ref "0".
    EXPECT_NE(readFile(path).find("<Frame ref=\"0\"></Frame>"), std::string::npos);
    TavitError error;
    const shared_ptr<VarnModel> read = readModel(path, error);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->getTopSubsystem()->getJointAt(0)->getBaseFrame()->getFrame());
    EXPECT_FALSE(read->getTopSubsystem()->getJointAt(0)->getFollowerFrame()->getFrame());
}

TEST(VarnXml, ConnectorKindsAreWrittenByNameButOnlyPlainConnectorsReadBack)
{
    ScratchFolder folder;
    shared_ptr<VarnModel> model = makeModel();
    shared_ptr<Body> a = makeBody("A");
    shared_ptr<Body> b = makeBody("B");
    place(model->getTopSubsystem(), a);
    place(model->getTopSubsystem(), b);
    const TavitJointType kinds[] = {TAVIT_JOINT_MASSLESS_CONNECTOR_RR, TAVIT_JOINT_MASSLESS_CONNECTOR_RS,
                                    TAVIT_JOINT_MASSLESS_CONNECTOR_SS, TAVIT_JOINT_MASSLESS_CONNECTOR_PS,
                                    TAVIT_JOINT_MASSLESS_CONNECTOR};
    // Each kind is set on a new copy of a revolute joint between A and B, giving five joints.
    for (TavitJointType kind : kinds) {
        shared_ptr<Joint> joint = revolute(model, a, b);
        joint->setType(kind);
        place(model->getTopSubsystem(), joint);
    }
    const std::string path = folder.file("kinds.xml");
    ASSERT_EQ(model->writeToXML(path), TAVIT_OK);
    const std::string text = readFile(path);
    for (const char *tag : {"<MasslessConnectorRR>", "<MasslessConnectorRS>", "<MasslessConnectorSS>",
                            "<MasslessConnectorPS>", "<MasslessConnector>"})
        EXPECT_NE(text.find(tag), std::string::npos) << tag;
    TavitError error;
    const shared_ptr<VarnModel> read = readModel(path, error);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->getTopSubsystem()->getJointCount(), 1u);
    EXPECT_EQ(read->getTopSubsystem()->getJointAt(0)->getType(), TAVIT_JOINT_MASSLESS_CONNECTOR);
}

TEST(VarnXml, ModelWithEmptyNameIsWrittenButNotReadBack)
{
    ScratchFolder folder;
    const std::string path = folder.file("unnamed.xml");
    // The writer accepts an empty model name, but the reader refuses it, as in the empty_name
    // case.
    ASSERT_EQ(makeModel("")->writeToXML(path), TAVIT_OK);
    TavitError error;
    EXPECT_FALSE(readModel(path, error));
    EXPECT_EQ(error, TAVIT_XML_READ_ERROR);
}

TEST(VarnXml, ReadOptionIsPassedToTheSimplification)
{
    ScratchFolder folder;
    // Top holds body T and subsystem Arm with two welded bodies and a third
    // body hinged to them.
    shared_ptr<VarnModel> model = makeModel();
    shared_ptr<Subsystem> top = model->getTopSubsystem();
    shared_ptr<Subsystem> arm = boost::make_shared<Subsystem>("Arm");
    shared_ptr<Body> t = makeBody("T");
    shared_ptr<Body> a = makeBody("A");
    shared_ptr<Body> b = makeBody("B");
    shared_ptr<Body> c = makeBody("C");
    place(top, t);
    place(top, arm);
    place(arm, a);
    place(arm, b);
    place(arm, c);
    place(arm, weld(model, a, b));
    place(arm, revolute(model, b, c));
    const std::string path = folder.file("options.xml");
    ASSERT_EQ(model->writeToXML(path), TAVIT_OK);

    TavitError error;
    shared_ptr<VarnModel> plain = readModel(path, error, MechanismSimplifier::NoSimplification);
    ASSERT_TRUE(plain);
    // Without simplification, the top subsystem keeps Arm and its one body T.
    EXPECT_EQ(plain->getTopSubsystem()->getSubsystemRefCount(), 1u);
    EXPECT_EQ(plain->getTopSubsystem()->getBodyRefCount(), 1u);

    shared_ptr<VarnModel> flat = readModel(path, error, MechanismSimplifier::FlattenSubsystems);
    ASSERT_TRUE(flat);
    // Flattening moves A, B and C out of Arm, so the top subsystem has four bodies and no
    // subsystem.
    EXPECT_EQ(flat->getTopSubsystem()->getSubsystemRefCount(), 0u);
    EXPECT_EQ(flat->getTopSubsystem()->getBodyRefCount(), 4u);

    shared_ptr<VarnModel> grouped = readModel(path, error, MechanismSimplifier::GroupRigidBodies);
    ASSERT_TRUE(grouped);
    const shared_ptr<Subsystem> groupedArm = grouped->getTopSubsystem()->getSubsystemRefAt(0)->getSubsystem();
    ASSERT_EQ(groupedArm->getSubsystemRefCount(), 1u);
    // Grouping alone leaves Arm in place and puts one rigid subsystem, holding the welded A and B,
    // inside it.
    EXPECT_TRUE(groupedArm->getSubsystemRefAt(0)->getSubsystem()->getRigidFlag());

    shared_ptr<VarnModel> both = readModel(path, error, MechanismSimplifier::FlattenAndGroupRigidBodies);
    ASSERT_TRUE(both);
    const shared_ptr<Subsystem> bothTop = both->getTopSubsystem();
    ASSERT_EQ(bothTop->getSubsystemRefCount(), 1u);
    // With both options, the rigid group lands directly in the top subsystem under a numbered
    // name.
    EXPECT_EQ(bothTop->getSubsystemRefAt(0)->getName(), "RigidSubsystem1");
    const shared_ptr<Subsystem> rigid = bothTop->getSubsystemRefAt(0)->getSubsystem();
    ASSERT_EQ(rigid->getBodyRefCount(), 2u);
    // Flattening reverses Arm's order (C, B, A); grouping moves the later one first.
    EXPECT_EQ(rigid->getBodyRefAt(0)->getBody()->getName(), "Arm\\A");
    EXPECT_EQ(rigid->getBodyRefAt(1)->getBody()->getName(), "Arm\\B");
    // T and C, which is hinged rather than welded, stay in the top subsystem.
    EXPECT_EQ(bothTop->getBodyRefCount(), 2u);
}

TEST(VarnXml, WriterRefusesNestingThatCannotBeReadBack)
{
    ScratchFolder folder;
    const std::string path = folder.file("nested.xml");
    // Subsystems down to the given level below the top one.
    const auto nestedModel = [](int deepest) {
        shared_ptr<VarnModel> model = makeModel();
        shared_ptr<Subsystem> holder = model->getTopSubsystem();
        for (int level = 1; level <= deepest; ++level) {
            shared_ptr<Subsystem> nested = boost::make_shared<Subsystem>("L" + std::to_string(level));
            place(holder, nested);
            holder = nested;
        }
        return model;
    };
    TavitError error;
    // 499 levels below the top subsystem write and read back, while 500 levels are refused by the
    // writer.
    ASSERT_EQ(nestedModel(499)->writeToXML(path), TAVIT_OK);
    EXPECT_TRUE(readModel(path, error)) << "the deepest nesting that is written reads back";
    EXPECT_EQ(nestedModel(500)->writeToXML(folder.file("deeper.xml")), TAVIT_XML_READ_ERROR);

    // A subsystem that holds itself is refused instead of exhausting the stack.
    shared_ptr<VarnModel> looped = makeModel();
    shared_ptr<Subsystem> top = looped->getTopSubsystem();
    top->addSubsystemRef(boost::make_shared<SubsystemRef>("self", top));
    EXPECT_EQ(looped->writeToXML(folder.file("looped.xml")), TAVIT_XML_READ_ERROR);
    // Removing the self reference breaks the loop of shared pointers between the top subsystem and
    // its own reference, so the model can be freed when the test ends.
    top->removeSubsystemRef(0);
    // Only nested.xml exists: the refused writes of deeper.xml and looped.xml left no file behind.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"nested.xml"});
}

TEST(VarnXml, WriteThroughASymbolicLinkReplacesWhatItPointsTo)
{
    ScratchFolder folder;
    const std::string kept = folder.file("kept.xml");
    // The link's relative target "kept.xml" does not exist yet, and the write through the link
    // must create it.
    ASSERT_EQ(symlink("kept.xml", folder.file("link.xml").c_str()), 0);
    ASSERT_EQ(makeSmallModel()->writeToXML(folder.file("link.xml")), TAVIT_OK);
    EXPECT_EQ(readFile(kept), kSmallModelFile);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"kept.xml", "link.xml"}));
    // The link itself stays a symbolic link instead of being replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.xml")));
}
