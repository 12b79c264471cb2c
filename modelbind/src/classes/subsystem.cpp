// "tavimport.Subsystem" and "tavimport.SubsystemRef": the levels of the model tree and their placements.

#include "classes/binding.hpp"

namespace modelcore_hostif {
namespace {

using modelcore::Subsystem;
using modelcore::SubsystemRef;
namespace util = modelcore::util;

// Builds the new subsystem from its name in argument 0 alone.
void construct(Call& call) { call.attachPayload(newPayload<Subsystem>(call.toStdString(0))); }

/// The add, count and index methods of one list, by its element type and modelcore members.
template <class Element, void (Subsystem::*add)(boost::shared_ptr<Element>), std::size_t (Subsystem::*count)() const,
          boost::shared_ptr<Element> (Subsystem::*at)(std::size_t)>
struct List {
  // Calls the add member through pointer-to-member syntax on the raw pointer, because a member
  // pointer is applied to the object and not to the shared_ptr. Argument 1 is converted to the
  // list's element type first.
  static void addTo(Call& call) {
    auto own = call.self<Subsystem>();
    (own.get()->*add)(call.getObject<Element>(1));
  }
  /// Truncated to a signed 32-bit count.
  static void countOf(Call& call) {
    call.outInt32(static_cast<std::int32_t>((call.self<Subsystem>().get()->*count)()), 0);
  }
  // Reads the index from argument 1 as unsigned 32-bit, widens it to std::size_t for the at member
  // and passes it on with no range check here. Output 0 takes the row's declared type, for example
  // BodyRef for getBodyRefAt.
  static void entryAt(Call& call) {
    auto own = call.self<Subsystem>();
    call.wrapObject((own.get()->*at)(call.uint32(1)), 0, call.getOutputType(0));
  }
};

using BodyRefs = List<modelcore::BodyRef, &Subsystem::addBodyRef, &Subsystem::getBodyRefCount, &Subsystem::getBodyRefAt>;
using Ports = List<modelcore::FrameRef, &Subsystem::addPort, &Subsystem::getPortCount, &Subsystem::getPortAt>;
using Grounds = List<modelcore::Ground, &Subsystem::addGround, &Subsystem::getGroundCount, &Subsystem::getGroundAt>;
using Joints = List<modelcore::Joint, &Subsystem::addJoint, &Subsystem::getJointCount, &Subsystem::getJointAt>;
using SubsystemRefs =
    List<SubsystemRef, &Subsystem::addSubsystemRef, &Subsystem::getSubsystemRefCount, &Subsystem::getSubsystemRefAt>;

// Unlike getOrCreateRootBodyRef, takes no argument besides the subsystem.
void getRootBodyRef(Call& call) {
  call.wrapObject(call.self<Subsystem>()->getRootBodyRef(), 0, call.getOutputType(0));
}

// Converts the four unit texts from arguments 1 to 4 in order: mass, inertia, volume, then the
// TavitSAreaUnit. This matches the four text inputs of its row.
void getOrCreateRootBodyRef(Call& call) {
  auto own = call.self<Subsystem>();
  const TavitMassUnit mass = call.converted(1, util::fromStrToMassUnit);
  const TavitInertiaUnit inertia = call.converted(2, util::fromStrToInertiaUnit);
  const TavitVolUnit volume = call.converted(3, util::fromStrToVolUnit);
  const TavitSAreaUnit area = call.converted(4, util::fromStrToSAreaUnit);
  call.wrapObject(own->getOrCreateRootBodyRef(mass, inertia, volume, area), 0, call.getOutputType(0));
}

// The CG frame and the origin frame are both set from an existing Frame in argument 1 and read
// back as Frame outputs.
void setCGFrame(Call& call) {
  auto own = call.self<Subsystem>();
  own->setCGFrame(call.getObject<modelcore::Frame>(1));
}

void getCGFrame(Call& call) { call.wrapObject(call.self<Subsystem>()->getCGFrame(), 0, call.getOutputType(0)); }

void setOriginFrame(Call& call) {
  auto own = call.self<Subsystem>();
  own->setOriginFrame(call.getObject<modelcore::Frame>(1));
}

void getOriginFrame(Call& call) {
  call.wrapObject(call.self<Subsystem>()->getOriginFrame(), 0, call.getOutputType(0));
}

/// An element of another class, or an empty object, gives an empty subsystem.
void dynamiccast(Call& call) {
  // Takes the argument as VarnBase so that an element of any type can be passed. The cast result,
  // null or not, is wrapped as output 0.
  call.wrapObject(boost::dynamic_pointer_cast<Subsystem>(call.getObject<modelcore::VarnBase>(0)), 0,
                  call.getOutputType(0));
}

// Returns the rigid flag as a host logical, not as an int32.
void getRigidFlag(Call& call) { call.outLogical(call.self<Subsystem>()->getRigidFlag(), 0); }

struct SubsystemBinding {
  using Element = Subsystem;
  static constexpr const char* shortName = "Subsystem";
  static constexpr const char* name = t::Subsystem;
  static constexpr const char* description = "This is the COSClassInfo class for the C++ class : Subsystem";
  static constexpr bool hasSuperclass = true;
  // Each of the five lists contributes three rows, add, count and index, and all three point at
  // the static functions of a single List instantiation.
  static constexpr MethodRow methods[] = {
      {"Subsystem", 0, constructor, {t::text}, {t::Subsystem}, 1, construct},
      {"addBodyRef", 0, instance, {t::Subsystem, t::BodyRef}, {}, 0, BodyRefs::addTo},
      {"getBodyRefCount", 0, instance, {t::Subsystem}, {t::int32}, 1, BodyRefs::countOf},
      {"getBodyRefAt", 0, instance, {t::Subsystem, t::uint32}, {t::BodyRef}, 1, BodyRefs::entryAt},
      {"addPort", 0, instance, {t::Subsystem, t::FrameRef}, {}, 0, Ports::addTo},
      {"getPortCount", 0, instance, {t::Subsystem}, {t::int32}, 1, Ports::countOf},
      {"getPortAt", 0, instance, {t::Subsystem, t::uint32}, {t::FrameRef}, 1, Ports::entryAt},
      {"addGround", 0, instance, {t::Subsystem, t::Ground}, {}, 0, Grounds::addTo},
      {"getGroundCount", 0, instance, {t::Subsystem}, {t::int32}, 1, Grounds::countOf},
      {"getGroundAt", 0, instance, {t::Subsystem, t::uint32}, {t::Ground}, 1, Grounds::entryAt},
      {"addJoint", 0, instance, {t::Subsystem, t::Joint}, {}, 0, Joints::addTo},
      {"getJointCount", 0, instance, {t::Subsystem}, {t::int32}, 1, Joints::countOf},
      {"getJointAt", 0, instance, {t::Subsystem, t::uint32}, {t::Joint}, 1, Joints::entryAt},
      {"addSubsystemRef", 0, instance, {t::Subsystem, t::SubsystemRef}, {}, 0, SubsystemRefs::addTo},
      {"getSubsystemRefCount", 0, instance, {t::Subsystem}, {t::int32}, 1, SubsystemRefs::countOf},
      {"getSubsystemRefAt", 0, instance, {t::Subsystem, t::uint32}, {t::SubsystemRef}, 1, SubsystemRefs::entryAt},
      {"getRootBodyRef", 0, instance, {t::Subsystem}, {t::BodyRef}, 1, getRootBodyRef},
      {"getOrCreateRootBodyRef", 0, instance, {t::Subsystem, t::text, t::text, t::text, t::text}, {t::BodyRef}, 1,
       getOrCreateRootBodyRef},
      {"setCGFrame", 0, instance, {t::Subsystem, t::Frame}, {}, 0, setCGFrame},
      {"getCGFrame", 0, instance, {t::Subsystem}, {t::Frame}, 1, getCGFrame},
      {"setOriginFrame", 0, instance, {t::Subsystem, t::Frame}, {}, 0, setOriginFrame},
      {"getOriginFrame", 0, instance, {t::Subsystem}, {t::Frame}, 1, getOriginFrame},
      {"dynamiccast", 0, statik, {t::VarnBase}, {t::Subsystem}, 1, dynamiccast},
      {"getRigidFlag", 0, instance, {t::Subsystem}, {t::logical}, 1, getRigidFlag},
  };
};

// Each entry mirrors one row above: the middle number is its overload and the last its position in
// methods, running from 0 for the constructor to 23 for getRigidFlag.
TAVIM_METHOD_INFO(Subsystem, Subsystem, 0, 0);
TAVIM_METHOD_INFO(Subsystem, AddBodyRef, 0, 1);
TAVIM_METHOD_INFO(Subsystem, GetBodyRefCount, 0, 2);
TAVIM_METHOD_INFO(Subsystem, GetBodyRefAt, 0, 3);
TAVIM_METHOD_INFO(Subsystem, AddPort, 0, 4);
TAVIM_METHOD_INFO(Subsystem, GetPortCount, 0, 5);
TAVIM_METHOD_INFO(Subsystem, GetPortAt, 0, 6);
TAVIM_METHOD_INFO(Subsystem, AddGround, 0, 7);
TAVIM_METHOD_INFO(Subsystem, GetGroundCount, 0, 8);
TAVIM_METHOD_INFO(Subsystem, GetGroundAt, 0, 9);
TAVIM_METHOD_INFO(Subsystem, AddJoint, 0, 10);
TAVIM_METHOD_INFO(Subsystem, GetJointCount, 0, 11);
TAVIM_METHOD_INFO(Subsystem, GetJointAt, 0, 12);
TAVIM_METHOD_INFO(Subsystem, AddSubsystemRef, 0, 13);
TAVIM_METHOD_INFO(Subsystem, GetSubsystemRefCount, 0, 14);
TAVIM_METHOD_INFO(Subsystem, GetSubsystemRefAt, 0, 15);
TAVIM_METHOD_INFO(Subsystem, GetRootBodyRef, 0, 16);
TAVIM_METHOD_INFO(Subsystem, GetOrCreateRootBodyRef, 0, 17);
TAVIM_METHOD_INFO(Subsystem, SetCGFrame, 0, 18);
TAVIM_METHOD_INFO(Subsystem, GetCGFrame, 0, 19);
TAVIM_METHOD_INFO(Subsystem, SetOriginFrame, 0, 20);
TAVIM_METHOD_INFO(Subsystem, GetOriginFrame, 0, 21);
TAVIM_METHOD_INFO(Subsystem, Dynamiccast, 0, 22);
TAVIM_METHOD_INFO(Subsystem, GetRigidFlag, 0, 23);

// Wraps the subsystem that this reference holds as output 0.
void getSubsystem(Call& call) {
  call.wrapObject(call.self<SubsystemRef>()->getSubsystem(), 0, call.getOutputType(0));
}

struct SubsystemRefBinding {
  using Element = SubsystemRef;
  static constexpr const char* shortName = "SubsystemRef";
  static constexpr const char* name = t::SubsystemRef;
  static constexpr const char* description = "This is the COSClassInfo class for the C++ class : SubsystemRef";
  static constexpr bool hasSuperclass = true;
  // Overload 0 adds a matrix and a vector to the inputs and is handled by
  // constructPlacedReference. Overload 1 takes only the name and the subsystem and is handled by
  // constructReference. Both templates are instantiated with SubsystemRef and Subsystem.
  static constexpr MethodRow methods[] = {
      {"SubsystemRef", 0, constructor, {t::text, t::Subsystem, t::matrix, t::vector}, {t::SubsystemRef}, 1,
       constructPlacedReference<SubsystemRef, Subsystem>},
      {"SubsystemRef", 1, constructor, {t::text, t::Subsystem}, {t::SubsystemRef}, 1,
       constructReference<SubsystemRef, Subsystem>},
      {"getSubsystem", 0, instance, {t::SubsystemRef}, {t::Subsystem}, 1, getSubsystem},
  };
};

TAVIM_METHOD_INFO(SubsystemRef, SubsystemRef, 0, 0);
TAVIM_METHOD_INFO(SubsystemRef, SubsystemRef, 1, 1);
TAVIM_METHOD_INFO(SubsystemRef, GetSubsystem, 0, 2);

}  // namespace

using SubsystemCCI = BoundClassInfo<SubsystemBinding>;
using SubsystemRefCCI = BoundClassInfo<SubsystemRefBinding>;

// There are two factories because this file registers Subsystem and SubsystemRef as separate
// bindings. Each call returns a new object.
TavimCCI* create_subsystemcci() { return new SubsystemCCI(); }
TavimCCI* create_subsystemrefcci() { return new SubsystemRefCCI(); }

}  // namespace modelcore_hostif
