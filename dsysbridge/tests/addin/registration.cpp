// The add-in as a COM server, through the plug-in's own exports as a
// registration tool and the host call them: what registration writes, what
// unregistration leaves, failures, the class object and when the module may
// unload.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <win32_testing/controls.hpp>
#include <win32_testing/server.hpp>

#include <dsysbridge/sldwks2varn_i.hpp>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Fixed identifiers that the registry lines below must contain.
const std::string clsid = "{A254D959-FFED-4EBE-B7E7-EEFF3A9C92E6}";
const std::string libid = "{96871D12-B598-45AA-AB62-A3D79373447F}";

// Loads the plug-in once for the suite and resolves its four exports, which the tests call as a
// registration tool or the host would.
class Registration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // RTLD_NOW resolves every symbol at load, so a missing import fails here with dlerror's text
    // rather than at the first call.
    plugin = dlopen(DSYSBRIDGE_PLUGIN, RTLD_NOW);
    ASSERT_NE(nullptr, plugin) << dlerror();
    canUnloadNow = reinterpret_cast<HRESULT (*)()>(dlsym(plugin, "DllCanUnloadNow"));
    getClassObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, LPVOID*)>(dlsym(plugin, "DllGetClassObject"));
    registerServer = reinterpret_cast<HRESULT (*)()>(dlsym(plugin, "DllRegisterServer"));
    unregisterServer = reinterpret_cast<HRESULT (*)()>(dlsym(plugin, "DllUnregisterServer"));
  }
  static void TearDownTestSuite() {
    if (plugin) dlclose(plugin);
  }
  void SetUp() override {
    // A failed lookup leaves its pointer null; this stops each test before it calls through one.
    ASSERT_TRUE(canUnloadNow && getClassObject && registerServer && unregisterServer);
    win32_testing::clearObjectFactoryCalls();
  }
  // Both are reset after every test so none sees another's keys or injected failures.
  void TearDown() override {
    win32_testing::resetFaults();
    win32_testing::resetRegistry();
  }

  // Registration writes the resolved absolute path; if realpath fails, the path is used as given.
  static std::string pluginPath() {
    char resolved[PATH_MAX];
    return realpath(DSYSBRIDGE_PLUGIN, resolved) ? resolved : DSYSBRIDGE_PLUGIN;
  }

  /// The lines an interface of the type library registers.
  static Lines interfaceLines(const std::string& iid, const std::string& name) {
    const std::string key = "HKCR\\Interface\\" + iid;
    return {key,
            key + " = s '" + name + "'",
            key + "\\ProxyStubClsid",
            key + "\\ProxyStubClsid = s '{00020424-0000-0000-C000-000000000046}'",
            key + "\\ProxyStubClsid32",
            key + "\\ProxyStubClsid32 = s '{00020424-0000-0000-C000-000000000046}'",
            key + "\\TypeLib",
            key + "\\TypeLib = s '" + libid + "'",
            key + "\\TypeLib val Version = s '1.0'"};
  }

  static void* plugin;
  static HRESULT (*canUnloadNow)();
  static HRESULT (*getClassObject)(REFCLSID, REFIID, LPVOID*);
  static HRESULT (*registerServer)();
  static HRESULT (*unregisterServer)();
};

void* Registration::plugin = nullptr;
HRESULT (*Registration::canUnloadNow)() = nullptr;
HRESULT (*Registration::getClassObject)(REFCLSID, REFIID, LPVOID*) = nullptr;
HRESULT (*Registration::registerServer)() = nullptr;
HRESULT (*Registration::unregisterServer)() = nullptr;

