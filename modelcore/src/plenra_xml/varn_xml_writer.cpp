// Writing a multibody model as a Plenra XML file: each class writes its own
// element; every value goes through the shared encoding.

#include <climits>
#include <stdexcept>
#include <string>

#include <xercesc/dom/DOM.hpp>

#include "modelcore/body.hpp"
#include "modelcore/enum_strings.hpp"
#include "modelcore/frame.hpp"
#include "modelcore/ground.hpp"
#include "modelcore/joint.hpp"
#include "modelcore/primitive.hpp"
#include "modelcore/subsystem.hpp"
#include "modelcore/varn_model.hpp"
#include "plenra_xml/varn_xml_read_helper.hpp"
#include "plenra_xml/xml_encoding.hpp"

using xercesc::DOMDocument;
using xercesc::DOMElement;
using modelcore::util::appendQuoted;
using modelcore::util::appendReal;
using modelcore::util::appendReals;
using modelcore::util::appendWhole;

namespace modelcore {

namespace {

/// Version of the layout written here.
const char *const kFormatVersion = "1.0.4";
/// Files that carry materials say so with an internal version above 0.
const int kInternalVersion = 1;

/// A list element: one child per entry, or one empty text node without
/// entries so that it is written with a start and an end tag.
template <typename Entries, typename Write>
void appendList(DOMDocument *doc, DOMElement *parent, const XMLCh *tag, const Entries &entries,
                Write write)
{
    if (entries.empty()) {
        parent->appendChild(util::createEmptyListElement(doc, tag));
        return;
    }
    DOMElement *list = util::createElement(doc, tag);
    for (const auto &entry : entries)
        list->appendChild(write(entry));
    parent->appendChild(list);
}

/// The number under which a frame is written: its identifier + 1, so that 0
/// stands for no frame. Identifiers whose number the reader refuses (below
/// -1, or the largest 32-bit one) are refused here, so every file written
/// reads back with the same joint ends.
int frameNumber(const Frame *frame)
{
    if (frame == nullptr)
        return 0;
    // Accepted identifiers run from -1 to INT_MAX - 2, so adding 1 can never overflow: identifier
    // -1 gives 0 (the same as no frame), identifier 4 gives 5, and INT_MAX - 2 gives INT_MAX - 1.
    if (frame->getID() < -1 || frame->getID() >= INT_MAX - 1)
        throw std::invalid_argument("frame identifier out of the range a file can hold");
    return frame->getID() + 1;
}

// Writes the number as decimal text into the attribute "ref"; for example, a frame with identifier
// 4 gets ref="5".
void setRefAttribute(DOMElement *element, int number)
{
    std::string text;
    util::to_string(text, number);
    util::setAttributeText(element, "ref", text);
}

// Throws std::invalid_argument naming what is missing when the pointer is empty. Otherwise it
// returns the same pointer, so checks can be chained, as in a body reference followed by its body.
template <typename Pointer>
const Pointer &required(const Pointer &pointer, const char *what)
{
    if (!pointer)
        throw std::invalid_argument(std::string("the model has no ") + what);
    return pointer;
}

/// The nesting level of the subsystem being written (the top one is level 0).
thread_local int t_subsystemLevel = 0;

/// Counts one level of nesting while a nested subsystem is written; refuses
/// the levels that the reader refuses.
class NestedSubsystem {
public:
    NestedSubsystem()
    {
        // The check comes before the increment, and a throwing constructor runs no destructor, so
        // a refused level leaves the count unchanged. The top subsystem is level 0, so the first
        // nested one asks for level 1, and nested levels up to kMaxSubsystemDepth - 1 are written.
        if (t_subsystemLevel + 1 >= kMaxSubsystemDepth)
            throw std::invalid_argument("subsystems nested too deeply");
        ++t_subsystemLevel;
    }
    // Runs on every exit from the subsystem's write, including a throw from deeper down, so the
    // per-thread level always returns to its value before the write.
    ~NestedSubsystem() { --t_subsystemLevel; }
    // Copies are refused so that each counted level is undone exactly once.
    NestedSubsystem(const NestedSubsystem &) = delete;
    NestedSubsystem &operator=(const NestedSubsystem &) = delete;
};

/// A joint end: an unnamed "JointSide" whose connection names the frame by number.
DOMElement *writeJointSideElement(DOMDocument *doc, const FrameRef *end)
{
    DOMElement *side = util::createElement(doc, u"JointSide");
    // The side's name is always written as an empty quoted text. Here end must not be null; both
    // callers pass it through required().
    appendQuoted(doc, side, u"name", std::string());
    DOMElement *connection = util::createElement(doc, u"connection");
    // The end is written by FrameRef as a Frame element that carries only the ref number. It
    // points to a frame written in full elsewhere in the file.
    connection->appendChild(end->writeToXMLElement(doc));
    side->appendChild(connection);
    return side;
}

} // namespace

TavitError VarnModel::writeToXML(std::string const &path) const
{
    // Returns false, writing nothing, when there is no top subsystem. It also returns false when
    // writing the file fails.
    const bool written = util::runWithXmlLibrary([&] {
        util::DocumentPtr doc = util::createPlenraDocument();
        if (writeToXMLElement(doc.get()) == nullptr)
            return false;
        // The error text from writing the file is not passed on. The caller sees only TAVIT_OK or
        // TAVIT_XML_READ_ERROR.
        std::string error;
        return util::writeDocumentFile(doc.get(), path, error);
    });
    return written ? TAVIT_OK : TAVIT_XML_READ_ERROR;
}

DOMElement *VarnModel::writeToXMLElement(DOMDocument *doc) const
{
    // Without a top subsystem the document is left untouched, and nullptr signals the failure to
    // writeToXML.
    if (!topSubsystem)
        return nullptr;
    // The root element is the one that createPlenraDocument made, so the version and creation
    // fields sit directly on it.
    DOMElement *root = doc->getDocumentElement();
    appendQuoted(doc, root, u"formatVersion", kFormatVersion);
    appendWhole(doc, root, u"internalVersion", kInternalVersion);
    appendQuoted(doc, root, u"createdUsing", createdUsing);
    appendQuoted(doc, root, u"createdFrom", createdFrom);
    appendQuoted(doc, root, u"createdOn", createdOn);
    appendQuoted(doc, root, u"createdBy", createdBy);
    appendQuoted(doc, root, u"name", getName());

    DOMElement *model = util::createElement(doc, u"Fyrnis");
    appendQuoted(doc, model, u"name", getName());
    appendQuoted(doc, model, u"nodeID", getNodeID());
    // The top subsystem writes its lists straight into the model element, with no Subsystem
    // element and no NestedSubsystem guard. That is why it counts as level 0.
    topSubsystem->writeIntoXMLElement(model, doc);
    root->appendChild(model);
    return root;
}

DOMElement *Subsystem::writeToXMLElement(DOMDocument *doc) const
{
    // The guard lives until the whole nested subtree has been written, so subsystems inside this
    // one see a level one higher.
    const NestedSubsystem level;
    DOMElement *element = util::createElement(doc, u"Subsystem");
    appendQuoted(doc, element, u"name", getName());
    appendQuoted(doc, element, u"nodeID", getNodeID());
    appendQuoted(doc, element, u"status", std::string());
    writeIntoXMLElement(element, doc);
    return element;
}

void Subsystem::writeIntoXMLElement(DOMElement *target, DOMDocument *doc) const
{
    // Each body reference is written as the body's full element. An empty reference, or a
    // reference without a body, throws.
    appendList(doc, target, u"bodies", bodyRefs, [doc](const boost::shared_ptr<BodyRef> &ref) {
        return required(required(ref, "body reference")->getBody(), "body in a body reference")
            ->writeToXMLElement(doc);
    });
    appendList(doc, target, u"joints", joints, [doc](const boost::shared_ptr<Joint> &joint) {
        return required(joint, "joint")->writeToXMLElement(doc);
    });
    appendList(doc, target, u"grounds", grounds, [doc](const boost::shared_ptr<Ground> &ground) {
        return required(ground, "ground")->writeToXMLElement(doc);
    });
    // Each nested subsystem goes through Subsystem::writeToXMLElement, which adds one counted
    // level for as long as its contents are written.
    appendList(doc, target, u"subsystems", subsystemRefs, [doc](const boost::shared_ptr<SubsystemRef> &ref) {
        return required(required(ref, "subsystem reference")->getSubsystem(), "subsystem in a subsystem reference")
            ->writeToXMLElement(doc);
    });
    // The connection ports list is always empty and the id is always 0, whatever the subsystem
    // holds.
    target->appendChild(util::createEmptyListElement(doc, u"connectionPorts"));
    appendWhole(doc, target, u"id", 0);
}

DOMElement *Body::writeToXMLElement(DOMDocument *doc) const
{
    DOMElement *element = util::createElement(doc, u"Body");
    appendQuoted(doc, element, u"name", getName());
    appendQuoted(doc, element, u"nodeID", getNodeID());
    appendQuoted(doc, element, u"status", std::string());
    appendReal(doc, element, u"mass", mass);
    appendQuoted(doc, element, u"massUnits", util::fromMassUnitToStr(massUnits));
    // The inertia is written as nine values, and the orientation of a frame likewise, whatever its
    // orientationType.
    appendReals(doc, element, u"inertia", inertia, 9);
    appendQuoted(doc, element, u"inertiaUnits", util::fromInertiaUnitToStr(inertiaUnits));
    appendReal(doc, element, u"volume", volume);
    appendQuoted(doc, element, u"volumeUnits", util::fromVolUnitToStr(volumeUnits));
    appendReal(doc, element, u"surfaceArea", sArea);
    appendQuoted(doc, element, u"surfaceAreaUnits", util::fromSAreaUnitToStr(sAreaUnits));
    // The body's frames come from its links, and a null entry throws. Each frame keeps its own ref
    // number, and joint ends point back to it by that number.
    appendList(doc, element, u"frames", links, [doc](const boost::shared_ptr<Frame> &frame) {
        return required(frame, "frame in a body's links")->writeToXMLElement(doc);
    });
    appendQuoted(doc, element, u"geometryFileName", fileName);
    // The material element is present only when matProps is set. Files written here still say
    // internalVersion 1 either way.
    if (matProps)
        element->appendChild(util::writeMaterialProp(doc, matProps.get()));
    return element;
}

DOMElement *Frame::writeToXMLElement(DOMDocument *doc) const
{
    DOMElement *element = util::createElement(doc, u"Frame");
    // A frame with identifier -1 would get ref="0", which reads back as no frame, so that frame
    // gets no ref attribute at all.
    if (id != -1)
        setRefAttribute(element, frameNumber(this));
    appendQuoted(doc, element, u"name", getName());
    appendQuoted(doc, element, u"displayName", getDisplayName());
    appendQuoted(doc, element, u"nodeID", getNodeID());
    appendReals(doc, element, u"position", position, 3);
    appendQuoted(doc, element, u"positionOrigin", getPosRefFrame());
    appendQuoted(doc, element, u"positionReferenceFrame", getPosRefFrame());
    appendQuoted(doc, element, u"positionUnits", util::fromLengthUnitToStr(positionUnits));
    appendReals(doc, element, u"orientation", orientation, 9);
    appendQuoted(doc, element, u"orientationType", util::fromRotTypeToStr(orientationType));
    appendQuoted(doc, element, u"orientationUnits", util::fromAngleUnitToStr(orientationUnits));
    appendQuoted(doc, element, u"orientationReferenceFrame", getOrientationRefFrame());
    return element;
}

DOMElement *FrameRef::writeToXMLElement(DOMDocument *doc) const
{
    // A reference without a frame is written as 0, which reads back as no frame.
    DOMElement *element = util::createEmptyListElement(doc, u"Frame");
    // frameNumber throws for an identifier outside -1..INT_MAX - 2, so the joint end is refused
    // here rather than written as a number the reader would not accept.
    setRefAttribute(element, frameNumber(frame.get()));
    return element;
}

DOMElement *Ground::writeToXMLElement(DOMDocument *doc) const
{
    DOMElement *element = util::createElement(doc, u"Ground");
    appendQuoted(doc, element, u"name", getName());
    appendQuoted(doc, element, u"nodeID", getNodeID());
    appendQuoted(doc, element, u"status", std::string());
    DOMElement *frameElement = util::createElement(doc, u"frame");
    // A ground must have a frame. The frame is written in full inside a "frame" wrapper, with its
    // own ref attribute.
    frameElement->appendChild(required(frame, "frame in a ground")->writeToXMLElement(doc));
    element->appendChild(frameElement);
    return element;
}

DOMElement *Joint::writeToXMLElement(DOMDocument *doc) const
{
    // The element's tag comes from getTypeName(), so the kind of joint decides the element name,
    // not a fixed "Joint".
    DOMElement *element = util::createElement(doc, getTypeName());
    appendQuoted(doc, element, u"name", getName());
    appendQuoted(doc, element, u"nodeID", getNodeID());
    // Unlike the other elements, the joint writes its own status text instead of an empty one.
    appendQuoted(doc, element, u"status", status);
    DOMElement *base = util::createElement(doc, u"base");
    // The base and the follower are both required. A missing one throws before the primitives are
    // reached.
    base->appendChild(writeJointSideElement(doc, required(baseFrame, "base of a joint").get()));
    element->appendChild(base);
    DOMElement *follower = util::createElement(doc, u"follower");
    follower->appendChild(writeJointSideElement(doc, required(followerFrame, "follower of a joint").get()));
    element->appendChild(follower);
    appendList(doc, element, u"primitives", primitives, [doc](const boost::shared_ptr<Primitive> &primitive) {
        return required(primitive, "primitive")->writeToXMLElement(doc);
    });
    return element;
}

DOMElement *Primitive::writeToXMLElement(DOMDocument *doc) const
{
    DOMElement *element = util::createElement(doc, u"Primitive");
    appendQuoted(doc, element, u"name", getName());
    appendQuoted(doc, element, u"nodeID", getNodeID());
    appendQuoted(doc, element, u"referenceFrame", refFrame);
    // The axis is always written as three values, with referenceFrame written as text just before
    // it.
    appendReals(doc, element, u"axis", axis, 3);
    return element;
}

} // namespace modelcore
