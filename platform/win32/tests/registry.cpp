// The in-memory registry, the registrar's scripts, type-library registration,
// module files and resources, and the class library's server calls.
#include <afxdisp.h>
#include <atlcom.h>
#include <gtest/gtest.h>
#include <win32_testing/controls.hpp>
#include <win32_testing/server.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "this_module.hpp"

namespace {

using Lines = std::vector<std::string>;
using win32_tests::fileOf;
using win32_tests::thisModule;

// Every test here starts from an empty in-memory registry: TearDown disarms faults and wipes the
// registry, so keys written by one test never appear in another's dump.
class Registry : public ::testing::Test {
 protected:
  void TearDown() override {
    win32_testing::resetFaults();
    win32_testing::resetRegistry();
  }
};

// Reads a REG_SZ value from the key at path under root, a null name meaning the key's default
// value. It returns "<no key>" when the key cannot be opened and "<no text>" when the query fails
// or the value has another type; the query fails for text longer than the 64-character buffer. The
// key handle is closed in both cases.
std::u16string readText(HKEY root, LPCWSTR path, LPCWSTR name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<no key>";
  WCHAR text[64] = {};
  DWORD size = sizeof text;
  DWORD type = 0;
  const LONG error = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return error == ERROR_SUCCESS && type == REG_SZ ? std::u16string(text) : u"<no text>";
}

TEST_F(Registry, KeysAndValuesIgnoreCaseAndDeletionRespectsSubkeys) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  // Creating Alpha\Beta in one call creates both levels, and the disposition reports a new key.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Alpha\\Beta", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                           &key, &disposition));
  EXPECT_EQ(DWORD(REG_CREATED_NEW_KEY), disposition);
  const DWORD number = 7;
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4));
  const char16_t text[] = u"value";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text));
  // A REG_DWORD needs four bytes of data; two are rejected with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(ERROR_INVALID_PARAMETER, RegSetValueExW(key, u"Bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(text), 2));
  RegCloseKey(key);

  // Key paths and value names match regardless of letter case.
  EXPECT_EQ(u"value", readText(HKEY_CLASSES_ROOT, u"ALPHA\\beta", nullptr));
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT, u"alpha\\BETA", 0, KEY_READ, &key));
  DWORD read = 0;
  DWORD size = sizeof read;
  DWORD type = 0;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, u"COUNT", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size));
  EXPECT_EQ(DWORD(REG_DWORD), type);
  EXPECT_EQ(7u, read);
  // The default value "value" needs 12 bytes with its terminator; with a 4-byte buffer the query
  // returns ERROR_MORE_DATA and sets size to the 12 needed.
  char16_t shortBuffer[2];
  size = sizeof shortBuffer;
  EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(shortBuffer), &size));
  EXPECT_EQ(sizeof text, size);

  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyW(HKEY_CLASSES_ROOT, u"Alpha"));  // it has a subkey
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CLASSES_ROOT, u"Alpha"));
  // The handle opened earlier still exists, but its key went with the tree, so writing through it
  // fails with ERROR_KEY_DELETED.
  EXPECT_EQ(ERROR_KEY_DELETED, RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4));
  RegCloseKey(key);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Alpha", 0, KEY_READ, &key));
  EXPECT_TRUE(win32_testing::registryDump().empty());

  // The fault is armed as an HRESULT, yet the registry call returns the plain Win32 code it wraps.
  win32_testing::injectFailure("RegCreateKeyExW", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ERROR_ACCESS_DENIED,
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
}

// In this script, NoRemove keys survive unregistration. ForceRemove keys are deleted with their
// subtree before being written. s and d give string and number values, val names a value instead
// of a subkey, %NAME% is filled from AddReplacement, and a doubled quote inside a string stands
// for one quote.
constexpr char16_t script[] = uR"(HKCR
{
  NoRemove CLSID
  {
    ForceRemove {11111111-2222-3333-4444-555555555555} = s 'It''s a %NAME%'
    {
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
      Settings
      {
        val Version = d '1'
        val Mask = d '0x10'
        val Type = s 'Standard'
      }
      'Implemented Categories'
      {
        {39AD2B5C-7A29-11D6-8E0A-0010B541CAA8}
      }
      Description = s ''
    }
  }
  Test.Class = s 'Test Class'
}
HKLM
{
  NoRemove SOFTWARE
  {
    ForceRemove Vendor = d '0'
  }
}
)";