TEST_F(Registration, RegisterServerWritesTheScriptRowsAndTheTypeLibrary) {
  // Each key line comes before its value lines, and the five interfaces are listed by ascending
  // IID, the order registryDump must produce.
  ASSERT_EQ(S_OK, registerServer());
  const std::string path = pluginPath();
  // HELPDIR is the plug-in's folder, the path cut at its last slash.
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string key = "HKCR\\CLSID\\" + clsid;
  const std::string lib = "HKCR\\TypeLib\\" + libid + "\\1.0";
  const std::string addin = "HKLM\\SOFTWARE\\SolidWorks\\AddIns\\" + clsid;
  Lines expected = {
      "HKCR\\AppID",
      "HKCR\\AppID = s 'sldwks2varn'",
      "HKCR\\AppID\\sldwks2varn.DLL",
      "HKCR\\AppID\\sldwks2varn.DLL val AppID = s ''",
      "HKCR\\CLSID",
      key,
      key + " = s 'Sldwks2varnApp Class'",
      key + "\\InprocServer32",
      key + "\\InprocServer32 = s '" + path + "'",
      key + "\\InprocServer32 val ThreadingModel = s 'apartment'",
      key + "\\ProgID",
      key + "\\ProgID = s 'sldwks2varn.Sldwks2varnApp.1'",
      key + "\\Programmable",
      key + "\\TypeLib",
      key + "\\TypeLib = s '" + libid + "'",
      key + "\\VersionIndependentProgID",
      key + "\\VersionIndependentProgID = s 'sldwks2varn.Sldwks2varnApp'",
      "HKCR\\Interface",
  };
  for (const auto& [iid, name] : {std::pair<std::string, std::string>{"{24EA67F7-E8F8-47D3-A64E-6652F0F38D08}",
                                                                      "IPMPageHandler"},
                                  {"{2A26F738-18FB-4BA2-98FA-C5B68F45927C}", "ISldwks2varnPage"},
                                  {"{58863FBB-E7EF-4D9A-A33B-D1154F50DBD7}", "ISwDocument"},
                                  {"{AF4729DF-602F-4DD5-9646-20CF6C58A031}", "ISldwks2varnApp"},
                                  {"{FA1B1010-2643-438E-88DD-63D1C3AA2606}", "IDocView"}}) {
    const Lines lines = interfaceLines(iid, name);
    expected.insert(expected.end(), lines.begin(), lines.end());
  }
  const Lines rest = {
      "HKCR\\sldwks2varn.Sldwks2varnApp",
      "HKCR\\sldwks2varn.Sldwks2varnApp = s 'Sldwks2varnApp Class'",
      "HKCR\\sldwks2varn.Sldwks2varnApp\\CLSID",
      "HKCR\\sldwks2varn.Sldwks2varnApp\\CLSID = s '" + clsid + "'",
      "HKCR\\sldwks2varn.Sldwks2varnApp\\CurVer",
      "HKCR\\sldwks2varn.Sldwks2varnApp\\CurVer = s 'sldwks2varn.Sldwks2varnApp.1'",
      "HKCR\\sldwks2varn.Sldwks2varnApp.1",
      "HKCR\\sldwks2varn.Sldwks2varnApp.1 = s 'Sldwks2varnApp Class'",
      "HKCR\\sldwks2varn.Sldwks2varnApp.1\\CLSID",
      "HKCR\\sldwks2varn.Sldwks2varnApp.1\\CLSID = s '" + clsid + "'",
      "HKCR\\TypeLib",
      "HKCR\\TypeLib\\" + libid,
      lib,
      lib + " = s 'SolidWorks to Fyrnis CAD Translator 1.0 Type Library'",
      lib + "\\0",
      lib + "\\0\\win32",
      lib + "\\0\\win32 = s '" + path + "'",
      lib + "\\FLAGS",
      lib + "\\FLAGS = s '0'",
      lib + "\\HELPDIR",
      lib + "\\HELPDIR = s '" + folder + "'",
      "HKLM\\SOFTWARE",
      "HKLM\\SOFTWARE\\SolidWorks",
      "HKLM\\SOFTWARE\\SolidWorks\\AddIns",
      addin,
      addin + " = d 0",
      addin + " val Description = s 'Fyrnis Link AddIn'",
      addin + " val Title = s 'Fyrnis Link'",
  };
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(expected, win32_testing::registryDump());
  // The class factories are updated once, with TRUE for registration; a second registration must
  // leave the dump identical.
  EXPECT_EQ((Lines{"UpdateRegistryAll(TRUE)"}), win32_testing::objectFactoryCalls());
  EXPECT_EQ(S_OK, registerServer());  // registering again writes the same keys
  EXPECT_EQ(expected, win32_testing::registryDump());
}

