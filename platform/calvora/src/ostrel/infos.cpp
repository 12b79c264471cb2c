// The host's own answers of the info bases, and their allocation.

#include <new>

#include "host_state.hpp"

namespace Ostrel {

using calvora_standin::checkFault;
using calvora_standin::Fault;
using calvora_standin::hostState;

namespace {

// The fault check runs before the memory is taken. An armed InfoAllocation fault therefore raises
// std::bad_alloc before any derived constructor runs, and no info is counted.
void* allocateInfo(std::size_t size) {
  checkFault(Fault::InfoAllocation);
  return ::operator new(size);
}

}  // namespace

// As a class member, this is used for every derived package info created with new, unless the
// derived class declares its own operator new.
void* COSPackageInfo::operator new(std::size_t size) { return allocateInfo(size); }
// Freeing has no fault check, so the unique_ptr cleanup in addPackage, addClass and addMethod
// cannot itself fail.
void COSPackageInfo::operator delete(void* memory) { ::operator delete(memory); }
// Every package, class and method info raises liveInfos on construction and lowers it on
// destruction. A count of zero means every info has been deleted.
COSPackageInfo::COSPackageInfo() { ++hostState().liveInfos; }
COSPackageInfo::~COSPackageInfo() { --hostState().liveInfos; }
const char* COSPackageInfo::getDescription() const { return ""; }
const char* COSPackageInfo::getDetailedDescription() const { return ""; }
bool COSPackageInfo::attemptToLoadSubPackage(const char*) { return false; }
// A null name gives an empty name in the message instead of failing to build the text.
void COSPackageInfo::throwErrorForDefinitionOfExistingName(const char* name) {
  throw HostError(std::string("the name ") + (name ? name : "") + " is defined already");
}
bool COSPackageInfo::attemptToLoadClass(const char*) { return false; }
bool COSPackageInfo::attemptToLoadFunction(const char*) { return false; }
bool COSPackageInfo::attemptToLoadType(const char*) { return false; }
int COSPackageInfo::getMethodSelector() const { return 0; }
// The defaults below are what the host reads from an info that does not override them.
bool COSPackageInfo::isDestructible() const { return true; }
bool COSPackageInfo::isLocked() const { return false; }
const char* COSPackageInfo::getH1Line() const { return ""; }
const char* COSPackageInfo::getHelpText() const { return ""; }

void* COSClassInfo::operator new(std::size_t size) { return allocateInfo(size); }
void COSClassInfo::operator delete(void* memory) { ::operator delete(memory); }
// Runs before the derived constructor. If that constructor throws, the base destructor runs and
// the count returns to where it was.
COSClassInfo::COSClassInfo() { ++hostState().liveInfos; }
COSClassInfo::~COSClassInfo() { --hostState().liveInfos; }
int COSClassInfo::getAccess() const { return 0; }
// The base answers 1 for the layout and for getInstanceFlags.
int COSClassInfo::getInstanceDataLayout() const { return 1; }
void COSClassInfo::updateInstance(COSInterface*) {}
// The default says the class keeps no instance data. setInstanceData does not consult this flag.
bool COSClassInfo::keepsInstanceData() const { return false; }
bool COSClassInfo::isHidden() const { return false; }
bool COSClassInfo::isCompatibleInexactProperties() const { return false; }
bool COSClassInfo::isFullNameDisplayed() const { return true; }
bool COSClassInfo::isPropertyNameReservedByThisClass(const char*) const { return false; }
// By default objects stand alone and are not placed in arrays of more than one element;
// omCreateOSTRELMatrix does not check this flag.
bool COSClassInfo::supportsObjectArrays() const { return false; }
// The base answers true for both isValueClass and isInterfaceClass, so a class meant to be
// otherwise must override them.
bool COSClassInfo::isValueClass() const { return true; }
// Construction from code is off unless the info overrides this.
bool COSClassInfo::supportsConstruction() const { return false; }
bool COSClassInfo::isHandleCompatible() const { return false; }
bool COSClassInfo::isEnumeration() const { return false; }
int COSClassInfo::getDisplayStyle() const { return 0; }
int COSClassInfo::getInstanceFlags() const { return 1; }
bool COSClassInfo::areChildrenSaved() const { return false; }
bool COSClassInfo::isInterfaceClass() const { return true; }
bool COSClassInfo::useClassDefaultsOnLoad() const { return false; }
bool COSClassInfo::isSealed() const { return false; }
bool COSClassInfo::isPropertyTruncationAllowed() const { return false; }
bool COSClassInfo::isConstructedOnLoad() const { return false; }
bool COSClassInfo::arePropertiesCaseInsensitive() const { return false; }
bool COSClassInfo::isInstanceLeaf() const { return false; }
bool COSClassInfo::isDestructible() const { return true; }
bool COSClassInfo::isLocked() const { return false; }
bool COSClassInfo::attemptToLoadProperty(const char*) { return false; }
bool COSClassInfo::attemptToLoadMethod(const char*) { return false; }
bool COSClassInfo::attemptToLoadEvent(const char*) { return false; }
void COSClassInfo::instanceLoaded(COSInterface*) {}
bool COSClassInfo::customSave(COSInterface*) { return false; }
bool COSClassInfo::customLoad(COSInterface*) { return false; }
const char* COSClassInfo::getModule() const { return ""; }
bool COSClassInfo::areClassFunctionsAllowed() const { return false; }
bool COSClassInfo::areExtensionMethodsAllowed() const { return false; }
bool COSClassInfo::usesRootRecords() const { return false; }
bool COSClassInfo::doEventsHaveSeparateNamespace() const { return false; }
bool COSClassInfo::doesInexactPropertyNameIssueWarning() const { return false; }
bool COSClassInfo::usesCustomChildrenList() const { return false; }
int COSClassInfo::getArrayNature() const { return 0; }
// The base reports no children for any object.
std::size_t COSClassInfo::getChildrenOfInstance(COSInterface*) const { return 0; }
bool COSClassInfo::classIsAbstract() const { return false; }
bool COSClassInfo::allowInstanceUpdates() const { return false; }

// Method infos use the same counted, fault-checked allocation as package and class infos.
void* COSMethodInfo::operator new(std::size_t size) { return allocateInfo(size); }
void COSMethodInfo::operator delete(void* memory) { ::operator delete(memory); }
COSMethodInfo::COSMethodInfo() { ++hostState().liveInfos; }
COSMethodInfo::~COSMethodInfo() { --hostState().liveInfos; }
const char* COSMethodInfo::getDescription() const { return ""; }
const char* COSMethodInfo::getDetailedDescription() const { return ""; }
int COSMethodInfo::getMemberAccess() const { return 0; }
int COSMethodInfo::getExtendedAccess() const { return 0; }
// The base answers true for first-argument dispatch and for visibility, and false for the other
// method flags below.
bool COSMethodInfo::isFirstArgDispatch() const { return true; }
bool COSMethodInfo::isStatic() const { return false; }
bool COSMethodInfo::isAbstract() const { return false; }
bool COSMethodInfo::isSealed() const { return false; }
bool COSMethodInfo::isVisible() const { return true; }
bool COSMethodInfo::isDestructible() const { return true; }
bool COSMethodInfo::isLocked() const { return false; }
bool COSMethodInfo::isExplicit() const { return false; }
bool COSMethodInfo::doesMethodOverrideAllSignatures() const { return false; }

}  // namespace Ostrel
