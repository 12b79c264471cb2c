#pragma once
// Process-wide state of the Windows stand-in: the class registry, the ANSI
// code page and the faults a test has injected. Shared with the test controls
// only; product code never sees it.

#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace win32_standin {

/// Makes one object of a registered class and returns the requested interface.
using ClassFactory = std::function<HRESULT(REFIID riid, void** object)>;

/// One class known to CoCreateInstance.
struct RegisteredClass {
  std::u16string progId;
  DWORD context = 0;
  ClassFactory create;
};

/// Orders GUIDs so they can key a map.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

struct State {
  std::map<GUID, RegisteredClass, GuidLess> classes;
  std::atomic<UINT> ansiCodePage{CP_UTF8};
  std::atomic<HRESULT> oleInitializeFailure{S_OK};
  std::atomic<int> unbalancedUninitializeCount{0};
  std::atomic<long> liveStrings{0};
  std::atomic<bool> stringAllocationFails{false};
  std::atomic<bool> multiByteToWideCharFails{false};
  // What the last CoCreateInstance asked for, so tests can check how a class is created.
  DWORD lastCreationContext = 0;
  IID lastCreationInterface = {};
};

/// The one state of the process.
DECLSPEC_IMPORT State& state();

/// How often OLE is initialised on the calling thread and not yet uninitialised.
DECLSPEC_IMPORT int& apartmentDepth();

}  // namespace win32_standin
