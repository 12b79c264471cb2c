// "tavimport.Joint": joints between bodies and grounds, their primitives, type and status.

#include "classes/binding.hpp"

namespace modelcore_hostif {
namespace {

using modelcore::Joint;
using modelcore::VarnBase;
namespace util = modelcore::util;

/// The seven arguments that the constructor and both factories share, converted in order.
struct JointEnds {
  explicit JointEnds(Call& call)
      : model(call.object<modelcore::VarnModel>(0)),
        base(call.object<VarnBase>(1)),
        follower(call.object<VarnBase>(2)),
        basePosition(call.vector(3)),
        followerPosition(call.vector(4)),
        units(call.converted(5, util::fromStrToLengthUnit)),
        nodeID(call.text(6)) {}
  boost::shared_ptr<modelcore::VarnModel> model;
  boost::shared_ptr<VarnBase> base;
  boost::shared_ptr<VarnBase> follower;
  const double* basePosition;
  const double* followerPosition;
  TavitLengthUnit units;
  std::string nodeID;
};

void construct(Call& call) {
  JointEnds a(call);
  call.attach(boost::make_shared<Joint>(a.model, a.base, a.follower, a.basePosition, a.followerPosition, a.units,
                                        a.nodeID));
}

void createWeldJoint(Call& call) {
  JointEnds a(call);
  // The factory's joint is owned before anything else can raise.
  boost::shared_ptr<Joint> joint(
      Joint::varnCreateWeldJoint(a.model, a.base, a.follower, a.basePosition, a.followerPosition, a.units, a.nodeID));
  call.outObject(joint);
}

void createSixDOFJoint(Call& call) {
  JointEnds a(call);
  boost::shared_ptr<Joint> joint(Joint::varnCreateSixDOFJoint(a.model, a.base, a.follower, a.basePosition,
                                                              a.followerPosition, a.units, a.nodeID));
  call.outObject(joint);
}

void addPrimitive(Call& call) {
  auto own = call.self<Joint>();
  own->addPrimitive(call.object<modelcore::Primitive>(1));
}

void addPrimitiveOfType(Call& call) {
  auto own = call.self<Joint>();
  const TavitPrimType type = call.converted(1, util::fromStrToPrimType);
  const double* axis = call.vector(2);
  own->addPrimitive(type, axis, call.text(3));
}

void getPrimitiveCount(Call& call) {
  call.outInt32(static_cast<std::int32_t>(call.self<Joint>()->getPrimitiveCount()));
}

void getPrimitiveAt(Call& call) {
  auto own = call.self<Joint>();
  call.outObject(own->getPrimitiveAt(call.uint32(1)));
}

void getType(Call& call) { call.outText(util::fromJointTypeToStr(call.self<Joint>()->getType())); }

void setType(Call& call) {
  auto own = call.self<Joint>();
  own->setType(call.converted(1, util::fromStrToJointType));
}

void setTypeText(Call& call) {
  auto own = call.self<Joint>();
  own->setType(call.text(1));
}

void getStatus(Call& call) { call.outText(call.self<Joint>()->getStatus()); }

void setStatus(Call& call) {
  auto own = call.self<Joint>();
  own->setStatus(call.text(1));
}

void getTypeName(Call& call) { call.outText(call.self<Joint>()->getTypeName()); }

void addMassLessConnectorPrims(Call& call) {
  auto own = call.self<Joint>();
  const TavitJointType kind = call.converted(1, util::fromStrToJointType);
  const double* firstAxis = call.vector(2);
  const std::string firstRefFrame = call.text(3);
  const double* secondAxis = call.vector(4);
  own->addMassLessConnectorPrims(kind, firstAxis, firstRefFrame, secondAxis, call.text(5));
}

void getBaseFrame(Call& call) { call.outObject(call.self<Joint>()->getBaseFrame()); }
void getFollowerFrame(Call& call) { call.outObject(call.self<Joint>()->getFollowerFrame()); }

constexpr std::array<const char*, 10> jointEnds = {t::VarnModel, t::VarnBase, t::VarnBase, t::vector,
                                                   t::vector,    t::text,     t::text};

struct JointBinding {
  using Element = Joint;
  static constexpr const char* shortName = "Joint";
  static constexpr const char* name = t::Joint;
  static constexpr const char* description = "This is the COSClassInfo class for the C++ class : Joint";
  static constexpr bool hasSuperclass = true;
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

TavimCCI* create_jointcci() { return new JointCCI(); }

}  // namespace modelcore_hostif
