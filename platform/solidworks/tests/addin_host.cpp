// What the simulated host offers an add-in: callbacks by name behind menu
// items, the open-document walk, events into advised sinks, user units and
// a property-manager page a test types into and clicks.
#include <gtest/gtest.h>

#include <atlcom.h>
#include <sldworks_testing/host.hpp>
#include <win32_testing/controls.hpp>

namespace {

using sldworks_testing::Host;

/// A callback object that records the calls it gets by name.
struct Recorder : IDispatch {
  // Names of the dispatched methods in the order Invoke received them, with the single string
  // argument in parentheses when one was passed; tests compare this whole list.
  std::vector<std::string> calls;
  // Starts at 1 for the stack owner and is only incremented and decremented, never deleting the
  // object; tests read it to see whether the host still holds a reference.
  long references = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    // Only IUnknown and IDispatch are answered; every other interface request fails without
    // touching the output.
    if (riid != IID_IUnknown && riid != IID_IDispatch) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++references); }
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(--references); }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* id) override {
    const std::string name = win32_testing::toUtf8(names[0], std::char_traits<char16_t>::length(names[0]));
    // Only Go and Save resolve, to ids 1 and 2, so a host asking for any other callback name gets
    // an error instead of a call.
    if (name != "Go" && name != "Save") return DISP_E_UNKNOWNNAME;
    *id = name == "Go" ? 1 : 2;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    // Any id other than 1 is recorded as Save. An argument is read only when exactly one is
    // passed, and it is taken as a string, e.g. Save with C:\out\a.xml records Save(C:\out\a.xml).
    std::string call = id == 1 ? "Go" : "Save";
    if (params->cArgs == 1) call += "(" + win32_testing::toUtf8(params->rgvarg[0].bstrVal) + ")";
    calls.push_back(call);
    return S_OK;
  }
};

TEST(AddinHost, MenuItemsAndSaveAsTypesCallTheirCallbacksByName) {
  Host host;
  Recorder recorder;
  ISldWorks* app = host.application();
  VARIANT_BOOL done = VARIANT_FALSE;
  LONG result = 0;
  ASSERT_EQ(S_OK, app->SetAddinCallbackInfo(5, &recorder, 9, &done));
  // The host takes its own reference to the callback object, raising the count from 1 to 2; the
  // end of the test checks it drops back once the callback is cleared.
  EXPECT_EQ(2, recorder.references);
  CComBSTR menu(u"Tools"), item(u"Go@Tools"), separator(u"@Tools"), go(u"Go"), save(u"Save"), description(u"XML"),
      extension(u"xml");
  app->AddMenu(2, menu, 3, &result);
  // Item text is the item name, then @, then the menu it belongs to; Go is the callback name the
  // host resolves through the recorder.
  app->AddMenuItem2(2, 9, item, -1, go, nullptr, nullptr, &result);
  // An item with nothing before the @ is a separator and carries no callback.
  app->AddMenuItem2(2, 9, separator, -1, nullptr, nullptr, nullptr, &result);
  app->AddFileSaveAsItem2(9, save, description, extension, 2, &done);

  EXPECT_EQ(S_OK, host.pickMenuItem("Go@Tools"));
  EXPECT_EQ(E_INVALIDARG, host.pickMenuItem("@Tools"));  // a separator calls nothing
  EXPECT_EQ(E_INVALIDARG, host.pickMenuItem("Missing@Tools"));
  // The Save-As type is picked by its description, and the chosen path reaches the callback as its
  // single argument.
  EXPECT_EQ(S_OK, host.saveAsType("XML", "C:\\out\\a.xml"));
  EXPECT_EQ(std::vector<std::string>({"Go", "Save(C:\\out\\a.xml)"}), recorder.calls);

  // A removed menu takes its items along; a removed Save-As type must match in every field.
  app->RemoveMenu(2, menu, nullptr, &done);
  EXPECT_EQ(VARIANT_TRUE, done);
  EXPECT_TRUE(host.menus().empty());
  EXPECT_TRUE(host.menuItems().empty());
  // Identifier 8 differs from the 9 used when the type was added, so nothing matches and done
  // stays false.
  app->RemoveFileSaveAsItem2(8, save, description, extension, 2, &done);
  EXPECT_EQ(VARIANT_FALSE, done);
  app->RemoveFileSaveAsItem2(9, save, description, extension, 2, &done);
  EXPECT_EQ(VARIANT_TRUE, done);
  EXPECT_TRUE(host.saveAsTypes().empty());
  // Clearing the callback info drops the host's reference to the recorder.
  app->SetAddinCallbackInfo(0, nullptr, 0, &done);
  EXPECT_EQ(1, recorder.references);
}

TEST(AddinHost, OpenDocumentsAreWalkedInOrderAndAClosedOneLeavesTheWalk) {
  Host host;
  host.part("/a.SLDPRT");
  auto& b = host.assembly("/b.SLDASM");
  host.drawing("/c.SLDDRW");
  // Follows the host's document chain from the first document through IGetNext until it yields
  // null, collecting each path; the CComPtrs release each document as the walk moves on.
  const auto walk = [&] {
    std::vector<std::string> paths;
    CComPtr<IModelDoc2> document;
    host.application()->IGetFirstDocument2(&document);
    while (document) {
      CComBSTR path;
      document->GetPathName(&path);
      paths.push_back(win32_testing::toUtf8(path));
      CComPtr<IModelDoc2> next;
      document->IGetNext(&next);
      document = next;
    }
    return paths;
  };
  EXPECT_EQ(std::vector<std::string>({"/a.SLDPRT", "/b.SLDASM", "/c.SLDDRW"}), walk());
  EXPECT_TRUE(host.close(b).empty());  // no sink advised: nobody to tell
  EXPECT_EQ(std::vector<std::string>({"/a.SLDPRT", "/c.SLDDRW"}), walk());
  // Every document reference the two walks took was released by its CComPtr, so none is left
  // outstanding.
  EXPECT_EQ(0, host.outstandingReferences());
}

TEST(AddinHost, UserUnitsAnswerTheirFactor) {
  Host host;
  // The document's own factor differs from the application-wide one set next, so each query below
  // shows which of the two answered.
  auto& document = host.assembly("/a.SLDASM").unitFactor(1000);
  host.setUnitFactor(39.37);
  CComPtr<IModelDoc2> active;
  host.activate(document);
  host.application()->get_ActiveDoc(&active);
  // The first row asks the active document, the second asks the application; both ask for unit
  // type 0.
  for (const auto& [unitOf, expected] : {std::pair<bool, double>{true, 1000}, {false, 39.37}}) {
    CComPtr<IDispatch> unit;
    if (unitOf) {
      active->IGetUserUnit(0, &unit);
    } else {
      host.application()->IGetUserUnit(0, &unit);
    }
    CComPtr<IUserUnit> length;
    ASSERT_EQ(S_OK, unit->QueryInterface(IID_IUserUnit, reinterpret_cast<void**>(&length)));
    double factor = 0;
    EXPECT_EQ(S_OK, length->GetConversionFactor(&factor));
    EXPECT_EQ(expected, factor);
  }
}

}  // namespace
