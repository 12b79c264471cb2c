#pragma once
// Process-wide state of the Calvora stand-in: defined packages and classes,
// live objects and arrays, counts of live infos and the faults a test has
// armed. Shared with the test-only host facade; product code never sees it.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "libqx/qx.hpp"
#include "ostrel/ostrel.hpp"

namespace calvora_standin {

/// Host steps that a test can make fail.
enum class Fault { Array, Object, InstanceData, AddClass, AddMethod, InfoAllocation, Signature, Count };

struct HostState {
  std::vector<Ostrel::COSPackageInfo*> packages;
  /// Defined classes in the order they were added.
  std::vector<Ostrel::COSClass*> classes;
  std::unordered_map<const char*, Ostrel::COSClass*> classByName;
  /// Every live array with the sequence number it was made with.
  std::unordered_map<qxArray*, std::uint64_t> arrays;
  std::uint64_t nextArraySequence = 0;
  /// Objects whose instance data was not yet freed, by id.
  std::unordered_map<std::uint64_t, Ostrel::COSInterface*> objects;
  std::uint64_t nextObjectId = 1;
  long liveInfos = 0;
  long liveSignatures = 0;
  std::vector<std::string> journal;
  /// Countdown per fault: the step that brings it from 1 to 0 raises; 0 is off.
  int faultCountdown[static_cast<int>(Fault::Count)] = {};
};

/// The one state of the process.
CALVORA_API HostState& hostState();

/// Raises when the armed countdown of the fault reaches this step.
CALVORA_API void checkFault(Fault fault);

/// Appends to the journal.
CALVORA_API void record(std::string entry);

}  // namespace calvora_standin

namespace Ostrel {

struct COSInterface::State {
  std::uint64_t id = 0;
  COSClass* instanceClass = nullptr;
  const char* className = nullptr;
  long references = 0;
  bool dataFreed = false;
  std::vector<std::pair<const char*, void*>> data;
};

struct COSClass::State {
  const char* name = nullptr;
  COSClassInfo* info = nullptr;
  std::vector<const char*> superclasses;
  std::vector<COSMethodInfo*> methods;
};

/// What the stand-in and its facade reach behind the public interfaces.
struct CALVORA_API HostAccess {
  static COSClass::State& state(COSClass* cls) { return *cls->state_; }
  static COSInterface::State& state(COSInterface* object) { return *object->state_; }
  /// A new class for the info under the full name, not yet registered.
  static COSClass* newClass(const char* name, COSClassInfo* info);
  static void deleteClass(COSClass* cls);
  static COSPackageDefiner packageDefiner(const char* packageName);
  static COSClassDefiner classDefiner(COSClass* cls);
  /// Frees the object's instance data now, through each class's info, once.
  static void freeInstanceData(COSInterface* object);
};

}  // namespace Ostrel

struct qxArray_tag {
  qxClassID classID = qxUNKNOWN_CLASS;
  std::size_t m = 0;
  std::size_t n = 0;
  std::vector<double> doubles;
  std::u16string chars;
  std::vector<Ostrel::COSInterfacePtr> objects;
  const char* className = nullptr;
};

namespace calvora_standin {
/// A new registered array of the class and shape.
CALVORA_API qxArray* newArray(qxClassID classID, std::size_t m, std::size_t n);
/// Frees a registered array; null does nothing.
CALVORA_API void destroyArray(qxArray* array);
/// The array, or a host error naming what was expected.
CALVORA_API const qxArray& checkedArray(const qxArray* array, const char* operation);
}  // namespace calvora_standin
