// The add-in as a COM server, through the plug-in's own exports as a
// registration tool and Inventor call them: what registration writes to the
// registry, what unregistration leaves, and when the module may unload.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <win32_testing/controls.hpp>
#include <win32_testing/server.hpp>

#include <string>
#include <vector>

#include "adskbridgemodule.h"

namespace {

using Lines = std::vector<std::string>;

class Registration : public ::testing::Test {
 protected:
  // Read before dlopen and before any SetUp clears the journal, so it holds only the factory calls
  // made before the first test.
  static void SetUpTestSuite() {
    callsAtLoad = win32_testing::objectFactoryCalls();
    // RTLD_NOW resolves every symbol at load time, so an unresolved import fails here with
    // dlerror's text.
    plugin = dlopen(ADSKBRIDGE_PLUGIN, RTLD_NOW);
    ASSERT_NE(nullptr, plugin) << dlerror();
    // The four COM server exports are looked up by name, as an outside caller would. A missing one
    // stays nullptr, and SetUp asserts against that in every test.
    canUnloadNow = reinterpret_cast<HRESULT (*)()>(dlsym(plugin, "DllCanUnloadNow"));
    getClassObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, LPVOID*)>(dlsym(plugin, "DllGetClassObject"));
    registerServer = reinterpret_cast<HRESULT (*)()>(dlsym(plugin, "DllRegisterServer"));
    unregisterServer = reinterpret_cast<HRESULT (*)()>(dlsym(plugin, "DllUnregisterServer"));
  }
  static void TearDownTestSuite() {
    // Guarded because a failed assertion in SetUpTestSuite can leave plugin null.
    if (plugin) dlclose(plugin);
  }
  void SetUp() override {
    ASSERT_TRUE(canUnloadNow && getClassObject && registerServer && unregisterServer);
    // Each test starts with an empty factory journal, so its expected call lists count only its
    // own calls.
    win32_testing::clearObjectFactoryCalls();
  }
  void TearDown() override {
    // Faults and the registry are reset after each test, so keys or failures left by one test
    // never reach the next test's registryDump.
    win32_testing::resetFaults();
    win32_testing::resetRegistry();
  }

  // The registry must hold the resolved absolute path. If realpath fails, the macro's text is used
  // as it stands.
  static std::string pluginPath() {
    char resolved[PATH_MAX];
    return realpath(ADSKBRIDGE_PLUGIN, resolved) ? resolved : ADSKBRIDGE_PLUGIN;
  }

  static Lines callsAtLoad;
  static void* plugin;
  static HRESULT (*canUnloadNow)();
  static HRESULT (*getClassObject)(REFCLSID, REFIID, LPVOID*);
  static HRESULT (*registerServer)();
  static HRESULT (*unregisterServer)();
};

Lines Registration::callsAtLoad;
void* Registration::plugin = nullptr;
HRESULT (*Registration::canUnloadNow)() = nullptr;
HRESULT (*Registration::getClassObject)(REFCLSID, REFIID, LPVOID*) = nullptr;
HRESULT (*Registration::registerServer)() = nullptr;
HRESULT (*Registration::unregisterServer)() = nullptr;

