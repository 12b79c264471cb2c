/*
 * Keeps one process-wide current application pointer that each CWinApp sets when constructed and
 * clears on destruction only while it is still current, so AfxGetApp returns the latest live app.
 * CWinAppAttachment brackets a scope with InitInstance and ExitInstance. Object-factory calls are
 * appended by name to a list callers can read back.
 */
#include <afxdisp.h>

#include "server_state.hpp"
#include "standin_state.hpp"

namespace {

CWinApp*& application() {
  static CWinApp* app = nullptr;
  return app;
}

}  // namespace

namespace win32_standin {

std::vector<std::string>& objectFactoryCalls() {
  static auto* const calls = new std::vector<std::string>();
  return *calls;
}

}  // namespace win32_standin

CWinApp::CWinApp(LPCWSTR lpszAppName) : m_pszAppName(lpszAppName) { application() = this; }

CWinApp::~CWinApp() {
  if (application() == this) application() = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

CWinApp* AfxGetApp() { return application(); }

CWinAppAttachment::CWinAppAttachment(CWinApp& app) : app_(app), started_(app.InitInstance()) {}

CWinAppAttachment::~CWinAppAttachment() { app_.ExitInstance(); }

BOOL COleObjectFactory::RegisterAll() {
  win32_standin::objectFactoryCalls().push_back("RegisterAll");
  return TRUE;
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister) {
  win32_standin::objectFactoryCalls().push_back(bRegister ? "UpdateRegistryAll(TRUE)" : "UpdateRegistryAll(FALSE)");
  return SUCCEEDED(win32_standin::injectedFailure("COleObjectFactory::UpdateRegistryAll")) ? TRUE : FALSE;
}

HRESULT AfxDllGetClassObject(REFCLSID, REFIID, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Every class lookup fails, with the out pointer cleared first.
  return CLASS_E_CLASSNOTAVAILABLE;
}
