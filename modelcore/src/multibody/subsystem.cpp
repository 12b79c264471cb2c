/*
 * Holds a subsystem's contents in ordered lists of body references, ports, grounds, joints and
 * nested subsystem references, all reached by index. An index past the end gives an empty pointer
 * when read and changes nothing when removed. A root body is made on demand from the subsystem's
 * CG and origin frames, and it is kept both in rootBodyRef and at the end of the body list.
 * Destruction releases the body references with prefetching ahead of each release. SubsystemRef
 * places a shared subsystem with an optional rotation, translation and scale.
 */
#include "modelcore/subsystem.hpp"

#include "util/autogen_id.hpp"
#include "util/prefetch.hpp"

namespace modelcore {
namespace {

/// The entry at the index, or an empty owner past the end.
template <typename Result, typename Element>
boost::shared_ptr<Result> entryAt(const std::vector<boost::shared_ptr<Element>> &list,
                                  size_t index) {
    // Result may be the const form of Element, so one helper serves both getter overloads, and the
    // returned pointer shares ownership with the list entry.
    if (index >= list.size())
        return boost::shared_ptr<Result>();
    return list[index];
}

/// Erases the entry at the index; an index past the end changes nothing.
template <typename Element>
void eraseAt(std::vector<boost::shared_ptr<Element>> &list, size_t index) {
    // Later entries shift down by one, so after removing index 2 the former index 3 is found at 2.
    if (index < list.size())
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

/// Links a subsystem frame to the root body and marks it as attached by us.
void attachToRootBody(Body &body, const boost::shared_ptr<Frame> &frame) {
    // The frame's node ID is derived from the body's node ID and the frame's name, so the body's
    // node ID must be set before this call.
    body.addLink(frame);
    frame->setNodeID(autogenNodeID(body.getNodeID(), frame->getName()));
}

/// Releases the body references in order. In a large model each one leads
/// to a body and its frames that left the caches long ago: fetching the
/// references, their bodies and the bodies' frames a few steps ahead, each
/// step once the one before has arrived, lets those misses overlap.
void releaseBodyRefs(std::vector<boost::shared_ptr<BodyRef>> &bodyRefs) {
    // Each reference is fetched 12 steps ahead, its body 8 ahead and the body's frames 4 ahead.
    // With i = 0, the reference at 12, the body behind reference 8 and the links of reference 4
    // are requested, so each stage reads what the stage before brought in four steps earlier.
    const size_t kRefsAhead = 12;
    const size_t kBodiesAhead = 8;
    const size_t kLinksAhead = 4;
    const size_t count = bodyRefs.size();
    for (size_t i = 0; i < count; ++i) {
        // Empty entries are skipped at every prefetch stage; only the release at i touches a
        // possibly empty entry, which reset allows.
        if (i + kRefsAhead < count && bodyRefs[i + kRefsAhead])
            prefetchWhole(bodyRefs[i + kRefsAhead].get());
        if (i + kBodiesAhead < count && bodyRefs[i + kBodiesAhead])
            bodyRefs[i + kBodiesAhead]->prefetchBody();
        if (i + kLinksAhead < count && bodyRefs[i + kLinksAhead])
            bodyRefs[i + kLinksAhead]->prefetchBodyLinks();
        bodyRefs[i].reset();
    }
    bodyRefs.clear();
}

} // namespace

Subsystem::Subsystem(const std::string &name) : VarnBase(name), rigidFlag(false) {}
Subsystem::Subsystem(const Subsystem &other) = default;
Subsystem &Subsystem::operator=(const Subsystem &other) = default;
Subsystem::~Subsystem() {
    // Bodies go before joints: a body's frames are released with it and a
    // joint's end frames with the joint, so memory is handed back in the
    // groups it was taken in rather than scattered across the whole model.
    releaseBodyRefs(bodyRefs);
    // When the root came from getOrCreateRootBodyRef it was also among bodyRefs, so releasing
    // those did not drop this reference.
    rootBodyRef.reset();
}

void Subsystem::addBodyRef(boost::shared_ptr<BodyRef> bodyRef) { bodyRefs.push_back(bodyRef); }
void Subsystem::addPort(boost::shared_ptr<FrameRef> port) { ports.push_back(port); }
void Subsystem::addGround(boost::shared_ptr<Ground> ground) { grounds.push_back(ground); }
void Subsystem::addJoint(boost::shared_ptr<Joint> joint) { joints.push_back(joint); }
void Subsystem::addSubsystemRef(boost::shared_ptr<SubsystemRef> subsystemRef) {
    subsystemRefs.push_back(subsystemRef);
}

size_t Subsystem::getBodyRefCount() const { return bodyRefs.size(); }
size_t Subsystem::getPortCount() const { return ports.size(); }
size_t Subsystem::getGroundCount() const { return grounds.size(); }
size_t Subsystem::getJointCount() const { return joints.size(); }
size_t Subsystem::getSubsystemRefCount() const { return subsystemRefs.size(); }

boost::shared_ptr<BodyRef> Subsystem::getBodyRefAt(size_t index) {
    return entryAt<BodyRef>(bodyRefs, index);
}
boost::shared_ptr<const BodyRef> Subsystem::getBodyRefAt(size_t index) const {
    return entryAt<const BodyRef>(bodyRefs, index);
}
boost::shared_ptr<FrameRef> Subsystem::getPortAt(size_t index) {
    return entryAt<FrameRef>(ports, index);
}
boost::shared_ptr<const FrameRef> Subsystem::getPortAt(size_t index) const {
    return entryAt<const FrameRef>(ports, index);
}
boost::shared_ptr<Ground> Subsystem::getGroundAt(size_t index) {
    return entryAt<Ground>(grounds, index);
}
boost::shared_ptr<const Ground> Subsystem::getGroundAt(size_t index) const {
    return entryAt<const Ground>(grounds, index);
}
boost::shared_ptr<Joint> Subsystem::getJointAt(size_t index) {
    return entryAt<Joint>(joints, index);
}
boost::shared_ptr<const Joint> Subsystem::getJointAt(size_t index) const {
    return entryAt<const Joint>(joints, index);
}
boost::shared_ptr<SubsystemRef> Subsystem::getSubsystemRefAt(size_t index) {
    return entryAt<SubsystemRef>(subsystemRefs, index);
}
boost::shared_ptr<const SubsystemRef> Subsystem::getSubsystemRefAt(size_t index) const {
    return entryAt<const SubsystemRef>(subsystemRefs, index);
}

void Subsystem::removeBodyRef(size_t index) { eraseAt(bodyRefs, index); }
void Subsystem::removeGround(size_t index) { eraseAt(grounds, index); }
void Subsystem::removeJoint(size_t index) { eraseAt(joints, index); }
void Subsystem::removeSubsystemRef(size_t index) { eraseAt(subsystemRefs, index); }

boost::shared_ptr<BodyRef> Subsystem::getRootBodyRef() { return rootBodyRef; }
boost::shared_ptr<const BodyRef> Subsystem::getRootBodyRef() const { return rootBodyRef; }

boost::shared_ptr<BodyRef> Subsystem::getOrCreateRootBodyRef(TavitMassUnit massUnits,
                                                             TavitInertiaUnit inertiaUnits,
                                                             TavitVolUnit volumeUnits,
                                                             TavitSAreaUnit sAreaUnits) {
    // Once the root exists, the same reference is returned and the unit arguments of later calls
    // are ignored; CG or origin frames set after that are not attached to it.
    if (rootBodyRef)
        return rootBodyRef;
    // The root body carries zero mass, inertia, volume and surface area, no geometry file and no
    // material; only its units come from the arguments.
    const double noInertia[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    boost::shared_ptr<Body> body(new Body("RootPart", 0.0, massUnits, noInertia, inertiaUnits,
                                          0.0, volumeUnits, 0.0, sAreaUnits, "", nullptr));
    // Node IDs extend the subsystem's: a subsystem with node ID S gives S/RootPart here and
    // S/RootPartRef for the reference.
    body->setNodeID(getNodeID() + "/RootPart");
    // Each frame set on the subsystem is both linked to the body and named as its CG or origin
    // frame; a frame that is not set is left out.
    if (cgFrame) {
        attachToRootBody(*body, cgFrame);
        body->setCGFrame(cgFrame);
    }
    if (originFrame) {
        attachToRootBody(*body, originFrame);
        body->setOriginFrame(originFrame);
    }
    boost::shared_ptr<BodyRef> bodyRef(new BodyRef("RootPartRef", body));
    bodyRef->setNodeID(getNodeID() + "/RootPartRef");
    rootBodyRef = bodyRef;
    // Appending makes the root count in getBodyRefCount and be reachable by index; removing it
    // from the list still leaves rootBodyRef holding it.
    addBodyRef(bodyRef);
    return rootBodyRef;
}

boost::shared_ptr<Frame> Subsystem::getCGFrame() { return cgFrame; }
boost::shared_ptr<const Frame> Subsystem::getCGFrame() const { return cgFrame; }
boost::shared_ptr<Frame> Subsystem::getOriginFrame() { return originFrame; }
boost::shared_ptr<const Frame> Subsystem::getOriginFrame() const { return originFrame; }
void Subsystem::setCGFrame(boost::shared_ptr<Frame> frame) { cgFrame = frame; }
void Subsystem::setOriginFrame(boost::shared_ptr<Frame> frame) { originFrame = frame; }
bool Subsystem::getRigidFlag() const { return rigidFlag; }
void Subsystem::setRigidFlag(bool rigid) { rigidFlag = rigid; }

// Leaves the Transform base default-constructed; the other constructor supplies a 3x3 rotation, a
// translation and a scale.
SubsystemRef::SubsystemRef(const std::string &name, boost::shared_ptr<Subsystem> subsystem_)
    : VarnBase(name), subsystem(subsystem_) {}

SubsystemRef::SubsystemRef(const std::string &name, boost::shared_ptr<Subsystem> subsystem_,
                           const double rotation_[9], const double translation_[3], double scale_)
    : VarnBase(name), Transform(rotation_, translation_, scale_), subsystem(subsystem_) {}

SubsystemRef::SubsystemRef(const SubsystemRef &other) = default;
SubsystemRef &SubsystemRef::operator=(const SubsystemRef &other) = default;
SubsystemRef::~SubsystemRef() = default;

boost::shared_ptr<Subsystem> SubsystemRef::getSubsystem() { return subsystem; }
boost::shared_ptr<const Subsystem> SubsystemRef::getSubsystem() const { return subsystem; }

} // namespace modelcore
