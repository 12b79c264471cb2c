#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/shared_ptr.hpp>

#include "modelcore/export.hpp"
#include "modelcore/frame.hpp"
#include "modelcore/tavit_types.hpp"
#include "modelcore/transform.hpp"
#include "modelcore/varn_base.hpp"

namespace modelcore {

/// A rigid body: mass properties, geometry file, optional visual material and
/// the frames attached to it (its links).
class MODELCORE_API Body : public VarnBase {
public:
    Body(const std::string &name, double mass, TavitMassUnit massUnits, const double inertia[9],
         TavitInertiaUnit inertiaUnits, double volume, TavitVolUnit volumeUnits, double sArea,
         TavitSAreaUnit sAreaUnits, const std::string &fileName,
         const tavit_vis_mat_prop *material);
    /// The copy gets its own material record and shares the frames.
    Body(const Body &other);
    Body &operator=(const Body &other);
    ~Body() override;

    double getMass() const;
    double getVolume() const;
    double getSArea() const;
    TavitMassUnit getMassUnits() const;
    TavitInertiaUnit getInertiaUnits() const;
    TavitVolUnit getVolumeUnits() const;
    TavitSAreaUnit getSAreaUnits() const;
    /// The nine inertia values in the order they were given.
    const double *getInertia() const;
    const std::string &getFileName() const;
    /// The body's own material record, or null.
    const tavit_vis_mat_prop *getMatProps() const;
    /// Keeps a copy of the material, or none for null.
    void setMatProp(const tavit_vis_mat_prop *material);

    /// Attaches a frame, naming it CS<n> when it has no name yet.
    /// Throws std::invalid_argument for an empty frame.
    void addLink(boost::shared_ptr<Frame> frame);
    size_t getLinkCount() const;
    /// The link at the index; empty when the index is not below the count.
    boost::shared_ptr<Frame> getLinkAt(size_t index);
    boost::shared_ptr<const Frame> getLinkAt(size_t index) const;
    boost::shared_ptr<Frame> getCGFrame();
    boost::shared_ptr<const Frame> getCGFrame() const;
    boost::shared_ptr<Frame> getOriginFrame();
    boost::shared_ptr<const Frame> getOriginFrame() const;
    /// Replaces the CG frame; does not link it.
    void setCGFrame(boost::shared_ptr<Frame> frame);
    /// Replaces the origin frame; does not link it.
    void setOriginFrame(boost::shared_ptr<Frame> frame);
    /// Starts fetching the frames' reference counts into the cache, ahead of
    /// releasing the body in a walk over many.
    void prefetchLinks() const;

    /// Reads one body element with its frames.
    static boost::shared_ptr<Body> readFromXMLElement(xercesc::DOMElement *element,
                                                      ReadHelper &helper);
    /// A new "Body" element.
    xercesc::DOMElement *writeToXMLElement(xercesc::DOMDocument *doc) const;

private:
    // Units side by side, so that no value leaves a gap after its unit.
    TavitMassUnit massUnits;
    TavitInertiaUnit inertiaUnits;
    TavitVolUnit volumeUnits;
    TavitSAreaUnit sAreaUnits;
    double mass;
    double inertia[9];
    double volume;
    double sArea;
    std::string fileName;
    // Held in place: a converted body carries its CG and origin frames and
    // mostly one or two joint ends, so nearly no body allocates a list.
    boost::container::small_vector<boost::shared_ptr<Frame>, 4> links;
    boost::shared_ptr<Frame> cgFrame;
    boost::shared_ptr<Frame> originFrame;
    int64_t autoNameCounter;
    std::unique_ptr<tavit_vis_mat_prop> matProps;
};

/// The placement of a body in a subsystem.
class MODELCORE_API BodyRef : public VarnBase, public Transform {
public:
    /// Identity placement.
    BodyRef(const std::string &name, boost::shared_ptr<Body> body);
    BodyRef(const std::string &name, boost::shared_ptr<Body> body, const double rotation[9],
            const double translation[3], double scale);
    BodyRef(const BodyRef &other);
    BodyRef &operator=(const BodyRef &other);
    ~BodyRef() override;

    boost::shared_ptr<Body> getBody();
    boost::shared_ptr<const Body> getBody() const;
    /// Starts fetching the body into the cache, ahead of releasing it in a
    /// walk over many.
    void prefetchBody() const;
    /// The body's prefetchLinks, once the body has been fetched.
    void prefetchBodyLinks() const;

private:
    boost::shared_ptr<Body> body;
};

} // namespace modelcore
