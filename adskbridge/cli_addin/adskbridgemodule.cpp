#include "adskbridgemodule.h"

#include "inventor2varndefines.h"
#include "resource.h"

CadskbridgeModule _AtlModule;
CadskbridgeApp theApp;

namespace {

// The application starts when the module is loaded and stops before its static objects go.
const CWinAppAttachment appAttachment(theApp);

/// Registration script of the add-in server: how Inventor finds the add-in, loads it at start-up and checks
/// its version range. The class key goes whole at unregistration; the CLSID key stays.
constexpr char serverScript[] = R"(HKCR
{
  adskbridge.Inventor2VarnAddInServer.1 = s 'Inventor2VarnAddInServer Class'
  {
    CLSID = s '{211E1E2F-0B05-42DC-9132-696263A0CFAC}'
  }
  adskbridge.Inventor2VarnAddInServer = s 'Inventor2VarnAddInServer Class'
  {
    CLSID = s '{211E1E2F-0B05-42DC-9132-696263A0CFAC}'
    CurVer = s 'adskbridge.Inventor2VarnAddInServer.1'
  }
  NoRemove CLSID
  {
    ForceRemove {211E1E2F-0B05-42DC-9132-696263A0CFAC} = s 'Fyrnis Link'
    {
      ProgID = s 'adskbridge.Inventor2VarnAddInServer.1'
      VersionIndependentProgID = s 'adskbridge.Inventor2VarnAddInServer'
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
      TypeLib = s '{431C159D-413B-4E7D-B561-D51160AED31D}'
      Settings
      {
        val LoadOnStartUp = s '1'
        val SupportedSoftwareVersionGreaterThan = s '12..'
        val Version = d '1'
        val Type = s 'Standard'
      }
      'Implemented Categories'
      {
        {39AD2B5C-7A29-11D6-8E0A-0010B541CAA8}
      }
      Description = s ''
    }
  }
}
)";

/// Gives the module its handles and its REGISTRY and TYPELIB resources; run by every entry point, after all
/// of the library's static objects exist.
void prepareModule() {
  const HMODULE resources = GetAddInModule();
  if (!_AtlBaseModule.m_hInst) _AtlBaseModule.m_hInst = resources;
  _AtlBaseModule.m_hInstResource = resources;
  AddModuleResource(resources, u"REGISTRY", IDR_INVENTOR2VARNADDINSERVER, serverScript, sizeof serverScript - 1);
  AddModuleResource(resources, u"TYPELIB", IDR_TYPELIB, &adskbridgeTypeLibrary, sizeof adskbridgeTypeLibrary);
}

}  // namespace

BOOL CadskbridgeApp::InitInstance() {
  COleObjectFactory::RegisterAll();
  return CWinApp::InitInstance();
}

int CadskbridgeApp::ExitInstance() { return CWinApp::ExitInstance(); }

void SetServerModuleFile(const void* address) {
  HMODULE module = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCWSTR>(address), &module)) {
    _AtlBaseModule.m_hInst = module;
  }
}

HRESULT AddInCanUnloadNow() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return _AtlModule.DllCanUnloadNow();
}

HRESULT AddInGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  prepareModule();
  const HRESULT hr = _AtlModule.DllGetClassObject(rclsid, riid, ppv);
  return SUCCEEDED(hr) ? hr : AfxDllGetClassObject(rclsid, riid, ppv);
}

HRESULT AddInRegisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  prepareModule();
  const HRESULT hr = _AtlModule.DllRegisterServer();
  if (FAILED(hr)) return hr;
  return COleObjectFactory::UpdateRegistryAll(TRUE) ? hr : SELFREG_E_CLASS;
}

HRESULT AddInUnregisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  prepareModule();
  const HRESULT hr = _AtlModule.DllUnregisterServer();
  if (FAILED(hr)) return hr;
  return COleObjectFactory::UpdateRegistryAll(FALSE) ? hr : SELFREG_E_CLASS;
}