// Three unrelated keys made first under CLSID, AddIns and AppID share parents with the server's
// keys, so unregistration must delete only its own subkeys and leave those parents standing.
TEST_F(Registration, UnregisterServerLeavesTheRegistryAsBeforeKeepingTheSharedKeys) {
  HKEY other = nullptr;
  for (const auto& [root, path] : {std::pair<HKEY, const char16_t*>{HKEY_CLASSES_ROOT, u"CLSID\\{00000000-0000-0000-0000-0000000000AA}"},
                                   {HKEY_LOCAL_MACHINE, u"SOFTWARE\\SolidWorks\\AddIns\\{00000000-0000-0000-0000-0000000000BB}"},
                                   {HKEY_CLASSES_ROOT, u"AppID\\{00000000-0000-0000-0000-0000000000CC}"}}) {
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr));
    RegCloseKey(other);
  }
  const Lines before = win32_testing::registryDump();
  ASSERT_EQ(S_OK, registerServer());
  ASSERT_EQ(S_OK, unregisterServer());
  Lines after = win32_testing::registryDump();
  // What the type library leaves are its two parent keys; the AppID key keeps the default the script gave it.
  const Lines leftParents = {"HKCR\\AppID = s 'sldwks2varn'", "HKCR\\Interface", "HKCR\\TypeLib"};
  // Dropping exactly these lines must give back the earlier dump line for line, so any other
  // leftover or lost key fails the check.
  Lines withoutParents;
  for (const std::string& line : after) {
    if (std::find(leftParents.begin(), leftParents.end(), line) == leftParents.end()) withoutParents.push_back(line);
  }
  EXPECT_EQ(before, withoutParents);
  // Registration then unregistration call the factories once each, TRUE then FALSE.
  EXPECT_EQ((Lines{"UpdateRegistryAll(TRUE)", "UpdateRegistryAll(FALSE)"}), win32_testing::objectFactoryCalls());
}

// Each row fails one API and checks the result and the factory calls made: a factory failure
// becomes SELFREG_E_CLASS, a failed script write or removal returns the Win32 error as an HRESULT,
// a failed type library write becomes TYPE_E_REGISTRYACCESS. A count of 0 shows the factory step
// is not reached after a failed registry step.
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
  // ERROR_ACCESS_DENIED wrapped in an HRESULT, which the script rows expect back unchanged.
  const HRESULT denied = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  const Case cases[] = {
      {"factories fail at registration", "COleObjectFactory::UpdateRegistryAll", E_FAIL, 0, false, SELFREG_E_CLASS, 1},
      {"factories fail at unregistration", "COleObjectFactory::UpdateRegistryAll", E_FAIL, 0, true, SELFREG_E_CLASS, 1},
      {"script write fails", "RegSetValueExW", denied, 3, false, denied, 0},
      {"type library write fails", "RegSetValueExW", denied, 25, false, TYPE_E_REGISTRYACCESS, 0},
      {"script removal fails", "RegDeleteTreeW", denied, 1, true, denied, 0},
  };
  for (const Case& c : cases) {
    // Unregistration rows register first; the factory log is then cleared so only the
    // unregistration's calls count.
    if (c.unregister) {
      ASSERT_EQ(S_OK, registerServer()) << c.what;
    }
    win32_testing::clearObjectFactoryCalls();
    win32_testing::injectFailure(c.api, c.injected, c.onCall);
    EXPECT_EQ(c.expected, c.unregister ? unregisterServer() : registerServer()) << c.what;
    EXPECT_EQ(c.factoryCalls, win32_testing::objectFactoryCalls().size()) << c.what;
    // Reset after each row because TearDown runs only once for the whole table.
    win32_testing::resetFaults();
    win32_testing::resetRegistry();
  }
}

