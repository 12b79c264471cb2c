// "tavimport.Joint": joints between bodies and grounds, their primitives, type and status.

#include "classes/binding.hpp"

namespace modelcore_hostif {
namespace {

using modelcore::Joint;
using modelcore::VarnBase;
namespace util = modelcore::util;

/// The seven arguments that the constructor and both factories share, converted in order.
struct JointEnds {
  // Arguments 0 to 2 are converted in the member-initializer list and 3 to 6 in the body. Members
  // initialize in declaration order, so model, base and follower are also read in argument order.
  explicit JointEnds(Call& call)
      : model(call.getObject<modelcore::VarnModel>(0)),
        base(call.getObject<VarnBase>(1)),
        follower(call.getObject<VarnBase>(2)) {
    call.getDoubleData(3, basePosition, 3, 1);
    call.getDoubleData(4, followerPosition, 3, 1);
    // The length-unit text becomes a TavitLengthUnit through util::fromStrToLengthUnit, so the
    // TAVIT_LENGTH_M default on the member is replaced whenever construction finishes.
    units = call.converted(5, util::fromStrToLengthUnit);
    nodeID = call.toStdString(6);
  }
  boost::shared_ptr<modelcore::VarnModel> model;
  boost::shared_ptr<VarnBase> base;
  boost::shared_ptr<VarnBase> follower;
  // Both stay null until the constructor fills them from arguments 3 and 4.
  const double* basePosition = nullptr;
  const double* followerPosition = nullptr;
  TavitLengthUnit units = TAVIT_LENGTH_M;
  std::string nodeID;
};

// Reads its arguments through JointEnds, like both factories, so all three rows take the same
// seven arguments in the same order.
void construct(Call& call) {
  JointEnds a(call);
  call.attachPayload(newPayload<Joint>(a.model, a.base, a.follower, a.basePosition, a.followerPosition, a.units,
                                       a.nodeID));
}

void createWeldJoint(Call& call) {
  JointEnds a(call);
  // The factory's joint is owned before anything else can raise.
  boost::shared_ptr<Joint> joint(
      Joint::varnCreateWeldJoint(a.model, a.base, a.follower, a.basePosition, a.followerPosition, a.units, a.nodeID));
  call.wrapObject(joint, 0, call.getOutputType(0));
}

// Works like createWeldJoint but calls varnCreateSixDOFJoint. The result is again held by a
// shared_ptr before it is wrapped as output 0.
void createSixDOFJoint(Call& call) {
  JointEnds a(call);
  boost::shared_ptr<Joint> joint(Joint::varnCreateSixDOFJoint(a.model, a.base, a.follower, a.basePosition,
                                                              a.followerPosition, a.units, a.nodeID));
  call.wrapObject(joint, 0, call.getOutputType(0));
}

// Overload 0 of addPrimitive: argument 0 is the joint and argument 1 an existing Primitive.
// addPrimitiveOfType builds the primitive from its parts instead.
void addPrimitive(Call& call) {
  auto own = call.self<Joint>();
  own->addPrimitive(call.getObject<modelcore::Primitive>(1));
}

// Overload 1 of addPrimitive converts the type text in argument 1, reads the axis vector from
// argument 2 and passes the reference-frame text from argument 3.
void addPrimitiveOfType(Call& call) {
  auto own = call.self<Joint>();
  const TavitPrimType type = call.converted(1, util::fromStrToPrimType);
  const double* axis = nullptr;
  call.getDoubleData(2, axis, 3, 1);
  own->addPrimitive(type, axis, call.toStdString(3));
}

void getPrimitiveCount(Call& call) {
  // The count is narrowed with static_cast to the int32 output that the row declares.
  call.outInt32(static_cast<std::int32_t>(call.self<Joint>()->getPrimitiveCount()), 0);
}

void getPrimitiveAt(Call& call) {
  auto own = call.self<Joint>();
  // The index is read as an unsigned 32-bit value from argument 1 and passed to getPrimitiveAt
  // with no range check in this handler.
  call.wrapObject(own->getPrimitiveAt(call.uint32(1)), 0, call.getOutputType(0));
}

// The joint type enum is returned as text through the call's converter, the reverse of the
// util::fromStrToJointType conversion that setType applies.
void getType(Call& call) { call.fromJointTypeToArray(call.self<Joint>()->getType(), 0); }

// Overload 0 converts the text to a joint type enum before setting it. setTypeText, overload 1,
// passes the raw string to the string form of Joint::setType instead.
void setType(Call& call) {
  auto own = call.self<Joint>();
  own->setType(call.converted(1, util::fromStrToJointType));
}

void setTypeText(Call& call) {
  auto own = call.self<Joint>();
  own->setType(call.toStdString(1));
}

void getStatus(Call& call) { call.toCharArray(call.self<Joint>()->getStatus(), 0); }

void setStatus(Call& call) {
  auto own = call.self<Joint>();
  own->setStatus(call.toStdString(1));
}

void getTypeName(Call& call) { call.toCharArray(call.self<Joint>()->getTypeName(), 0); }

// Reads five arguments after the joint, in this order: the connector kind, the first axis, the
// first reference-frame text, the second axis and the second reference-frame text.
void addMassLessConnectorPrims(Call& call) {
  auto own = call.self<Joint>();
  const TavitJointType kind = call.converted(1, util::fromStrToJointType);
  const double* firstAxis = nullptr;
  call.getDoubleData(2, firstAxis, 3, 1);
  const std::string firstRefFrame = call.toStdString(3);
  const double* secondAxis = nullptr;
  call.getDoubleData(4, secondAxis, 3, 1);
  own->addMassLessConnectorPrims(kind, firstAxis, firstRefFrame, secondAxis, call.toStdString(5));
}

// Both frame getters wrap their result with output 0's declared type, which both rows give as
// FrameRef.
void getBaseFrame(Call& call) { call.wrapObject(call.self<Joint>()->getBaseFrame(), 0, call.getOutputType(0)); }
void getFollowerFrame(Call& call) { call.wrapObject(call.self<Joint>()->getFollowerFrame(), 0, call.getOutputType(0)); }

// Holds the input types of the seven JointEnds arguments, in the order its constructor reads them.
// The constructor row and both factory rows share it.
constexpr std::array<const char*, 10> jointEnds = {t::VarnModel, t::VarnBase, t::VarnBase, t::vector,
                                                   t::vector,    t::text,     t::text};

struct JointBinding {
  using Element = Joint;
  static constexpr const char* shortName = "Joint";
  static constexpr const char* name = t::Joint;
  static constexpr const char* description = "This is the COSClassInfo class for the C++ class : Joint";
  static constexpr bool hasSuperclass = true;
  // Each row gives the host name, the overload number, the kind, the input types, the output
  // types, a number and the handler. The two addPrimitive rows, and likewise the two setType rows,
  // are told apart only by overload number.
  static constexpr MethodRow methods[] = {
      {"Joint", 0, constructor, jointEnds, {t::Joint}, 1, construct},
      {"varnCreateWeldJoint", 0, statik, jointEnds, {t::Joint}, 1, createWeldJoint},
      {"varnCreateSixDOFJoint", 0, statik, jointEnds, {t::Joint}, 1, createSixDOFJoint},
      {"addPrimitive", 0, instance, {t::Joint, t::Primitive}, {}, 0, addPrimitive},
      {"addPrimitive", 1, instance, {t::Joint, t::text, t::vector, t::text}, {}, 0, addPrimitiveOfType},
      {"getPrimitiveCount", 0, instance, {t::Joint}, {t::int32}, 1, getPrimitiveCount},
      {"getPrimitiveAt", 0, instance, {t::Joint, t::uint32}, {t::Primitive}, 1, getPrimitiveAt},
      {"getType", 0, instance, {t::Joint}, {t::text}, 1, getType},
      {"setType", 0, instance, {t::Joint, t::text}, {}, 0, setType},
      {"setType", 1, instance, {t::Joint, t::text}, {}, 0, setTypeText},
      {"getStatus", 0, instance, {t::Joint}, {t::text}, 1, getStatus},
      {"setStatus", 0, instance, {t::Joint, t::text}, {}, 0, setStatus},
      {"getTypeName", 0, instance, {t::Joint}, {t::text}, 1, getTypeName},
      {"addMassLessConnectorPrims", 0, instance, {t::Joint, t::text, t::vector, t::text, t::vector, t::text}, {}, 0,
       addMassLessConnectorPrims},
      {"getBaseFrame", 0, instance, {t::Joint}, {t::FrameRef}, 1, getBaseFrame},
      {"getFollowerFrame", 0, instance, {t::Joint}, {t::FrameRef}, 1, getFollowerFrame},
  };
};

// Each entry mirrors one methods row: the middle number is the row's overload and the last its
// position, so entries 3 and 4 are the two addPrimitive overloads.
TAVIM_METHOD_INFO(Joint, Joint, 0, 0);
TAVIM_METHOD_INFO(Joint, VarnCreateWeldJoint, 0, 1);
TAVIM_METHOD_INFO(Joint, VarnCreateSixDOFJoint, 0, 2);
TAVIM_METHOD_INFO(Joint, AddPrimitive, 0, 3);
TAVIM_METHOD_INFO(Joint, AddPrimitive, 1, 4);
TAVIM_METHOD_INFO(Joint, GetPrimitiveCount, 0, 5);
TAVIM_METHOD_INFO(Joint, GetPrimitiveAt, 0, 6);
TAVIM_METHOD_INFO(Joint, GetType, 0, 7);
TAVIM_METHOD_INFO(Joint, SetType, 0, 8);
TAVIM_METHOD_INFO(Joint, SetType, 1, 9);
TAVIM_METHOD_INFO(Joint, GetStatus, 0, 10);
TAVIM_METHOD_INFO(Joint, SetStatus, 0, 11);
TAVIM_METHOD_INFO(Joint, GetTypeName, 0, 12);
TAVIM_METHOD_INFO(Joint, AddMassLessConnectorPrims, 0, 13);
TAVIM_METHOD_INFO(Joint, GetBaseFrame, 0, 14);
TAVIM_METHOD_INFO(Joint, GetFollowerFrame, 0, 15);

}  // namespace

using JointCCI = BoundClassInfo<JointBinding>;

// Returns a new class-info object for Joint on every call.
TavimCCI* create_jointcci() { return new JointCCI(); }

}  // namespace modelcore_hostif
