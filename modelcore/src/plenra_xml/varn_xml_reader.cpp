// Reading a Plenra XML multibody file back into a model: every element
// reader builds its object from direct children only, and joint ends are
// connected to their frames once the whole tree has been read. The readers
// are written once for both kinds of element they are given: a file is read
// into a ReadTree, while the element readers of the model's classes take a
// DOM's elements.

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

// Gathers the elements named tag under parent through collectElements into a new vector, in the
// order that call finds them.
template <typename ElementPtr>
std::vector<ElementPtr> children(ElementPtr parent, const XMLCh *tag)
{
    std::vector<ElementPtr> found;
    util::collectElements(found, parent, tag);
    return found;
}

// The fields of each element, in the order they are written, so that one
// pass over an element's children finds them all. A field that is written
// but not read is listed too: every child then matches at the first try.

enum SubsystemField { SubsystemName, SubsystemNodeID, SubsystemStatus, Bodies, Joints, Grounds, Subsystems,
                      ConnectionPorts, SubsystemId, kSubsystemFields };
// Indexed by SubsystemField, so an entry added to one must go into the other at the same position,
// in the order the writer emits the children.
const XMLCh *const kSubsystemTags[kSubsystemFields] = {u"name",    u"nodeID",     u"status",          u"bodies", u"joints",
                                                       u"grounds", u"subsystems", u"connectionPorts", u"id"};

enum BodyField { BodyName, BodyNodeID, BodyStatus, Mass, MassUnits, Inertia, InertiaUnits, Volume, VolumeUnits,
                 SurfaceArea, SurfaceAreaUnits, Frames, GeometryFileName, MaterialProp, kBodyFields };
// Includes MaterialProp, which readBody reads only from files with an internal version above zero.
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

template <typename ElementPtr>
void readReal(double &value, ElementPtr field, const char *failure, const std::string &name)
{
    // failure + name makes a std::string, which the text handler in parseVarnXMLFile catches; for
    // example, a bad mass on body Arm throws "Error reading mass for body : Arm".
    if (!util::readElementReal(field, value))
        throw failure + name;
}

template <typename ElementPtr>
void readReals(double *values, std::size_t count, ElementPtr field, const char *failure, const std::string &name)
{
    // Uses the same failure scheme as readReal, for a fixed count of values such as 3 for a
    // position or 9 for an orientation.
    if (!util::readElementReals(field, values, count))
        throw failure + name;
}

/// A frame number from the "ref" attribute: -1 when absent. Numbers a write
/// cannot reproduce are refused: below -1 (written back as "no number") and
/// the largest 32-bit one (no frame can be written with it).
template <typename ElementPtr>
int readFrameNumber(ElementPtr element, const char *failure, const std::string &name = std::string())
{
    const std::string text = util::getAttributeText(element, u"ref");
    // A missing or empty ref attribute means no number and is not an error.
    if (text.empty())
        return -1;
    int number = -1;
    // For example, "7" gives 7 and "-1" gives -1, while "-2", unparsable text and 2147483647 all
    // throw; getNextFrameId could not go past 2147483647.
    if (!util::from_string(number, text) || number < -1 || number == std::numeric_limits<int32_t>::max())
        throw failure + name;
    return number;
}

/// The field, or the failure "Missing <tag> in <owner>." when there is none.
template <typename ElementPtr>
ElementPtr required(ElementPtr field, const char *tag, const char *owner)
{
    // For example, a joint without a base child throws "Missing base in joint.".
    if (field == nullptr)
        throw std::string("Missing ") + tag + " in " + owner + ".";
    return field;
}

template <typename ElementPtr>
ElementPtr requiredChild(ElementPtr parent, const XMLCh *tag, const char *name, const char *owner)
{
    // The first child named tag must exist, or the failure names it by name and owner.
    return required(util::findFirstElement(parent, tag), name, owner);
}

/// An unresolved joint end, waiting in the read state for its frame.
template <typename ElementPtr>
boost::shared_ptr<FrameRef> readJointSideElement(ElementPtr side, ReadHelper &helper)
{
    VarnReadHelper &state = varnState(helper);
    // The frame number sits three levels down (side, JointSide, connection, Frame), and each level
    // is required.
    ElementPtr jointSide = requiredChild(side, u"JointSide", "JointSide", "joint end");
    ElementPtr connection = requiredChild(jointSide, u"connection", "connection", "joint end");
    ElementPtr frameElement = requiredChild(connection, u"Frame", "Frame", "joint end");
    const int number = readFrameNumber(frameElement, "Error reading id value for frameref.");
    // The end starts with no frame, because its frame may appear later in the file: a subsystem
    // reads its joints before its grounds and nested subsystems.
    boost::shared_ptr<FrameRef> ref = boost::make_shared<FrameRef>(boost::shared_ptr<Frame>());
    // An end without a number is never queued and so stays without a frame.
    if (number != -1)
        state.pendingRefs.emplace_back(ref, number);
    return ref;
}