TEST_F(Registry, ScriptWritesItsKeysAndValuesAndUnregistrationKeepsWhatItMustNotRemove) {
  // Keys that were there before: the NoRemove key with an unrelated class, and a stale subkey of the class.
  HKEY key = nullptr;
  // The unrelated class under CLSID must outlive unregistration, while the Stale subkey is wiped
  // when ForceRemove recreates the class key.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{00000000-0000-0000-0000-000000000001}", 0,
                                           nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  RegCloseKey(key);
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{11111111-2222-3333-4444-555555555555}\\Stale", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr));
  RegCloseKey(key);

  ATL::CRegObject registrar;
  // Replacement names match regardless of case, since %NAME% in the script picks up "name"; the
  // value "100% test" is inserted as it stands, its % not read as another replacement.
  registrar.AddReplacement(u"MODULE", u"C:\\Program Files\\x.dll");
  registrar.AddReplacement(u"name", u"100% test");
  ASSERT_EQ(S_OK, registrar.StringRegister(script));
  // The dump lists keys and values in sorted order, a default value as "= s" or "= d" after its
  // key and a named value after "val"; d '0x10' is stored as 16 and 'It''s' as It's.
  const Lines expected = {
      "HKCR\\CLSID",
      "HKCR\\CLSID\\{00000000-0000-0000-0000-000000000001}",
      "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}",
      "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555} = s 'It's a 100% test'",
      "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\Description",
      "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\Description = s ''",
      "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\Implemented Categories",
      "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\Implemented Categories\\"
      "{39AD2B5C-7A29-11D6-8E0A-0010B541CAA8}",
      "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32",
      "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32 = s 'C:\\Program Files\\x.dll'",
      "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32 val ThreadingModel = s 'Apartment'",
      "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\Settings",
      "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\Settings val Mask = d 16",
      "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\Settings val Type = s 'Standard'",
      "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\Settings val Version = d 1",
      "HKCR\\Test.Class",
      "HKCR\\Test.Class = s 'Test Class'",
      "HKLM\\SOFTWARE",
      "HKLM\\SOFTWARE\\Vendor",
      "HKLM\\SOFTWARE\\Vendor = d 0",
  };
  EXPECT_EQ(expected, win32_testing::registryDump());  // the stale subkey went with ForceRemove

  // Unregistration removes the keys the script created, Test.Class and HKLM\SOFTWARE\Vendor among
  // them, but keeps the NoRemove keys CLSID and SOFTWARE and the unrelated class beneath CLSID.
  ASSERT_EQ(S_OK, registrar.StringUnregister(script));
  const Lines after = {
      "HKCR\\CLSID",
      "HKCR\\CLSID\\{00000000-0000-0000-0000-000000000001}",
      "HKLM\\SOFTWARE",
  };
  EXPECT_EQ(after, win32_testing::registryDump());
  EXPECT_EQ(S_OK, registrar.StringUnregister(script));  // nothing left to remove is no failure
}

TEST_F(Registry, PlainKeyWithForeignSubkeysLosesOnlyTheScriptsValuesAtUnregistration) {
  ATL::CRegObject registrar;
  // Prog.Id carries neither NoRemove nor ForceRemove.
  const char16_t text[] = u"HKCR { Prog.Id = s 'Class' { CLSID = s '{X}' } }";
  ASSERT_EQ(S_OK, registrar.StringRegister(text));
  HKEY key = nullptr;
  // Other is not in the script, so Prog.Id stays at unregistration: only its default value and the
  // CLSID subkey the script wrote are removed.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Prog.Id\\Other", 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  RegCloseKey(key);
  ASSERT_EQ(S_OK, registrar.StringUnregister(text));
  EXPECT_EQ((Lines{"HKCR\\Prog.Id", "HKCR\\Prog.Id\\Other"}),
            win32_testing::registryDump());
}

TEST_F(Registry, EmptyKeyNameIsTheParentKeyAndIsNeverDeleted) {
  ATL::CRegObject registrar;
  // With APPID replaced by an empty string the key name '' refers to AppID itself, so the value is
  // set on AppID; unregistration removes that value but keeps AppID.
  registrar.AddReplacement(u"APPID", u"");
  const char16_t text[] = u"HKCR { NoRemove AppID { '%APPID%' = s 'server' } }";
  ASSERT_EQ(S_OK, registrar.StringRegister(text));
  EXPECT_EQ((Lines{"HKCR\\AppID", "HKCR\\AppID = s 'server'"}), win32_testing::registryDump());
  ASSERT_EQ(S_OK, registrar.StringUnregister(text));
  EXPECT_EQ(Lines{"HKCR\\AppID"}, win32_testing::registryDump());
}

