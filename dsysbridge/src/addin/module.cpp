// The add-in's COM server: the module and application objects, the object
// map of its five classes with the add-in class's registration script, and
// the work behind the four DLL entry points.
#include "dsysbridge/module.hpp"

#include "dsysbridge/resources.hpp"
#include "dsysbridge/sldwks2varn_app.hpp"
#include "dsysbridge/sldwks2varn_page.hpp"
#include "dsysbridge/sw_document.hpp"

// Both stay inside the library: a process may hold other servers with modules of their own.
CSldwks2varnModule _AtlModule;
CSldwks2varnAddinApp theApp;

// Every class is served by its class factory; only the add-in class has rows to register.
OBJECT_ENTRY_AUTO(CLSID_Sldwks2varnApp, CSldwks2varnApp)
OBJECT_ENTRY_AUTO(CLSID_Sldwks2varnPage, CSldwks2varnPage)
OBJECT_ENTRY_AUTO(CLSID_PMPageHandler, CPMPageHandler)
OBJECT_ENTRY_AUTO(CLSID_SwDocument, CSwDocument)
OBJECT_ENTRY_AUTO(CLSID_DocView, CDocView)

namespace {

const CWinAppAttachment appAttachment(theApp);

/// Registration script of the add-in class: its ProgIDs, its class key, and the key below the host's add-ins
/// through which the host finds it (default value DWORD 0). The shared parents are never removed.
constexpr char addinScript[] = R"(HKCR
{
  NoRemove AppID
  {
    '%APPID%' = s 'sldwks2varn'
    'sldwks2varn.DLL'
    {
      val AppID = s '%APPID%'
    }
  }
  sldwks2varn.Sldwks2varnApp.1 = s 'Sldwks2varnApp Class'
  {
    CLSID = s '{A254D959-FFED-4EBE-B7E7-EEFF3A9C92E6}'
  }
  sldwks2varn.Sldwks2varnApp = s 'Sldwks2varnApp Class'
  {
    CLSID = s '{A254D959-FFED-4EBE-B7E7-EEFF3A9C92E6}'
    CurVer = s 'sldwks2varn.Sldwks2varnApp.1'
  }
  NoRemove CLSID
  {
    ForceRemove {A254D959-FFED-4EBE-B7E7-EEFF3A9C92E6} = s 'Sldwks2varnApp Class'
    {
      ProgID = s 'sldwks2varn.Sldwks2varnApp.1'
      VersionIndependentProgID = s 'sldwks2varn.Sldwks2varnApp'
      ForceRemove 'Programmable'
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'apartment'
      }
      TypeLib = s '{96871D12-B598-45AA-AB62-A3D79373447F}'
    }
  }
}
HKLM
{
  NoRemove SOFTWARE
  {
    NoRemove SolidWorks
    {
      NoRemove AddIns
      {
        ForceRemove {A254D959-FFED-4EBE-B7E7-EEFF3A9C92E6} = d '0'
        {
          val Description = s 'Fyrnis Link AddIn'
          val Title = s 'Fyrnis Link'
        }
      }
    }
  }
}
)";

/// Gives the module its handles and its REGISTRY and TYPELIB resources; run by every entry point, after all
/// of the library's static objects exist.
void prepareModule() {
  const HMODULE resources = AddinResourceModule();
  if (!_AtlBaseModule.m_hInst) _AtlBaseModule.m_hInst = resources;
  _AtlBaseModule.m_hInstResource = resources;
  AddModuleResource(resources, u"REGISTRY", IDR_SLDWKS2VARNAPP, addinScript, sizeof addinScript - 1);
  AddModuleResource(resources, u"TYPELIB", IDR_TYPELIB, &sldwks2varnTypeLibrary, sizeof sldwks2varnTypeLibrary);
}

}  // namespace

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
  return hr == S_OK ? hr : AfxDllGetClassObject(rclsid, riid, ppv);
}

HRESULT AddInRegisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  prepareModule();
  const HRESULT hr = _AtlModule.DllRegisterServer();
  if (hr != S_OK) return hr;
  return COleObjectFactory::UpdateRegistryAll(TRUE) ? hr : SELFREG_E_CLASS;
}

HRESULT AddInUnregisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  prepareModule();
  const HRESULT hr = _AtlModule.DllUnregisterServer();
  if (hr != S_OK) return hr;
  return COleObjectFactory::UpdateRegistryAll(FALSE) ? hr : SELFREG_E_CLASS;
}