/// Connects every waiting joint end to the frame of its number, where there is one.
void resolveFrameRefs(ReadHelper &helper)
{
    VarnReadHelper &state = varnState(helper);
    // Runs after the whole tree is read so that every frame is known; a number with no frame
    // leaves that end empty, and this is not an error.
    for (const auto &pending : state.pendingRefs) {
        const auto frame = state.framesById.find(pending.second);
        if (frame != state.framesById.end())
            pending.first->setFrame(frame->second);
    }
}

template <typename ElementPtr>
boost::shared_ptr<Frame> readFrame(ElementPtr element)
{
    const util::ChildElementsOf<ElementPtr> fields(element, kFrameTags, kFrameFields);
    const std::string name = util::elementText(fields[FrameName]);
    const std::string displayName = util::elementText(fields[DisplayName]);
    const std::string nodeID = util::elementText(fields[FrameNodeID]);
    double position[3] = {};
    // Position needs three reals and orientation nine; either failing throws with the frame's
    // name.
    readReals(position, 3, fields[Position], "Error reading position value for frame: ", name);
    const std::string positionOrigin = util::elementText(fields[PositionOrigin]);
    std::string positionUnits = util::elementText(fields[PositionUnits]);
    double orientation[9] = {};
    readReals(orientation, 9, fields[Orientation], "Error reading orientation value for frame : ", name);
    std::string orientationType = util::elementText(fields[OrientationType]);
    std::string orientationUnits = util::elementText(fields[OrientationUnits]);
    const std::string orientationReference = util::elementText(fields[OrientationReferenceFrame]);
    // The number is the frame element's own ref attribute, or -1 when it has none.
    const int id = readFrameNumber(element, "Error reading id value for frame: ", name);

    boost::shared_ptr<Frame> frame = boost::make_shared<Frame>(
        name, id, position, util::fromStrToLengthUnit(positionUnits), positionOrigin, orientation,
        util::fromStrToAngleUnit(orientationUnits), util::fromStrToRotType(orientationType),
        orientationReference);
    frame->setNodeID(nodeID);
    frame->setDisplayName(displayName);
    return frame;
}

template <typename ElementPtr>
boost::shared_ptr<Body> readBody(ElementPtr element, ReadHelper &helper)
{
    VarnReadHelper &state = varnState(helper);
    const util::ChildElementsOf<ElementPtr> fields(element, kBodyTags, kBodyFields);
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
    // Files with internal version 0, or with none, have no material read, and the body then gets a
    // null material.
    if (helper.internalVersion > 0)
        material = util::readMaterialElement(fields[MaterialProp]);

    boost::shared_ptr<Body> body = boost::make_shared<Body>(
        name, mass, util::fromStrToMassUnit(massUnits), inertia, util::fromStrToInertiaUnit(inertiaUnits),
        volume, util::fromStrToVolUnit(volumeUnits), area, util::fromStrToSAreaUnit(areaUnits), fileName,
        material.get());
    body->setNodeID(nodeID);

    for (ElementPtr frameElement : children(fields[Frames], u"Frame")) {
        // Frames without a ref are recorded too, under -1, a key that no queued joint end ever
        // looks up.
        boost::shared_ptr<Frame> frame = readFrame(frameElement);
        // The first frame with a number keeps it.
        recordFrame(state, frame, false);
        frame->setParent(body);
        body->addLink(frame);
    }
    return body;
}

template <typename ElementPtr>
boost::shared_ptr<Ground> readGround(ElementPtr element, ReadHelper &helper)
{
    VarnReadHelper &state = varnState(helper);
    const util::ChildElementsOf<ElementPtr> fields(element, kGroundTags, kGroundFields);
    const std::string name = util::elementText(fields[GroundName]);
    const std::string nodeID = util::elementText(fields[GroundNodeID]);
    // A ground must have a frame child holding a Frame element; only the first such element is
    // read.
    ElementPtr frameElement =
        requiredChild(required(fields[GroundFrame], "frame", "ground"), u"Frame", "Frame", "ground");
    boost::shared_ptr<Frame> frame = readFrame(frameElement);
    // A ground's frame takes its number over from any frame read before.
    recordFrame(state, frame, true);
    boost::shared_ptr<Ground> ground = boost::make_shared<Ground>(name, frame);
    ground->setNodeID(nodeID);
    frame->setParent(ground);
    return ground;
}

