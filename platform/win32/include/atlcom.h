#pragma once
// The template library's COM server pieces of the Windows stand-in: object
// roots with interface maps, CComObject and its aggregated form, class
// factories, coclasses, dispatch over a member table that names each member
// and its DISPID, event sinks with sink maps, advise helpers, the DLL module
// with its object map and lock count, and type-library registration.

#include "atlbase.h"
#include "windows.h"
#include "libloaderapi.h"
#include "ocidl.h"
#include "statreg.h"

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

/// The template library's exception: a failed HRESULT raised where its helpers cannot return one.
class DECLSPEC_IMPORT CAtlException {
 public:
  explicit CAtlException(HRESULT hr = E_FAIL) noexcept : m_hr(hr) {}
  operator HRESULT() const noexcept { return m_hr; }
  HRESULT m_hr;
};

/// Raises CAtlException.
[[noreturn]] DECLSPEC_IMPORT void AtlThrow(HRESULT hr);

/// Reference counts for objects used on one thread.
class CComSingleThreadModel {
 public:
  static ULONG Increment(LONG* p) { return ULONG(++*p); }
  static ULONG Decrement(LONG* p) { return ULONG(--*p); }
};

namespace ATL {

/// One row of an interface map: the interface's IID and how to reach it from the object.
struct _ATL_INTMAP_ENTRY {
  const IID* piid;
  void* (*cast)(void* object);
};

/// Looks the IID up in an interface map; IID_IUnknown answers with the first row's interface.
DECLSPEC_IMPORT HRESULT AtlInternalQueryInterface(void* object, const _ATL_INTMAP_ENTRY* entries, REFIID iid,
                                                  void** ppvObject);
/// Whether CComObject::CreateInstance may allocate a new object: S_OK, or the failure (E_OUTOFMEMORY for a failed
/// allocation) that a test armed with injectFailure("CComObject::CreateInstance").
DECLSPEC_IMPORT HRESULT AtlObjectAllocationResult();

}  // namespace ATL

/// What every template-library object holds: its reference count and its construction hooks.
class CComObjectRootBase {
 public:
  /// Runs after the object is made; a failure discards the object.
  HRESULT FinalConstruct() { return S_OK; }
  /// Runs before the object is destroyed.
  void FinalRelease() {}
  void InternalFinalConstructAddRef() {}
  void InternalFinalConstructRelease() {}
  static HRESULT InternalQueryInterface(void* object, const ATL::_ATL_INTMAP_ENTRY* entries, REFIID iid,
                                        void** ppvObject) {
    return ATL::AtlInternalQueryInterface(object, entries, iid, ppvObject);
  }

  LONG m_dwRef = 0;
};

/// The object root of a given thread model.
template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
 public:
  typedef ThreadModel _ThreadModel;
  ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
  ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
  void Lock() {}
  void Unlock() {}
};

// Interface map of a class: its rows name the interfaces QueryInterface answers for.
#define BEGIN_COM_MAP(x)                                                                      \
 public:                                                                                      \
  typedef x _ComMapClass;                                                                     \
  HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject) {                             \
    return this->InternalQueryInterface(this, _GetEntries(), iid, ppvObject);                 \
  }                                                                                           \
  IUnknown* GetUnknown() { return static_cast<IUnknown*>(_GetEntries()[0].cast(this)); }      \
  static const ATL::_ATL_INTMAP_ENTRY* _GetEntries() {                                        \
    static const ATL::_ATL_INTMAP_ENTRY _entries[] = {
#define COM_INTERFACE_ENTRY_IID(iid, x) \
  {&(iid), [](void* object) -> void* { return static_cast<x*>(static_cast<_ComMapClass*>(object)); }},
#define COM_INTERFACE_ENTRY(x) COM_INTERFACE_ENTRY_IID(IID_##x, x)
#define COM_INTERFACE_ENTRY2_IID(iid, x, x2)                                                     \
  {&(iid), [](void* object) -> void* {                                                          \
     return static_cast<x*>(static_cast<x2*>(static_cast<_ComMapClass*>(object)));              \
   }},
#define COM_INTERFACE_ENTRY2(x, x2) COM_INTERFACE_ENTRY2_IID(IID_##x, x, x2)
#define END_COM_MAP() \
  {nullptr, nullptr}  \
  }                   \
  ;                   \
  return _entries;    \
  }

namespace ATL {

/// The module of the template library: its lock count, the replacements of its registrar scripts and the
/// registration of its object map. One per process, as one per DLL on Windows.
class DECLSPEC_IMPORT CAtlModule {
 public:
  CAtlModule();
  virtual ~CAtlModule();
  CAtlModule(const CAtlModule&) = delete;
  CAtlModule& operator=(const CAtlModule&) = delete;

