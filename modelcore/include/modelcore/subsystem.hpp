#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "modelcore/body.hpp"
#include "modelcore/export.hpp"
#include "modelcore/frame.hpp"
#include "modelcore/ground.hpp"
#include "modelcore/joint.hpp"
#include "modelcore/tavit_types.hpp"
#include "modelcore/transform.hpp"
#include "modelcore/varn_base.hpp"

namespace modelcore {

/// One level of the multibody tree: placed bodies, grounds, joints, placed
/// nested subsystems and connection ports, with an optional root body.
class MODELCORE_API Subsystem : public VarnBase {
public:
    explicit Subsystem(const std::string &name);
    Subsystem(const Subsystem &other);
    Subsystem &operator=(const Subsystem &other);
    ~Subsystem() override;

    // The adders append without checks and leave the element unchanged.
    void addBodyRef(boost::shared_ptr<BodyRef> bodyRef);
    void addPort(boost::shared_ptr<FrameRef> port);
    void addGround(boost::shared_ptr<Ground> ground);
    void addJoint(boost::shared_ptr<Joint> joint);
    void addSubsystemRef(boost::shared_ptr<SubsystemRef> subsystemRef);

    size_t getBodyRefCount() const;
    size_t getPortCount() const;
    size_t getGroundCount() const;
    size_t getJointCount() const;
    size_t getSubsystemRefCount() const;

    // Reads by index give an empty owner when the index is not below the count.
    boost::shared_ptr<BodyRef> getBodyRefAt(size_t index);
    boost::shared_ptr<const BodyRef> getBodyRefAt(size_t index) const;
    boost::shared_ptr<FrameRef> getPortAt(size_t index);
    boost::shared_ptr<const FrameRef> getPortAt(size_t index) const;
    boost::shared_ptr<Ground> getGroundAt(size_t index);
    boost::shared_ptr<const Ground> getGroundAt(size_t index) const;
    boost::shared_ptr<Joint> getJointAt(size_t index);
    boost::shared_ptr<const Joint> getJointAt(size_t index) const;
    boost::shared_ptr<SubsystemRef> getSubsystemRefAt(size_t index);
    boost::shared_ptr<const SubsystemRef> getSubsystemRefAt(size_t index) const;

    // Removing erases one entry (later entries move down); an index not below
    // the count does nothing. The root body reference stays as it is.
    void removeBodyRef(size_t index);
    void removeGround(size_t index);
    void removeJoint(size_t index);
    void removeSubsystemRef(size_t index);

    /// The root body reference, possibly empty.
    boost::shared_ptr<BodyRef> getRootBodyRef();
    boost::shared_ptr<const BodyRef> getRootBodyRef() const;
    /// The root body reference, made with a massless "RootPart" body on the
    /// first call; later calls ignore their units.
    boost::shared_ptr<BodyRef> getOrCreateRootBodyRef(TavitMassUnit massUnits,
                                                      TavitInertiaUnit inertiaUnits,
                                                      TavitVolUnit volumeUnits,
                                                      TavitSAreaUnit sAreaUnits);

    boost::shared_ptr<Frame> getCGFrame();
    boost::shared_ptr<const Frame> getCGFrame() const;
    boost::shared_ptr<Frame> getOriginFrame();
    boost::shared_ptr<const Frame> getOriginFrame() const;
    void setCGFrame(boost::shared_ptr<Frame> frame);
    void setOriginFrame(boost::shared_ptr<Frame> frame);
    /// True for a subsystem standing for rigidly connected bodies.
    bool getRigidFlag() const;
    void setRigidFlag(bool rigid);

    /// Reads one subsystem element with its contents.
    static boost::shared_ptr<Subsystem> readFromXMLElement(xercesc::DOMElement *element,
                                                           ReadHelper &helper);
    /// A new "Subsystem" element.
    xercesc::DOMElement *writeToXMLElement(xercesc::DOMDocument *doc) const;
    /// Appends the subsystem's lists to target.
    void writeIntoXMLElement(xercesc::DOMElement *target, xercesc::DOMDocument *doc) const;

private:
    std::vector<boost::shared_ptr<BodyRef>> bodyRefs;
    std::vector<boost::shared_ptr<FrameRef>> ports;
    std::vector<boost::shared_ptr<Ground>> grounds;
    std::vector<boost::shared_ptr<Joint>> joints;
    std::vector<boost::shared_ptr<SubsystemRef>> subsystemRefs;
    boost::shared_ptr<BodyRef> rootBodyRef;
    boost::shared_ptr<Frame> cgFrame;
    boost::shared_ptr<Frame> originFrame;
    bool rigidFlag;
};

/// The placement of a subsystem inside another.
class MODELCORE_API SubsystemRef : public VarnBase, public Transform {
public:
    /// Identity placement.
    SubsystemRef(const std::string &name, boost::shared_ptr<Subsystem> subsystem);
    SubsystemRef(const std::string &name, boost::shared_ptr<Subsystem> subsystem,
                 const double rotation[9], const double translation[3], double scale);
    SubsystemRef(const SubsystemRef &other);
    SubsystemRef &operator=(const SubsystemRef &other);
    ~SubsystemRef() override;

    boost::shared_ptr<Subsystem> getSubsystem();
    boost::shared_ptr<const Subsystem> getSubsystem() const;

private:
    boost::shared_ptr<Subsystem> subsystem;
};

} // namespace modelcore
