// Registration of packages, classes and methods, and method signatures.

#include <memory>

#include "host_state.hpp"

namespace Ostrel {

using calvora_standin::checkFault;
using calvora_standin::Fault;
using calvora_standin::hostState;
using calvora_standin::record;

// The unique_ptr takes the info before the null check. If push_back throws, the info is deleted,
// and once released the host list owns it.
void COSPackage::addPackage(COSPackageInfo* info) {
  std::unique_ptr<COSPackageInfo> owned(info);
  if (info == nullptr) throw HostError("addPackage: null package info");
  auto& packages = hostState().packages;
  packages.push_back(owned.get());
  owned.release();
  record(std::string("package ") + info->getName());
}

COSPackageDefiner HostAccess::packageDefiner(const char* packageName) {
  COSPackageDefiner definer;
  definer.packageName_ = packageName;
  return definer;
}

COSClassDefiner HostAccess::classDefiner(COSClass* cls) {
  COSClassDefiner definer;
  definer.class_ = cls;
  return definer;
}

// Ownership is taken first, so an armed fault, a null check or a duplicate name deletes the given
// info instead of leaking it.
void COSPackageDefiner::addClass(COSClassInfo* info) {
  std::unique_ptr<COSClassInfo> owned(info);
  if (info == nullptr) throw HostError("addClass: null class info");
  checkFault(Fault::AddClass);
  // Package "geo" and class "Point" give "geo.Point". Interning makes equal names the same
  // pointer, which is what the pointer-keyed classByName relies on.
  const char* name = internal::makeInterned(std::string(packageName_) + "." + info->getName());
  auto& host = hostState();
  if (host.classByName.count(name) != 0) throw HostError(std::string("addClass: ") + name + " is defined already");
  // With room reserved, the push_back after newClass has taken the info cannot reallocate and
  // throw.
  host.classes.reserve(host.classes.size() + 1);
  COSClass* cls = HostAccess::newClass(name, owned.release());
  host.classes.push_back(cls);
  host.classByName.emplace(name, cls);
  record(std::string("class ") + name);
}

// The superclass must already be defined, and the lookup is by pointer, so its name must be
// interned. Only the name is stored; the two flags and the access appear only in the journal
// entry.
void COSClassDefiner::addSuperclass(const char* internedName, bool inheritMethods, int access, bool inheritProperties) {
  if (COSClass::getClass(internedName) == nullptr) throw HostError("addSuperclass: no class of that name");
  HostAccess::state(class_).superclasses.push_back(internedName);
  record(std::string("superclass ") + class_->getInternedName() + " < " + internedName + " (" +
         (inheritMethods ? "true" : "false") + ", " + std::to_string(access) + ", " +
         (inheritProperties ? "true" : "false") + ")");
}

// Same ownership pattern as addClass. The stored method infos are deleted with their class in
// HostAccess::deleteClass.
void COSClassDefiner::addMethod(COSMethodInfo* info) {
  std::unique_ptr<COSMethodInfo> owned(info);
  if (info == nullptr) throw HostError("addMethod: null method info");
  checkFault(Fault::AddMethod);
  auto& methods = HostAccess::state(class_).methods;
  methods.push_back(owned.get());
  owned.release();
  record(std::string("method ") + class_->getInternedName() + "." + info->getName());
}

struct COSMethodSignature::Types {
  std::vector<const char*> inputs;
  std::vector<const char*> outputs;
};

// The constructor raises liveSignatures and the destructor lowers it again, so a nonzero count
// means signatures not yet deleted.
COSMethodSignature::COSMethodSignature() : types_(new Types()) { ++hostState().liveSignatures; }

COSMethodSignature* COSMethodSignature::createMethodSignature() {
  // The armed fault raises std::bad_alloc before anything is allocated.
  checkFault(Fault::Signature);
  return new COSMethodSignature();
}

COSMethodSignature::~COSMethodSignature() {
  delete types_;
  --hostState().liveSignatures;
}

void COSMethodSignature::addInputType(const char* internedType) { types_->inputs.push_back(internedType); }
void COSMethodSignature::addOutputType(const char* internedType) { types_->outputs.push_back(internedType); }
std::size_t COSMethodSignature::getInputCount() const { return types_->inputs.size(); }
std::size_t COSMethodSignature::getOutputCount() const { return types_->outputs.size(); }

// Raises instead of indexing past the end; for an empty signature every index raises.
const char* COSMethodSignature::getInputType(std::size_t index) const {
  if (index >= types_->inputs.size()) throw HostError("getInputType: index outside the signature");
  return types_->inputs[index];
}

const char* COSMethodSignature::getOutputType(std::size_t index) const {
  if (index >= types_->outputs.size()) throw HostError("getOutputType: index outside the signature");
  return types_->outputs[index];
}

}  // namespace Ostrel