TEST_F(Registry, ScriptThatDoesNotParseWritesNothing) {
  // Each of these fails to parse. The faults are an unterminated string, an unknown root, an
  // unknown value type, a non-numeric d, a d beyond 32 bits (4294967296 is 2 to the 32), a val
  // with no name, a replacement never added, unbalanced braces, and a % not followed by a closed
  // name.
  const char16_t* const broken[] = {
      u"HKCR { Key = s 'unterminated }",
      u"HKXX { Key }",
      u"HKCR { Key = x 'kind' }",
      u"HKCR { Key = d 'ten' }",
      u"HKCR { Key = d '4294967296' }",
      u"HKCR { Key { val = s 'v' } }",
      u"HKCR { Key = s '%UNKNOWN%' }",
      u"HKCR { First Second",
      u"HKCR { Key = s '50%' }",
  };
  for (const char16_t* text : broken) {
    // A fresh registrar per script, so no replacements carry over; the empty dump after each shows
    // nothing is written when parsing fails.
    ATL::CRegObject registrar;
    EXPECT_EQ(DISP_E_EXCEPTION, registrar.StringRegister(text)) << win32_testing::toUtf8(text, std::char_traits<char16_t>::length(text));
    EXPECT_TRUE(win32_testing::registryDump().empty());
  }
}

TEST_F(Registry, FailedWriteEndsRegistrationWithTheRegistryError) {
  // The second value write fails: A and its value are written, B's key is created but its value
  // refused, C is never reached, and what was written before the failure stays.
  win32_testing::injectFailure("RegSetValueExW", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), 2);
  ATL::CRegObject registrar;
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), registrar.StringRegister(u"HKCR { A = s '1' B = s '2' C = s '3' }"));
  EXPECT_EQ((Lines{"HKCR\\A", "HKCR\\A = s '1'", "HKCR\\B"}), win32_testing::registryDump());
}

TEST(Modules, ModuleKnowsItsFileAndItsResources) {
  // The test program is the module: thisModule returns the same handle each time, and its file
  // equals the one reported for a null handle.
  const HMODULE module = thisModule();
  ASSERT_NE(nullptr, module);
  EXPECT_EQ(module, thisModule());
  const std::u16string path = fileOf(module);
  EXPECT_EQ(path, fileOf(nullptr));  // the program itself
  EXPECT_NE(std::u16string::npos, path.find(u"platform_win32_registry"));

  WCHAR cut[5];
  // With a five-character buffer the path is cut to four characters plus a terminator; the call
  // returns the buffer size 5 and sets ERROR_INSUFFICIENT_BUFFER, and a handle that is no module
  // gives 0.
  EXPECT_EQ(5u, GetModuleFileNameW(module, cut, 5));
  EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  EXPECT_EQ(path.substr(0, 4), std::u16string(cut));
  EXPECT_EQ(0u, GetModuleFileNameW(reinterpret_cast<HMODULE>(0x7FFF0000), cut, 5));

  static const char data[] = "HKCR { }";
  // The resource is stored without the string's terminating zero, and LockResource returns the
  // very array passed in.
  ASSERT_TRUE(AddModuleResource(module, u"REGISTRY", 300, data, sizeof data - 1));
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(300), u"registry");  // types ignore case
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(sizeof data - 1, SizeofResource(module, found));
  EXPECT_EQ(data, LockResource(LoadResource(module, found)));
  // A lookup needs both id and type to match, so id 301 or type TYPELIB finds nothing.
  EXPECT_EQ(nullptr, FindResourceW(module, MAKEINTRESOURCEW(301), u"REGISTRY"));
  EXPECT_EQ(nullptr, FindResourceW(module, MAKEINTRESOURCEW(300), u"TYPELIB"));
}

// A server module with one class and a type library, registered as a registration tool does.
const CLSID CLSID_Widget = {0x2C6A1E01, 0x5E5E, 0x4F4F, {0x9A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}};
const IID IID_IWidget = {0x2C6A1E02, 0x5E5E, 0x4F4F, {0x9A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}};
const IID IID_IWidgetInternal = {0x2C6A1E03, 0x5E5E, 0x4F4F, {0x9A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}};
const GUID LIBID_WidgetLib = {0x2C6A1E04, 0x5E5E, 0x4F4F, {0x9A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}};

// CWidget has only a registry script, resource 101; its object map entry makes module registration
// run that script, while instances are not creatable.
class CWidget : public CComObjectRootEx<CComSingleThreadModel>, public CComCoClass<CWidget, &CLSID_Widget> {
 public:
  DECLARE_REGISTRY_RESOURCEID(101)
};
OBJECT_ENTRY_NON_CREATEABLE_EX_AUTO(CLSID_Widget, CWidget)

