#pragma once
// The add-in as an in-process COM server: its template-library module with
// the object map and lock count, its application object, and the work of
// the four DLL entry points, which the plug-in exports.

#include <afxdisp.h>
#include <atlcom.h>

#include "dsysbridge/export.hpp"
#include "dsysbridge/sldwks2varn_i.hpp"

/// The DLL's module: type library sldwks2varn, lock count and object map; its APPID replacement is empty.
class DSYSBRIDGE_API CSldwks2varnModule : public ATL::CAtlDllModuleT<CSldwks2varnModule> {
 public:
  DECLARE_LIBID(LIBID_sldwks2varn)
};

/// The DLL's application object, without a name or start-up work of its own.
class DSYSBRIDGE_API CSldwks2varnAddinApp : public CWinApp {};

/// Makes the file that holds the address the module whose path registration writes as %MODULE%.
DSYSBRIDGE_API void SetServerModuleFile(const void* address);
/// S_FALSE while the module's lock count is non-zero, else S_OK.
DSYSBRIDGE_API HRESULT AddInCanUnloadNow();
/// The class object from the object map; only when that fails, from the class library's factories.
DSYSBRIDGE_API HRESULT AddInGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
/// Every class of the object map by its script, then the type library; when all of that succeeded, the class
/// library's factories, whose failure gives SELFREG_E_CLASS. Otherwise the first failure.
DSYSBRIDGE_API HRESULT AddInRegisterServer();
/// The reverse of AddInRegisterServer.
DSYSBRIDGE_API HRESULT AddInUnregisterServer();