  /// Counts one more live object or server lock.
  LONG Lock() { return ++m_nLockCnt; }
  /// Counts one fewer.
  LONG Unlock() { return --m_nLockCnt; }
  LONG GetLockCount() const { return m_nLockCnt; }

  /// Adds the replacements every script may use: MODULE (the module's full path) and MODULE_RAW.
  virtual HRESULT AddCommonRGSReplacements(CRegObject* registrar);
  /// Runs the REGISTRY resource nResID of the resource module, registering or unregistering.
  HRESULT UpdateRegistryFromResource(UINT nResID, BOOL bRegister);

  std::atomic<LONG> m_nLockCnt{0};
};

/// The module's instance handles: the code module (whose path is %MODULE%) and the module holding the
/// resources. The loader sets them when the module is mapped.
struct CAtlBaseModule {
  HINSTANCE m_hInst = nullptr;
  HINSTANCE m_hInstResource = nullptr;
  HINSTANCE GetModuleInstance() const { return m_hInst; }
  HINSTANCE GetResourceInstance() const { return m_hInstResource; }
};

/// Makes one object of a class; pv is the outer unknown of an aggregate or null.
typedef HRESULT (*_ATL_CREATORFUNC)(void* pv, REFIID riid, void** ppv);

/// One class of the object map.
struct _ATL_OBJMAP_ENTRY {
  const CLSID* pclsid;
  HRESULT (*pfnUpdateRegistry)(BOOL bRegister);
  _ATL_CREATORFUNC pfnCreateInstance;  // null for classes not creatable from outside
  LPCOLESTR (*pfnGetObjectDescription)();
};

/// Adds a class to the process's object map for as long as it lives.
class DECLSPEC_IMPORT CObjectMapEntry {
 public:
  explicit CObjectMapEntry(const _ATL_OBJMAP_ENTRY& entry);
  ~CObjectMapEntry();
  CObjectMapEntry(const CObjectMapEntry&) = delete;
  CObjectMapEntry& operator=(const CObjectMapEntry&) = delete;

 private:
  _ATL_OBJMAP_ENTRY entry_;
};

/// The object map's classes in the order they were added.
DECLSPEC_IMPORT std::size_t AtlObjectMapSize();
DECLSPEC_IMPORT const _ATL_OBJMAP_ENTRY& AtlObjectMapEntry(std::size_t index);

/// Hands out the class object of a class in the map: CLASS_E_CLASSNOTAVAILABLE for a class not in it.
DECLSPEC_IMPORT HRESULT AtlComModuleGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
/// Runs every class's registration in map order, stopping at the first failure.
DECLSPEC_IMPORT HRESULT AtlComModuleRegisterServer(BOOL bRegister);

/// One interface of a type library, as the library's description lists it.
struct _ATL_TYPELIB_INTERFACE {
  const IID* piid;
  LPCOLESTR name;
  LPCOLESTR helpString;
  bool dispatchable;  // dual or dispatch-only: registered for OLE Automation marshalling
};

/// One coclass of a type library.
struct _ATL_TYPELIB_COCLASS {
  const CLSID* pclsid;
  LPCOLESTR name;
  LPCOLESTR helpString;
};

/// A type library as data: what its TYPELIB resource carries.
struct _ATL_TYPELIB_DESCRIPTION {
  const GUID* plibid;
  LPCOLESTR name;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  LPCOLESTR helpString;
  const _ATL_TYPELIB_COCLASS* coclasses;
  UINT coclassCount;
  const _ATL_TYPELIB_INTERFACE* interfaces;
  UINT interfaceCount;
};

}  // namespace ATL

/// The process's module (set by the module object's constructor).
EXTERN_C DECLSPEC_IMPORT ATL::CAtlModule* _pAtlModule;
/// The process's instance handles.
EXTERN_C DECLSPEC_IMPORT ATL::CAtlBaseModule _AtlBaseModule;

namespace ATL {

/// Registers the type library of the module's TYPELIB resource 1 (lpszIndex null) under TypeLib and
/// Interface, naming hInstTypeLib's file as its path; TYPE_E_CANTLOADLIBRARY without the resource,
/// TYPE_E_REGISTRYACCESS when a registry write fails.
DECLSPEC_IMPORT HRESULT AtlRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR lpszIndex);
/// Removes what AtlRegisterTypeLib wrote.
DECLSPEC_IMPORT HRESULT AtlUnRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR lpszIndex);

