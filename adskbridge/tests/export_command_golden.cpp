// The whole road of an interactive export: Inventor loads the plug-in and
// gets the add-in server from its class factory, activates it, the user
// clicks Export on the robot assembly and chooses where to save, and the
// files written are the hand-written golden files.

#include <calvora_testing/auto_server.hpp>
#include <dlfcn.h>
#include <exportgate/tavit.h>
#include <inventor_testing/addin.hpp>
#include <win32_testing/framework.hpp>

#include <algorithm>
#include <vector>

#include "adskbridge_i.h"
#include "golden_robot.hpp"
#include "inventor2varnexportsettingsdialog.h"

namespace {

using namespace export_testing;

class ExportCommandGolden : public ExportFixture {
 public:
  static void SetUpTestSuite() {
    plugin = dlopen(ADSKBRIDGE_PLUGIN, RTLD_NOW);
    ASSERT_NE(nullptr, plugin) << dlerror();
    getClassObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, LPVOID*)>(dlsym(plugin, "DllGetClassObject"));
  }
  static void TearDownTestSuite() {
    if (plugin) dlclose(plugin);
  }

  void SetUp() override {
    ExportFixture::SetUp();
    ASSERT_NE(nullptr, getClassObject);
    // The golden file was written for this time and user.
    std::tm local = {};
    local.tm_year = 126;
    local.tm_mon = 6;
    local.tm_mday = 4;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 3;
    win32_testing::setLocalTime(local);
    assembly_.setUser(u"Ada & Co");
    win32_testing::resetFramework();
  }
  void TearDown() override {
    if (server_) {
      EXPECT_EQ(S_OK, invoke(inventor::dispid::AddInServer_Deactivate, {}));
      server_->Release();
    }
    tavit_disconnectfrom_calvora();
    win32_testing::resetFramework();
    ExportFixture::TearDown();
  }

  /// Calls a member of the add-in server as Inventor does: by DISPID, the arguments in reverse order.
  HRESULT invoke(DISPID id, std::vector<CComVariant> arguments) {
    std::reverse(arguments.begin(), arguments.end());
    std::vector<VARIANTARG> laidOut(arguments.begin(), arguments.end());
    DISPPARAMS params{laidOut.empty() ? nullptr : laidOut.data(), nullptr, UINT(laidOut.size()), 0};
    return server_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }

  static void* plugin;
  static HRESULT (*getClassObject)(REFCLSID, REFIID, LPVOID*);

  calvora_testing::AutoServerStandIn calvora_;
  // The add-in's side of Inventor first: the assembly builder then owns the transient objects the export uses.
  inventor_testing::AddInHost addIn_{host_};
  inventor_testing::Assembly assembly_{model_};
  IDispatch* server_ = nullptr;
};

void* ExportCommandGolden::plugin = nullptr;
HRESULT (*ExportCommandGolden::getClassObject)(REFCLSID, REFIID, LPVOID*) = nullptr;

TEST_F(ExportCommandGolden, ClickOnTheRobotWritesTheGoldenFiles) {
  buildGoldenRobot(assembly_, model_);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(S_OK,
            getClassObject(CLSID_Inventor2VarnAddInServer, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
  ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&server_)));
  factory->Release();
  CComVariant firstTime;
  firstTime.vt = VT_BOOL;
  firstTime.boolVal = VARIANT_TRUE;
  ASSERT_EQ(S_OK, invoke(inventor::dispid::AddInServer_Activate, {CComVariant(&addIn_.site()), firstTime}));

  SetGeometryFormat(GeometryFormatStep);
  win32_testing::clearJournals();
  win32_testing::queueFileDialogAnswer(u"C:\\out\\Robot.xml");
  EXPECT_EQ(std::vector<HRESULT>{S_OK}, addIn_.click(u"Varn_Internal:Export2G"));

  ASSERT_EQ(1u, win32_testing::fileDialogs().size());
  EXPECT_EQ(u"Robot.xml", win32_testing::fileDialogs()[0].fileName);
  const std::string xml = fileBytes(onDisk("C:\\out\\Robot.xml"));
  EXPECT_EQ(fileBytes("golden/robot.xml"), xml);
  EXPECT_EQ(fileBytes("golden/robot_error.txt"), fileBytes(onDisk("C:\\out\\Robot_error.txt")));
  EXPECT_TRUE(wellFormed(xml));
  // The robot has constraints and a joint that cannot be translated: the one box says where both files are.
  ASSERT_EQ(1u, win32_testing::messageBoxes().size());
  EXPECT_EQ(
      u"Errors occurred while translating one or more assembly constraints / joints.\n The Fyrnis Import XML "
      u"file has been saved as: C:\\out\\Robot.xml.\n The Fyrnis model that you generate from this XML file is "
      u"valid but may not reflect the original assembly.\n The errors have been written to the file: "
      u"C:\\out\\Robot_error.txt.",
      win32_testing::messageBoxes()[0].text);
  EXPECT_EQ(u"Fyrnis Link Error", win32_testing::messageBoxes()[0].caption);
  EXPECT_EQ(host_.mainWindow(), win32_testing::messageBoxes()[0].owner);
  EXPECT_EQ(VARIANT_TRUE, host_.application().value(inventor::dispid::Application_ExportSwitch).boolVal);
  EXPECT_EQ(5u, assembly_.translations().size());
  for (const auto& translation : assembly_.translations()) {
    EXPECT_EQ(&assembly_.translator(true), translation.translator);
  }
}

}  // namespace
