#pragma once
// Ostrel, Calvora's class system: packages, classes and methods described by
// info objects that a library hands to the host, host objects carrying
// instance data, and arrays of objects.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "calvora/api.hpp"
#include "libqx/qx.hpp"

namespace Ostrel {

/// An error raised to Calvora: the host shows the text and ends the call.
class CALVORA_API HostError : public std::runtime_error {
 public:
  explicit HostError(const std::string& text);
  ~HostError() override;
};

/// One 8-byte value of a call: a double, an integer or an array pointer.
using Cell = std::uint64_t;

namespace internal {
/// The one stored copy of the text; equal texts give the same pointer, valid for the process.
CALVORA_API const char* makeInterned(std::string&& text);
}  // namespace internal

class COSClass;
class COSClassDefiner;
class COSClassInfo;
class COSInterface;
class COSMethodInfo;
class COSMethodSignature;
class COSPackageDefiner;
class COSPackageInfo;

/// A counted reference to a host object; the last reference destroys it.
class CALVORA_API COSInterfacePtr {
 public:
  COSInterfacePtr() = default;
  explicit COSInterfacePtr(COSInterface* object);
  COSInterfacePtr(const COSInterfacePtr& other);
  COSInterfacePtr& operator=(const COSInterfacePtr& other);
  ~COSInterfacePtr();

  COSInterface* operator->() const;
  COSInterface* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  COSInterface* object_ = nullptr;
};

/// A host object: an instance of one class with instance data stored by class name.
class CALVORA_API COSInterface {
 public:
  /// The object's class.
  COSClass* getInstanceClass() const;
  /// The pointer stored under the interned class name, or null.
  void* getInstanceData(const char* className) const;
  /// Stores the pointer under the interned class name. Raises Ostrel::HostError when refused.
  void setInstanceData(const char* className, void* data);

 private:
  friend class COSInterfacePtr;
  friend class COSClass;
  friend struct HostAccess;
  COSInterface() = default;
  ~COSInterface() = default;
  struct State;
  State* state_ = nullptr;
};

/// A defined class of the host.
class CALVORA_API COSClass {
 public:
  /// The class of that interned full name, or null when none is defined.
  static COSClass* getClass(const char* internedName);
  /// A new object of the class. Raises Ostrel::HostError when refused.
  COSInterfacePtr createInstance();
  /// The interned full name ("package.Class").
  const char* getInternedName() const;
  /// The info that describes the class.
  COSClassInfo* getClassInfo() const;

 private:
  friend struct HostAccess;
  COSClass() = default;
  ~COSClass() = default;
  struct State;
  State* state_ = nullptr;
};

/// Registers packages with the host.
class CALVORA_API COSPackage {
 public:
  /// Takes the package info and owns it (deleting it when the call raises).
  static void addPackage(COSPackageInfo* info);
};

/// What a package info gets to define its classes.
class CALVORA_API COSPackageDefiner {
 public:
  /// Takes the class info and owns it (deleting it when the call raises).
  void addClass(COSClassInfo* info);

 private:
  friend struct HostAccess;
  COSPackageDefiner() = default;
  const char* packageName_ = nullptr;
};

/// What a class info gets to define its superclasses and methods.
class CALVORA_API COSClassDefiner {
 public:
  /// Declares a superclass by interned full name.
  void addSuperclass(const char* internedName, bool inheritMethods, int access, bool inheritProperties);
  /// Takes the method info and owns it (deleting it when the call raises).
  void addMethod(COSMethodInfo* info);

 private:
  friend struct HostAccess;
  COSClassDefiner() = default;
  COSClass* class_ = nullptr;
};

/// The declared input and output types of a method, as interned host type names.
class CALVORA_API COSMethodSignature {
 public:
  /// A new empty signature; its owner deletes it.
  static COSMethodSignature* createMethodSignature();
  virtual ~COSMethodSignature();
  void addInputType(const char* internedType);
  void addOutputType(const char* internedType);
  std::size_t getInputCount() const;
  std::size_t getOutputCount() const;
  /// The type at the index. Raises Ostrel::HostError past the end.
  const char* getInputType(std::size_t index) const;
  /// The type at the index. Raises Ostrel::HostError past the end.
  const char* getOutputType(std::size_t index) const;

 private:
  COSMethodSignature();
  struct Types;
  Types* types_;
};

/// Base of a library's package info; the host owns it once added.
class CALVORA_API COSPackageInfo {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* memory);
  COSPackageInfo();
  virtual ~COSPackageInfo();
  virtual const char* getName() const = 0;
  virtual const char* getDescription() const;
  virtual const char* getDetailedDescription() const;
  virtual bool attemptToLoadSubPackage(const char* name);
  virtual void throwErrorForDefinitionOfExistingName(const char* name);
  virtual bool attemptToLoadClass(const char* name);
  virtual bool attemptToLoadFunction(const char* name);
  virtual bool attemptToLoadType(const char* name);
  virtual int getMethodSelector() const;
  /// Called once, when the host wants the package's classes.
  virtual void defineContents(COSPackageDefiner* definer) = 0;
  virtual bool isDestructible() const;
  virtual bool isLocked() const;
  virtual const char* getH1Line() const;
  virtual const char* getHelpText() const;
};