// The module may unload only while no object lives: S_OK before, S_FALSE while the add-in is held
// even after its factory is released, S_OK again once both its references are gone.
TEST_F(Registration, ClassObjectMakesTheAddInAndTheModuleUnloadsOnlyWithoutLiveObjects) {
  EXPECT_EQ(S_OK, canUnloadNow());
  IClassFactory* factory = nullptr;
  ASSERT_EQ(S_OK, getClassObject(CLSID_Sldwks2varnApp, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
  ISwAddin* addin = nullptr;
  ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_ISwAddin, reinterpret_cast<void**>(&addin)));
  factory->Release();
  EXPECT_EQ(S_FALSE, canUnloadNow());
  ISldwks2varnApp* app = nullptr;
  // The object made as ISwAddin must also answer its own interface, and the extra reference this
  // adds is released before the unload check.
  EXPECT_EQ(S_OK, addin->QueryInterface(IID_ISldwks2varnApp, reinterpret_cast<void**>(&app)));
  app->Release();
  addin->Release();
  EXPECT_EQ(S_OK, canUnloadNow());
}

/// An outer object that keeps the inner one's IUnknown and counts the references handed to it.
struct Outer : IUnknown {
  // Answers E_NOINTERFACE to everything; the test asks the inner IUnknown directly.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++references); }
  // Release never frees: the Outer lives on the stack and references starts at 1 for that holder,
  // so the count only tracks what the inner object hands it.
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(--references); }
  long references = 1;
};

// For each of five classes: made alone it must also answer IDispatch and block unloading until
// released; made inside an Outer, a request for anything but IUnknown is refused with
// CLASS_E_NOAGGREGATION, as COM aggregation requires.
TEST_F(Registration, EveryClassOfTheServerIsMadeByItsClassFactoryAloneOrAggregated) {
  const struct {
    const char* name;
    const CLSID* clsid;
    const IID* own;
  } classes[] = {
      {"Sldwks2varnApp", &CLSID_Sldwks2varnApp, &IID_ISldwks2varnApp},
      {"Sldwks2varnPage", &CLSID_Sldwks2varnPage, &IID_ISldwks2varnPage},
      {"PMPageHandler", &CLSID_PMPageHandler, &IID_IPMPageHandler},
      {"SwDocument", &CLSID_SwDocument, &IID_ISwDocument},
      {"DocView", &CLSID_DocView, &IID_IDocView},
  };
  for (const auto& row : classes) {
    SCOPED_TRACE(row.name);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(S_OK, getClassObject(*row.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)));

    IDispatch* alone = nullptr;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, *row.own, reinterpret_cast<void**>(&alone)));
    EXPECT_EQ(S_FALSE, canUnloadNow());
    IDispatch* dispatch = nullptr;
    EXPECT_EQ(S_OK, alone->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    if (dispatch) dispatch->Release();
    alone->Release();
    EXPECT_EQ(S_OK, canUnloadNow());

    // Aggregated, the object answers through its inner IUnknown and hands its references to the outer one.
    Outer outer;
    IUnknown* inner = nullptr;
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, *row.own, reinterpret_cast<void**>(&inner)));
    ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)));
    IDispatch* own = nullptr;
    // The own interface is reached through the inner IUnknown, and its AddRef goes to the outer: 1
    // to 2, back to 1 on release.
    ASSERT_EQ(S_OK, inner->QueryInterface(*row.own, reinterpret_cast<void**>(&own)));
    EXPECT_EQ(2, outer.references);
    own->Release();
    EXPECT_EQ(1, outer.references);
    // Releasing the inner IUnknown ends the object, and with the factory released the module may
    // unload again.
    inner->Release();
    factory->Release();
    EXPECT_EQ(S_OK, canUnloadNow());
  }
}

}  // namespace
