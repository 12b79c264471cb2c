#include <win32_testing/controls.hpp>

#include "standin_state.hpp"

namespace win32_testing {

void registerClass(REFCLSID clsid, const std::u16string& progId, DWORD context, ClassFactory create) {
  // Assigning replaces any earlier registration of the same CLSID, and the factory is moved in
  // rather than copied.
  win32_standin::state().classes[clsid] = win32_standin::RegisteredClass{progId, context, std::move(create)};
}

void unregisterClass(REFCLSID clsid) { win32_standin::state().classes.erase(clsid); }

void setAnsiCodePage(UINT codePage) { win32_standin::state().ansiCodePage = codePage; }

// Saves what GetACP answers before the change, and the destructor sets that page back.
ScopedAnsiCodePage::ScopedAnsiCodePage(UINT codePage) : previous_(GetACP()) { setAnsiCodePage(codePage); }

ScopedAnsiCodePage::~ScopedAnsiCodePage() { setAnsiCodePage(previous_); }

void setOleInitializeFailure(HRESULT failure) { win32_standin::state().oleInitializeFailure = failure; }

int apartmentDepth() { return win32_standin::apartmentDepth(); }

int unbalancedUninitializeCount() { return win32_standin::state().unbalancedUninitializeCount; }

DWORD lastCreationContext() { return win32_standin::state().lastCreationContext; }

IID lastCreationInterface() { return win32_standin::state().lastCreationInterface; }

long liveStringCount() { return win32_standin::state().liveStrings; }

void setStringAllocationFails(bool fails) { win32_standin::state().stringAllocationFails = fails; }

void setMultiByteToWideCharFails(bool fails) { win32_standin::state().multiByteToWideCharFails = fails; }

void injectFailure(const std::string& api, HRESULT failure, int onCall) {
  // Replaces any fault armed earlier for the same API name and starts its call count at zero, so
  // onCall counts from this arming. With onCall 2, the second call afterwards fails, and the
  // server tests show the first and third succeeding.
  win32_standin::state().faults[api] = win32_standin::InjectedFault{failure, onCall, 0};
}

long liveSafeArrayCount() { return win32_standin::state().liveArrays; }

bool setUserDefaultLocale(LCID locale) {
  // Keeps the old locale so it can be restored if the probe below fails.
  const LCID previous = win32_standin::state().userDefaultLocale;
  win32_standin::state().userDefaultLocale = locale;
  BSTR probe = SysAllocString(u"a");
  const bool known = VarBstrCmp(probe, probe, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
  SysFreeString(probe);
  if (!known) win32_standin::state().userDefaultLocale = previous;
  return known;
}

void setDriveRoot(const std::string& folder) { win32_standin::state().driveRoot = folder; }

std::string mapPath(const std::string& windowsPath) { return win32_standin::mapPath(windowsPath); }

void setPathAccess(const std::string& windowsPath, PathAccess access) {
  auto& overrides = win32_standin::state().pathAccess;
  // Overrides are keyed by the mapped path, so two Windows spellings that map to the same file
  // share one entry.
  const std::string mapped = win32_standin::mapPath(windowsPath);
  if (access == PathAccess::AsOnDisk) {
    overrides.erase(mapped);
  } else {
    // Missing is stored as 1 and the other access kind as 2; AsOnDisk drops the entry instead.
    overrides[mapped] = access == PathAccess::Missing ? 1 : 2;
  }
}

const std::vector<FileOpening>& fileOpenings() { return win32_standin::state().fileOpenings; }

void setLocalTime(const std::tm& local) {
  auto& state = win32_standin::state();
  // clearLocalTime only lowers the flag, so the last time stored here stays in place but goes
  // unused.
  state.fixedLocalTime = local;
  state.clockFixed = true;
}

void clearLocalTime() { win32_standin::state().clockFixed = false; }

HWND createTopLevelWindow(const std::u16string& title) {
  return CreateWindowExW(0, u"Window", title.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, 0, nullptr,
                         nullptr);
}

const std::vector<MessageBoxCall>& messageBoxes() { return win32_standin::state().messageBoxes; }

void queueMessageBoxAnswer(int answer) { win32_standin::state().messageBoxAnswers.push_back(answer); }

void queueDialogScript(DialogScript script) { win32_standin::state().dialogScripts.push_back(std::move(script)); }

const std::vector<DialogRun>& dialogRuns() { return win32_standin::state().dialogRuns; }

std::size_t pendingDialogScripts() { return win32_standin::state().dialogScripts.size(); }

void clearJournals() {
  // Empties only the journals; armed faults, queued answers and scripts stay.
  auto& state = win32_standin::state();
  state.messageBoxes.clear();
  state.fileOpenings.clear();
  state.dialogRuns.clear();
}

void resetFaults() {
  // Puts settings and queued inputs back to their defaults, including CP_UTF8 as the ANSI code
  // page. It leaves the journals, class registrations and live string and array counts alone.
  auto& state = win32_standin::state();
  state.faults.clear();
  state.pathAccess.clear();
  state.clockFixed = false;
  state.messageBoxAnswers.clear();
  state.dialogScripts.clear();
  state.userDefaultLocale = 0x0409;
  state.oleInitializeFailure = S_OK;
  state.unbalancedUninitializeCount = 0;
  state.stringAllocationFails = false;
  state.multiByteToWideCharFails = false;
  state.ansiCodePage = CP_UTF8;
}

std::string toUtf8(const OLECHAR* text, std::size_t length) {
  // Zero length returns early without calling the converter. Otherwise the first call measures the
  // UTF-8 size and the second writes into a string of exactly that size; for example, u"é"
  // measures 2 bytes.
  if (length == 0) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, int(length), &out[0], size, nullptr, nullptr);
  return out;
}

// A null BSTR gives an empty string. The length comes from SysStringLen, so embedded nulls are
// converted too.
std::string toUtf8(BSTR text) { return text ? toUtf8(text, SysStringLen(text)) : std::string(); }

std::u16string toUtf16(const std::string& text) {
  // Uses the same two-pass measure-then-convert as toUtf8, from UTF-8 to UTF-16.
  if (text.empty()) return std::u16string();
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::u16string out(std::size_t(length), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &out[0], length);
  return out;
}

}  // namespace win32_testing
