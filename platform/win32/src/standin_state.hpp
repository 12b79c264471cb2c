#pragma once
// Process-wide state of the Windows stand-in: the class registry, the ANSI
// code page and the faults a test has injected. Shared with the test controls
// only; product code never sees it.

#include <windows.h>
#include <win32_testing/records.hpp>

#include <deque>
#include <memory>
#include <unordered_map>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include <ctime>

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

/// A failure armed for one API: every call (onCall 0) or only its n-th call from arming.
struct InjectedFault {
  HRESULT result = S_OK;
  int onCall = 0;
  int calls = 0;
};

/// A window: its place among windows, class, text, style and state.
struct WindowRecord {
  HWND parent = nullptr;
  int id = 0;
  std::u16string windowClass;
  std::u16string text;
  DWORD style = 0;
  UINT checked = BST_UNCHECKED;
  std::vector<HWND> children;
};

/// A module's resources, indexed when it registers them.
struct ModuleRecord {
  const MODULE_RESOURCES* resources = nullptr;
  std::unordered_map<UINT, LPCWSTR> strings;
  std::unordered_map<UINT, const DLG_RESOURCE*> dialogs;
  /// The dialogs as RT_DIALOG resources: compiled templates, which must not move while the module is known.
  std::deque<std::vector<WORD>> dialogTemplates;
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
  std::atomic<long> liveArrays{0};
  std::atomic<LCID> userDefaultLocale{0x0409};
  /// Failures a test has armed, by API name.
  std::map<std::string, InjectedFault> faults;
  /// Linux folder that holds one folder per drive letter; empty maps "C:\\x" to "/C/x".
  std::string driveRoot;
  /// Folders (mapped paths) that a test made missing (1) or read-only (2).
  std::map<std::string, int> pathAccess;
  /// Every _fsopen and _wfsopen: the path as given (UTF-8), the mapped path, mode and sharing flag.
  std::vector<win32_testing::FileOpening> fileOpenings;
  std::unordered_map<HWND, WindowRecord> windows;
  std::uintptr_t nextWindow = 0x10000;
  HWND focus = nullptr;
  std::vector<std::unique_ptr<ModuleRecord>> modules;  // a module's handle is its index plus one
  std::vector<win32_testing::MessageBoxCall> messageBoxes;
  std::deque<int> messageBoxAnswers;
  std::deque<win32_testing::DialogScript> dialogScripts;
  std::vector<win32_testing::DialogRun> dialogRuns;
  bool clockFixed = false;
  std::tm fixedLocalTime = {};
};

/// The window record of a handle; null when there is no such window.
DECLSPEC_IMPORT WindowRecord* findWindow(HWND window);

/// Tells the class-library stand-in that a module registered its resources.
void moduleRegistered(HMODULE module, LPCWSTR name);

/// Tells the class-library stand-in that a window is gone, so it drops the window object it made for it.
void windowDestroyed(HWND window);

/// The Linux path of a Windows or Linux path given in UTF-8.
DECLSPEC_IMPORT std::string mapPath(const std::string& path);

/// The result an armed failure gives for this call of the API, S_OK when none is armed or due.
DECLSPEC_IMPORT HRESULT injectedFailure(const char* api);

/// The one state of the process.
DECLSPEC_IMPORT State& state();

/// How often OLE is initialised on the calling thread and not yet uninitialised.
DECLSPEC_IMPORT int& apartmentDepth();

/// Whether the texts are the same, ASCII letters compared without regard to case, as Windows compares version keys
/// and window class names.
inline bool sameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

/// The modules of the process loaded from a file (its canonical path): those that registered resources, then the
/// one known by its code. Empty when no module comes from it.
std::vector<HMODULE> modulesOfFile(const std::string& canonicalPath);

}  // namespace win32_standin