TEST_F(Registration, RegisterServerWritesWhatInventorReadsWithThePluginAsTheServer) {
  ASSERT_EQ(S_OK, registerServer());
  const std::string path = pluginPath();
  // HELPDIR is expected to be the plug-in's folder: the path up to its last '/'.
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string clsid = "HKCR\\CLSID\\{211E1E2F-0B05-42DC-9132-696263A0CFAC}";
  const std::string iface = "HKCR\\Interface\\{69FA0F1B-32B4-461B-98B2-761134592698}";
  const std::string lib = "HKCR\\TypeLib\\{431C159D-413B-4E7D-B561-D51160AED31D}\\1.0";
  const Lines expected = {
      "HKCR\\adskbridge.Inventor2VarnAddInServer",
      "HKCR\\adskbridge.Inventor2VarnAddInServer = s 'Inventor2VarnAddInServer Class'",
      "HKCR\\adskbridge.Inventor2VarnAddInServer\\CLSID",
      "HKCR\\adskbridge.Inventor2VarnAddInServer\\CLSID = s '{211E1E2F-0B05-42DC-9132-696263A0CFAC}'",
      "HKCR\\adskbridge.Inventor2VarnAddInServer\\CurVer",
      "HKCR\\adskbridge.Inventor2VarnAddInServer\\CurVer = s 'adskbridge.Inventor2VarnAddInServer.1'",
      "HKCR\\adskbridge.Inventor2VarnAddInServer.1",
      "HKCR\\adskbridge.Inventor2VarnAddInServer.1 = s 'Inventor2VarnAddInServer Class'",
      "HKCR\\adskbridge.Inventor2VarnAddInServer.1\\CLSID",
      "HKCR\\adskbridge.Inventor2VarnAddInServer.1\\CLSID = s '{211E1E2F-0B05-42DC-9132-696263A0CFAC}'",
      "HKCR\\CLSID",
      clsid,
      clsid + " = s 'Fyrnis Link'",
      clsid + "\\Description",
      clsid + "\\Description = s ''",
      clsid + "\\Implemented Categories",
      clsid + "\\Implemented Categories\\{39AD2B5C-7A29-11D6-8E0A-0010B541CAA8}",
      clsid + "\\InprocServer32",
      clsid + "\\InprocServer32 = s '" + path + "'",
      clsid + "\\InprocServer32 val ThreadingModel = s 'Apartment'",
      clsid + "\\ProgID",
      clsid + "\\ProgID = s 'adskbridge.Inventor2VarnAddInServer.1'",
      clsid + "\\Settings",
      clsid + "\\Settings val LoadOnStartUp = s '1'",
      clsid + "\\Settings val SupportedSoftwareVersionGreaterThan = s '12..'",
      clsid + "\\Settings val Type = s 'Standard'",
      clsid + "\\Settings val Version = d 1",
      clsid + "\\TypeLib",
      clsid + "\\TypeLib = s '{431C159D-413B-4E7D-B561-D51160AED31D}'",
      clsid + "\\VersionIndependentProgID",
      clsid + "\\VersionIndependentProgID = s 'adskbridge.Inventor2VarnAddInServer'",
      "HKCR\\Interface",
      iface,
      iface + " = s 'IInventor2VarnAddInServer'",
      iface + "\\ProxyStubClsid",
      iface + "\\ProxyStubClsid = s '{00020424-0000-0000-C000-000000000046}'",
      iface + "\\ProxyStubClsid32",
      iface + "\\ProxyStubClsid32 = s '{00020424-0000-0000-C000-000000000046}'",
      iface + "\\TypeLib",
      iface + "\\TypeLib = s '{431C159D-413B-4E7D-B561-D51160AED31D}'",
      iface + "\\TypeLib val Version = s '1.0'",
      "HKCR\\TypeLib",
      "HKCR\\TypeLib\\{431C159D-413B-4E7D-B561-D51160AED31D}",
      lib,
      lib + " = s 'adskbridge 1.0 Type Library'",
      lib + "\\0",
      lib + "\\0\\win32",
      lib + "\\0\\win32 = s '" + path + "'",
      lib + "\\FLAGS",
      lib + "\\FLAGS = s '0'",
      lib + "\\HELPDIR",
      lib + "\\HELPDIR = s '" + folder + "'",
  };
  EXPECT_EQ(expected, win32_testing::registryDump());
  // Registration makes exactly one factory call, UpdateRegistryAll(TRUE), besides writing the
  // keys.
  EXPECT_EQ((Lines{"UpdateRegistryAll(TRUE)"}), win32_testing::objectFactoryCalls());
  EXPECT_EQ(S_OK, registerServer());  // registering again writes the same keys
  EXPECT_EQ(expected, win32_testing::registryDump());
}

