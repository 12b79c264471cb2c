// The add-in object's connection to the host: what it registers, the menu
// and the Save-As type, what the disconnect takes down, its methods by name,
// the tolerance in document units, and an export picked from the menu.

#include "addin/addin_fixture.hpp"
#include "exporter/gearbox_golden.hpp"

namespace {

using sldworks_testing::Fault;
using sldworks_testing::MenuItemRecord;

// One expected menu item: its text, the callback name the host should get or null for none, and
// its hint or null.
struct ItemRow {
  std::string text;
  const char* callback;
  const char* hint;
};

// Order matters: item i is compared with the i-th item the host recorded.
const ItemRow expectedItems[] = {
    {"Export@Fyrnis Link", nullptr, ",Export"},
    {"Fyrnis...@Export@Fyrnis Link", "ExportCADXML", ",Export for Fyrnis"},
    {"Settings...@Fyrnis Link", "ShowPropMgrPage", ",Configure Settings"},
    {"Help@Fyrnis Link", "ShowHelp", ",Opens Help"},
    {"Demos@Fyrnis Link", "ShowDemo", ",Opens Demo"},
    {"@Fyrnis Link", nullptr, nullptr},
    {"&About Fyrnis Link...@Fyrnis Link", "ShowAboutDlg",
     ",Displays program information, version number, and copyright."},
};

/// The journal entries of the named host methods, in order.
std::vector<std::string> Only(const std::vector<std::string>& journal, const std::vector<std::string>& methods) {
  // Keeps each entry whose text contains ".method(" for a listed method, e.g. "app.AddMenu(2,...)"
  // for "AddMenu", in journal order; an entry matching two listed methods would be kept twice.
  std::vector<std::string> out;
  for (const std::string& entry : journal) {
    for (const std::string& method : methods) {
      if (entry.find("." + method + "(") != std::string::npos) out.push_back(entry);
    }
  }
  return out;
}

// The callback object is the add-in's own ISldwks2varnApp, registered with cookie 7 and the module
// handle cut to a LONG; revision "28.0.1" gives host major version 28.
TEST_F(AddinTest, ConnectRegistersTheCallbacksAddsTheMenuThenFollowsDocumentsAndReadsTheRevisionLast) {
  host.assembly("/models/A.SLDASM");
  host.setRevision("28.0.1");
  CSldwks2varnApp& app = Connect();

  EXPECT_EQ(static_cast<IDispatch*>(static_cast<ISldwks2varnApp*>(&app)), host.callbackObject());
  EXPECT_EQ(7, host.callbackCookie());
  EXPECT_EQ(LONG(reinterpret_cast<LONG_PTR>(AddinResourceModule())), host.callbackModuleHandle());
  EXPECT_EQ(AddinResourceModule(), AddinInstanceHandle());
  EXPECT_EQ(28, app.GetHostMajorVersion());

  ASSERT_EQ(1u, host.menus().size());
  EXPECT_EQ(2, host.menus()[0].documentType);
  EXPECT_EQ("Fyrnis Link", host.menus()[0].text);
  EXPECT_EQ(6, host.menus()[0].position);
  ASSERT_EQ(std::size(expectedItems), host.menuItems().size());
  for (std::size_t i = 0; i < std::size(expectedItems); ++i) {
    const ItemRow& row = expectedItems[i];
    const MenuItemRecord& item = host.menuItems()[i];
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.text, item.text);
    EXPECT_EQ(2, item.documentType);
    EXPECT_EQ(7, item.cookie);
    EXPECT_EQ(-1, item.position);
    // A callback or hint is recorded only where the row gives one, and the recorded text is then
    // empty.
    EXPECT_EQ(row.callback != nullptr, item.hasCallback);
    EXPECT_EQ(row.callback ? row.callback : "", item.callback);
    EXPECT_EQ(row.hint != nullptr, item.hasHint);
    EXPECT_EQ(row.hint ? row.hint : "", item.hint);
    EXPECT_FALSE(item.hasEnableMethod);
  }
  // With the import variable unset, connect adds no Save-As type.
  EXPECT_TRUE(host.saveAsTypes().empty());
  ASSERT_NE(nullptr, host.propertyPage());
  EXPECT_EQ(1u, host.applicationSinks());
  EXPECT_EQ(std::vector<std::string>({"/models/A.SLDASM"}), MappedPaths());

