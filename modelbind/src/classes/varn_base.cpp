// "tavimport.VarnBase": names, node ids, parents and emptiness of every element.

#include "classes/binding.hpp"

namespace modelcore_hostif {
namespace {

using modelcore::VarnBase;

// Constructor overload 0 names the element from argument 0. constructUnnamed, overload 1, takes no
// arguments.
void construct(Call& call) { call.attachPayload(newPayload<VarnBase>(call.toStdString(0))); }
void constructUnnamed(Call& call) { call.attachPayload(newPayload<VarnBase>()); }
// Uses getObject on argument 0 instead of self: a null pointer gives output 1 and a present
// element gives 0.
void isEmpty(Call& call) { call.outInt32(call.getObject<VarnBase>(0) ? 0 : 1, 0); }

void setName(Call& call) {
  auto own = call.self<VarnBase>();
  std::string name = call.toStdString(1);
  own->setName(name);
}

void getName(Call& call) { call.toCharArray(call.self<VarnBase>()->getName(), 0); }

void setNodeID(Call& call) {
  auto own = call.self<VarnBase>();
  own->setNodeID(call.toStdString(1));
}

void getNodeID(Call& call) { call.toCharArray(call.self<VarnBase>()->getNodeID(), 0); }

// The parent can be any VarnBase from argument 1, and getParent returns it as a VarnBase.
void setParent(Call& call) {
  auto own = call.self<VarnBase>();
  own->setParent(call.getObject<VarnBase>(1));
}

void getParent(Call& call) { call.wrapObject(call.self<VarnBase>()->getParent(), 0, call.getOutputType(0)); }

struct VarnBaseBinding {
  using Element = VarnBase;
  static constexpr const char* shortName = "VarnBase";
  static constexpr const char* name = t::VarnBase;
  static constexpr const char* description = "This is the COSClassInfo class for the C++ class : VarnBase";
  // VarnBase is the only binding in this set that declares no superclass.
  static constexpr bool hasSuperclass = false;
  // isEmpty sits between the two constructors, so the unnamed constructor is row 2. The entries
  // below mirror that order, and moving a row means renumbering them.
  static constexpr MethodRow methods[] = {
      {"VarnBase", 0, constructor, {t::text}, {t::VarnBase}, 1, construct},
      {"isEmpty", 0, instance, {t::VarnBase}, {t::int32}, 1, isEmpty},
      {"VarnBase", 1, constructor, {}, {t::VarnBase}, 1, constructUnnamed},
      {"setName", 0, instance, {t::VarnBase, t::text}, {}, 0, setName},
      {"getName", 0, instance, {t::VarnBase}, {t::text}, 1, getName},
      {"setNodeID", 0, instance, {t::VarnBase, t::text}, {}, 0, setNodeID},
      {"getNodeID", 0, instance, {t::VarnBase}, {t::text}, 1, getNodeID},
      {"setParent", 0, instance, {t::VarnBase, t::VarnBase}, {}, 0, setParent},
      {"getParent", 0, instance, {t::VarnBase}, {t::VarnBase}, 1, getParent},
  };
};

TAVIM_METHOD_INFO(VarnBase, VarnBase, 0, 0);
TAVIM_METHOD_INFO(VarnBase, IsEmpty, 0, 1);
TAVIM_METHOD_INFO(VarnBase, VarnBase, 1, 2);
TAVIM_METHOD_INFO(VarnBase, SetName, 0, 3);
TAVIM_METHOD_INFO(VarnBase, GetName, 0, 4);
TAVIM_METHOD_INFO(VarnBase, SetNodeID, 0, 5);
TAVIM_METHOD_INFO(VarnBase, GetNodeID, 0, 6);
TAVIM_METHOD_INFO(VarnBase, SetParent, 0, 7);
TAVIM_METHOD_INFO(VarnBase, GetParent, 0, 8);

}  // namespace

using VarnBaseCCI = BoundClassInfo<VarnBaseBinding>;

TavimCCI* create_varnbasecci() { return new VarnBaseCCI(); }

}  // namespace modelcore_hostif
