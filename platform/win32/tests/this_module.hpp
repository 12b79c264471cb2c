#pragma once
// This test program as a module: its own file is the module's path, and the
// resources a test adds to it are the module's.

#include <windows.h>

#include <string>

namespace win32_tests {

inline HMODULE thisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&thisModule), &module);
  return module;
}

/// The path of the module's file.
inline std::u16string fileOf(HMODULE module) {
  WCHAR path[1024];
  const DWORD length = GetModuleFileNameW(module, path, 1024);
  return std::u16string(path, length);
}

}  // namespace win32_tests
