// The settings page: its controls, how it shows the settings, how the
// tolerance boxes read numbers, what OK stores or rejects, the option
// groups' remembered choices, and the handler's notifications.

#include "addin/addin_fixture.hpp"

namespace {

using sldworks_testing::Fault;
using sldworks_testing::PropertyPage;

// Fixture for the settings page, adding two helpers on top of AddinTest's host, Connect and App.
class SettingsPageTest : public AddinTest {
 protected:
  /// Connects and shows the page with the add-in's settings.
  PropertyPage& Shown() {
    // The page is only shown through the menu command, so the add-in must be connected before the
    // item can be picked.
    Connect();
    EXPECT_EQ(S_OK, host.pickMenuItem("Settings...@Fyrnis Link"));
    PropertyPage* page = host.propertyPage();
    // EXPECT rather than ASSERT lets the calling test go on and report its own failures as well.
    EXPECT_TRUE(page && page->shown());
    return *page;
  }

  /// The one error box OK shows for a rejected tolerance, or none.
  void ExpectToleranceBoxes(std::size_t count) {
    const auto& boxes = win32_testing::messageBoxes();
    // ASSERT stops here on a wrong count, so the loop only checks boxes when there are exactly
    // count of them; a count of 0 checks nothing further.
    ASSERT_EQ(count, boxes.size());
    for (const win32_testing::MessageBoxCall& box : boxes) {
      // The box has no owner window and uses the error icon alone, with no extra button flags.
      EXPECT_EQ(nullptr, box.owner);
      EXPECT_EQ(u"Invalid Tolerance Parameter Detected.", box.text);
      EXPECT_EQ(u"Error", box.caption);
      EXPECT_EQ(UINT(MB_ICONERROR), box.type);
    }
  }
};

// Only Connect is called, and the page already exists afterwards but is not shown, so it is built
// at connect time and shown later by the menu command.
TEST_F(SettingsPageTest, PageHasItsFourGroupsOfControlsInOrder) {
  Connect();
  PropertyPage& page = *host.propertyPage();
  EXPECT_EQ("Fyrnis Link", page.title());
  EXPECT_EQ(3, page.options());
  EXPECT_EQ("Settings to export XML file for Fyrnis", page.message());
  EXPECT_EQ(3, page.messageStyle());
  EXPECT_FALSE(page.shown());
  // Groups read "group id 'caption' options" and controls read "control id type n 'caption' align
  // a options o tip 't'". STEP (28) comes before STL (27), so the list follows the order the
  // controls are added, not their ids.
  const std::vector<std::string> expected = {
      "group 1 'Solve Subassemblies Using' 12",
      "control 6 type 4 '' align 1 options 4 tip ''",
      "control 4 type 4 'Component properties' align 1 options 3 tip "
      "'Uses settings in Component Properties dialog of subassembly'",
      "control 5 type 4 'Flexible settings' align 1 options 3 tip 'Assumes all subassemblies are flexible'",
      "group 8 'Assembly Tolerances' 12",
      "control 17 type 1 'Linear tolerance (m)' align 1 options 3 tip ''",
      "control 14 type 5 'Linear tolerance' align 2 options 3 tip "
      "'Specify linear assembly tolerance for determining colocation of points.'",
      "control 18 type 1 'Angular tolerance (rad):' align 1 options 3 tip ''",
      "control 15 type 5 'Angular tolerance (rad):' align 2 options 3 tip "
      "'Specify angular assembly tolerance for determining axes alignment.'",
      "control 19 type 1 'Relative roundoff:' align 1 options 3 tip ''",
      "control 16 type 5 'Relative roundoff:' align 2 options 3 tip "
      "'Specify tolerance for rounding final assembly vector values to zero.'",
      "group 20 'Export Coordinate Systems' 12",
      "control 21 type 4 '' align 1 options 4 tip ''",
      "control 22 type 4 'Do not export coordinate systems' align 1 options 3 tip 'Do not export coordinate systems.'",
      "control 23 type 4 'Export only CSs with this prefix:' align 1 options 3 tip "
      "'Export only CSs with this prefix.'",
      "control 24 type 5 'VARNLINK_' align 2 options 3 tip "
      "'Specify prefix for selecting coordinate systems to export.'",
      "group 25 'Geometry File Format' 12",
      "control 26 type 4 '' align 1 options 4 tip ''",
      "control 28 type 4 'STEP' align 1 options 3 tip "
      "'Specify geometry as a STEP file, a high-level surface representation.'",
      "control 27 type 4 'STL' align 1 options 3 tip "
      "'Specify geometry as an STL file, an unstructured collection of triangles.'",
  };
  EXPECT_EQ(expected, page.layout());
}

// Length boxes are shown in the document's unit: with unitFactor 1000 the stored 1e-5 m reads
// "0.01", while the angular and relative values are shown unscaled.
TEST_F(SettingsPageTest, ShowingFillsTheControlsFromTheSettings) {
  struct Case {
    const char* what;
    std::function<void(CSldwks2varnApp&)> arrange;
    double unitFactor;
    std::string linear, angular, relative, prefix;
    // checked[] is matched index by index against ids[] further down.
    LONG checked[6];  // options 4, 5, 22, 23, 27, 28
    bool prefixEnabled;
  };
  const Case cases[] = {
      {"initial settings in metres", [](CSldwks2varnApp&) {}, 1, "1e-05", "1e-05", "1e-12", "VARNLINK_",
       {1, 0, 1, 0, 0, 1}, false},
      {"millimetres, STL, flexible, prefix on",
       [](CSldwks2varnApp& app) {
         // Geometry format 0 is STL, so 27 is checked and 28 is not. The prefix box (24) is
         // enabled only while 23 is the chosen coordinate-system option.
         app.SetGeometryFormat(0);
         app.SetFlexibleSubassemblies(true);
         app.SetExportCoordinateSystems(1);
         app.SetCoordinateSystemPrefix("CS_");
       },
       1000, "0.01", "1e-05", "1e-12", "CS_", {0, 1, 0, 1, 1, 0}, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    // The unit factor is set before Connect, so it is in place when the add-in starts up.
    host.setUnitFactor(row.unitFactor);
    Connect();
    row.arrange(App());
    ASSERT_EQ(S_OK, host.pickMenuItem("Settings...@Fyrnis Link"));
    PropertyPage& page = *host.propertyPage();
    EXPECT_TRUE(page.shown());
    EXPECT_EQ(row.linear, page.text(14));
    EXPECT_EQ(row.angular, page.text(15));
    EXPECT_EQ(row.relative, page.text(16));
    EXPECT_EQ(row.prefix, page.text(24));
    const LONG ids[] = {4, 5, 22, 23, 27, 28};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(row.checked[i], page.checked(ids[i])) << ids[i];
    EXPECT_EQ(row.prefixEnabled, page.enabled(24));
    // Each row disconnects, so the next row connects afresh with its own unit factor.
    Disconnect();
  }
}

// Angular 1e20 and relative -1 are stored, but showing the page again does not write them into
// their boxes, so the text typed earlier stays.
TEST_F(SettingsPageTest, ToleranceOutsideTheShownRangeLeavesItsBoxAsItWas) {
  PropertyPage& page = Shown();
  App().SetAngularTolerance(1e20);
  App().SetRelativeTolerance(-1);
  page.type(15, "typed");
  page.type(16, "typed too");
  ASSERT_EQ(S_OK, host.pickMenuItem("Settings...@Fyrnis Link"));
  EXPECT_EQ("typed", page.text(15));
  EXPECT_EQ("typed too", page.text(16));
}

// Surrounding whitespace, a sign and e or E exponents are accepted. Commas, inner spaces, a second
// dot or exponent, inf, nan, hex and empty text are rejected. The table records "5-3" as accepted
// with the value 5.
TEST(PageNumberBox, ParseAcceptsOneNumberAndNothingElse) {
  const struct {
    std::u16string text;
    bool accepted;
    double value;
  } cases[] = {
      {u"1E-3", true, 0.001},   {u"1e-3", true, 0.001},  {u" 0.001 ", true, 0.001}, {u"+0.001", true, 0.001},
      {u"-0.5", true, -0.5},    {u"5-3", true, 5},       {u"0", true, 0},           {u"1e30", true, 1e30},
      {u"\t2\n", true, 2},      {u"1,5", false, 0},      {u"1 5", false, 0},        {u"1.2.3", false, 0},
      {u"1e5e", false, 0},      {u"5x", false, 0},       {u"inf", false, 0},        {u"INF", false, 0},
      {u"nan", false, 0},       {u"1d3", false, 0},      {u"", false, 0},           {u"   ", false, 0},
      {u"e", false, 0},         {u".", false, 0},        {u"1_0", false, 0},        {u"(1)", false, 0},
      {u"2%", false, 0},        {u"0x10", false, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(win32_testing::toUtf8(row.text.data(), row.text.size()));
    CComBSTR text(row.text.c_str());
    double value = -7;
    EXPECT_EQ(row.accepted ? S_OK : E_FAIL, PageNumberBox::Parse(text, &value));
    // On rejection the output keeps its earlier value (-7), so a failed Parse never writes through
    // the pointer.
    EXPECT_EQ(row.accepted ? row.value : -7, value);
  }
  double value = -7;
  // A null BSTR is rejected in the same way as an empty one.
  EXPECT_EQ(E_FAIL, PageNumberBox::Parse(nullptr, &value));

  // Any length is read whole.
  std::u16string longText = u"0.";
  // The text is "0." followed by 100000 zeros and then 1, about 1e-100001. That is far below the
  // smallest double, so it is accepted and reads as 0.0.
  longText.append(100000, u'0');
  longText += u"1";
  CComBSTR text(longText.c_str());
  EXPECT_EQ(S_OK, PageNumberBox::Parse(text, &value));
  EXPECT_EQ(0.0, value);
  // Only the last of 100001 characters becomes invalid, and Parse still rejects the text, which
  // shows it checks the whole string.
  longText.back() = u'x';
  CComBSTR bad(longText.c_str());
  EXPECT_EQ(E_FAIL, PageNumberBox::Parse(bad, &value));
}

TEST(PageNumberBox, RangeMustBeOrderedAndAValueNeedsATextBox) {
  PageNumberBox box;
  // The minimum must be strictly below the maximum, so equal or reversed bounds fail.
  EXPECT_EQ(E_INVALIDARG, box.SetRange(1, 1));
  EXPECT_EQ(E_INVALIDARG, box.SetRange(2, 1));
  EXPECT_EQ(S_OK, box.SetRange(-1, 1));
  // A value equal to the upper bound 1 is refused. 0.5 is inside the range, but with no text
  // control attached, setting and getting both fail.
  EXPECT_EQ(E_INVALIDARG, box.SetValue(1));
  EXPECT_EQ(E_FAIL, box.SetValue(0.5));  // no control
  double value = 0;
  EXPECT_EQ(E_FAIL, box.GetValue(&value));
}

// Parse accepts "0", yet OK still rejects a zero tolerance, so the page adds that check of its
// own. Negative values pass, as the next test shows.
TEST_F(SettingsPageTest, OkRejectsOnlyUnreadableOrZeroTolerancesAndStoresNothingThen) {
  const struct {
    const char* what;
    LONG box;
    std::string text;
  } rejected[] = {
      {"two tokens", 14, "1,5"}, {"two dots", 14, "1.2.3"}, {"two e", 15, "1e5e"}, {"letter", 16, "5x"},
      {"inf", 14, "inf"},        {"d exponent", 15, "1d3"}, {"empty", 16, ""},     {"zero", 14, "0"},
      {"zero angular", 15, "0.0"},
  };
  PropertyPage& page = Shown();
  for (const auto& row : rejected) {
    SCOPED_TRACE(row.what);
    // Clearing the journals each row makes ExpectToleranceBoxes(1) count only this row's box.
    win32_testing::clearJournals();
    // All three boxes are first given valid text, so the only bad box is the one the row
    // overwrites.
    page.type(14, "0.02");
    page.type(15, "0.03");
    page.type(16, "0.04");
    page.type(row.box, row.text);
    EXPECT_EQ(S_FALSE, page.ok());  // 1: the page stays open
    EXPECT_TRUE(page.shown());
    ExpectToleranceBoxes(1);
    // A single bad box means none of the three values is stored, not even the valid ones.
    EXPECT_EQ(1e-5, App().GetLinearTolerance());
    EXPECT_EQ(1e-5, App().GetAngularTolerance());
    EXPECT_EQ(1e-12, App().GetRelativeTolerance());
  }
}

TEST_F(SettingsPageTest, OkStoresEveryValueAsEntered) {
  // The active assembly's factor of 1000 makes the length box read in millimetres.
  auto& document = host.assembly("/models/A.SLDASM").unitFactor(1000);
  host.activate(document);
  PropertyPage& page = Shown();
  EXPECT_EQ("0.01", page.text(14));  // 1e-5 m in millimetres
  page.type(14, " 0.02 ");
  page.type(15, "-0.5");
  page.type(16, "5-3");
  EXPECT_EQ(S_OK, page.click(27));  // STL
  EXPECT_EQ(S_OK, page.click(5));   // flexible
  EXPECT_EQ(S_OK, page.click(23));  // coordinate systems with a prefix
  EXPECT_TRUE(page.enabled(24));
  page.type(24, "  Frame ");
  EXPECT_EQ(S_OK, page.ok());
  EXPECT_TRUE(page.closed());
  ExpectToleranceBoxes(0);
  // " 0.02 " mm divided by 1000 gives 2e-5 m. That division may round, hence the DOUBLE_EQ
  // comparison.
  EXPECT_DOUBLE_EQ(2e-5, App().GetLinearTolerance());
  // The angular and relative values are stored as typed: -0.5, and 5 from "5-3".
  EXPECT_EQ(-0.5, App().GetAngularTolerance());
  EXPECT_EQ(5, App().GetRelativeTolerance());
  EXPECT_EQ(0, App().GetGeometryFormat());
  EXPECT_TRUE(App().GetFlexibleSubassemblies());
  EXPECT_EQ(1, App().GetExportCoordinateSystems());
  // The prefix is stored exactly as typed, with its spaces kept.
  EXPECT_EQ("  Frame ", App().GetCoordinateSystemPrefix());

  // Showing again reflects what was stored; choosing the opposite stores the opposite.
  ASSERT_EQ(S_OK, host.pickMenuItem("Settings...@Fyrnis Link"));
  // The stored 2e-5 m times 1000 shows as "0.02" again.
  EXPECT_EQ("0.02", page.text(14));
  EXPECT_EQ(S_OK, page.click(28));
  EXPECT_EQ(S_OK, page.click(4));
  EXPECT_EQ(S_OK, page.click(22));
  // Choosing 22 disables the prefix box at once, without waiting for OK.
  EXPECT_FALSE(page.enabled(24));
  EXPECT_EQ(S_OK, page.ok());
  EXPECT_EQ(1, App().GetGeometryFormat());
  EXPECT_FALSE(App().GetFlexibleSubassemblies());
  EXPECT_EQ(0, App().GetExportCoordinateSystems());
}

// The rows depend on their order. Each click updates its own group's remembered choice, which the
// later rows then expect: after 5, then 23, then 27, the click on 4 rechecks 23 and 27.
TEST_F(SettingsPageTest, AClickReChecksTheRememberedChoicesOfTheOtherGroups) {
  PropertyPage& page = Shown();
  // A click in one group checks the remembered choices of the two others again, and nothing else.
  const struct {
    LONG clicked;
    std::vector<LONG> rechecked;
  } rows[] = {
      {5, {22, 28}},
      {23, {5, 28}},
      {27, {5, 23}},
      {4, {23, 27}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.clicked);
    host.clearJournal();
    EXPECT_EQ(S_OK, page.click(row.clicked));
    std::vector<std::string> puts;
    for (LONG id : row.rechecked) puts.push_back(std::to_string(id) + ".put_Checked(1)");
    std::vector<std::string> made;
    // Only put_Checked calls are compared, so other journal entries do not matter. The clicked
    // control itself is never re-checked.
    for (const std::string& entry : host.journal()) {
      if (entry.find(".put_Checked(") != std::string::npos) made.push_back(entry);
    }
    EXPECT_EQ(puts, made);
    for (LONG id : row.rechecked) EXPECT_NE(0, page.checked(id)) << id;
  }
}

TEST_F(SettingsPageTest, HandlerAnswersEveryNotificationByItsPosition) {
  Shown();
  IPropertyManagerPage2Handler2* handler = host.propertyPage()->handler();
  ASSERT_NE(nullptr, handler);
  VARIANT_BOOL flag = VARIANT_FALSE;
  // The reason code 2 (cancel) returns S_OK without reading any box. The lone handler below shows
  // this also works when there is no page.
  EXPECT_EQ(S_OK, handler->OnClose(2));  // cancel: nothing read
  EXPECT_EQ(S_OK, handler->AfterClose());
  EXPECT_EQ(S_OK, handler->OnHelp(&flag));
  EXPECT_EQ(VARIANT_TRUE, flag);
  LONG accepted = 0;
  EXPECT_EQ(S_OK, handler->OnSubmitSelection(1, nullptr, &accepted));
  // The selection is answered with -1, the same bit pattern as VARIANT_TRUE, but in a LONG.
  EXPECT_EQ(-1, accepted);
  flag = VARIANT_FALSE;
  EXPECT_EQ(S_OK, handler->OnPreviousPage(&flag));
  EXPECT_EQ(VARIANT_TRUE, flag);
  flag = VARIANT_FALSE;
  EXPECT_EQ(S_OK, handler->OnNextPage(&flag));
  EXPECT_EQ(VARIANT_TRUE, flag);
  EXPECT_EQ(S_OK, handler->OnTextboxChanged(14, nullptr));
  EXPECT_EQ(S_OK, handler->OnGroupCheck(1, VARIANT_TRUE));

  // A handler without its page.
  CComObject<CPMPageHandler>* lone = nullptr;
  ASSERT_EQ(S_OK, CComObject<CPMPageHandler>::CreateInstance(&lone));
  CComPtr<IPMPageHandler> held(lone);
  // A handler with no owner page answers E_POINTER for OK (1) and for option clicks.
  EXPECT_EQ(E_POINTER, lone->OnClose(1));
  EXPECT_EQ(E_POINTER, lone->OnOptionCheck(4));
  EXPECT_EQ(S_OK, lone->OnClose(2));
  EXPECT_EQ(S_OK, lone->put_OwnerPage(nullptr));
}

TEST_F(SettingsPageTest, PageHandsOutItsAddInOnce) {
  Shown();
  CComObject<CSldwks2varnPage>* page = nullptr;
  ASSERT_EQ(S_OK, CComObject<CSldwks2varnPage>::CreateInstance(&page));
  CComPtr<ISldwks2varnPage> held(page);
  IDispatch* out = nullptr;
  // A null out pointer gives E_POINTER, and a page without an add-in gives E_UNEXPECTED.
  EXPECT_EQ(E_POINTER, page->get_AddIn(nullptr));
  EXPECT_EQ(E_UNEXPECTED, page->get_AddIn(&out));
  page->m_addIn = &App();
  EXPECT_EQ(S_OK, page->get_AddIn(&out));
  // The add-in is handed out as the IDispatch reached through ISldwks2varnApp.
  EXPECT_EQ(static_cast<IDispatch*>(static_cast<ISldwks2varnApp*>(&App())), out);
  // A second call with out already set returns E_INVALIDARG, so the only reference to release is
  // the one received above.
  EXPECT_EQ(E_INVALIDARG, page->get_AddIn(&out));
  out->Release();
  // m_addIn is cleared before the page is destroyed.
  page->m_addIn = nullptr;
}

TEST_F(SettingsPageTest, WithoutAHostPageTheCommandShowsNothing) {
  // The host's CreatePropertyManagerPage is made to fail with a null result and E_FAIL.
  host.inject("CreatePropertyManagerPage", Fault{Fault::NullResult, E_FAIL, "", 0});
  auto& document = host.assembly("/models/A.SLDASM");
  host.activate(document);
  Connect();
  EXPECT_EQ(nullptr, host.propertyPage());
  // The command still succeeds without a page, and EnablePropMgrPage then reports 0.
  EXPECT_EQ(S_OK, host.pickMenuItem("Settings...@Fyrnis Link"));
  CComVariant status;
  EXPECT_EQ(S_OK, host.callByName("EnablePropMgrPage", {}, &status));
  EXPECT_EQ(0, status.lVal);
  EXPECT_EQ(VARIANT_TRUE, Disconnect());
  // The add-in disconnects cleanly and leaves no references held on the host.
  EXPECT_EQ(0, host.outstandingReferences());
}

}  // namespace