/// Advises pUnk on the connection point for iid of the source pUnkCP; *pdw receives the cookie.
DECLSPEC_IMPORT HRESULT AtlAdvise(IUnknown* pUnkCP, IUnknown* pUnk, const IID& iid, DWORD* pdw);
/// Unadvises the cookie from the source's connection point for iid; E_INVALIDARG for a null source.
DECLSPEC_IMPORT HRESULT AtlUnadvise(IUnknown* pUnkCP, const IID& iid, DWORD dw);

}  // namespace ATL

using ATL::AtlAdvise;
using ATL::AtlUnadvise;

/// An object of a template-library class, counting the module's lock while it lives.
template <class Base>
class CComObject : public Base {
 public:
  typedef Base _BaseClass;
  explicit CComObject(void* = nullptr) {
    if (_pAtlModule) _pAtlModule->Lock();
  }
  virtual ~CComObject() {
    this->m_dwRef = -(LONG(1) << 30);  // a stray AddRef or Release in FinalRelease cannot delete twice
    this->FinalRelease();
    if (_pAtlModule) _pAtlModule->Unlock();
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppvObject) override {
    return this->_InternalQueryInterface(iid, ppvObject);
  }

  /// Makes an object with no reference yet and runs FinalConstruct; a failure deletes it.
  static HRESULT CreateInstance(CComObject<Base>** pp) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    const HRESULT allocation = ATL::AtlObjectAllocationResult();
    if (FAILED(allocation)) return allocation;
    auto* object = new CComObject<Base>();
    object->InternalAddRef();  // FinalConstruct may hand out and take back references
    HRESULT hr = object->FinalConstruct();
    object->InternalRelease();
    if (FAILED(hr)) {
      delete object;
      return hr;
    }
    *pp = object;
    return S_OK;
  }
};

/// The class of an aggregated object, whose IUnknown calls go to the outer object.
template <class Base>
class CComContainedObject : public Base {
 public:
  explicit CComContainedObject(IUnknown* outer) : m_pOuterUnknown(outer) {}
  ULONG STDMETHODCALLTYPE AddRef() override { return m_pOuterUnknown->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return m_pOuterUnknown->Release(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppvObject) override {
    return m_pOuterUnknown->QueryInterface(iid, ppvObject);
  }
  IUnknown* m_pOuterUnknown;
};

/// An object aggregated into an outer one: this is its own (inner) IUnknown; the interfaces it hands out
/// belong to the outer object.
template <class Base>
class CComAggObject : public IUnknown, public CComObjectRootEx<typename Base::_ThreadModel> {
 public:
  explicit CComAggObject(void* outer) : m_contained(static_cast<IUnknown*>(outer)) {
    if (_pAtlModule) _pAtlModule->Lock();
  }
  virtual ~CComAggObject() {
    this->m_dwRef = -(LONG(1) << 30);
    m_contained.FinalRelease();
    if (_pAtlModule) _pAtlModule->Unlock();
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    if (iid == IID_IUnknown) {
      *ppvObject = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return m_contained._InternalQueryInterface(iid, ppvObject);
  }
  HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }

  CComContainedObject<Base> m_contained;
};

namespace ATL {

/// Makes an object of T1 (a CComObject or CComAggObject) and answers riid.
template <class T1>
class CComCreator {
 public:
  static HRESULT CreateInstance(void* pv, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    auto* object = new T1(pv);
    object->InternalAddRef();
    HRESULT hr = object->FinalConstruct();
    object->InternalRelease();
    if (SUCCEEDED(hr)) hr = object->QueryInterface(riid, ppv);
    if (FAILED(hr)) delete object;
    return hr;
  }
};

/// Picks the plain creator without an outer object and the aggregating one with it.
template <class Plain, class Aggregating>
class CComCreator2 {
 public:
  static HRESULT CreateInstance(void* pv, REFIID riid, void** ppv) {
    if (pv && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;  // an outer object asks for IUnknown only
    return pv ? Aggregating::CreateInstance(pv, riid, ppv) : Plain::CreateInstance(pv, riid, ppv);
  }
};

/// The class factory that DllGetClassObject hands out: makes objects through the class's creator.
class DECLSPEC_IMPORT CComClassFactory : public IClassFactory {
 public:
  explicit CComClassFactory(_ATL_CREATORFUNC create) : create_(create) {}
  virtual ~CComClassFactory() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
  /// Locks or unlocks the module, so it stays loaded without live objects.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

