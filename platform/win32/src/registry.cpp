#include <windows.h>

#include <cstring>

#include "server_state.hpp"
#include "standin_state.hpp"

namespace {

using win32_standin::Registry;
using win32_standin::RegistryKey;

// Folds only ASCII A–Z, so "SoftWare" becomes "software" while non-ASCII letters keep their case
// and compare exactly.
std::u16string folded(const std::u16string& name) {
  std::u16string out = name;
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  }
  return out;
}

// Empty segments are dropped, so "a\\\\b\\" gives {"a", "b"}. A null or empty path gives no parts,
// which makes openOrCreate hand out a new handle to hKey's own key.
std::vector<std::u16string> splitPath(LPCWSTR path) {
  std::vector<std::u16string> parts;
  if (!path) return parts;
  std::u16string part;
  for (const WCHAR* c = path;; ++c) {
    if (*c == u'\\' || *c == u'\0') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (*c == u'\0') break;
    } else {
      part += *c;
    }
  }
  return parts;
}

// Maps the predefined root handles 0x80000000 to 0x80000003 onto indices 0 to 3. For example,
// HKEY_LOCAL_MACHINE (0x80000002) gives 2, matching rootName. Any other handle gives -1. Only the
// low 32 bits of the handle are compared.
int rootIndex(HKEY key) {
  const auto value = std::uint32_t(reinterpret_cast<std::uintptr_t>(key));
  return value >= 0x80000000u && value <= 0x80000003u ? int(value - 0x80000000u) : -1;
}

/// The open key behind a handle (root and folded path); false for an unknown handle.
bool resolveHandle(HKEY key, Registry::OpenKey& out) {
  // Root handles never enter the open map, so they are valid without being opened.
  const int root = rootIndex(key);
  if (root >= 0) {
    out = Registry::OpenKey{root, {}};
    return true;
  }
  auto& open = win32_standin::registry().open;
  auto found = open.find(reinterpret_cast<std::uintptr_t>(key));
  if (found == open.end()) return false;
  out = found->second;
  return true;
}

/// Walks a folded path from a root; null when a key on the way is missing.
RegistryKey* walk(const Registry::OpenKey& at) {
  // Expects at.root in 0..3. resolveHandle only produces such roots.
  RegistryKey* key = &win32_standin::registry().roots[at.root];
  for (const std::u16string& part : at.path) {
    auto found = key->subkeys.find(part);
    if (found == key->subkeys.end()) return nullptr;
    key = found->second.get();
  }
  return key;
}

/// The key behind a handle, or the error the call reports.
RegistryKey* keyOf(HKEY handle, LONG& error) {
  Registry::OpenKey at;
  if (!resolveHandle(handle, at)) {
    error = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  RegistryKey* key = walk(at);
  // A handle that resolves but whose path no longer walks means the key, or one of its ancestors,
  // was deleted after the handle was issued.
  error = key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
  return key;
}

/// An armed failure of the named call as a registry error code.
LONG injected(const char* api) {
  const HRESULT hr = win32_standin::injectedFailure(api);
  if (SUCCEEDED(hr)) return ERROR_SUCCESS;
  // Failures built by HRESULT_FROM_WIN32 (facility 7) give back their Win32 code, so 0x80070005
  // becomes 5. Any other failing HRESULT becomes ERROR_ACCESS_DENIED. Success codes, S_FALSE
  // included, mean no failure.
  return (hr & 0xFFFF0000) == 0x80070000 ? LONG(HRESULT_CODE(hr)) : ERROR_ACCESS_DENIED;
}

HKEY openHandle(Registry::OpenKey at) {
  Registry& registry = win32_standin::registry();
  // Handles count up from 0x1000 and are never reused, so a closed handle stays unknown.
  const std::uintptr_t handle = registry.nextHandle++;
  registry.open.emplace(handle, std::move(at));
  return reinterpret_cast<HKEY>(handle);
}

// Walks lpSubKey segment by segment below hKey. With create set, it adds each missing key, keeping
// the spelling of its first creation; a later create with different case reuses that key.
LONG openOrCreate(HKEY hKey, LPCWSTR lpSubKey, bool create, PHKEY phkResult, LPDWORD disposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Registry::OpenKey at;
  if (!resolveHandle(hKey, at)) return ERROR_INVALID_HANDLE;
  RegistryKey* key = walk(at);
  if (!key) return ERROR_KEY_DELETED;
  bool created = false;
  for (const std::u16string& part : splitPath(lpSubKey)) {
    const std::u16string name = folded(part);
    auto found = key->subkeys.find(name);
    if (found == key->subkeys.end()) {
      // Without create, the first missing segment fails the call. No key has been added at that
      // point.
      if (!create) return ERROR_FILE_NOT_FOUND;
      auto child = std::make_unique<RegistryKey>();
      child->name = part;
      found = key->subkeys.emplace(name, std::move(child)).first;
      created = true;
    }
    key = found->second.get();
    at.path.push_back(name);
  }
  // REG_CREATED_NEW_KEY is reported if any segment was created, for example when only the last of
  // "a\\b\\c" was missing.
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *phkResult = openHandle(std::move(at));
  return ERROR_SUCCESS;
}

/// The parent of the key named by lpSubKey below hKey, and the key's folded name.
RegistryKey* parentOf(HKEY hKey, LPCWSTR lpSubKey, std::u16string& name, LONG& error) {
  RegistryKey* key = keyOf(hKey, error);
  if (!key) return nullptr;
  std::vector<std::u16string> parts = splitPath(lpSubKey);
  if (parts.empty()) {
    error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  name = folded(parts.back());
  parts.pop_back();
  for (const std::u16string& part : parts) {
    auto found = key->subkeys.find(folded(part));
    if (found == key->subkeys.end()) {
      error = ERROR_FILE_NOT_FOUND;
      return nullptr;
    }
    key = found->second.get();
  }
  return key;
}

}  // namespace

namespace win32_standin {

Registry& registry() {
  static Registry* const instance = new Registry();  // outlives static destructors that may still call in
  return *instance;
}

const char* rootName(int root) {
  static const char* const names[] = {"HKCR", "HKCU", "HKLM", "HKU"};
  return root >= 0 && root < 4 ? names[root] : "?";
}

}  // namespace win32_standin

// The reserved, class, options, access and security arguments are ignored.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM, void*, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
  if (const LONG error = injected("RegCreateKeyExW")) return error;
  return openOrCreate(hKey, lpSubKey, true, phkResult, lpdwDisposition);
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
  if (const LONG error = injected("RegOpenKeyExW")) return error;
  return openOrCreate(hKey, lpSubKey, false, phkResult, nullptr);
}

