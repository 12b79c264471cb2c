#pragma once
// The add-in as an in-process COM server: its template-library module with
// the object map and lock count, its application object, and the work of the
// four DLL entry points, which the plug-in exports.

#include <afxdisp.h>
#include <atlcom.h>

#include "adskbridge_i.h"

/// The DLL's module: type library adskbridgeLib, lock count and object map.
class CadskbridgeModule : public ATL::CAtlDllModuleT<CadskbridgeModule> {
 public:
  DECLARE_LIBID(LIBID_adskbridgeLib)
};

/// The DLL's application object.
class CadskbridgeApp : public CWinApp {
 public:
  /// Registers the class library's object factories, then starts as every application does.
  BOOL InitInstance() override;
  int ExitInstance() override;
};

extern CadskbridgeModule _AtlModule;
extern CadskbridgeApp theApp;

/// Makes the file that holds the address the module whose path registration writes as %MODULE%: the
/// plug-in names itself when it is loaded. Until then the add-in's own library is the module.
void SetServerModuleFile(const void* address);

/// S_OK when no object or server lock of the module is left, else S_FALSE.
HRESULT AddInCanUnloadNow();
/// The class object from the object map; only when that fails, from the class library's factories.
HRESULT AddInGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
/// Every class of the object map by its script, then the type library; when all of that succeeded, the class
/// library's factories, whose failure gives SELFREG_E_CLASS. Otherwise the first failure.
HRESULT AddInRegisterServer();
/// The reverse of AddInRegisterServer.
HRESULT AddInUnregisterServer();
