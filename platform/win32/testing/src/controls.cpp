#include <win32_testing/controls.hpp>

#include "standin_state.hpp"

namespace win32_testing {

void registerClass(REFCLSID clsid, const std::u16string& progId, DWORD context, ClassFactory create) {
  win32_standin::state().classes[clsid] = win32_standin::RegisteredClass{progId, context, std::move(create)};
}

void unregisterClass(REFCLSID clsid) { win32_standin::state().classes.erase(clsid); }

void setAnsiCodePage(UINT codePage) { win32_standin::state().ansiCodePage = codePage; }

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

void resetFaults() {
  auto& state = win32_standin::state();
  state.oleInitializeFailure = S_OK;
  state.unbalancedUninitializeCount = 0;
  state.stringAllocationFails = false;
  state.multiByteToWideCharFails = false;
  state.ansiCodePage = CP_UTF8;
}

std::string toUtf8(const OLECHAR* text, std::size_t length) {
  if (length == 0) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, int(length), &out[0], size, nullptr, nullptr);
  return out;
}

std::string toUtf8(BSTR text) { return text ? toUtf8(text, SysStringLen(text)) : std::string(); }

std::u16string toUtf16(const std::string& text) {
  if (text.empty()) return std::u16string();
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::u16string out(std::size_t(length), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &out[0], length);
  return out;
}

}  // namespace win32_testing
