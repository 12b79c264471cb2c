#pragma once
// The eleven bound classes: how each is created and how its payload holder
// is read, made and freed. Objects are only ever read through the holder
// type of their own class.

#include <typeinfo>

#include <boost/shared_ptr.hpp>

#include "modelbind/tavim.hpp"
#include "modelcore/varn_base.hpp"

namespace modelcore_hostif {

/// One bound class.
struct BoundClass {
  /// Full host name, "tavimport." and the short name.
  const char* name;
  TavimCCI* (*create)();
  /// The modelcore type that the class's payload holders share.
  const std::type_info* elementType;
  /// The holder's element as its VarnBase part.
  boost::shared_ptr<modelcore::VarnBase> (*readHolder)(void* payload);
  /// A new holder of the class's own element type; null when the element is of another type.
  void* (*newHolder)(const boost::shared_ptr<modelcore::VarnBase>& element);
  void (*deleteHolder)(void* payload);
};

/// The class of that full name, or null for a class that is not bound.
const BoundClass* findBoundClass(const char* name);

/// The classes in creation order.
const BoundClass* boundClassesBegin();
const BoundClass* boundClassesEnd();

}  // namespace modelcore_hostif
