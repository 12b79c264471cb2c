/*
 * Implements the ATL runtime a COM server links against. It keeps a process-wide object map that
 * CObjectMapEntry instances join and leave, and class-object lookup and server registration walk
 * that map. It also does interface lookup over an interface map, connection-point advising, and
 * registration of a type library described by a TYPELIB resource. _pAtlModule points at the most
 * recently constructed CAtlModule and is what LockServer reaches. _AtlBaseModule supplies the
 * module handles, with m_hInstResource preferred over m_hInst for resources. Registry changes go
 * under HKEY_CLASSES_ROOT and stop at the first failing write, leaving earlier writes in place.
 */
#include <atlcom.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "standin_state.hpp"

ATL::CAtlModule* _pAtlModule = nullptr;
ATL::CAtlBaseModule _AtlBaseModule;

void AtlThrow(HRESULT hr) { throw CAtlException(hr); }

namespace {

std::vector<ATL::_ATL_OBJMAP_ENTRY>& objectMap() {
  static auto* const entries = new std::vector<ATL::_ATL_OBJMAP_ENTRY>();  // entries may leave after exit
  return *entries;
}

// Empty result means GetModuleFileNameW failed. A return equal to the buffer size means the path
// was cut, so the buffer doubles (256, 512, 1024, ...) until the length fits below the size.
std::u16string modulePath(HMODULE module) {
  std::u16string path(256, u'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, &path[0], DWORD(path.size()));
    if (length == 0) return std::u16string();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// StringFromGUID2 writes the braced form, 38 characters plus the terminating zero, so 40
// characters always suffice.
std::u16string guidText(REFGUID guid) {
  WCHAR text[40];
  StringFromGUID2(guid, text, 40);
  return text;
}

// Major and minor are written in hexadecimal, the form type library version keys use: major 1,
// minor 10 gives "1.a".
std::u16string versionText(WORD major, WORD minor) {
  char text[16];
  std::snprintf(text, sizeof text, "%x.%x", unsigned(major), unsigned(minor));
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

/// Sets the default value (name null) or a named value of HKCR\path, creating the key.
LONG setText(const std::u16string& path, LPCWSTR name, const std::u16string& text) {
  HKEY key = nullptr;
  LONG error = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                               nullptr, &key, nullptr);
  if (error != ERROR_SUCCESS) return error;
  error = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         DWORD((text.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  return error;
}

/// The description in the module's TYPELIB resource (1 unless the index names another); null without one.
const ATL::_ATL_TYPELIB_DESCRIPTION* typeLibrary(LPCOLESTR index) {
  WORD id = 1;
  if (index) {
    id = 0;
    for (const OLECHAR* digit = index; *digit; ++digit) {
      if (*digit < u'0' || *digit > u'9') return nullptr;
      id = WORD(id * 10 + (*digit - u'0'));
    }
  }
  HMODULE module = _AtlBaseModule.m_hInstResource ? _AtlBaseModule.m_hInstResource : _AtlBaseModule.m_hInst;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), u"TYPELIB");
  if (!found || SizeofResource(module, found) != sizeof(ATL::_ATL_TYPELIB_DESCRIPTION)) return nullptr;
  return static_cast<const ATL::_ATL_TYPELIB_DESCRIPTION*>(LockResource(LoadResource(module, found)));
}

// Writes TypeLib\{libid}\{version} with its title, FLAGS, 0\win32 path and HELPDIR, then an
// Interface key for each dispatchable interface. Non-dispatchable interfaces get no Interface key.
LONG writeTypeLibrary(const ATL::_ATL_TYPELIB_DESCRIPTION& library, const std::u16string& path) {
  const std::u16string libid = guidText(*library.plibid);
  const std::u16string version = u"TypeLib\\" + libid + u"\\" + versionText(library.wMajorVerNum, library.wMinorVerNum);
  // HELPDIR is the path up to its last slash or backslash: "C:\lib\x.dll" gives "C:\lib". A path
  // without a separator gives an empty folder.
  const std::u16string folder = path.substr(0, path.find_last_of(u"\\/") == std::u16string::npos
                                                   ? 0
                                                   : path.find_last_of(u"\\/"));
  // An empty or null help string falls back to the library's name.
  const std::u16string title = library.helpString && *library.helpString ? library.helpString : library.name;
  LONG error = setText(version, nullptr, title);
  if (!error) error = setText(version + u"\\FLAGS", nullptr, u"0");
  if (!error) error = setText(version + u"\\0\\win32", nullptr, path);
  if (!error) error = setText(version + u"\\HELPDIR", nullptr, folder);
  // Dispatchable interfaces are marshalled by OLE Automation's own proxy.
  static const std::u16string automationProxy = u"{00020424-0000-0000-C000-000000000046}";
  for (UINT i = 0; i < library.interfaceCount && !error; ++i) {
    const ATL::_ATL_TYPELIB_INTERFACE& entry = library.interfaces[i];
    if (!entry.dispatchable) continue;
    const std::u16string key = u"Interface\\" + guidText(*entry.piid);
    error = setText(key, nullptr, entry.name);
    if (!error) error = setText(key + u"\\ProxyStubClsid", nullptr, automationProxy);
    if (!error) error = setText(key + u"\\ProxyStubClsid32", nullptr, automationProxy);
    if (!error) error = setText(key + u"\\TypeLib", nullptr, libid);
    if (!error) error = setText(key + u"\\TypeLib", u"Version", versionText(library.wMajorVerNum, library.wMinorVerNum));
  }
  return error;
}

// A key that is already gone counts as success, so unregistering twice does not fail.
LONG deleteTree(const std::u16string& path) {
  const LONG error = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
  return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

LONG removeTypeLibrary(const ATL::_ATL_TYPELIB_DESCRIPTION& library) {
  const std::u16string libid = u"TypeLib\\" + guidText(*library.plibid);
  LONG error = deleteTree(libid + u"\\" + versionText(library.wMajorVerNum, library.wMinorVerNum));
  if (!error) {
    HKEY key = nullptr;
    // Probes for any remaining subkey by enumerating index 0 into a two-character buffer. A longer
    // name returns ERROR_MORE_DATA, which still counts as not empty; only ERROR_NO_MORE_ITEMS lets
    // the library's key go.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, libid.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
      WCHAR name[2];
      DWORD length = 2;
      const bool empty = RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS;
      RegCloseKey(key);
      if (empty) error = deleteTree(libid);  // other versions keep the library's key
    }
  }
  for (UINT i = 0; i < library.interfaceCount && !error; ++i) {
    if (library.interfaces[i].dispatchable) error = deleteTree(u"Interface\\" + guidText(*library.interfaces[i].piid));
  }
  return error;
}

}  // namespace

namespace ATL {

// Returns whatever win32_standin::injectedFailure reports for the "CComObject::CreateInstance"
// key, so object creation can be made to fail on demand.
HRESULT AtlObjectAllocationResult() { return win32_standin::injectedFailure("CComObject::CreateInstance"); }

// The map ends at the first entry with a null piid. IID_IUnknown is answered by the first entry,
// whatever its IID. The returned pointer has been AddRef'd for the caller.
HRESULT AtlInternalQueryInterface(void* object, const _ATL_INTMAP_ENTRY* entries, REFIID iid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  if (!object || !entries || !entries[0].piid) return E_NOINTERFACE;
  for (const _ATL_INTMAP_ENTRY* entry = entries; entry->piid; ++entry) {
    if (iid == *entry->piid || (iid == IID_IUnknown && entry == entries)) {
      auto* found = static_cast<IUnknown*>(entry->cast(object));
      found->AddRef();
      *ppvObject = found;
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}

// Compares with only ASCII letters folded to lower case, and both strings must end together. A
// null on either side is never a match, not even null against null.
bool AtlSameMemberName(LPCOLESTR a, LPCOLESTR b) {
  if (!a || !b) return false;
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
  for (; *a && *b; ++a, ++b) {
    if (lower(*a) != lower(*b)) return false;
  }
  return *a == *b;
}

// Each new module replaces the global pointer; the destructor clears it only while it still points
// at this module.
CAtlModule::CAtlModule() { _pAtlModule = this; }

CAtlModule::~CAtlModule() {
  if (_pAtlModule == this) _pAtlModule = nullptr;
}

HRESULT CAtlModule::AddCommonRGSReplacements(CRegObject* registrar) {
  const std::u16string path = modulePath(_AtlBaseModule.m_hInst);
  if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
  // MODULE and MODULE_RAW both receive the same unquoted module path.
  HRESULT hr = registrar->AddReplacement(u"MODULE", path.c_str());
  if (SUCCEEDED(hr)) hr = registrar->AddReplacement(u"MODULE_RAW", path.c_str());
  return hr;
}

HRESULT CAtlModule::UpdateRegistryFromResource(UINT nResID, BOOL bRegister) {
  CRegObject registrar;
  const HRESULT hr = AddCommonRGSReplacements(&registrar);
  if (FAILED(hr)) return hr;
  HMODULE module = _AtlBaseModule.m_hInstResource ? _AtlBaseModule.m_hInstResource : _AtlBaseModule.m_hInst;
  return bRegister ? registrar.ResourceRegister(module, nResID, u"REGISTRY")
                   : registrar.ResourceUnregister(module, nResID, u"REGISTRY");
}

// The destructor removes every map entry whose pclsid pointer equals this one's, so two entries
// sharing one pclsid pointer both leave when either is destroyed. Matching is by pointer, not by
// GUID value.
CObjectMapEntry::CObjectMapEntry(const _ATL_OBJMAP_ENTRY& entry) : entry_(entry) { objectMap().push_back(entry); }

CObjectMapEntry::~CObjectMapEntry() {
  auto& entries = objectMap();
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [this](const _ATL_OBJMAP_ENTRY& entry) { return entry.pclsid == entry_.pclsid; }),
                entries.end());
}

std::size_t AtlObjectMapSize() { return objectMap().size(); }

const _ATL_OBJMAP_ENTRY& AtlObjectMapEntry(std::size_t index) { return objectMap().at(index); }

HRESULT AtlComModuleGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The first entry with the CLSID and a creation function wins, and a new factory is made on each
  // call. The temporary reference is released after QueryInterface, so the reference
  // QueryInterface hands out is what keeps the factory alive.
  for (const _ATL_OBJMAP_ENTRY& entry : objectMap()) {
    if (*entry.pclsid != rclsid || !entry.pfnCreateInstance) continue;
    auto* factory = new CComClassFactory(entry.pfnCreateInstance);
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT AtlComModuleRegisterServer(BOOL bRegister) {
  // Copied: a class's registration may load or unload others.
  const std::vector<_ATL_OBJMAP_ENTRY> entries = objectMap();
  // Stops at the first failing class; classes already processed stay registered or unregistered.
  for (const _ATL_OBJMAP_ENTRY& entry : entries) {
    const HRESULT hr = entry.pfnUpdateRegistry(bRegister);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CComClassFactory::QueryInterface(REFIID iid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
  *ppvObject = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

ULONG CComClassFactory::AddRef() { return ULONG(++references_); }

// The object deletes itself when the count reaches zero, so the returned value is the only thing a
// caller may use afterwards.
ULONG CComClassFactory::Release() {
  const LONG count = --references_;
  if (count == 0) delete this;
  return ULONG(count);
}

HRESULT CComClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  return create_(pUnkOuter, riid, ppvObject);
}

// Needs a live CAtlModule; without one, lock requests fail with E_UNEXPECTED instead of being
// dropped.
HRESULT CComClassFactory::LockServer(BOOL fLock) {
  if (!_pAtlModule) return E_UNEXPECTED;
  if (fLock) {
    _pAtlModule->Lock();
  } else {
    _pAtlModule->Unlock();
  }
  return S_OK;
}

namespace {

/// The connection point of the container for the interface, as advising and unadvising both find it.
HRESULT FindConnectionPoint(IUnknown* pUnkCP, const IID& iid, CComPtr<IConnectionPoint>& point) {
  CComPtr<IConnectionPointContainer> container;
  const HRESULT hr = pUnkCP->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
  if (FAILED(hr)) return hr;
  return container->FindConnectionPoint(iid, &point);
}

}  // namespace

// pUnk itself is not checked and is handed to IConnectionPoint::Advise as is; only the container
// and the cookie pointer must be non-null.
HRESULT AtlAdvise(IUnknown* pUnkCP, IUnknown* pUnk, const IID& iid, DWORD* pdw) {
  if (!pUnkCP || !pdw) return E_INVALIDARG;
  CComPtr<IConnectionPoint> point;
  const HRESULT hr = FindConnectionPoint(pUnkCP, iid, point);
  if (FAILED(hr)) return hr;
  return point->Advise(pUnk, pdw);
}

HRESULT AtlUnadvise(IUnknown* pUnkCP, const IID& iid, DWORD dw) {
  if (!pUnkCP) return E_INVALIDARG;
  CComPtr<IConnectionPoint> point;
  const HRESULT hr = FindConnectionPoint(pUnkCP, iid, point);
  if (FAILED(hr)) return hr;
  return point->Unadvise(dw);
}

// The library description comes from the resource module chosen in typeLibrary, while the
// registered path is hInstTypeLib's file. Any failed registry write is reported as
// TYPE_E_REGISTRYACCESS.
HRESULT AtlRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR lpszIndex) {
  const _ATL_TYPELIB_DESCRIPTION* library = typeLibrary(lpszIndex);
  if (!library) return TYPE_E_CANTLOADLIBRARY;
  const std::u16string path = modulePath(hInstTypeLib);
  if (path.empty()) return TYPE_E_CANTLOADLIBRARY;
  return writeTypeLibrary(*library, path) == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
}

// The instance handle is unused because removal needs only the libid, version and interface IIDs
// from the description.
HRESULT AtlUnRegisterTypeLib(HINSTANCE, LPCOLESTR lpszIndex) {
  const _ATL_TYPELIB_DESCRIPTION* library = typeLibrary(lpszIndex);
  if (!library) return TYPE_E_CANTLOADLIBRARY;
  return removeTypeLibrary(*library) == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
}

}  // namespace ATL