/// The element reader that a tree's element reaches through the read state
/// (the class's own reader, called with no DOM element), so that what only
/// the class may construct is built there.
const util::ReadTree::Element *takeTreeElement(ReadHelper &helper)
{
    // Unlike varnState, a state of another type yields no element instead of throwing.
    VarnReadHelper *state = dynamic_cast<VarnReadHelper *>(&helper);
    if (state == nullptr)
        return nullptr;
    const util::ReadTree::Element *element = state->treeElement;
    // Each element is handed out once; a later call with no element set gets null.
    state->treeElement = nullptr;
    return element;
}

template <typename Class>
boost::shared_ptr<Class> readByClass(DOMElement *element, ReadHelper &helper)
{
    // DOM elements go straight to the class's reader.
    return Class::readFromXMLElement(element, helper);
}

template <typename Class>
boost::shared_ptr<Class> readByClass(const util::ReadTree::Element *element, ReadHelper &helper)
{
    // The tree element is placed in the state, and the class's reader, called without a DOM
    // element, takes it back through takeTreeElement.
    varnState(helper).treeElement = element;
    return Class::readFromXMLElement(nullptr, helper);
}

template <typename ElementPtr, typename Make>
boost::shared_ptr<Primitive> readPrimitive(ElementPtr element, Make make)
{
    const util::ChildElementsOf<ElementPtr> fields(element, kPrimitiveTags, kPrimitiveFields);
    const std::string name = util::elementText(fields[PrimitiveName]);
    const std::string refFrame = util::elementText(fields[ReferenceFrame]);
    double axis[3] = {};
    readReals(axis, 3, fields[Axis], "Error reading axis for primitive : ", name);
    // make builds the object; with the reader's factory the name also gives the primitive's type,
    // and the axis is scaled to unit length.
    return make(name, axis, refFrame);
}

template <typename ElementPtr, typename Make>
boost::shared_ptr<Joint> readJoint(ElementPtr element, ReadHelper &helper, Make make)
{
    const util::ChildElementsOf<ElementPtr> fields(element, kJointTags, kJointFields);
    const std::string name = util::elementText(fields[JointName]);
    const std::string status = util::elementText(fields[JointStatus]);
    const std::string nodeID = util::elementText(fields[JointNodeID]);
    // Both ends are required and are queued for resolution before the joint is built.
    boost::shared_ptr<FrameRef> base = readJointSideElement(required(fields[Base], "base", "joint"), helper);
    boost::shared_ptr<FrameRef> follower =
        readJointSideElement(required(fields[Follower], "follower", "joint"), helper);

    // make supplies the construction, so only the class's own reader creates the joint.
    boost::shared_ptr<Joint> joint = make(name, base, follower);
    joint->setStatus(status);
    joint->setNodeID(nodeID);
    for (ElementPtr primitiveElement : children(fields[Primitives], u"Primitive")) {
        // Primitives also go through the class's reader, so in a tree read their element is handed
        // over in the state.
        boost::shared_ptr<Primitive> primitive = readByClass<Primitive>(primitiveElement, helper);
        primitive->setParent(joint);
        joint->addPrimitive(primitive);
    }
    return joint;
}