LSTATUS RegCloseKey(HKEY hKey) {
  // Closing a root handle succeeds and changes nothing.
  if (rootIndex(hKey) >= 0) return ERROR_SUCCESS;
  // A second close of the same handle finds nothing to erase and reports ERROR_INVALID_HANDLE.
  return win32_standin::registry().open.erase(reinterpret_cast<std::uintptr_t>(hKey)) ? ERROR_SUCCESS
                                                                                       : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  if (const LONG error = injected("RegSetValueExW")) return error;
  LONG error = ERROR_SUCCESS;
  RegistryKey* key = keyOf(hKey, error);
  if (!key) return error;
  // A null lpData with cbData zero is allowed and stores an empty value.
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  if (dwType == REG_DWORD && cbData != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
  // A null value name selects the default value, stored under the empty name.
  const std::u16string name = lpValueName ? lpValueName : u"";
  // Creates the slot or reuses it. An existing value is replaced wholesale, and its written name
  // takes the latest spelling.
  win32_standin::RegistryValue& value = key->values[folded(name)];
  value.name = name;
  value.type = dwType;
  value.data.assign(lpData, lpData + cbData);
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, BYTE* lpData,
                         LPDWORD lpcbData) {
  if (const LONG error = injected("RegQueryValueExW")) return error;
  LONG error = ERROR_SUCCESS;
  RegistryKey* key = keyOf(hKey, error);
  if (!key) return error;
  auto found = key->values.find(folded(lpValueName ? lpValueName : u""));
  if (found == key->values.end()) return ERROR_FILE_NOT_FOUND;
  const win32_standin::RegistryValue& value = found->second;
  if (lpType) *lpType = value.type;
  const DWORD size = DWORD(value.data.size());
  // With no buffer, the call only reports the size. For example, an 8-byte value sets *lpcbData to
  // 8 and succeeds.
  if (!lpData) {
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
  }
  if (!lpcbData) return ERROR_INVALID_PARAMETER;
  const DWORD room = *lpcbData;
  *lpcbData = size;
  if (room < size) return ERROR_MORE_DATA;
  if (size) std::memcpy(lpData, value.data.data(), size);
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  if (const LONG error = injected("RegDeleteValueW")) return error;
  LONG error = ERROR_SUCCESS;
  RegistryKey* key = keyOf(hKey, error);
  if (!key) return error;
  return key->values.erase(folded(lpValueName ? lpValueName : u"")) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  if (const LONG error = injected("RegDeleteKeyW")) return error;
  std::u16string name;
  LONG error = ERROR_SUCCESS;
  RegistryKey* parent = parentOf(hKey, lpSubKey, name, error);
  if (!parent) return error;
  auto found = parent->subkeys.find(name);
  if (found == parent->subkeys.end()) return ERROR_FILE_NOT_FOUND;
  // Only subkeys block deletion; values are dropped with the key. Handles still open on the
  // deleted key then get ERROR_KEY_DELETED.
  if (!found->second->subkeys.empty()) return ERROR_ACCESS_DENIED;
  parent->subkeys.erase(found);
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  if (const LONG error = injected("RegDeleteTreeW")) return error;
  LONG error = ERROR_SUCCESS;
  // With no subkey, the key itself stays but loses all its subkeys and values.
  if (!lpSubKey || !*lpSubKey) {
    RegistryKey* key = keyOf(hKey, error);
    if (!key) return error;
    key->subkeys.clear();
    key->values.clear();
    return ERROR_SUCCESS;
  }
  std::u16string name;
  RegistryKey* parent = parentOf(hKey, lpSubKey, name, error);
  if (!parent) return error;
  // Erasing the map entry destroys the whole subtree through the unique_ptr chain.
  return parent->subkeys.erase(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD, LPWSTR, LPDWORD,
                      void*) {
  if (const LONG error = injected("RegEnumKeyExW")) return error;
  LONG error = ERROR_SUCCESS;
  RegistryKey* key = keyOf(hKey, error);
  if (!key) return error;
  // Keys are enumerated in the order of their folded names. An index therefore stays stable only
  // while no sibling is added or removed.
  if (dwIndex >= key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  auto at = key->subkeys.begin();
  std::advance(at, dwIndex);
  const std::u16string& name = at->second->name;
  // *lpcchName counts characters including the terminator. A name such as "abc" needs at least 4.
  // On success the count is set to 3; on ERROR_MORE_DATA it is left unchanged.
  if (*lpcchName <= name.size()) return ERROR_MORE_DATA;
  std::memcpy(lpName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  *lpcchName = DWORD(name.size());
  return ERROR_SUCCESS;
}
