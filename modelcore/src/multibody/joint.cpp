/*
 * Builds joints between two ends, each a Body or a Ground, and stores them as a base and a
 * follower frame reference plus a list of primitives. The main constructor checks its arguments,
 * names the joint "base--follower", takes a new frame from the model for a body end or reuses a
 * ground's own frame, places each frame, and wraps both frames in FrameRefs that share one
 * allocation. The factory functions add primitives and set the type: a weld gets one weld
 * primitive with both ends at one point, and a six-freedom joint gets three prismatic primitives
 * and a spherical one. addMassLessConnectorPrims picks a pair of primitives by connector kind. The
 * factories hand ownership of a raw pointer to the caller.
 */
#include "modelcore/joint.hpp"

#include <memory>
#include <stdexcept>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "modelcore/body.hpp"
#include "modelcore/enum_strings.hpp"
#include "modelcore/ground.hpp"
#include "modelcore/varn_model.hpp"
#include "util/autogen_id.hpp"

namespace modelcore {
namespace {

const char *const kWorld = "WORLD";

// Asked of the raw pointer: a cast to a shared pointer would count a
// further owner up and down for nothing.
bool isBody(const boost::shared_ptr<VarnBase> &end) {
    return dynamic_cast<const Body *>(end.get()) != nullptr;
}

bool isGround(const boost::shared_ptr<VarnBase> &end) {
    return dynamic_cast<const Ground *>(end.get()) != nullptr;
}

/// Rejects, before anything is attached, what the constructor cannot join.
void checkJointArguments(const boost::shared_ptr<VarnModel> &model,
                         const boost::shared_ptr<VarnBase> &base,
                         const boost::shared_ptr<VarnBase> &follower,
                         const double *basePosition, const double *followerPosition) {
    for (const auto *end : {&base, &follower})
        if (!isBody(*end) && !isGround(*end))
            throw std::invalid_argument("Joint: an end is neither a Body nor a Ground");
    // Only body ends take a frame id from the model, so two grounds can be joined without a model.
    if (!model && (isBody(base) || isBody(follower)))
        throw std::invalid_argument("Joint: a body end needs a model");
    if (basePosition == nullptr || followerPosition == nullptr)
        throw std::invalid_argument("Joint: missing end position");
}

/// The two end references of a joint made from its ends: they live and die together.
struct EndRefs {
    EndRefs(boost::shared_ptr<Frame> baseEnd, boost::shared_ptr<Frame> followerEnd)
        : base(std::move(baseEnd)), follower(std::move(followerEnd)) {}
    FrameRef base;
    FrameRef follower;
};

} // namespace

// The axis given to primitives that carry no direction of their own, here the weld and the
// spherical one.
const double Joint::varnNullAxis[3] = {1.0, 1.0, 1.0};

Joint::Joint(boost::shared_ptr<VarnModel> model, boost::shared_ptr<VarnBase> base,
             boost::shared_ptr<VarnBase> follower, const double *basePosition,
             const double *followerPosition, TavitLengthUnit units, std::string nodeID)
    : type(TAVIT_JOINT_SIMPLE) {
    // This runs before attachEndFrame adds links to bodies or asks the model for frame ids, so a
    // rejected joint leaves both untouched.
    checkJointArguments(model, base, follower, basePosition, followerPosition);
    std::string name = composeName(base, follower);
    setName(name);
    boost::shared_ptr<Frame> baseEnd = attachEndFrame(model.get(), base, units, nodeID);
    boost::shared_ptr<Frame> followerEnd = attachEndFrame(model.get(), follower, units, nodeID);
    // When both ends are the same ground, both calls return its one frame, so the follower
    // position written second overwrites the base position.
    baseEnd->setPosition(basePosition);
    followerEnd->setPosition(followerPosition);
    // Both references in one block, each handed out as an owner of the block.
    boost::shared_ptr<EndRefs> ends =
        boost::make_shared<EndRefs>(std::move(baseEnd), std::move(followerEnd));
    // If a caller keeps only the follower pointer, the base reference stays alive as part of the
    // same block.
    baseFrame = boost::shared_ptr<FrameRef>(ends, &ends->base);
    followerFrame = boost::shared_ptr<FrameRef>(ends, &ends->follower);
    // nodeID is moved only here, after both attachEndFrame calls have read it.
    setNodeID(std::move(nodeID));
}

// Adopts existing references as given: no checks, no new frames and no composed name.
Joint::Joint(const std::string &name, boost::shared_ptr<FrameRef> base,
             boost::shared_ptr<FrameRef> follower, std::string nodeID)
    : VarnBase(name), baseFrame(std::move(base)), followerFrame(std::move(follower)),
      type(TAVIT_JOINT_SIMPLE) {
    setNodeID(std::move(nodeID));
}

Joint::Joint(const Joint &other) = default;
Joint &Joint::operator=(const Joint &other) = default;
Joint::~Joint() = default;

// Reserves the exact length so the three appends never reallocate; for example, ends named A and
// Plate give A--Plate.
std::string Joint::composeName(const boost::shared_ptr<VarnBase> &base,
                               const boost::shared_ptr<VarnBase> &follower) {
    std::string name;
    name.reserve(base->getName().size() + 2 + follower->getName().size());
    name.append(base->getName()).append("--").append(follower->getName());
    return name;
}

boost::shared_ptr<Frame> Joint::attachEndFrame(VarnModel *model,
                                               const boost::shared_ptr<VarnBase> &end,
                                               TavitLengthUnit units, const std::string &nodeID) {
    // The frame's node id is derived by autogenNodeID from the joint's node id and the end's node
    // id.
    std::string frameNodeID = autogenNodeID(nodeID, end->getNodeID());
    // A body end gets a fresh nameless frame, numbered by the body's counter in addLink, with the
    // body as its parent.
    if (boost::shared_ptr<Body> body = boost::dynamic_pointer_cast<Body>(end)) {
        boost::shared_ptr<Frame> frame =
            boost::make_shared<Frame>(std::string(), model->getNextFrameId(), units);
        body->addLink(frame);
        frame->setParent(body);
        frame->setNodeID(std::move(frameNodeID));
        return frame;
    }
    // A ground lends its own frame.
    boost::shared_ptr<Ground> ground = boost::dynamic_pointer_cast<Ground>(end);
    boost::shared_ptr<Frame> frame = ground->getFrame();
    frame->setParent(ground);
    frame->setNodeID(std::move(frameNodeID));
    return frame;
}

boost::shared_ptr<FrameRef> Joint::getBaseFrame() const { return baseFrame; }
boost::shared_ptr<FrameRef> Joint::getFollowerFrame() const { return followerFrame; }
size_t Joint::getPrimitiveCount() const { return primitives.size(); }

// An index at or past the primitive count gives an empty pointer.
boost::shared_ptr<Primitive> Joint::getPrimitiveAt(size_t index) {
    if (index >= primitives.size())
        return boost::shared_ptr<Primitive>();
    return primitives[index];
}
boost::shared_ptr<const Primitive> Joint::getPrimitiveAt(size_t index) const {
    if (index >= primitives.size())
        return boost::shared_ptr<const Primitive>();
    return primitives[index];
}

void Joint::addPrimitive(boost::shared_ptr<Primitive> primitive) {
    primitives.push_back(std::move(primitive));
}

void Joint::addPrimitive(TavitPrimType primType, const double axis[3],
                         const std::string &refFrame) {
    primitives.push_back(boost::make_shared<Primitive>(primType, axis, refFrame));
}

void Joint::addMassLessConnectorPrims(TavitJointType kind, const double axis1[3],
                                      const std::string &refFrame1, const double axis2[3],
                                      const std::string &refFrame2) {
    // Any kind not listed keeps two revolute primitives. For example, RS gives revolute then
    // spherical, and PS gives prismatic then spherical. The joint type becomes the generic
    // connector type, not the kind passed in.
    TavitPrimType first = TAVIT_PRIM_REVOLUTE;
    TavitPrimType second = TAVIT_PRIM_REVOLUTE;
    switch (kind) {
    case TAVIT_JOINT_MASSLESS_CONNECTOR_RS:
        second = TAVIT_PRIM_SPHERICAL;
        break;
    case TAVIT_JOINT_MASSLESS_CONNECTOR_SS:
        first = second = TAVIT_PRIM_SPHERICAL;
        break;
    case TAVIT_JOINT_MASSLESS_CONNECTOR_PS:
        first = TAVIT_PRIM_PRISMATIC;
        second = TAVIT_PRIM_SPHERICAL;
        break;
    default:
        break;
    }
    addPrimitive(first, axis1, refFrame1);
    addPrimitive(second, axis2, refFrame2);
    type = TAVIT_JOINT_MASSLESS_CONNECTOR;
}

TavitJointType Joint::getType() const { return type; }
void Joint::setType(TavitJointType type_) { type = type_; }
void Joint::setType(std::string text) { type = util::fromStrToJointType(text); }
std::string Joint::getTypeName() const { return util::fromJointTypeToStr(type); }
const std::string &Joint::getStatus() const { return status; }
void Joint::setStatus(const std::string &status_) { status = status_; }

Joint *Joint::varnCreateWeldJoint(boost::shared_ptr<VarnModel> model,
                                  boost::shared_ptr<VarnBase> base,
                                  boost::shared_ptr<VarnBase> follower,
                                  const double *basePosition, const double *followerPosition,
                                  TavitLengthUnit units, std::string nodeID) {
    // Both ends sit where the body is, preferring the base end.
    const double *position =
        (!isBody(base) && isBody(follower)) ? followerPosition : basePosition;
    // Both ends get the same point: a ground base with a body follower uses followerPosition
    // twice, and every other pair uses basePosition twice. The unique_ptr frees the joint if a
    // later step throws.
    std::unique_ptr<Joint> joint(
        new Joint(model, base, follower, position, position, units, std::move(nodeID)));
    // The weld primitive takes the null axis in the world frame.
    joint->addPrimitive(TAVIT_PRIM_WELD, varnNullAxis, kWorld);
    joint->type = TAVIT_JOINT_WELD;
    return joint.release();
}

Joint *Joint::varnCreateSixDOFJoint(boost::shared_ptr<VarnModel> model,
                                    boost::shared_ptr<VarnBase> base,
                                    boost::shared_ptr<VarnBase> follower,
                                    const double *basePosition, const double *followerPosition,
                                    TavitLengthUnit units, std::string nodeID) {
    static const double kAxes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::unique_ptr<Joint> joint(
        new Joint(model, base, follower, basePosition, followerPosition, units, std::move(nodeID)));
    // One prismatic primitive along each unit axis, then a spherical one, leaves all six freedoms
    // free.
    for (const auto &axis : kAxes)
        joint->addPrimitive(TAVIT_PRIM_PRISMATIC, axis, kWorld);
    joint->addPrimitive(TAVIT_PRIM_SPHERICAL, varnNullAxis, kWorld);
    joint->type = TAVIT_JOINT_SIMPLE;
    return joint.release();
}

} // namespace modelcore
