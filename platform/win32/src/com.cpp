/*
 * Tracks COM initialization as a nesting depth, looks up ProgIDs in the registered classes of the
 * shared state, and creates objects through the factory stored with each class. The first
 * initialization returns S_OK and nested ones S_FALSE. Uninitializing below zero is counted
 * instead of applied.
 */
#include <windows.h>

#include <cctype>

#include "standin_state.hpp"

namespace {

bool sameProgId(const std::u16string& registered, LPCOLESTR asked) {
  // ProgIDs live in the registry, whose key names ignore ASCII case.
  std::size_t i = 0;
  for (; asked[i]; ++i) {
    if (i >= registered.size()) return false;
    char16_t a = registered[i], b = asked[i];
    // Only pairs of ASCII characters compare without case; anything else must match exactly. The
    // loop ends on the asked name, so the registered name must not be longer.
    if (a < 128 && b < 128 && std::tolower(int(a)) == std::tolower(int(b))) continue;
    if (a != b) return false;
  }
  return i == registered.size();
}

HRESULT initializeApartment() {
  const HRESULT injected = win32_standin::state().oleInitializeFailure;
  // An injected failure returns before the depth changes, so no matching uninitialize is due.
  if (FAILED(injected)) return injected;
  int& depth = win32_standin::apartmentDepth();
  return ++depth == 1 ? S_OK : S_FALSE;
}

void uninitializeApartment() {
  int& depth = win32_standin::apartmentDepth();
  if (depth > 0) {
    --depth;
  } else {
    ++win32_standin::state().unbalancedUninitializeCount;
  }
}

}  // namespace

// The concurrency model is accepted but has no effect on the depth.
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD) {
  if (pvReserved) return E_INVALIDARG;
  return initializeApartment();
}

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() { uninitializeApartment(); }

HRESULT OleInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void OleUninitialize() { uninitializeApartment(); }

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
  if (!lpszProgID || !lpclsid) return E_INVALIDARG;
  // The first class in the map's order whose ProgID matches wins.
  for (const auto& entry : win32_standin::state().classes) {
    if (sameProgId(entry.second.progId, lpszProgID)) {
      *lpclsid = entry.first;
      return S_OK;
    }
  }
  *lpclsid = CLSID_NULL;
  return CO_E_CLASSSTRING;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  auto& state = win32_standin::state();
  // Context and interface are recorded before any check, so even failed calls leave them behind.
  state.lastCreationContext = dwClsContext;
  state.lastCreationInterface = riid;
  if (win32_standin::apartmentDepth() == 0) return CO_E_NOTINITIALIZED;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  auto& classes = state.classes;
  auto found = classes.find(rclsid);
  // A class is found only if its registered context shares at least one bit with the requested
  // one.
  if (found == classes.end() || !(found->second.context & dwClsContext)) return REGDB_E_CLASSNOTREG;
  // Copied so that a factory may unregister its own class while it runs.
  win32_standin::ClassFactory create = found->second.create;
  return create(riid, ppv);
}
