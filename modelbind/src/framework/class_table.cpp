/*
 * Builds the table of bound classes. Each entry joins a host class name to its creator function
 * and to three holder functions instantiated for that class's modelcore element type.
 * findBoundClass finds an entry by full name, and boundClassesBegin and boundClassesEnd expose the
 * array in its order for package definition. A payload is always read and freed through the entry
 * of the class it was made for.
 */
#include "framework/class_table.hpp"

#include <cstring>
#include <vector>

#include "modelcore/varn.hpp"

namespace modelcore_hostif {

TavimCCI* create_varnbasecci();
TavimCCI* create_bodyrefcci();
TavimCCI* create_framecci();
TavimCCI* create_framerefcci();
TavimCCI* create_groundcci();
TavimCCI* create_jointcci();
TavimCCI* create_primitivecci();
TavimCCI* create_varnmodelcci();
TavimCCI* create_subsystemcci();
TavimCCI* create_subsystemrefcci();

namespace {

// The payload must be a shared_ptr<Element> made by newHolder of the same Element. It is copied
// out and converted to its VarnBase part.
template <class Element>
boost::shared_ptr<modelcore::VarnBase> readHolder(void* payload) {
  return *static_cast<boost::shared_ptr<Element>*>(payload);
}

// An empty element gives a holder of an empty pointer, not null. Only a non-empty element of
// another type gives null.
template <class Element>
void* newHolder(const boost::shared_ptr<modelcore::VarnBase>& element) {
  boost::shared_ptr<Element> cast = boost::dynamic_pointer_cast<Element>(element);
  if (element && !cast) return nullptr;
  return new boost::shared_ptr<Element>(std::move(cast));
}

template <class Element>
void deleteHolder(void* payload) {
  delete static_cast<boost::shared_ptr<Element>*>(payload);
}

// Instantiates the three holder functions for Element and records typeid(Element), which
// attachHolder compares against.
template <class Element>
constexpr BoundClass bind(const char* name, TavimCCI* (*create)()) {
  return BoundClass{name, create, &typeid(Element), &readHolder<Element>, &newHolder<Element>, &deleteHolder<Element>};
}

/// In creation order: VarnBase first and VarnModel after Primitive, not alphabetical.
const BoundClass boundClasses[] = {
    bind<modelcore::VarnBase>("tavimport.VarnBase", create_varnbasecci),
    bind<modelcore::Body>("tavimport.Body", create_bodycci),
    bind<modelcore::BodyRef>("tavimport.BodyRef", create_bodyrefcci),
    bind<modelcore::Frame>("tavimport.Frame", create_framecci),
    bind<modelcore::FrameRef>("tavimport.FrameRef", create_framerefcci),
    bind<modelcore::Ground>("tavimport.Ground", create_groundcci),
    bind<modelcore::Joint>("tavimport.Joint", create_jointcci),
    bind<modelcore::Primitive>("tavimport.Primitive", create_primitivecci),
    bind<modelcore::VarnModel>("tavimport.VarnModel", create_varnmodelcci),
    bind<modelcore::Subsystem>("tavimport.Subsystem", create_subsystemcci),
    bind<modelcore::SubsystemRef>("tavimport.SubsystemRef", create_subsystemrefcci),
};

}  // namespace

// The interned list is built once, on the first call, in the same order as boundClasses, so index
// i names entry i. For example, the interned "tavimport.Frame" matches index 3 by pointer. Any
// other pointer to that text falls to the strcmp pass, and an unknown name gives null.
const BoundClass* findBoundClass(const char* name) {
  // Host names are interned, so a pointer comparison finds them; other texts are compared in full.
  static const std::vector<const char*> interned = [] {
    std::vector<const char*> names;
    for (const BoundClass& bound : boundClasses) names.push_back(Ostrel::internal::makeInterned(bound.name));
    return names;
  }();
  for (std::size_t i = 0; i < interned.size(); ++i)
    if (interned[i] == name) return &boundClasses[i];
  for (const BoundClass& bound : boundClasses)
    if (std::strcmp(bound.name, name) == 0) return &bound;
  return nullptr;
}

const BoundClass* boundClassesBegin() { return std::begin(boundClasses); }
const BoundClass* boundClassesEnd() { return std::end(boundClasses); }

}  // namespace modelcore_hostif
