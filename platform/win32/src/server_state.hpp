#pragma once
// The in-memory registry behind the Reg* calls and the journal of the class
// library's object factories, shared with the test controls.

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace win32_standin {

/// One value of a key: its name as written, type and bytes.
struct RegistryValue {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

/// One key: its name as written, subkeys and values, both by name folded to lower case.
struct RegistryKey {
  std::u16string name;
  std::map<std::u16string, std::unique_ptr<RegistryKey>> subkeys;
  std::map<std::u16string, RegistryValue> values;
};

/// The four roots and the keys opened on them.
struct Registry {
  RegistryKey roots[4];
  /// An open key: its root and folded path; it follows the key by name, so a deleted key is noticed.
  struct OpenKey {
    int root = 0;
    std::vector<std::u16string> path;
  };
  std::map<std::uintptr_t, OpenKey> open;
  std::uintptr_t nextHandle = 0x1000;
};

/// The registry of the process.
DECLSPEC_IMPORT Registry& registry();
/// The short name of root i ("HKCR", "HKCU", "HKLM", "HKU").
DECLSPEC_IMPORT const char* rootName(int root);

/// The class library's object-factory calls, in order.
DECLSPEC_IMPORT std::vector<std::string>& objectFactoryCalls();

}  // namespace win32_standin