/// Base of a library's class info; the host owns it once added.
class CALVORA_API COSClassInfo {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* memory);
  COSClassInfo();
  virtual ~COSClassInfo();
  /// The short class name.
  virtual const char* getName() const = 0;
  virtual const char* getDescription() const = 0;
  virtual const char* getDetailedDescription() const = 0;
  virtual int getAccess() const;
  /// Called once, when the host defines the class.
  virtual void defineClass(COSClassDefiner* definer) = 0;
  /// How the class lays out its instance data.
  virtual int getInstanceDataLayout() const;
  /// Called once for each pointer an object stored under this class's name, when the object goes.
  virtual void freeInstanceData(COSInterface* object, void* data) = 0;
  virtual void updateInstance(COSInterface* object);
  /// Whether objects of the class keep instance data.
  virtual bool keepsInstanceData() const;
  virtual bool isHidden() const;
  virtual bool isCompatibleInexactProperties() const;
  virtual bool isFullNameDisplayed() const;
  virtual bool isPropertyNameReservedByThisClass(const char* name) const;
  /// Whether objects of the class may stand in arrays of more than one element.
  virtual bool supportsObjectArrays() const;
  /// Whether objects of the class are copied on assignment.
  virtual bool isValueClass() const;
  /// Whether the class's constructors may be called from code.
  virtual bool supportsConstruction() const;
  virtual bool isHandleCompatible() const;
  virtual bool isEnumeration() const;
  /// How the host shows an object of the class.
  virtual int getDisplayStyle() const;
  /// Further flags of the class's objects.
  virtual int getInstanceFlags() const;
  virtual bool areChildrenSaved() const;
  /// Whether the class only declares an interface.
  virtual bool isInterfaceClass() const;
  virtual bool useClassDefaultsOnLoad() const;
  virtual bool isSealed() const;
  virtual bool isPropertyTruncationAllowed() const;
  virtual bool isConstructedOnLoad() const;
  virtual bool arePropertiesCaseInsensitive() const;
  virtual bool isInstanceLeaf() const;
  virtual bool isDestructible() const;
  virtual bool isLocked() const;
  virtual bool attemptToLoadProperty(const char* name);
  virtual bool attemptToLoadMethod(const char* name);
  virtual bool attemptToLoadEvent(const char* name);
  virtual void instanceLoaded(COSInterface* object);
  virtual bool customSave(COSInterface* object);
  virtual bool customLoad(COSInterface* object);
  virtual const char* getModule() const;
  virtual bool areClassFunctionsAllowed() const;
  virtual bool areExtensionMethodsAllowed() const;
  virtual bool usesRootRecords() const;
  virtual bool doEventsHaveSeparateNamespace() const;
  virtual bool doesInexactPropertyNameIssueWarning() const;
  virtual bool usesCustomChildrenList() const;
  virtual int getArrayNature() const;
  virtual std::size_t getChildrenOfInstance(COSInterface* object) const;
  virtual bool classIsAbstract() const;
  virtual bool allowInstanceUpdates() const;
};

/// Base of a library's method info; the host owns it once added.
class CALVORA_API COSMethodInfo {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* memory);
  COSMethodInfo();
  virtual ~COSMethodInfo();
  /// The host method name; constructors carry their class's short name.
  virtual const char* getName() const = 0;
  virtual const char* getDescription() const;
  virtual const char* getDetailedDescription() const;
  virtual int getMemberAccess() const;
  virtual int getExtendedAccess() const;
  virtual COSMethodSignature* getSignature() const = 0;
  /// Runs the method: inputs in declared order, outputs written to their cells and
  /// counted through produced. The two counts are the cells the host provides.
  virtual void invoke(int outputCount, int* produced, Cell* outputs, int inputCount, const Cell* inputs) = 0;
  virtual bool isFirstArgDispatch() const;
  virtual bool isStatic() const;
  virtual bool isAbstract() const;
  virtual bool isSealed() const;
  virtual bool isVisible() const;
  virtual bool isDestructible() const;
  virtual bool isLocked() const;
  virtual bool isExplicit() const;
  virtual bool doesMethodOverrideAllSignatures() const;
};

}  // namespace Ostrel

/// A new m-by-n array for objects of the interned class, every element unset.
CALVORA_API qxArray* omCreateOSTRELMatrix(std::size_t m, std::size_t n, const char* className);
/// Puts the object at the index. Raises Ostrel::HostError for a null or non-object array or an index outside.
CALVORA_API void omSetArrayElement(qxArray* array, std::size_t index, const Ostrel::COSInterfacePtr& object);
/// The object at the index, null when unset. Raises Ostrel::HostError as omSetArrayElement.
CALVORA_API Ostrel::COSInterfacePtr cosiGetArrayElement(const qxArray* array, std::size_t index);