  // Filtered to five calls, the journal fixes the connect order: callbacks registered, menu added,
  // property page made, documents walked, revision read last.
  const std::vector<std::string> order =
      Only(host.journal(), {"SetAddinCallbackInfo", "AddMenu", "CreatePropertyManagerPage", "IGetFirstDocument2",
                            "get_RevisionNumber"});
  EXPECT_EQ(std::vector<std::string>({"app.SetAddinCallbackInfo(7)", "app.AddMenu(2,'Fyrnis Link',6)",
                                      "app.CreatePropertyManagerPage('Fyrnis Link',3)", "app.IGetFirstDocument2()",
                                      "app.get_RevisionNumber()"}),
            order);
}

// The type is added only when the variable exists, even empty; the loop runs unset, then set to
// "". Either way disconnect asks once to remove it, and the host's list ends empty.
TEST_F(AddinTest, SaveAsTypeExistsOnlyWithTheImportVariableAndIsAlwaysAskedToGo) {
  for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>("")}) {
    SCOPED_TRACE(value ? "defined" : "undefined");
    win32_testing::ScopedEnvironmentVariable importXml("FyrnisImportXML", value);
    // Clearing the journal each round leaves host.calls with just this round's removal.
    host.clearJournal();
    Connect();
    if (value) {
      ASSERT_EQ(1u, host.saveAsTypes().size());
      const sldworks_testing::SaveAsTypeRecord& type = host.saveAsTypes()[0];
      EXPECT_EQ(7, type.cookie);
      EXPECT_EQ("SaveAsVarnXml", type.callback);
      EXPECT_EQ("Fyrnis Link (*.xml)", type.description);
      EXPECT_EQ("xml", type.extension);
      EXPECT_EQ(2, type.documentType);
    } else {
      EXPECT_TRUE(host.saveAsTypes().empty());
    }
    EXPECT_EQ(VARIANT_TRUE, Disconnect());
    EXPECT_EQ(std::vector<std::string>({"RemoveFileSaveAsItem2(7,'SaveAsVarnXml','Fyrnis Link (*.xml)','xml',2)"}),
              host.calls("RemoveFileSaveAsItem2"));
    EXPECT_TRUE(host.saveAsTypes().empty());
  }
}

TEST_F(AddinTest, DisconnectTakesEverythingDownInOrderAndAnswersNotImplemented) {
  Connect();
  // An error dialog left open must be destroyed by the disconnect and the add-in's handle to it
  // cleared.
  App().ShowErrorDialog(u"message", u"details", "");
  ASSERT_EQ(1u, win32_testing::modelessDialogs().size());
  const HWND dialog = win32_testing::modelessDialogs()[0].window;
  host.clearJournal();

  // Disconnect answers E_NOTIMPL while telling the host VARIANT_TRUE; the journal shows the menu
  // removed, then the Save-As type, then the page closed.
  EXPECT_EQ(VARIANT_TRUE, Disconnect());
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(nullptr, CSldwks2varnAppTestAccess::ErrorDialog(App()));
  EXPECT_EQ(std::vector<std::string>({"app.RemoveMenu(2,'Fyrnis Link',NULL)",
                                      "app.RemoveFileSaveAsItem2(7,'SaveAsVarnXml','Fyrnis Link (*.xml)','xml',2)",
                                      "page.Close(0)"}),
            Only(host.journal(), {"RemoveMenu", "RemoveFileSaveAsItem2", "Close"}));
  EXPECT_TRUE(host.menus().empty());
  EXPECT_TRUE(host.menuItems().empty());
  EXPECT_TRUE(host.propertyPage()->closed());
  EXPECT_EQ(0u, host.applicationSinks());
  // The host application pointer is dropped too, and no host reference is left.
  EXPECT_EQ(nullptr, App().GetHostApp());
  EXPECT_EQ(0, host.outstandingReferences());
  EXPECT_EQ(0, host.overReleases());
}