TEST_F(Registration, UnregisterServerRemovesTheAddInButKeepsTheClassesKey) {
  HKEY other = nullptr;
  // This foreign class key is created before registration and must survive unregistration, which
  // shows that removal is limited to the add-in's own class.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{00000000-0000-0000-0000-0000000000AA}", 0,
                                           nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr));
  RegCloseKey(other);
  // A key below the class that the script does not name goes with the class key all the same.
  ASSERT_EQ(S_OK, registerServer());
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{211E1E2F-0B05-42DC-9132-696263A0CFAC}\\Extra",
                                           0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr));
  RegCloseKey(other);
  ASSERT_EQ(S_OK, unregisterServer());
  // Only the three root keys and the foreign class remain. The add-in's ProgID, class (with
  // Extra), interface and type library keys are all gone.
  EXPECT_EQ((Lines{"HKCR\\CLSID", "HKCR\\CLSID\\{00000000-0000-0000-0000-0000000000AA}", "HKCR\\Interface",
                   "HKCR\\TypeLib"}),
            win32_testing::registryDump());
  // Registration and unregistration each call UpdateRegistryAll once, with TRUE and then FALSE.
  EXPECT_EQ((Lines{"UpdateRegistryAll(TRUE)", "UpdateRegistryAll(FALSE)"}), win32_testing::objectFactoryCalls());
}

TEST_F(Registration, FailuresComeBackAsTheirResults) {
  struct Case {
    const char* what;
    const char* api;
    HRESULT injected;
    int onCall;
    bool unregister;
    HRESULT expected;
    std::size_t factoryCalls;
  };
  const HRESULT denied = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  // A factory failure is reported as SELFREG_E_CLASS in either direction. A failed script write or
  // removal returns its own HRESULT with no factory call made, so the script runs before the
  // factories. A failure at the later write, inside type library registration, is reported as
  // TYPE_E_REGISTRYACCESS.
  const Case cases[] = {
      {"factories fail at registration", "COleObjectFactory::UpdateRegistryAll", E_FAIL, 0, false, SELFREG_E_CLASS, 1},
      {"factories fail at unregistration", "COleObjectFactory::UpdateRegistryAll", E_FAIL, 0, true, SELFREG_E_CLASS, 1},
      {"script write fails", "RegSetValueExW", denied, 3, false, denied, 0},
      {"type library write fails", "RegSetValueExW", denied, 20, false, TYPE_E_REGISTRYACCESS, 0},
      {"script removal fails", "RegDeleteTreeW", denied, 1, true, denied, 0},
  };
  for (const Case& c : cases) {
    if (c.unregister) {
      // Unregistration cases need the keys to exist first; the factory call this registration
      // makes is cleared just below, before counting.
      ASSERT_EQ(S_OK, registerServer()) << c.what;
    }
    win32_testing::clearObjectFactoryCalls();
    win32_testing::injectFailure(c.api, c.injected, c.onCall);
    EXPECT_EQ(c.expected, c.unregister ? unregisterServer() : registerServer()) << c.what;
    EXPECT_EQ(c.factoryCalls, win32_testing::objectFactoryCalls().size()) << c.what;
    // Reset inside the loop, so each case starts from a clean registry with only its own fault
    // injected.
    win32_testing::resetFaults();
    win32_testing::resetRegistry();
  }
}

TEST_F(Registration, ApplicationRegisteredTheFactoriesWhenTheModuleLoaded) {
  // The plug-in's global application object must be the one the class library returns as the
  // application.
  EXPECT_EQ(&theApp, AfxGetApp());
  // Loading the module registered all factories once and made no other factory call.
  EXPECT_EQ(Lines{"RegisterAll"}, callsAtLoad);
}

TEST_F(Registration, ModuleUnloadsOnlyWithoutLiveObjectsAndAsksTheMapFirst) {
  EXPECT_EQ(S_OK, canUnloadNow());
  _AtlModule.Lock();  // what a live server object holds
  // S_FALSE while the module's lock count is above zero.
  EXPECT_EQ(S_FALSE, canUnloadNow());
  _AtlModule.Unlock();
  EXPECT_EQ(S_OK, canUnloadNow());

  // A class that neither the object map nor the class library's factories make.
  const CLSID unknown = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // The out pointer is preset to a non-null value so the test can see that a failed lookup clears
  // it.
  IUnknown* object = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClassObject(unknown, IID_IClassFactory, reinterpret_cast<void**>(&object)));
  EXPECT_EQ(nullptr, object);
}

}  // namespace
