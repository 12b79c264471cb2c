/*
 * Maps Windows module handles and numbered resources onto dladdr, realpath and /proc/self/exe.
 * Handles 1..N index win32_standin::state().modules, handles above codeModuleBase index
 * codeModulePaths, which GetModuleHandleExW grows when it meets a new file by address, and a null
 * handle means the running program. AddModuleResource stores a pointer and size under (handle,
 * folded type, id). FindResourceW returns the address of that map entry as the HRSRC, and
 * LoadResource and SizeofResource read it back, so a resource must be added before it can be
 * found.
 */
#include <windows.h>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "standin_state.hpp"

namespace {

// Handles of modules known by their code alone lie above the handles of modules that registered resources.
constexpr std::uintptr_t codeModuleBase = 0x40000000;

// Allocated once and never deleted, so it stays usable during static destruction; handle
// codeModuleBase + i + 1 refers to entry i.
std::vector<std::string>& codeModulePaths() {
  static auto* const paths = new std::vector<std::string>();
  return *paths;
}

struct Resource {
  const void* data = nullptr;
  DWORD size = 0;
};

using ResourceKey = std::tuple<std::uintptr_t, std::u16string, WORD>;

std::map<ResourceKey, Resource>& resources() {
  static auto* const table = new std::map<ResourceKey, Resource>();
  return *table;
}

// A numbered type becomes '#' followed by one char16_t holding the number (type 10 gives u"#" +
// char16_t(10)); a named type is upper-cased in ASCII only, so u"rt" and u"RT" give the same key.
std::u16string foldedType(LPCWSTR type) {
  std::u16string out;
  if (reinterpret_cast<std::uintptr_t>(type) < 0x10000) {  // a numbered type
    out = u"#" + std::u16string(1, char16_t(reinterpret_cast<std::uintptr_t>(type)));
    return out;
  }
  for (const WCHAR* c = type; *c; ++c) out += *c >= u'a' && *c <= u'z' ? char16_t(*c - u'a' + u'A') : *c;
  return out;
}

/// The canonical path of the file that holds the address; empty when none does.
std::string fileHolding(const void* address) {
  Dl_info info{};
  if (!address || !dladdr(address, &info) || !info.dli_fname) return std::string();
  char resolved[PATH_MAX];
  // When realpath fails, the name dladdr reported is returned as is and may not be canonical.
  return realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string(info.dli_fname);
}

std::string programPath() {
  char buffer[PATH_MAX];
  // readlink appends no terminator, so the string is built from the returned length; a failure
  // (-1) or 0 gives an empty path.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return length > 0 ? std::string(buffer, std::size_t(length)) : std::string();
}

/// The file of a module handle; false for a handle that names no module.
bool pathOf(HMODULE module, std::string& path) {
  const auto handle = reinterpret_cast<std::uintptr_t>(module);
  if (!module) {
    path = programPath();
    return true;
  }
  if (handle > codeModuleBase) {
    const auto& paths = codeModulePaths();
    // A handle past the recorded count names no module.
    if (handle - codeModuleBase > paths.size()) return false;
    path = paths[handle - codeModuleBase - 1];
    return true;
  }
  const auto& modules = win32_standin::state().modules;
  if (handle < 1 || handle > modules.size()) return false;
  // A module's file is the file that holds its resources data.
  path = fileHolding(modules[handle - 1]->resources);
  return true;
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  std::string path;
  if (!pathOf(hModule, path)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // The handle is checked before the buffer, so a bad handle reports ERROR_INVALID_HANDLE even
  // without a buffer.
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::u16string wide(path.size(), u'\0');
  // UTF-8 never yields more UTF-16 units than it has bytes, so path.size() units are always
  // enough.
  const int length =
      path.empty() ? 0 : MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), &wide[0], int(wide.size()));
  wide.resize(std::size_t(length));
  // On truncation nSize-1 characters and a terminator are written and nSize is returned: a
  // 10-character path with nSize 10 writes 9 characters and returns 10, while nSize 11 fits and
  // returns 10.
  if (wide.size() >= nSize) {
    std::memcpy(lpFilename, wide.data(), (nSize - 1) * sizeof(WCHAR));
    lpFilename[nSize - 1] = u'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  std::memcpy(lpFilename, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  SetLastError(ERROR_SUCCESS);
  return DWORD(wide.size());
}

BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) {
  if (!phModule) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *phModule = nullptr;
  // By name the lookup goes through GetModuleHandleW; a null name gives a null handle (the
  // program) and succeeds.
  if (!(dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) {
    *phModule = lpModuleName ? GetModuleHandleW(lpModuleName) : nullptr;
    return lpModuleName == nullptr || *phModule != nullptr;
  }
  // With FROM_ADDRESS, lpModuleName is an address inside the module rather than a name.
  const std::string path = fileHolding(lpModuleName);
  if (path.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A file that registered resources is that module; any other file becomes a module known by its code.
  const std::vector<HMODULE> known = win32_standin::modulesOfFile(path);
  if (!known.empty()) {
    *phModule = known.front();
    return TRUE;
  }
  // A second lookup of the same file finds this entry through modulesOfFile, so each file is
  // appended once.
  auto& paths = codeModulePaths();
  paths.push_back(path);
  *phModule = reinterpret_cast<HMODULE>(codeModuleBase + paths.size());
  return TRUE;
}

BOOL AddModuleResource(HMODULE hModule, LPCWSTR lpType, WORD id, const void* data, DWORD size) {
  // Null data is accepted only with size zero; adding the same handle, type and id again
  // overwrites the earlier entry in place.
  if (!hModule || !lpType || (!data && size)) return FALSE;
  resources()[ResourceKey{reinterpret_cast<std::uintptr_t>(hModule), foldedType(lpType), id}] = Resource{data, size};
  return TRUE;
}

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  const auto name = reinterpret_cast<std::uintptr_t>(lpName);
  // Only numbered names below 0x10000 can be found.
  if (!lpType || name >= 0x10000) {  // resources here are numbered
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  auto& table = resources();
  auto found = table.find(ResourceKey{reinterpret_cast<std::uintptr_t>(hModule), foldedType(lpType), WORD(name)});
  if (found == table.end()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // std::map nodes keep their address when other entries are inserted, so this handle stays valid,
  // and re-adding the key changes what it shows.
  return reinterpret_cast<HRSRC>(&found->second);
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) {
  return hResInfo ? const_cast<void*>(reinterpret_cast<const Resource*>(hResInfo)->data) : nullptr;
}

// The HGLOBAL is already the data pointer.
LPVOID LockResource(HGLOBAL hResData) { return hResData; }

DWORD SizeofResource(HMODULE, HRSRC hResInfo) {
  return hResInfo ? reinterpret_cast<const Resource*>(hResInfo)->size : 0;
}

namespace win32_standin {

// Resource modules come before code modules in the result, so GetModuleHandleExW, which takes
// front(), prefers them.
std::vector<HMODULE> modulesOfFile(const std::string& canonicalPath) {
  std::vector<HMODULE> found;
  const auto& modules = state().modules;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    if (fileHolding(modules[i]->resources) == canonicalPath) found.push_back(reinterpret_cast<HMODULE>(i + 1));
  }
  const auto& paths = codeModulePaths();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (paths[i] == canonicalPath) found.push_back(reinterpret_cast<HMODULE>(codeModuleBase + i + 1));
  }
  return found;
}

}  // namespace win32_standin
