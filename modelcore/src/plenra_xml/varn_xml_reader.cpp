// Reading a Plenra XML multibody file back into a model: every element
// reader builds its object from direct children only, and joint ends are
// connected to their frames once the whole tree has been read.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <xercesc/dom/DOM.hpp>

#include "modelcore/body.hpp"
#include "modelcore/enum_strings.hpp"
#include "modelcore/frame.hpp"
#include "modelcore/ground.hpp"
#include "modelcore/joint.hpp"
#include "modelcore/mechanism_simplifier.hpp"
#include "modelcore/primitive.hpp"
#include "modelcore/subsystem.hpp"
#include "modelcore/varn_model.hpp"
#include "plenra_xml/varn_xml_read_helper.hpp"
#include "plenra_xml/xml_encoding.hpp"

using xercesc::DOMElement;

namespace modelcore {

namespace {

/// Files of this version and later keep the model under "Fyrnis" (or "Varn").
const std::string kCurrentFormat = "1.0.4";

std::vector<DOMElement *> children(DOMElement *parent, const XMLCh *tag)
{
    std::vector<DOMElement *> found;
    util::collectElements(found, parent, tag);
    return found;
}

// The fields of each element, in the order they are written, so that one
// pass over an element's children finds them all. A field that is written
// but not read is listed too: every child then matches at the first try.

enum SubsystemField { SubsystemName, SubsystemNodeID, SubsystemStatus, Bodies, Joints, Grounds, Subsystems,
                      ConnectionPorts, SubsystemId, kSubsystemFields };
const XMLCh *const kSubsystemTags[kSubsystemFields] = {u"name",    u"nodeID",     u"status",          u"bodies", u"joints",
                                                       u"grounds", u"subsystems", u"connectionPorts", u"id"};

enum BodyField { BodyName, BodyNodeID, BodyStatus, Mass, MassUnits, Inertia, InertiaUnits, Volume, VolumeUnits,
                 SurfaceArea, SurfaceAreaUnits, Frames, GeometryFileName, MaterialProp, kBodyFields };
const XMLCh *const kBodyTags[kBodyFields] = {
    u"name",        u"nodeID",       u"status",      u"mass",   u"massUnits",        u"inertia",
    u"inertiaUnits", u"volume",      u"volumeUnits", u"surfaceArea", u"surfaceAreaUnits", u"frames",
    u"geometryFileName", u"MaterialProp"};

enum FrameField { FrameName, DisplayName, FrameNodeID, Position, PositionOrigin, PositionReferenceFrame,
                  PositionUnits, Orientation, OrientationType, OrientationUnits, OrientationReferenceFrame,
                  kFrameFields };
const XMLCh *const kFrameTags[kFrameFields] = {
    u"name",          u"displayName",     u"nodeID",           u"position",
    u"positionOrigin", u"positionReferenceFrame", u"positionUnits", u"orientation",
    u"orientationType", u"orientationUnits", u"orientationReferenceFrame"};

enum GroundField { GroundName, GroundNodeID, GroundStatus, GroundFrame, kGroundFields };
const XMLCh *const kGroundTags[kGroundFields] = {u"name", u"nodeID", u"status", u"frame"};

enum JointField { JointName, JointNodeID, JointStatus, Base, Follower, Primitives, kJointFields };
const XMLCh *const kJointTags[kJointFields] = {u"name", u"nodeID", u"status", u"base", u"follower", u"primitives"};

enum PrimitiveField { PrimitiveName, PrimitiveNodeID, ReferenceFrame, Axis, kPrimitiveFields };
const XMLCh *const kPrimitiveTags[kPrimitiveFields] = {u"name", u"nodeID", u"referenceFrame", u"axis"};

// The failure texts are the message followed by the element's name, built
// only when a value fails, so that reading a value allocates no message.

void readReal(double &value, DOMElement *field, const char *failure, const std::string &name)
{
    if (!util::readElementReal(field, value))
        throw failure + name;
}

void readReals(double *values, std::size_t count, DOMElement *field, const char *failure, const std::string &name)
{
    if (!util::readElementReals(field, values, count))
        throw failure + name;
}

/// A frame number from the "ref" attribute: -1 when absent. Numbers a write
/// cannot reproduce are refused: below -1 (written back as "no number") and
/// the largest 32-bit one (no frame can be written with it).
int readFrameNumber(DOMElement *element, const char *failure, const std::string &name = std::string())
{
    const std::string text = util::getAttributeText(element, u"ref");
    if (text.empty())
        return -1;
    int number = -1;
    if (!util::from_string(number, text) || number < -1 || number == std::numeric_limits<int32_t>::max())
        throw failure + name;
    return number;
}

/// The field, or the failure "Missing <tag> in <owner>." when there is none.
DOMElement *required(DOMElement *field, const char *tag, const char *owner)
{
    if (field == nullptr)
        throw std::string("Missing ") + tag + " in " + owner + ".";
    return field;
}

DOMElement *requiredChild(DOMElement *parent, const XMLCh *tag, const char *name, const char *owner)
{
    return required(util::findFirstElement(parent, tag), name, owner);
}

/// An unresolved joint end, waiting in the read state for its frame.
boost::shared_ptr<FrameRef> readJointSideElement(DOMElement *side, ReadHelper &helper)
{
    VarnReadHelper &state = varnState(helper);
    DOMElement *jointSide = requiredChild(side, u"JointSide", "JointSide", "joint end");
    DOMElement *connection = requiredChild(jointSide, u"connection", "connection", "joint end");
    DOMElement *frameElement = requiredChild(connection, u"Frame", "Frame", "joint end");
    const int number = readFrameNumber(frameElement, "Error reading id value for frameref.");
    boost::shared_ptr<FrameRef> ref = boost::make_shared<FrameRef>(boost::shared_ptr<Frame>());
    if (number != -1)
        state.pendingRefs.emplace_back(ref, number);
    return ref;
}

/// Connects every waiting joint end to the frame of its number, where there is one.
void resolveFrameRefs(ReadHelper &helper)
{
    VarnReadHelper &state = varnState(helper);
    for (const auto &pending : state.pendingRefs) {
        const auto frame = state.framesById.find(pending.second);
        if (frame != state.framesById.end())
            pending.first->setFrame(frame->second);
    }
}

/// Parses the file and reads the model; empty with a message on failure.
boost::shared_ptr<VarnModel> parseVarnXMLFile(std::string const &path, std::string &message)
{
    util::init_xml library;
    try {
        util::LocalFileParser parser;
        xercesc::DOMDocument *doc = parser.parse(path, message);
        if (doc == nullptr)
            return boost::shared_ptr<VarnModel>();
        DOMElement *root = doc->getDocumentElement();

        VarnReadHelper state;
        state.formatVersion = util::getChildText(root, "formatVersion");
        if (state.formatVersion.empty())
            return boost::shared_ptr<VarnModel>();
        state.internalVersion = 0;
        const std::string internalVersion = util::getChildText(root, "internalVersion");
        if (!internalVersion.empty()) {
            int version = 0;
            if (!util::from_string(version, internalVersion))
                throw std::string("Error reading internal version of file.");
            state.internalVersion = version;
        }
        boost::shared_ptr<VarnModel> model = VarnModel::readFromXMLElement(root, state);
        resolveFrameRefs(state);
        return model;
    } catch (const xercesc::XMLException &exception) {
        message = util::messageText(exception.getMessage(), "Unspecified XML exception");
    } catch (const xercesc::DOMException &exception) {
        message = util::messageText(exception.getMessage(), "Unspecified DOM exception");
    } catch (const std::string &text) {
        message = text;
    } catch (...) {
        message = "Unspecified XML exception";
    }
    return boost::shared_ptr<VarnModel>();
}

} // namespace

VarnReadHelper::~VarnReadHelper() = default;

void recordFrame(VarnReadHelper &state, const boost::shared_ptr<Frame> &frame, bool replace)
{
    const int number = frame->getID();
    state.largestFrameNumber = state.framesById.empty() ? number : std::max(state.largestFrameNumber, number);
    if (replace)
        state.framesById[number] = frame;
    else
        state.framesById.emplace(number, frame);
}

VarnReadHelper &varnState(ReadHelper &helper)
{
    VarnReadHelper *state = dynamic_cast<VarnReadHelper *>(&helper);
    if (state == nullptr)
        throw std::string("Reader state of a multibody file expected.");
    return *state;
}

boost::shared_ptr<VarnModel> VarnModel::readFromXML(TavitError *error, std::string const &path,
                                                    MechanismSimplifier::Option option)
{
    if (error != nullptr)
        *error = TAVIT_OK;
    try {
        std::string message;
        boost::shared_ptr<VarnModel> model = parseVarnXMLFile(path, message);
        if (model) {
            if (option != MechanismSimplifier::NoSimplification)
                MechanismSimplifier(model->getTopSubsystem(), option);
            return model;
        }
    } catch (...) {
    }
    if (error != nullptr)
        *error = TAVIT_XML_READ_ERROR;
    return boost::shared_ptr<VarnModel>();
}

boost::shared_ptr<VarnModel> VarnModel::readFromXMLElement(DOMElement *root, ReadHelper &helper)
{
    const std::string createdUsing = util::getChildText(root, "createdUsing");
    const std::string createdFrom = util::getChildText(root, "createdFrom");
    const std::string createdOn = util::getChildText(root, "createdOn");
    const std::string createdBy = util::getChildText(root, "createdBy");
    const std::string formatVersion = util::getChildText(root, "formatVersion");

    // Byte-wise, as the versions always have been compared: "1.0.10" is earlier.
    const bool earlier = formatVersion < kCurrentFormat;
    std::string name;
    std::string nodeID;
    DOMElement *topElement = nullptr;
    if (earlier) {
        name = util::getChildText(root, "modelName");
        nodeID = util::getChildText(root, "nodeID");
        topElement = util::findFirstElement(util::findFirstElement(root, "subsystem"), "Subsystem");
    } else {
        name = util::getChildText(root, "name");
        topElement = util::findFirstElement(root, "Fyrnis");
        if (topElement == nullptr)
            topElement = util::findFirstElement(root, "Varn");
    }
    if (topElement == nullptr)
        return boost::shared_ptr<VarnModel>();
    boost::shared_ptr<Subsystem> top = Subsystem::readFromXMLElement(topElement, helper);
    if (!top || name.empty())
        return boost::shared_ptr<VarnModel>();

    boost::shared_ptr<VarnModel> model =
        boost::make_shared<VarnModel>(createdUsing, createdFrom, createdOn, createdBy, name, top);
    top->setParent(model);
    if (earlier)
        model->setNodeID(nodeID);

    // Frames added after the read get numbers no frame of the file has.
    const VarnReadHelper &state = varnState(helper);
    if (!state.framesById.empty())
        model->frameCounter = std::max(model->frameCounter, state.largestFrameNumber);
    return model;
}

boost::shared_ptr<Subsystem> Subsystem::readFromXMLElement(DOMElement *element, ReadHelper &helper)
{
    VarnReadHelper &state = varnState(helper);
    if (state.subsystemDepth >= kMaxSubsystemDepth)
        throw std::string("Subsystems nested too deeply.");

    const util::ChildElements fields(element, kSubsystemTags, kSubsystemFields);
    boost::shared_ptr<Subsystem> subsystem =
        boost::make_shared<Subsystem>(util::elementText(fields[SubsystemName]));
    subsystem->setNodeID(util::elementText(fields[SubsystemNodeID]));

    for (DOMElement *bodyElement : children(fields[Bodies], u"Body")) {
        boost::shared_ptr<Body> body = Body::readFromXMLElement(bodyElement, helper);
        body->setParent(subsystem);
        subsystem->addBodyRef(boost::make_shared<BodyRef>(body->getName(), body));
    }
    const struct {
        const XMLCh *tag;
        TavitJointType type;
    } jointKinds[] = {{u"SimpleJoint", TAVIT_JOINT_SIMPLE}, {u"MasslessConnector", TAVIT_JOINT_MASSLESS_CONNECTOR}};
    for (const auto &kind : jointKinds) {
        for (DOMElement *jointElement : children(fields[Joints], kind.tag)) {
            boost::shared_ptr<Joint> joint = Joint::readFromXMLElement(jointElement, helper);
            joint->setType(kind.type);
            joint->setParent(subsystem);
            subsystem->addJoint(joint);
        }
    }
    for (DOMElement *groundElement : children(fields[Grounds], u"Ground")) {
        boost::shared_ptr<Ground> ground = Ground::readFromXMLElement(groundElement, helper);
        ground->setParent(subsystem);
        subsystem->addGround(ground);
    }
    ++state.subsystemDepth;
    for (DOMElement *nestedElement : children(fields[Subsystems], u"Subsystem")) {
        boost::shared_ptr<Subsystem> nested = Subsystem::readFromXMLElement(nestedElement, helper);
        nested->setParent(subsystem);
        subsystem->addSubsystemRef(boost::make_shared<SubsystemRef>(nested->getName(), nested));
    }
    --state.subsystemDepth;
    return subsystem;
}

boost::shared_ptr<Body> Body::readFromXMLElement(DOMElement *element, ReadHelper &helper)
{
    VarnReadHelper &state = varnState(helper);
    const util::ChildElements fields(element, kBodyTags, kBodyFields);
    const std::string name = util::elementText(fields[BodyName]);
    const std::string nodeID = util::elementText(fields[BodyNodeID]);

    double mass = 0;
    readReal(mass, fields[Mass], "Error reading mass for body : ", name);
    std::string massUnits = util::elementText(fields[MassUnits]);
    double inertia[9] = {};
    readReals(inertia, 9, fields[Inertia], "Error reading inertia for body : ", name);
    std::string inertiaUnits = util::elementText(fields[InertiaUnits]);
    double volume = 0;
    readReal(volume, fields[Volume], "Error reading volume for body : ", name);
    std::string volumeUnits = util::elementText(fields[VolumeUnits]);
    double area = 0;
    readReal(area, fields[SurfaceArea], "Error reading surfaceArea for body : ", name);
    std::string areaUnits = util::elementText(fields[SurfaceAreaUnits]);
    const std::string fileName = util::elementText(fields[GeometryFileName]);
    std::unique_ptr<tavit_vis_mat_prop> material;
    if (helper.internalVersion > 0)
        material = util::readMaterialElement(fields[MaterialProp]);

    boost::shared_ptr<Body> body = boost::make_shared<Body>(
        name, mass, util::fromStrToMassUnit(massUnits), inertia, util::fromStrToInertiaUnit(inertiaUnits),
        volume, util::fromStrToVolUnit(volumeUnits), area, util::fromStrToSAreaUnit(areaUnits), fileName,
        material.get());
    body->setNodeID(nodeID);

    for (DOMElement *frameElement : children(fields[Frames], u"Frame")) {
        boost::shared_ptr<Frame> frame = Frame::readFromXMLElement(frameElement, helper);
        // The first frame with a number keeps it.
        recordFrame(state, frame, false);
        frame->setParent(body);
        body->addLink(frame);
    }
    return body;
}

boost::shared_ptr<Frame> Frame::readFromXMLElement(DOMElement *element, ReadHelper &)
{
    const util::ChildElements fields(element, kFrameTags, kFrameFields);
    const std::string name = util::elementText(fields[FrameName]);
    const std::string displayName = util::elementText(fields[DisplayName]);
    const std::string nodeID = util::elementText(fields[FrameNodeID]);
    double position[3] = {};
    readReals(position, 3, fields[Position], "Error reading position value for frame: ", name);
    const std::string positionOrigin = util::elementText(fields[PositionOrigin]);
    std::string positionUnits = util::elementText(fields[PositionUnits]);
    double orientation[9] = {};
    readReals(orientation, 9, fields[Orientation], "Error reading orientation value for frame : ", name);
    std::string orientationType = util::elementText(fields[OrientationType]);
    std::string orientationUnits = util::elementText(fields[OrientationUnits]);
    const std::string orientationReference = util::elementText(fields[OrientationReferenceFrame]);
    const int id = readFrameNumber(element, "Error reading id value for frame: ", name);

    boost::shared_ptr<Frame> frame = boost::make_shared<Frame>(
        name, id, position, util::fromStrToLengthUnit(positionUnits), positionOrigin, orientation,
        util::fromStrToAngleUnit(orientationUnits), util::fromStrToRotType(orientationType),
        orientationReference);
    frame->setNodeID(nodeID);
    frame->setDisplayName(displayName);
    return frame;
}

boost::shared_ptr<Ground> Ground::readFromXMLElement(DOMElement *element, ReadHelper &helper)
{
    VarnReadHelper &state = varnState(helper);
    const util::ChildElements fields(element, kGroundTags, kGroundFields);
    const std::string name = util::elementText(fields[GroundName]);
    const std::string nodeID = util::elementText(fields[GroundNodeID]);
    DOMElement *frameElement =
        requiredChild(required(fields[GroundFrame], "frame", "ground"), u"Frame", "Frame", "ground");
    boost::shared_ptr<Frame> frame = Frame::readFromXMLElement(frameElement, helper);
    // A ground's frame takes its number over from any frame read before.
    recordFrame(state, frame, true);
    boost::shared_ptr<Ground> ground = boost::make_shared<Ground>(name, frame);
    ground->setNodeID(nodeID);
    frame->setParent(ground);
    return ground;
}

boost::shared_ptr<Joint> Joint::readFromXMLElement(DOMElement *element, ReadHelper &helper)
{
    const util::ChildElements fields(element, kJointTags, kJointFields);
    const std::string name = util::elementText(fields[JointName]);
    const std::string status = util::elementText(fields[JointStatus]);
    const std::string nodeID = util::elementText(fields[JointNodeID]);
    boost::shared_ptr<FrameRef> base = readJointSideElement(required(fields[Base], "base", "joint"), helper);
    boost::shared_ptr<FrameRef> follower =
        readJointSideElement(required(fields[Follower], "follower", "joint"), helper);

    boost::shared_ptr<Joint> joint(new Joint(name, base, follower, std::string()));
    joint->setStatus(status);
    joint->setNodeID(nodeID);
    for (DOMElement *primitiveElement : children(fields[Primitives], u"Primitive")) {
        boost::shared_ptr<Primitive> primitive = Primitive::readFromXMLElement(primitiveElement, helper);
        primitive->setParent(joint);
        joint->addPrimitive(primitive);
    }
    return joint;
}

boost::shared_ptr<Primitive> Primitive::readFromXMLElement(DOMElement *element, ReadHelper &)
{
    const util::ChildElements fields(element, kPrimitiveTags, kPrimitiveFields);
    const std::string name = util::elementText(fields[PrimitiveName]);
    const std::string refFrame = util::elementText(fields[ReferenceFrame]);
    double axis[3] = {};
    readReals(axis, 3, fields[Axis], "Error reading axis for primitive : ", name);
    return boost::shared_ptr<Primitive>(new Primitive(name, axis, refFrame));
}

} // namespace modelcore