 private:
  _ATL_CREATORFUNC create_;
  std::atomic<LONG> references_{0};
};

}  // namespace ATL

/// A creatable class: its CLSID and its creator (aggregatable unless the class says otherwise).
template <class T, const CLSID* pclsid = &CLSID_NULL>
class CComCoClass {
 public:
  typedef ATL::CComCreator2<ATL::CComCreator<CComObject<T>>, ATL::CComCreator<CComAggObject<T>>> _CreatorClass;
  static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
  static LPCOLESTR WINAPI GetObjectDescription() { return nullptr; }
};

#define DECLARE_PROTECT_FINAL_CONSTRUCT()

/// The class registers itself with the REGISTRY resource of the module.
#define DECLARE_REGISTRY_RESOURCEID(id)                                 \
  static HRESULT WINAPI UpdateRegistry(BOOL bRegister) {               \
    return _pAtlModule ? _pAtlModule->UpdateRegistryFromResource(UINT(id), bRegister) : E_UNEXPECTED; \
  }
/// The class has nothing to register.
#define DECLARE_NO_REGISTRY() \
  static HRESULT WINAPI UpdateRegistry(BOOL) { return S_OK; }

#define ATL_OBJMAP_CONCAT_(a, b) a##b
#define ATL_OBJMAP_CONCAT(a, b) ATL_OBJMAP_CONCAT_(a, b)
/// Puts a creatable class into the module's object map.
#define OBJECT_ENTRY_AUTO(clsid, cls)                                                              \
  static const ATL::CObjectMapEntry ATL_OBJMAP_CONCAT(_atlObjectMapEntry_, __LINE__)(                \
      ATL::_ATL_OBJMAP_ENTRY{&(clsid), &cls::UpdateRegistry, &cls::_CreatorClass::CreateInstance, \
                             &cls::GetObjectDescription});
/// Puts a class into the object map for registration only: no class object is handed out for it.
#define OBJECT_ENTRY_NON_CREATEABLE_EX_AUTO(clsid, cls)                                       \
  static const ATL::CObjectMapEntry ATL_OBJMAP_CONCAT(_atlObjectMapEntry_, __LINE__)(           \
      ATL::_ATL_OBJMAP_ENTRY{&(clsid), &cls::UpdateRegistry, nullptr, &cls::GetObjectDescription});

namespace ATL {

/// The module of an in-process server, T its own class: the four DLL exports answer through it.
template <class T>
class CAtlDllModuleT : public CAtlModule {
 public:
  /// The module's APPID replacement; a module that declares an AppID names its own.
  static LPCOLESTR GetAppId() { return u""; }
  static HRESULT WINAPI UpdateRegistryAppId(BOOL) { return S_OK; }

  HRESULT AddCommonRGSReplacements(CRegObject* registrar) override {
    HRESULT hr = CAtlModule::AddCommonRGSReplacements(registrar);
    if (SUCCEEDED(hr)) hr = registrar->AddReplacement(u"APPID", T::GetAppId());
    return hr;
  }
  /// S_OK when no object and no server lock is left, else S_FALSE.
  HRESULT DllCanUnloadNow() { return GetLockCount() == 0 ? S_OK : S_FALSE; }
  HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return AtlComModuleGetClassObject(rclsid, riid, ppv);
  }
  /// The AppID, every class of the object map in order, then the type library; the first failure ends it.
  HRESULT DllRegisterServer(BOOL bRegTypeLib = TRUE) {
    HRESULT hr = T::UpdateRegistryAppId(TRUE);
    if (SUCCEEDED(hr)) hr = AtlComModuleRegisterServer(TRUE);
    if (SUCCEEDED(hr) && bRegTypeLib) hr = AtlRegisterTypeLib(_AtlBaseModule.m_hInst, nullptr);
    return hr;
  }
  /// The reverse of DllRegisterServer.
  HRESULT DllUnregisterServer(BOOL bUnRegTypeLib = TRUE) {
    HRESULT hr = T::UpdateRegistryAppId(FALSE);
    if (SUCCEEDED(hr)) hr = AtlComModuleRegisterServer(FALSE);
    if (SUCCEEDED(hr) && bUnRegTypeLib) hr = AtlUnRegisterTypeLib(_AtlBaseModule.m_hInst, nullptr);
    return hr;
  }
};

}  // namespace ATL

#define DECLARE_LIBID(libid) \
  static const GUID& GetLibId() { return libid; }
#define DECLARE_REGISTRY_APPID_RESOURCEID(resid, appid)                        \
  static LPCOLESTR GetAppId() { return appid; }                                \
  static HRESULT WINAPI UpdateRegistryAppId(BOOL bRegister) {                  \
    return _pAtlModule->UpdateRegistryFromResource(UINT(resid), bRegister);   \
  }

#include "atldispatch.h"
