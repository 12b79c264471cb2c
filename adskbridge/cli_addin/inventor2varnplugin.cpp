// The plug-in Inventor loads. Everything it does lives in adskbridge_core; the
// four entry points through which Inventor and registration tools reach the
// COM server join it here, and they are all the plug-in exports.
#include "adskbridgemodule.h"

namespace {

// Registration names this file as the server, for it is the file Inventor loads.
struct ServerModuleNaming {
  ServerModuleNaming() { SetServerModuleFile(reinterpret_cast<const void*>(&DllCanUnloadNow)); }
} const serverModuleNaming;

}  // namespace

STDAPI DllCanUnloadNow() { return AddInCanUnloadNow(); }

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return AddInGetClassObject(rclsid, riid, ppv); }

STDAPI DllRegisterServer() { return AddInRegisterServer(); }

STDAPI DllUnregisterServer() { return AddInUnregisterServer(); }