// A second connect, with cookie 8, still answers S_OK and connected, yet adds no sink, menu or
// item and keeps cookie 7.
TEST_F(AddinTest, SecondConnectWhileConnectedChangesNothing) {
  Connect();
  VARIANT_BOOL connected = VARIANT_FALSE;
  EXPECT_EQ(S_OK, addin->ConnectToHost(host.application(), 8, &connected));
  EXPECT_EQ(VARIANT_TRUE, connected);
  EXPECT_EQ(1u, host.applicationSinks());
  EXPECT_EQ(1u, host.menus().size());
  EXPECT_EQ(7u, host.menuItems().size());
  EXPECT_EQ(7, host.callbackCookie());
  EXPECT_EQ(VARIANT_TRUE, Disconnect());
}

// Each failure inside connect comes back as an HRESULT, E_OUTOFMEMORY for both rows, and no
// exception crosses into the host.
TEST_F(AddinTest, NoExceptionReachesTheHost) {
  const struct {
    const char* what;
    std::function<void()> arrange;
    HRESULT expected;
  } cases[] = {
      {"host texts cannot be allocated", [] { win32_testing::setStringAllocationFails(true); }, E_OUTOFMEMORY},
      {"the host throws", [this] { host.inject("AddMenu", Fault{Fault::Throws, E_FAIL, "", 0}); }, E_OUTOFMEMORY},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    Create();
    row.arrange();
    VARIANT_BOOL connected = VARIANT_FALSE;
    EXPECT_EQ(row.expected, addin->ConnectToHost(host.application(), 7, &connected));
    // Faults are cleared before the disconnect so only the connect runs under them.
    win32_testing::setStringAllocationFails(false);
    host.clearFaults();
    Disconnect();  // the application events were never advised: the host is told the disconnect failed
    EXPECT_EQ(0u, host.applicationSinks());
    EXPECT_EQ(0, host.outstandingReferences());
  }
}

// Dispatch IDs follow the order of names from 1: MenuEnable is 1, ShowDemo 9. Calling MenuEnable
// by name returns the VT_I4 value 1; an unknown name gives DISP_E_UNKNOWNNAME.
TEST_F(AddinTest, TheHostFindsEveryMethodByNameWithItsDispatchId) {
  Connect();
  const char* const names[] = {"MenuEnable", "ShowPropMgrPage", "EnablePropMgrPage", "ShowHelp", "ShowAboutDlg",
                               "ExportVarnGen1XML", "ExportCADXML", "SaveAsVarnXml", "ShowDemo"};
  IDispatch* callbacks = host.callbackObject();
  for (std::size_t i = 0; i < std::size(names); ++i) {
    std::u16string name = win32_testing::toUtf16(names[i]);
    LPOLESTR list[] = {name.data()};
    DISPID dispid = DISPID_UNKNOWN;
    EXPECT_EQ(S_OK, callbacks->GetIDsOfNames(IID_NULL, list, 1, LOCALE_USER_DEFAULT, &dispid)) << names[i];
    EXPECT_EQ(DISPID(i + 1), dispid) << names[i];
  }
  CComVariant status;
  EXPECT_EQ(S_OK, host.callByName("MenuEnable", {}, &status));
  EXPECT_EQ(VT_I4, status.vt);
  EXPECT_EQ(1, status.lVal);
  EXPECT_EQ(DISP_E_UNKNOWNNAME, host.callByName("ExportToAnywhere"));
}

