#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/shared_ptr.hpp>

#include "modelcore/export.hpp"
#include "modelcore/frame.hpp"
#include "modelcore/primitive.hpp"
#include "modelcore/tavit_types.hpp"
#include "modelcore/varn_base.hpp"

namespace modelcore {

/// Connects a base frame and a follower frame and describes the motion
/// between them as an ordered list of primitives.
class MODELCORE_API Joint : public VarnBase {
public:
    /// Axis of weld and spherical primitives, whose axis has no meaning.
    static const double varnNullAxis[3];

    /// Joins two bodies or grounds, attaching a new frame to each body end
    /// (ground ends lend their own frame) at the given positions. Throws
    /// std::invalid_argument for an end that is neither a Body nor a Ground,
    /// for a null position, or for a body end without a model.
    Joint(boost::shared_ptr<VarnModel> model, boost::shared_ptr<VarnBase> base,
          boost::shared_ptr<VarnBase> follower, const double *basePosition,
          const double *followerPosition, TavitLengthUnit units, std::string nodeID);
    Joint(const Joint &other);
    Joint &operator=(const Joint &other);
    ~Joint() override;

    boost::shared_ptr<FrameRef> getBaseFrame() const;
    boost::shared_ptr<FrameRef> getFollowerFrame() const;
    size_t getPrimitiveCount() const;
    /// The primitive at the index; empty when the index is not below the count.
    boost::shared_ptr<Primitive> getPrimitiveAt(size_t index);
    boost::shared_ptr<const Primitive> getPrimitiveAt(size_t index) const;
    /// Appends the primitive itself (shared, not copied).
    void addPrimitive(boost::shared_ptr<Primitive> primitive);
    /// Appends a new primitive of the type.
    void addPrimitive(TavitPrimType type, const double axis[3], const std::string &refFrame);
    /// Appends the two primitives of a massless connector of the kind and
    /// makes the joint a "MasslessConnector".
    void addMassLessConnectorPrims(TavitJointType kind, const double axis1[3],
                                   const std::string &refFrame1, const double axis2[3],
                                   const std::string &refFrame2);
    TavitJointType getType() const;
    void setType(TavitJointType type);
    /// Sets the type whose text this is (0 when none).
    void setType(std::string text);
    /// The text of the type, which names the joint's file element.
    std::string getTypeName() const;
    const std::string &getStatus() const;
    void setStatus(const std::string &status);

    /// A new weld joint owned by the caller; both ends sit at one position.
    static Joint *varnCreateWeldJoint(boost::shared_ptr<VarnModel> model,
                                      boost::shared_ptr<VarnBase> base,
                                      boost::shared_ptr<VarnBase> follower,
                                      const double *basePosition, const double *followerPosition,
                                      TavitLengthUnit units, std::string nodeID);
    /// A new six-degree-of-freedom joint owned by the caller.
    static Joint *varnCreateSixDOFJoint(boost::shared_ptr<VarnModel> model,
                                        boost::shared_ptr<VarnBase> base,
                                        boost::shared_ptr<VarnBase> follower,
                                        const double *basePosition,
                                        const double *followerPosition, TavitLengthUnit units,
                                        std::string nodeID);

    /// Reads one joint element with its ends and primitives; the caller sets the type.
    static boost::shared_ptr<Joint> readFromXMLElement(xercesc::DOMElement *element,
                                                       ReadHelper &helper);
    /// A new element named by the joint's type text.
    xercesc::DOMElement *writeToXMLElement(xercesc::DOMDocument *doc) const;

private:
    /// The reader's constructor: the given ends, no primitives, type 1.
    Joint(const std::string &name, boost::shared_ptr<FrameRef> base,
          boost::shared_ptr<FrameRef> follower, std::string nodeID);

    /// "<base name>--<follower name>".
    static std::string composeName(const boost::shared_ptr<VarnBase> &base,
                                   const boost::shared_ptr<VarnBase> &follower);
    /// The frame an end lends to the joint, attached and identified.
    static boost::shared_ptr<Frame> attachEndFrame(VarnModel *model,
                                                   const boost::shared_ptr<VarnBase> &end,
                                                   TavitLengthUnit units,
                                                   const std::string &nodeID);

    boost::shared_ptr<FrameRef> baseFrame;
    boost::shared_ptr<FrameRef> followerFrame;
    // Held in place: most joints have a single primitive.
    boost::container::small_vector<boost::shared_ptr<Primitive>, 1> primitives;
    TavitJointType type;
    std::string status;
};

} // namespace modelcore