class CWidgetModule : public ATL::CAtlDllModuleT<CWidgetModule> {
 public:
  // The module registers the type library LIBID_WidgetLib and, from resource 100, an AppID script
  // with the given identifier substituted for %APPID%.
  DECLARE_LIBID(LIBID_WidgetLib)
  DECLARE_REGISTRY_APPID_RESOURCEID(100, u"{2C6A1E05-5E5E-4F4F-9A01-020304050607}")
};
CWidgetModule widgetModule;

constexpr char appIdScript[] = "HKCR { NoRemove AppID { '%APPID%' = s 'Widget' } }";
constexpr char widgetScript[] =
    "HKCR { NoRemove CLSID { ForceRemove {2C6A1E01-5E5E-4F4F-9A01-020304050607} = s 'Widget' "
    "{ InprocServer32 = s '%MODULE%' } } }";
// The fourth field decides whether an interface is registered under HKCR\Interface: the expected
// dump has IWidget but not IWidgetInternal.
constexpr ATL::_ATL_TYPELIB_INTERFACE widgetInterfaces[] = {
    {&IID_IWidget, u"IWidget", u"IWidget Interface", true},
    {&IID_IWidgetInternal, u"IWidgetInternal", u"", false},
};
constexpr ATL::_ATL_TYPELIB_COCLASS widgetClasses[] = {{&CLSID_Widget, u"Widget", u"Widget Class"}};
// Version 1 and 10 appears in registry paths as "1.a", the major in decimal and the minor in
// hexadecimal.
constexpr ATL::_ATL_TYPELIB_DESCRIPTION widgetLibrary = {&LIBID_WidgetLib, u"WidgetLib", 1, 10,
                                                         u"Widget 1.0 Type Library", widgetClasses, 1,
                                                         widgetInterfaces, 2};

class ServerRegistration : public Registry {
 protected:
  // Points the class library's instance and resource handles at the test program, so registration
  // finds the three resources added next.
  void SetUp() override {
    _AtlBaseModule.m_hInst = thisModule();
    _AtlBaseModule.m_hInstResource = thisModule();
    AddModuleResource(thisModule(), u"REGISTRY", 100, appIdScript, sizeof appIdScript - 1);
    AddModuleResource(thisModule(), u"REGISTRY", 101, widgetScript, sizeof widgetScript - 1);
    AddModuleResource(thisModule(), u"TYPELIB", 1, &widgetLibrary, sizeof widgetLibrary);
  }
  // FirstFailureEndsRegistration puts a non-description under TYPELIB 1; adding the real
  // description again here restores it for later tests before the registry is wiped.
  void TearDown() override {
    AddModuleResource(thisModule(), u"TYPELIB", 1, &widgetLibrary, sizeof widgetLibrary);
    Registry::TearDown();
  }
};

TEST_F(ServerRegistration, RegistersAppIdClassesAndTypeLibraryAndRemovesThemAgain) {
  // Registration runs the AppID script, the class script and type-library registration, whose keys
  // include ProxyStubClsid entries, the library version, FLAGS, the 0\win32 path and a HELPDIR.
  ASSERT_EQ(S_OK, widgetModule.DllRegisterServer());
  const std::string path = win32_testing::toUtf8(fileOf(thisModule()).c_str(), fileOf(thisModule()).size());
  // HELPDIR is the module path cut at its last '/'.
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string clsid = "HKCR\\CLSID\\{2C6A1E01-5E5E-4F4F-9A01-020304050607}";
  const std::string iface = "HKCR\\Interface\\{2C6A1E02-5E5E-4F4F-9A01-020304050607}";
  const std::string lib = "HKCR\\TypeLib\\{2C6A1E04-5E5E-4F4F-9A01-020304050607}";
  const Lines expected = {
      "HKCR\\AppID",
      "HKCR\\AppID\\{2C6A1E05-5E5E-4F4F-9A01-020304050607}",
      "HKCR\\AppID\\{2C6A1E05-5E5E-4F4F-9A01-020304050607} = s 'Widget'",
      "HKCR\\CLSID",
      clsid,
      clsid + " = s 'Widget'",
      clsid + "\\InprocServer32",
      clsid + "\\InprocServer32 = s '" + path + "'",
      "HKCR\\Interface",
      iface,
      iface + " = s 'IWidget'",
      iface + "\\ProxyStubClsid",
      iface + "\\ProxyStubClsid = s '{00020424-0000-0000-C000-000000000046}'",
      iface + "\\ProxyStubClsid32",
      iface + "\\ProxyStubClsid32 = s '{00020424-0000-0000-C000-000000000046}'",
      iface + "\\TypeLib",
      iface + "\\TypeLib = s '{2C6A1E04-5E5E-4F4F-9A01-020304050607}'",
      iface + "\\TypeLib val Version = s '1.a'",
      "HKCR\\TypeLib",
      lib,
      lib + "\\1.a",
      lib + "\\1.a = s 'Widget 1.0 Type Library'",
      lib + "\\1.a\\0",
      lib + "\\1.a\\0\\win32",
      lib + "\\1.a\\0\\win32 = s '" + path + "'",
      lib + "\\1.a\\FLAGS",
      lib + "\\1.a\\FLAGS = s '0'",
      lib + "\\1.a\\HELPDIR",
      lib + "\\1.a\\HELPDIR = s '" + folder + "'",
  };
  EXPECT_EQ(expected, win32_testing::registryDump());

  // Unregistration removes everything beneath the four top-level keys, leaving only those keys.
  ASSERT_EQ(S_OK, widgetModule.DllUnregisterServer());
  EXPECT_EQ((Lines{"HKCR\\AppID", "HKCR\\CLSID", "HKCR\\Interface", "HKCR\\TypeLib"}), win32_testing::registryDump());
}