// The stored tolerance is in metres. At factor 1000 the stored 1e-5 shows as 0.01 and Set(0.01)
// stores 1e-5; at factor 1 Set stores 0.01; at factor 0 both give 0. When the unit cannot be read,
// both calls return that failure, the shown value stays 1e-5 and the stored one is untouched.
TEST_F(AddinTest, LinearToleranceTravelsInTheDocumentsLengthUnit) {
  const struct {
    const char* what;
    bool activeDocument;
    double factor;
    std::function<void(sldworks_testing::Host&)> arrange;
    HRESULT result;
    double shown;   // what Get gives for the stored 1e-5 m
    double stored;  // what Set(0.01) leaves stored
  } cases[] = {
      {"millimetres", true, 1000, [](auto&) {}, S_OK, 0.01, 1e-5},
      {"metres of the host, no document active", false, 1, [](auto&) {}, S_OK, 1e-5, 0.01},
      {"factor zero", true, 0, [](auto&) {}, S_OK, 0.0, 0.0},
      {"unit without its interface", true, 1000,
       [](auto& sim) { sim.inject("IGetUserUnit", Fault{Fault::WrongInterface, E_FAIL, "", 0}); }, E_FAIL, 1e-5, 1e-5},
      {"no unit", true, 1000, [](auto& sim) { sim.inject("IGetUserUnit", Fault{Fault::NullResult, E_FAIL, "", 0}); },
       E_FAIL, 1e-5, 1e-5},
      {"factor unreadable", true, 1000,
       [](auto& sim) { sim.inject("GetConversionFactor", Fault{Fault::Failure, E_ACCESSDENIED, "", 0}); },
       E_ACCESSDENIED, 1e-5, 1e-5},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    sldworks_testing::Host sim;
    // Only one of document and application carries the row's factor, the other 1234, so a 1234
    // result would show the wrong source was read: the active document's unit when one is active,
    // otherwise the host's.
    auto& document = sim.assembly("/models/A.SLDASM").unitFactor(row.activeDocument ? row.factor : 1234);
    sim.setUnitFactor(row.activeDocument ? 1234 : row.factor);
    if (row.activeDocument) sim.activate(document);
    row.arrange(sim);
    CComObject<CSldwks2varnApp> app;
    double value = -1;
    // Before connecting, Get fails with E_FAIL yet still writes the default 1e-5.
    EXPECT_EQ(E_FAIL, app.GetLinearToleranceInDocumentUnits(&value));  // not connected
    EXPECT_EQ(1e-5, value);
    CSldwks2varnAppTestAccess::Connect(app, sim.application());
    EXPECT_EQ(row.result, app.GetLinearToleranceInDocumentUnits(&value));
    EXPECT_DOUBLE_EQ(row.shown, value);
    EXPECT_EQ(row.result, app.SetLinearToleranceFromDocumentUnits(0.01));
    EXPECT_DOUBLE_EQ(row.stored, app.GetLinearTolerance());
  }
}

// Exported through the menu after coordinate systems are turned on in the settings page, the file
// must equal the expected gearbox text, an error file is written beside it, and exactly one file
// dialog is shown.
TEST_F(AddinTest, ExportPickedFromTheMenuWritesTheGearbox) {
  Gearbox model(host);
  AddMatesAndFrames(model);
  Connect();
  // Coordinate systems on through the settings page, as a user would switch them on.
  ASSERT_EQ(S_OK, host.pickMenuItem("Settings...@Fyrnis Link"));
  sldworks_testing::PropertyPage& page = *host.propertyPage();
  EXPECT_TRUE(page.shown());
  EXPECT_EQ(S_OK, page.click(23));
  EXPECT_EQ(S_OK, page.ok());

  // The queued answer becomes the path the export's file dialog returns.
  win32_testing::queueFileDialogAnswer(win32_testing::toUtf16(xmlPath));
  EXPECT_EQ(S_OK, host.pickMenuItem("Fyrnis...@Export@Fyrnis Link"));
  EXPECT_EQ(expectedGearbox, ReadFile(xmlPath));
  EXPECT_TRUE(std::filesystem::exists(directory + "gearbox_error.txt"));
  ASSERT_EQ(1u, win32_testing::fileDialogs().size());

  EXPECT_EQ(VARIANT_TRUE, Disconnect());
  EXPECT_EQ(0, host.outstandingReferences());
  EXPECT_EQ(0, host.overReleases());
}

}  // namespace
