/*
 * Holds a body's mass properties and their units, its file name, a material record and the frames
 * attached to it, plus a reference that places a shared body with a transform. Copying a body
 * gives the copy its own material record through copyMaterial, while the frames in links, cgFrame
 * and originFrame stay shared between the copies. addLink appends a frame and names a nameless one
 * from the body's counter, which starts at -1 so the first number handed out is 0. The prefetch
 * helpers walk the body and its links without changing anything in the body.
 */
#include "modelcore/body.hpp"

#include <algorithm>
#include <stdexcept>

#include "util/material_copy.hpp"
#include "util/prefetch.hpp"

namespace modelcore {

// The nine inertia values are copied out of the caller's array, and the material record is copied
// by copyMaterial rather than adopted, so the caller keeps its own record.
Body::Body(const std::string &name, double mass_, TavitMassUnit massUnits_,
           const double inertia_[9], TavitInertiaUnit inertiaUnits_, double volume_,
           TavitVolUnit volumeUnits_, double sArea_, TavitSAreaUnit sAreaUnits_,
           const std::string &fileName_, const tavit_vis_mat_prop *material)
    : VarnBase(name), massUnits(massUnits_), inertiaUnits(inertiaUnits_),
      volumeUnits(volumeUnits_), sAreaUnits(sAreaUnits_), mass(mass_), volume(volume_),
      sArea(sArea_), fileName(fileName_), autoNameCounter(-1), matProps(copyMaterial(material)) {
    std::copy(inertia_, inertia_ + 9, inertia);
}

// Links, cgFrame and originFrame are shared with other, not duplicated; only the material record
// is copied.
Body::Body(const Body &other)
    : VarnBase(other), massUnits(other.massUnits), inertiaUnits(other.inertiaUnits),
      volumeUnits(other.volumeUnits), sAreaUnits(other.sAreaUnits), mass(other.mass),
      volume(other.volume), sArea(other.sArea), fileName(other.fileName),
      links(other.links), cgFrame(other.cgFrame), originFrame(other.originFrame),
      autoNameCounter(other.autoNameCounter), matProps(copyMaterial(other.matProps.get())) {
    std::copy(other.inertia, other.inertia + 9, inertia);
}

Body &Body::operator=(const Body &other) {
    if (this == &other)
        return *this;
    // Copy the record first so a failed allocation leaves this body whole.
    std::unique_ptr<tavit_vis_mat_prop> material = copyMaterial(other.matProps.get());
    VarnBase::operator=(other);
    mass = other.mass;
    massUnits = other.massUnits;
    std::copy(other.inertia, other.inertia + 9, inertia);
    inertiaUnits = other.inertiaUnits;
    volume = other.volume;
    volumeUnits = other.volumeUnits;
    sArea = other.sArea;
    sAreaUnits = other.sAreaUnits;
    fileName = other.fileName;
    links = other.links;
    cgFrame = other.cgFrame;
    originFrame = other.originFrame;
    autoNameCounter = other.autoNameCounter;
    // The prepared copy is installed last, so the old record is released only after every other
    // member has been assigned.
    matProps = std::move(material);
    return *this;
}

Body::~Body() = default;

double Body::getMass() const { return mass; }
double Body::getVolume() const { return volume; }
double Body::getSArea() const { return sArea; }
TavitMassUnit Body::getMassUnits() const { return massUnits; }
TavitInertiaUnit Body::getInertiaUnits() const { return inertiaUnits; }
TavitVolUnit Body::getVolumeUnits() const { return volumeUnits; }
TavitSAreaUnit Body::getSAreaUnits() const { return sAreaUnits; }
const double *Body::getInertia() const { return inertia; }
const std::string &Body::getFileName() const { return fileName; }
const tavit_vis_mat_prop *Body::getMatProps() const { return matProps.get(); }
// The body keeps a copy, never the caller's record.
void Body::setMatProp(const tavit_vis_mat_prop *material) { matProps = copyMaterial(material); }

// An empty pointer is rejected before any change is made. Named frames keep their names and do not
// move the counter. For example, links added as named, unnamed, unnamed give the last two numbers
// 0 and 1, which setAutoName turns into CS1 and CS2.
void Body::addLink(boost::shared_ptr<Frame> frame) {
    if (!frame)
        throw std::invalid_argument("Body::addLink: empty frame");
    links.push_back(frame);
    if (frame->getName().empty()) {
        ++autoNameCounter;
        frame->setAutoName(static_cast<size_t>(autoNameCounter));
    }
}

size_t Body::getLinkCount() const { return links.size(); }

// An index at or past the link count gives an empty pointer instead of throwing.
boost::shared_ptr<Frame> Body::getLinkAt(size_t index) {
    if (index >= links.size())
        return boost::shared_ptr<Frame>();
    return links[index];
}
boost::shared_ptr<const Frame> Body::getLinkAt(size_t index) const {
    if (index >= links.size())
        return boost::shared_ptr<const Frame>();
    return links[index];
}

boost::shared_ptr<Frame> Body::getCGFrame() { return cgFrame; }
boost::shared_ptr<const Frame> Body::getCGFrame() const { return cgFrame; }
boost::shared_ptr<Frame> Body::getOriginFrame() { return originFrame; }
boost::shared_ptr<const Frame> Body::getOriginFrame() const { return originFrame; }
void Body::setCGFrame(boost::shared_ptr<Frame> frame) { cgFrame = std::move(frame); }
void Body::setOriginFrame(boost::shared_ptr<Frame> frame) { originFrame = std::move(frame); }
// Each linked frame is handed to prefetchShared in link order; the method is const and leaves the
// body unchanged.
void Body::prefetchLinks() const {
    for (const boost::shared_ptr<Frame> &link : links)
        prefetchShared(link.get());
}

// The Transform base is left to its default construction.
BodyRef::BodyRef(const std::string &name, boost::shared_ptr<Body> body_)
    : VarnBase(name), body(std::move(body_)) {}

BodyRef::BodyRef(const std::string &name, boost::shared_ptr<Body> body_,
                 const double rotation_[9], const double translation_[3], double scale_)
    : VarnBase(name), Transform(rotation_, translation_, scale_), body(std::move(body_)) {}

BodyRef::BodyRef(const BodyRef &other) = default;
BodyRef &BodyRef::operator=(const BodyRef &other) = default;
BodyRef::~BodyRef() = default;

boost::shared_ptr<Body> BodyRef::getBody() { return body; }
boost::shared_ptr<const Body> BodyRef::getBody() const { return body; }

// An empty body pointer is skipped.
void BodyRef::prefetchBody() const {
    if (body)
        prefetchWhole(body.get());
}

// Passes on to the body's own link prefetch, and does nothing when there is no body.
void BodyRef::prefetchBodyLinks() const {
    if (body)
        body->prefetchLinks();
}

} // namespace modelcore