TEST_F(ServerRegistration, FirstFailureEndsRegistration) {
  // The second value write falls within the class script, so registration stops there with the
  // Win32 error and type-library registration writes nothing.
  win32_testing::injectFailure("RegSetValueExW", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), 2);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), widgetModule.DllRegisterServer());
  EXPECT_TRUE(win32_testing::registryDump(HKEY_CLASSES_ROOT, u"TypeLib").empty());
  win32_testing::resetFaults();

  // The fourth write falls within type-library registration, which reports its failure as
  // TYPE_E_REGISTRYACCESS instead of the registry's own error.
  win32_testing::injectFailure("RegSetValueExW", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), 4);
  EXPECT_EQ(TYPE_E_REGISTRYACCESS, widgetModule.DllRegisterServer());
  win32_testing::resetFaults();

  static const int missing = 0;
  // An int in place of the library description makes both registration and unregistration fail
  // with TYPE_E_CANTLOADLIBRARY; TearDown puts the description back.
  AddModuleResource(thisModule(), u"TYPELIB", 1, &missing, sizeof missing);  // not a description
  EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, widgetModule.DllRegisterServer());
  EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, widgetModule.DllUnregisterServer());
}

class CTestApp : public CWinApp {
 public:
  // Records the call, registers every class factory, then runs the base initialisation.
  BOOL InitInstance() override {
    calls.push_back("InitInstance");
    COleObjectFactory::RegisterAll();
    return CWinApp::InitInstance();
  }
  int ExitInstance() override {
    calls.push_back("ExitInstance");
    return CWinApp::ExitInstance();
  }
  // Journal of the overrides, in the order they ran.
  std::vector<std::string> calls;
};

TEST(ClassLibraryServer, ApplicationStartsAndStopsWithItsModuleAndFactoriesCanFail) {
  win32_testing::clearObjectFactoryCalls();
  CTestApp app;
  EXPECT_EQ(&app, AfxGetApp());
  {
    // The attachment runs InitInstance when built and ExitInstance when it goes out of scope.
    CWinAppAttachment attachment(app);
    EXPECT_TRUE(attachment.started());
    EXPECT_EQ(Lines{"InitInstance"}, app.calls);
  }
  EXPECT_EQ((Lines{"InitInstance", "ExitInstance"}), app.calls);

  EXPECT_TRUE(COleObjectFactory::UpdateRegistryAll(TRUE));
  win32_testing::injectFailure("COleObjectFactory::UpdateRegistryAll", E_FAIL);
  // The armed fault turns only this call's result into FALSE; the call still appears in the
  // journal checked below, after the RegisterAll made by InitInstance.
  EXPECT_FALSE(COleObjectFactory::UpdateRegistryAll(FALSE));
  win32_testing::resetFaults();
  EXPECT_EQ((Lines{"RegisterAll", "UpdateRegistryAll(TRUE)", "UpdateRegistryAll(FALSE)"}),
            win32_testing::objectFactoryCalls());

  // object starts non-null so the check shows the failing call clears it; CLSID_Widget is not
  // among the class library's factories.
  IUnknown* object = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, AfxDllGetClassObject(CLSID_Widget, IID_IClassFactory,
                                                            reinterpret_cast<void**>(&object)));
  EXPECT_EQ(nullptr, object);
  {
    // Within this block the current module state is the static one, and leaving the block ends the
    // switch.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    EXPECT_EQ(AfxGetStaticModuleState(), AfxGetModuleState());
  }
}

}  // namespace
