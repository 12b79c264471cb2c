// The plug-in module SolidWorks loads. The add-in's code lives in
// dsysbridge_core; the four entry points through which the host and
// registration tools reach the COM server join it here, and they are all
// the plug-in exports.
#include <dsysbridge/module.hpp>

namespace {

// Registration names this file as the server, for it is the file the host loads.
struct ServerModuleNaming {
  ServerModuleNaming() { SetServerModuleFile(reinterpret_cast<const void*>(&DllCanUnloadNow)); }
} const serverModuleNaming;

}  // namespace

STDAPI DllCanUnloadNow() { return AddInCanUnloadNow(); }

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return AddInGetClassObject(rclsid, riid, ppv); }

STDAPI DllRegisterServer() { return AddInRegisterServer(); }

STDAPI DllUnregisterServer() { return AddInUnregisterServer(); }
