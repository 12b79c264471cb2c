// Host objects, classes and object arrays.

#include <algorithm>
#include <memory>

#include "host_state.hpp"

namespace Ostrel {

using calvora_standin::checkFault;
using calvora_standin::Fault;
using calvora_standin::hostState;
using calvora_standin::record;

// createInstance goes through here with a new object, so the first reference brings the count to
// 1.
COSInterfacePtr::COSInterfacePtr(COSInterface* object) : object_(object) {
  if (object_ != nullptr) ++HostAccess::state(object_).references;
}

COSInterfacePtr::COSInterfacePtr(const COSInterfacePtr& other) : COSInterfacePtr(other.object_) {}

// Copy-and-swap: the copy counts the new reference before the old one is dropped, so
// self-assignment keeps the count. The old object is released when the copy dies.
COSInterfacePtr& COSInterfacePtr::operator=(const COSInterfacePtr& other) {
  COSInterfacePtr copy(other);
  std::swap(object_, copy.object_);
  return *this;
}

// The order matters: instance data is freed while the state still exists, and only then are the
// state and the object deleted.
COSInterfacePtr::~COSInterfacePtr() {
  if (object_ == nullptr) return;
  auto& state = HostAccess::state(object_);
  if (--state.references > 0) return;
  HostAccess::freeInstanceData(object_);
  delete object_->state_;
  delete object_;
}

COSInterface* COSInterfacePtr::operator->() const {
  if (object_ == nullptr) throw HostError("member access through a null object reference");
  return object_;
}

// The dataFreed flag makes this run only once. Each stored pointer goes back to the info of the
// class it was stored under; one stored under "geo.Point" and one under "geo.Shape" give two
// calls. Entries whose class is no longer registered are dropped without a call. Clearing
// instanceClass makes later getInstanceClass calls raise.
void HostAccess::freeInstanceData(COSInterface* object) {
  auto& state = *object->state_;
  if (state.dataFreed) return;
  state.dataFreed = true;
  hostState().objects.erase(state.id);
  record("free #" + std::to_string(state.id) + " " + state.className);
  for (const auto& entry : state.data) {
    auto found = hostState().classByName.find(entry.first);
    if (found != hostState().classByName.end()) found->second->getClassInfo()->freeInstanceData(object, entry.second);
  }
  state.data.clear();
  state.instanceClass = nullptr;
}

COSClass* COSInterface::getInstanceClass() const {
  if (state_->instanceClass == nullptr) throw HostError("the object's class is gone");
  return state_->instanceClass;
}

// Names are compared by pointer, so only the interned pointer finds the entry; another copy of the
// same text returns null.
void* COSInterface::getInstanceData(const char* className) const {
  for (const auto& entry : state_->data)
    if (entry.first == className) return entry.second;
  return nullptr;
}

// The checks run in a fixed order: a freed object raises first, then an unknown class, then an
// armed fault, all before anything changes. A new class name is appended. An existing one has its
// pointer replaced, and a non-null old pointer goes to the class's freeInstanceData.
void COSInterface::setInstanceData(const char* className, void* data) {
  if (state_->dataFreed) throw HostError("setInstanceData: the object is gone");
  if (hostState().classByName.count(className) == 0) throw HostError("setInstanceData: no class of that name");
  checkFault(Fault::InstanceData);
  for (auto& entry : state_->data) {
    if (entry.first == className) {
      // The host hands the replaced pointer back to its class, as it does when the object goes.
      void* previous = entry.second;
      entry.second = data;
      if (previous != nullptr) hostState().classByName[className]->getClassInfo()->freeInstanceData(this, previous);
      return;
    }
  }
  state_->data.emplace_back(className, data);
}

// The lookup is by pointer, so text that was not interned gives null even when a class of that
// name exists.
COSClass* COSClass::getClass(const char* internedName) {
  auto& classes = hostState().classByName;
  auto found = classes.find(internedName);
  return found == classes.end() ? nullptr : found->second;
}

// The fault check runs first. The state sits in a unique_ptr until the object exists, and
// reserving space means the emplace after new cannot throw. Ids start at 1, so the first object is
// "#1", and the returned reference is the only one.
COSInterfacePtr COSClass::createInstance() {
  checkFault(Fault::Object);
  auto& host = hostState();
  std::unique_ptr<COSInterface::State> state(new COSInterface::State());
  state->id = host.nextObjectId++;
  state->instanceClass = this;
  state->className = state_->name;
  host.objects.reserve(host.objects.size() + 1);
  auto* object = new COSInterface();
  object->state_ = state.release();
  host.objects.emplace(object->state_->id, object);
  record("make #" + std::to_string(object->state_->id) + " " + state_->name);
  return COSInterfacePtr(object);
}

const char* COSClass::getInternedName() const { return state_->name; }

COSClassInfo* COSClass::getClassInfo() const { return state_->info; }

// The class is only built here; addClass registers it in classes and classByName.
COSClass* HostAccess::newClass(const char* name, COSClassInfo* info) {
  auto* cls = new COSClass();
  cls->state_ = new COSClass::State();
  cls->state_->name = name;
  cls->state_->info = info;
  return cls;
}

// A class owns its method infos and its class info, and this deletes them along with the class.
void HostAccess::deleteClass(COSClass* cls) {
  for (COSMethodInfo* method : cls->state_->methods) delete method;
  delete cls->state_->info;
  delete cls->state_;
  delete cls;
}

}  // namespace Ostrel

namespace {

// Checks that the array is non-null, holds objects, and has the index below its element count m*n;
// a 0×n array rejects every index.
qxArray& objectArray(const qxArray* array, std::size_t index, const char* operation) {
  auto& checked = const_cast<qxArray&>(calvora_standin::checkedArray(array, operation));
  if (checked.classID != qxOBJECT_CLASS) throw Ostrel::HostError(std::string(operation) + ": not an object array");
  if (index >= checked.objects.size()) throw Ostrel::HostError(std::string(operation) + ": index outside the array");
  return checked;
}

}  // namespace

// The class must already be defined. Every element starts as a null reference, which
// cosiGetArrayElement returns as null.
qxArray* omCreateOSTRELMatrix(std::size_t m, std::size_t n, const char* className) {
  if (Ostrel::COSClass::getClass(className) == nullptr) throw Ostrel::HostError("omCreateOSTRELMatrix: no class of that name");
  qxArray* array = calvora_standin::newArray(qxOBJECT_CLASS, m, n);
  array->className = className;
  return array;
}

// The assignment goes through COSInterfacePtr, so the array holds its own reference and the
// element it replaces is released.
void omSetArrayElement(qxArray* array, std::size_t index, const Ostrel::COSInterfacePtr& object) {
  objectArray(array, index, "omSetArrayElement").objects[index] = object;
}

// Returning by value adds a reference that lasts as long as the caller keeps it.
Ostrel::COSInterfacePtr cosiGetArrayElement(const qxArray* array, std::size_t index) {
  return objectArray(array, index, "cosiGetArrayElement").objects[index];
}
