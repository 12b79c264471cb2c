#pragma once
// Test controls of the Windows stand-in: register COM classes, switch the ANSI
// code page, inject failures and read what is still outstanding. Only tests,
// examples and other stand-ins use this header.

#include <windows.h>
#include <win32_testing/records.hpp>

#include <ctime>

#include <functional>
#include <string>

namespace win32_testing {

/// Makes one object of a registered class and returns the requested interface.
using ClassFactory = std::function<HRESULT(REFIID riid, void** object)>;

/// Registers a class for CLSIDFromProgID and CoCreateInstance (replaces an earlier registration of the CLSID).
void registerClass(REFCLSID clsid, const std::u16string& progId, DWORD context, ClassFactory create);
/// Removes a class; CLSIDFromProgID then fails with CO_E_CLASSSTRING.
void unregisterClass(REFCLSID clsid);

/// Sets the ANSI code page behind CP_ACP and CP_THREAD_ACP: CP_UTF8 (the start value) or 1252.
void setAnsiCodePage(UINT codePage);

/// Switches the ANSI code page for one scope and puts the previous one back.
class ScopedAnsiCodePage {
 public:
  explicit ScopedAnsiCodePage(UINT codePage);
  ~ScopedAnsiCodePage();
  ScopedAnsiCodePage(const ScopedAnsiCodePage&) = delete;
  ScopedAnsiCodePage& operator=(const ScopedAnsiCodePage&) = delete;

 private:
  UINT previous_;
};

/// Makes OleInitialize, CoInitialize and CoInitializeEx fail with the code; S_OK lets them succeed again.
void setOleInitializeFailure(HRESULT failure);
/// Successful OLE initialisations on the calling thread not yet matched by an uninitialisation.
int apartmentDepth();
/// Uninitialisations made without a matching initialisation, since the last reset.
int unbalancedUninitializeCount();

/// The class context that the last CoCreateInstance asked for.
DWORD lastCreationContext();
/// The interface that the last CoCreateInstance asked for.
IID lastCreationInterface();

/// BSTRs allocated and not yet freed.
long liveStringCount();
/// Makes SysAllocString and SysAllocStringLen return null.
void setStringAllocationFails(bool fails);
/// Makes MultiByteToWideChar fail (ERROR_NO_UNICODE_TRANSLATION).
void setMultiByteToWideCharFails(bool fails);

/// Makes the named API (e.g. "SafeArrayCreate", "SafeArrayAccessData", "VariantCopy", "VariantChangeType", or
/// "CComObject::CreateInstance", whose failure stands for a failed allocation of the new object) fail with the
/// code: on every call (onCall 0) or only on its onCall-th call from now.
void injectFailure(const std::string& api, HRESULT failure, int onCall = 0);

/// SAFEARRAYs created and not yet destroyed.
long liveSafeArrayCount();

/// Sets the user's default locale behind LOCALE_USER_DEFAULT; false when the stand-in has no such locale.
bool setUserDefaultLocale(LCID locale);

/// The Linux folder under which drive X: is the folder "X" (so "C:\\out" maps to folder + "/C/out").
void setDriveRoot(const std::string& folder);
/// The Linux path that a Windows path (UTF-8) maps to.
std::string mapPath(const std::string& windowsPath);
/// What a test made of a folder (or file): as it is on disk, missing, or read-only.
enum class PathAccess { AsOnDisk, Missing, ReadOnly };
/// Overrides the access of a Windows path; a missing folder hides everything under it too.
void setPathAccess(const std::string& windowsPath, PathAccess access);
/// Every _fsopen and _wfsopen since the last clearJournals.
const std::vector<FileOpening>& fileOpenings();

/// Fixes the local time that _strdate and _strtime read.
void setLocalTime(const std::tm& local);
/// Lets _strdate and _strtime read the system clock again.
void clearLocalTime();

/// A top-level window, such as a host's main window.
HWND createTopLevelWindow(const std::u16string& title);

/// Every message box shown since the last clearJournals.
const std::vector<MessageBoxCall>& messageBoxes();
/// The answer of the next message box (later ones answer IDOK, or IDYES for yes/no boxes).
void queueMessageBoxAnswer(int answer);

/// The script that the next modal dialog runs; a dialog without one is cancelled right after start-up.
void queueDialogScript(DialogScript script);
/// Every modal dialog run since the last clearJournals.
const std::vector<DialogRun>& dialogRuns();
/// Scripts queued and not yet run.
std::size_t pendingDialogScripts();

/// Clears the journals of message boxes, file openings and dialog runs.
void clearJournals();

/// Clears every injected failure, path override, fixed clock, queued answer and script, and the unbalanced
/// count, and sets the code page back to UTF-8 and the user's locale back to 0x0409.
void resetFaults();

/// UTF-16 text as UTF-8, whatever the ANSI code page.
std::string toUtf8(const OLECHAR* text, std::size_t length);
/// A BSTR's text as UTF-8 (a null BSTR is the empty text).
std::string toUtf8(BSTR text);
/// UTF-8 text as UTF-16.
std::u16string toUtf16(const std::string& text);

}  // namespace win32_testing