template <typename ElementPtr>
boost::shared_ptr<Subsystem> readSubsystem(ElementPtr element, ReadHelper &helper)
{
    VarnReadHelper &state = varnState(helper);
    // Checked before incrementing: the top subsystem is read at depth 0, so nesting deeper than
    // 500 levels, the top included, is refused.
    if (state.subsystemDepth >= kMaxSubsystemDepth)
        throw std::string("Subsystems nested too deeply.");

    const util::ChildElementsOf<ElementPtr> fields(element, kSubsystemTags, kSubsystemFields);
    boost::shared_ptr<Subsystem> subsystem =
        boost::make_shared<Subsystem>(util::elementText(fields[SubsystemName]));
    subsystem->setNodeID(util::elementText(fields[SubsystemNodeID]));

    // Each body is wrapped in a BodyRef named after it, and its parent is the subsystem, not the
    // reference.
    for (ElementPtr bodyElement : children(fields[Bodies], u"Body")) {
        boost::shared_ptr<Body> body = readBody(bodyElement, helper);
        body->setParent(subsystem);
        subsystem->addBodyRef(boost::make_shared<BodyRef>(body->getName(), body));
    }
    const struct {
        const XMLCh *tag;
        TavitJointType type;
    } jointKinds[] = {{u"SimpleJoint", TAVIT_JOINT_SIMPLE}, {u"MasslessConnector", TAVIT_JOINT_MASSLESS_CONNECTOR}};
    // All SimpleJoint children are read before any MasslessConnector, so joints are grouped by
    // kind rather than kept in file order; the kind is set after reading.
    for (const auto &kind : jointKinds) {
        for (ElementPtr jointElement : children(fields[Joints], kind.tag)) {
            boost::shared_ptr<Joint> joint = readByClass<Joint>(jointElement, helper);
            joint->setType(kind.type);
            joint->setParent(subsystem);
            subsystem->addJoint(joint);
        }
    }
    for (ElementPtr groundElement : children(fields[Grounds], u"Ground")) {
        boost::shared_ptr<Ground> ground = readGround(groundElement, helper);
        ground->setParent(subsystem);
        subsystem->addGround(ground);
    }
    // Depth rises only around the nested reads and falls again after them.
    ++state.subsystemDepth;
    for (ElementPtr nestedElement : children(fields[Subsystems], u"Subsystem")) {
        boost::shared_ptr<Subsystem> nested = readSubsystem(nestedElement, helper);
        nested->setParent(subsystem);
        // Each nested subsystem gets a SubsystemRef named after it, with the default transform.
        subsystem->addSubsystemRef(boost::make_shared<SubsystemRef>(nested->getName(), nested));
    }
    --state.subsystemDepth;
    return subsystem;
}

/// The text of the parent's first child named tag, as getChildText gives it.
template <typename ElementPtr>
std::string childText(ElementPtr parent, const XMLCh *tag)
{
    return util::elementText(util::findFirstElement(parent, tag));
}

/// The model under the root element; its frame counter is left to the caller.
template <typename ElementPtr>
boost::shared_ptr<VarnModel> readModel(ElementPtr root, ReadHelper &helper)
{
    const std::string createdUsing = childText(root, u"createdUsing");
    const std::string createdFrom = childText(root, u"createdFrom");
    const std::string createdOn = childText(root, u"createdOn");
    const std::string createdBy = childText(root, u"createdBy");
    const std::string formatVersion = childText(root, u"formatVersion");

    // Byte-wise, as the versions always have been compared: "1.0.10" is earlier.
    const bool earlier = formatVersion < kCurrentFormat;
    std::string name;
    std::string nodeID;
    ElementPtr topElement = nullptr;
    // Earlier files name the model under modelName, keep a nodeID, and nest the top element as
    // subsystem/Subsystem. Current files use name and hold the top element directly as Fyrnis, or
    // as Varn when Fyrnis is absent.
    if (earlier) {
        name = childText(root, u"modelName");
        nodeID = childText(root, u"nodeID");
        topElement = util::findFirstElement(util::findFirstElement(root, u"subsystem"), u"Subsystem");
    } else {
        name = childText(root, u"name");
        topElement = util::findFirstElement(root, u"Fyrnis");
        if (topElement == nullptr)
            topElement = util::findFirstElement(root, u"Varn");
    }
    // A file without the top element, or a model without a name, reads as no model rather than as
    // a thrown failure.
    if (topElement == nullptr)
        return boost::shared_ptr<VarnModel>();
    boost::shared_ptr<Subsystem> top = readSubsystem(topElement, helper);
    if (!top || name.empty())
        return boost::shared_ptr<VarnModel>();

    boost::shared_ptr<VarnModel> model =
        boost::make_shared<VarnModel>(createdUsing, createdFrom, createdOn, createdBy, name, top);
    // The top subsystem's parent is the model, held weakly.
    top->setParent(model);
    // Only earlier files carry a model node ID.
    if (earlier)
        model->setNodeID(nodeID);
    return model;
}

