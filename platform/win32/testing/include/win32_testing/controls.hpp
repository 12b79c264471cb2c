#pragma once
// Test controls of the Windows stand-in: register COM classes, switch the ANSI
// code page, inject failures and read what is still outstanding. Only tests,
// examples and other stand-ins use this header.

#include <windows.h>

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

/// Clears every injected failure and the unbalanced count, and sets the code page back to UTF-8.
void resetFaults();

/// UTF-16 text as UTF-8, whatever the ANSI code page.
std::string toUtf8(const OLECHAR* text, std::size_t length);
/// A BSTR's text as UTF-8 (a null BSTR is the empty text).
std::string toUtf8(BSTR text);
/// UTF-8 text as UTF-16.
std::u16string toUtf16(const std::string& text);

}  // namespace win32_testing