/// Parses the file and reads the model; empty with a message on failure.
boost::shared_ptr<VarnModel> parseVarnXMLFile(std::string const &path, std::string &message)
{
    // The library stays initialised for the whole parse, including the catch handlers.
    util::init_xml library;
    try {
        // The tree lives only while the model is built from it.
        util::ReadTree tree;
        // A parse failure returns no model, with the parser's text in message.
        const util::ReadTree::Element *root = tree.parse(path, message);
        if (root == nullptr)
            return boost::shared_ptr<VarnModel>();

        VarnReadHelper state;
        state.formatVersion = childText(root, u"formatVersion");
        // A file without formatVersion is not read as a model.
        if (state.formatVersion.empty())
            return boost::shared_ptr<VarnModel>();
        // Files without internalVersion read as version 0, which skips body materials; a value
        // that is present but not numeric fails the read.
        state.internalVersion = 0;
        const std::string internalVersion = childText(root, u"internalVersion");
        if (!internalVersion.empty()) {
            int version = 0;
            if (!util::from_string(version, internalVersion))
                throw std::string("Error reading internal version of file.");
            state.internalVersion = version;
        }
        // Reading goes through VarnModel's own reader with the tree root placed in the state;
        // frame references are then resolved over the whole tree.
        boost::shared_ptr<VarnModel> model = readByClass<VarnModel>(root, state);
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
    // The first record takes the number outright, even -1; later ones keep the maximum, so
    // recording 4, 9 and then -1 leaves 9.
    state.largestFrameNumber = state.framesById.empty() ? number : std::max(state.largestFrameNumber, number);
    // With replace, a frame already under the number is overwritten; without it, emplace keeps the
    // first and the new frame stays out of the map, though the caller still links it to its body.
    if (replace)
        state.framesById[number] = frame;
    else
        state.framesById.emplace(number, frame);
}

VarnReadHelper &varnState(ReadHelper &helper)
{
    // Throws a text, like the other read failures.
    VarnReadHelper *state = dynamic_cast<VarnReadHelper *>(&helper);
    if (state == nullptr)
        throw std::string("Reader state of a multibody file expected.");
    return *state;
}

boost::shared_ptr<VarnModel> VarnModel::readFromXML(TavitError *error, std::string const &path,
                                                    MechanismSimplifier::Option option)
{
    // error stays OK unless the read fails; any exception, including one from simplification,
    // becomes TAVIT_XML_READ_ERROR and its message is dropped.
    if (error != nullptr)
        *error = TAVIT_OK;
    try {
        std::string message;
        boost::shared_ptr<VarnModel> model = parseVarnXMLFile(path, message);
        if (model) {
            // A temporary MechanismSimplifier is built over the top subsystem unless
            // simplification is turned off.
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
    // A null root means a tree read, and the root element is taken from the state.
    const util::ReadTree::Element *treeRoot = root == nullptr ? takeTreeElement(helper) : nullptr;
    boost::shared_ptr<VarnModel> model = treeRoot != nullptr ? readModel(treeRoot, helper) : readModel(root, helper);
    if (!model)
        return model;
    // Frames added after the read get numbers no frame of the file has.
    const VarnReadHelper &state = varnState(helper);
    // For example, frames numbered 0, 5 and 2 raise the counter to 5, so the next getNextFrameId
    // gives 6; a counter that is already higher is kept.
    if (!state.framesById.empty())
        model->frameCounter = std::max(model->frameCounter, state.largestFrameNumber);
    return model;
}

boost::shared_ptr<Subsystem> Subsystem::readFromXMLElement(DOMElement *element, ReadHelper &helper)
{
    return readSubsystem(element, helper);
}

boost::shared_ptr<Body> Body::readFromXMLElement(DOMElement *element, ReadHelper &helper)
{
    return readBody(element, helper);
}

// Frames need no read state; recording their numbers is left to the body and ground readers.
boost::shared_ptr<Frame> Frame::readFromXMLElement(DOMElement *element, ReadHelper &)
{
    return readFrame(element);
}

boost::shared_ptr<Ground> Ground::readFromXMLElement(DOMElement *element, ReadHelper &helper)
{
    return readGround(element, helper);
}

boost::shared_ptr<Joint> Joint::readFromXMLElement(DOMElement *element, ReadHelper &helper)
{
    // The constructor is called here, inside the class's reader, and readJoint only receives this
    // factory.
    const auto make = [](const std::string &name, boost::shared_ptr<FrameRef> base,
                         boost::shared_ptr<FrameRef> follower) {
        return boost::shared_ptr<Joint>(new Joint(name, std::move(base), std::move(follower), std::string()));
    };
    const util::ReadTree::Element *treeElement = element == nullptr ? takeTreeElement(helper) : nullptr;
    return treeElement != nullptr ? readJoint(treeElement, helper, make) : readJoint(element, helper, make);
}

boost::shared_ptr<Primitive> Primitive::readFromXMLElement(DOMElement *element, ReadHelper &helper)
{
    const auto make = [](const std::string &name, const double *axis, const std::string &refFrame) {
        // The type comes from the primitive's name through the name constructor.
        return boost::shared_ptr<Primitive>(new Primitive(name, axis, refFrame));
    };
    const util::ReadTree::Element *treeElement = element == nullptr ? takeTreeElement(helper) : nullptr;
    return treeElement != nullptr ? readPrimitive(treeElement, make) : readPrimitive(element, make);
}

} // namespace modelcore
