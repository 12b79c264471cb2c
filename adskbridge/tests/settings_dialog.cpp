/*
 * Drives the add-in's export-settings dialog modally against a simulated host and scripted input,
 * and checks what it shows and what it stores. Each test saves the four global settings in SetUp
 * and restores them in TearDown. TearDown also requires that no host references are still held and
 * no queued script is left unused. run queues a script, opens the dialog on the host's main window
 * under the add-in's module state, checks DoModal's result and returns the recorded run. In that
 * run, snapshot 0 is the dialog as it opened and later snapshots come from capture steps.
 */
#include <gtest/gtest.h>
#include <inventor_testing/host.hpp>
#include <win32_testing/controls.hpp>

#include "inventor2varnexportsettingsdialog.h"
#include "resource.h"

namespace {

namespace dispid = inventor::dispid;
using inventor_testing::Host;
using inventor_testing::HostObject;
using win32_testing::DialogScript;

// Format 1 is STEP and 0 is STL, as the radio checks in the tests show: the default 1 opens with
// STEP checked, and clicking STL then OK stores 0.
struct Settings {
  double linear, angular, relative;
  int format;
};

Settings current() { return {GetLinearTolerance(), GetAngularTolerance(), GetRelativeTolerance(), GetGeometryFormat()}; }

void apply(const Settings& settings) {
  SetLinearTolerance(settings.linear);
  SetAngularTolerance(settings.angular);
  SetRelativeTolerance(settings.relative);
  SetGeometryFormat(settings.format);
}

/// Runs the dialog over the simulated Inventor with the add-in's module state, as the Settings button does.
class SettingsDialog : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = current(); }
  void TearDown() override {
    apply(saved_);
    EXPECT_EQ(0, host_.outstandingReferences());
    EXPECT_EQ(0u, win32_testing::pendingDialogScripts());
    win32_testing::clearJournals();
  }
  const win32_testing::DialogRun& run(DialogScript script, INT_PTR expected) {
    // Switches to the add-in's module state, so the dialog's resources are looked up in the
    // add-in's module.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Cleared before running, so dialogRuns().at(0) below is the run this call started.
    win32_testing::clearJournals();
    win32_testing::queueDialogScript(std::move(script));
    Inventor2VarnExportSettingsDialog dialog(&host_.application(), CWnd::FromHandle(host_.mainWindow()));
    EXPECT_EQ(expected, dialog.DoModal());
    return win32_testing::dialogRuns().at(0);
  }
  // The dialog reads the unit of the active document for its length label, so the new document is
  // made active.
  HostObject& openAssembly(LONG lengthUnit) {
    HostObject& document =
        host_.addDocument(u"Car.iam", u"C:\\cars\\Car.iam", inventor::documenttype::Assembly, lengthUnit);
    host_.setActiveDocument(&document);
    return document;
  }
  Host host_;
  Settings saved_{};
};

TEST_F(SettingsDialog, FirstOpeningShowsTheInitialValuesAndStep) {
  // TearDown restores the saved values after every test, so this still reads the add-in's defaults
  // even if other tests ran first.
  const Settings initial = current();
  EXPECT_EQ(1e-5, initial.linear);
  EXPECT_EQ(1e-5, initial.angular);
  EXPECT_EQ(1e-12, initial.relative);
  EXPECT_EQ(1, initial.format);
  openAssembly(inventor::units::Centimeter);
  const auto& opened = run(DialogScript(), IDCANCEL).snapshots.at(0);
  EXPECT_EQ(u"1e-05", opened.control(IDC_LINEAR_TOLERANCE)->text);
  EXPECT_EQ(u"1e-05", opened.control(IDC_ANGULAR_TOLERANCE)->text);
  EXPECT_EQ(u"1e-12", opened.control(IDC_RELATIVE_TOLERANCE)->text);
  EXPECT_FALSE(opened.control(IDC_FORMAT_STL)->checked);
  EXPECT_TRUE(opened.control(IDC_FORMAT_STEP)->checked);
  EXPECT_EQ(u"centimeters", opened.control(IDC_LENGTH_UNIT)->text);
  EXPECT_EQ(u"radians", opened.control(IDC_ANGLE_UNIT)->text);
  EXPECT_EQ(u"Fyrnis Link Export Settings", win32_testing::dialogRuns()[0].title);
  EXPECT_EQ(host_.mainWindow(), win32_testing::dialogRuns()[0].owner);
  // Opening the dialog reads the active document exactly once.
  EXPECT_EQ(1u, host_.callCount(dispid::Application_ActiveDocument));
}

TEST_F(SettingsDialog, LengthLabelFollowsTheActiveDocumentsUnit) {
  struct Case {
    LONG unit;
    const char16_t* label;
  };
  // Micron shows millimeters. A unit outside the listed ones, such as 11276 or 0, shows an empty
  // label.
  const Case cases[] = {
      {inventor::units::Centimeter, u"centimeters"}, {inventor::units::Millimeter, u"millimeters"},
      {inventor::units::Meter, u"meters"},           {inventor::units::Micron, u"millimeters"},
      {inventor::units::Inch, u"inches"},            {inventor::units::Foot, u"feet"},
      {inventor::units::Yard, u"yards"},             {inventor::units::Mile, u"miles"},
      {11276, u""},                                  {0, u""},
  };
  for (const Case& c : cases) {
    // A new document is made active for each case, so each run reads only that case's unit.
    openAssembly(c.unit);
    const auto& opened = run(DialogScript(), IDCANCEL).snapshots.at(0);
    EXPECT_EQ(std::u16string(c.label), opened.control(IDC_LENGTH_UNIT)->text) << c.unit;
  }
}

TEST_F(SettingsDialog, FailedReadsLeaveTheLabelEmpty) {
  struct Case {
    const char* name;
    bool openDocument;
    HostObject* failing;
    DISPID id;
    bool radioSelected;
  };
  HostObject& document =
      host_.addDocument(u"Car.iam", u"C:\\cars\\Car.iam", inventor::documenttype::Assembly, inventor::units::Meter);
  // radioSelected is false only when reading the active document fails; in that case STEP is not
  // checked either. With no document open, STEP is checked and only the label is empty.
  const Case cases[] = {
      {"no document open", false, nullptr, 0, true},
      {"active document unreadable", true, &host_.application(), dispid::Application_ActiveDocument, false},
      {"units unreadable", true, &document, dispid::Document_UnitsOfMeasure, true},
      {"length unit unreadable", true, &host_.unitsOfMeasure(document), dispid::UnitsOfMeasure_LengthUnits, true},
  };
  for (const Case& c : cases) {
    host_.setActiveDocument(c.openDocument ? &document : nullptr);
    // From here on, that property of the host object returns E_FAIL, until clearFailures below.
    if (c.failing) c.failing->fail(c.id, E_FAIL);
    const auto& opened = run(DialogScript(), IDCANCEL).snapshots.at(0);
    EXPECT_EQ(u"", opened.control(IDC_LENGTH_UNIT)->text) << c.name;
    EXPECT_EQ(c.radioSelected, opened.control(IDC_FORMAT_STEP)->checked) << c.name;
    EXPECT_FALSE(opened.control(IDC_FORMAT_STL)->checked) << c.name;
    // A failed read shows no message box; it only leaves the label empty.
    EXPECT_TRUE(win32_testing::messageBoxes().empty()) << c.name;
    if (c.failing) c.failing->clearFailures();
  }
}

TEST_F(SettingsDialog, OkTakesValidatedValuesAndCancelTakesNothing) {
  openAssembly(inventor::units::Millimeter);
  struct Case {
    const char* name;
    DialogScript script;
    INT_PTR result;
    Settings after;
    std::size_t messages;
  };
  // The zero case captures after the refused OK to see the dialog still open. 2e20 is above the
  // upper bound. In the last case, angular 0 is refused as below 1e-20; after 1 is typed, OK goes
  // through with relative exactly 1e20, so the upper bound itself is accepted.
  const Case cases[] = {
      {"stl then ok", DialogScript().click(IDC_FORMAT_STL).click(IDOK), IDOK, {1e-5, 1e-5, 1e-12, 0}, 0},
      {"stl then cancel", DialogScript().click(IDC_FORMAT_STL).click(IDCANCEL), IDCANCEL, {1e-5, 1e-5, 1e-12, 1}, 0},
      {"typed values",
       DialogScript().type(IDC_LINEAR_TOLERANCE, u"2").type(IDC_ANGULAR_TOLERANCE, u"3").type(IDC_RELATIVE_TOLERANCE,
                                                                                              u"1e-9").click(IDOK),
       IDOK,
       {2, 3, 1e-9, 1},
       0},
      {"zero relative tolerance is refused until corrected",
       DialogScript().type(IDC_RELATIVE_TOLERANCE, u"0").click(IDOK).capture().click(IDCANCEL), IDCANCEL,
       {1e-5, 1e-5, 1e-12, 1}, 1},
      {"relative tolerance above the range", DialogScript().type(IDC_RELATIVE_TOLERANCE, u"2e20").click(IDOK).click(
                                                 IDCANCEL),
       IDCANCEL, {1e-5, 1e-5, 1e-12, 1}, 1},
      {"bounds are inclusive",
       DialogScript().type(IDC_ANGULAR_TOLERANCE, u"0").type(IDC_RELATIVE_TOLERANCE, u"1e20").click(IDOK).type(
           IDC_ANGULAR_TOLERANCE, u"1").click(IDOK),
       IDOK, {1e-5, 1, 1e20, 1}, 1},
  };
  for (const Case& c : cases) {
    // Each case starts from the defaults, so the values read afterwards show only what that case's
    // OK or Cancel did.
    apply({1e-5, 1e-5, 1e-12, 1});
    const auto& run = this->run(c.script, c.result);
    const Settings after = current();
    EXPECT_EQ(c.after.linear, after.linear) << c.name;
    EXPECT_EQ(c.after.angular, after.angular) << c.name;
    EXPECT_EQ(c.after.relative, after.relative) << c.name;
    EXPECT_EQ(c.after.format, after.format) << c.name;
    // Each refused OK raises one box with the range text, and the dialog stays open for the
    // script's next step.
    ASSERT_EQ(c.messages, win32_testing::messageBoxes().size()) << c.name;
    if (c.messages) {
      EXPECT_EQ(u"Enter a number between 1e-20 and 1e+20.", win32_testing::messageBoxes()[0].text) << c.name;
    }
    if (run.snapshots.size() > 1) {
      // Still open after the refused OK, with the focus on the refused field.
      EXPECT_EQ(IDC_RELATIVE_TOLERANCE, run.snapshots[1].focusId) << c.name;
      EXPECT_EQ(u"0", run.snapshots[1].control(IDC_RELATIVE_TOLERANCE)->text) << c.name;
    }
  }
}

TEST_F(SettingsDialog, DigitsOnlyFieldsRefuseEverythingButDigits) {
  openAssembly(inventor::units::Millimeter);
  struct Case {
    int control;
    const char16_t* typed;
    const char16_t* shown;
    const char16_t* refused;
  };
  // Linear and angular are digits-only fields: '.', '-' and 'e' are refused and only digits get
  // in, so typing 1.5 shows 15. When all three are refused in the angular case, the field keeps
  // 1e-05. The relative field accepts the whole text.
  const Case cases[] = {
      {IDC_LINEAR_TOLERANCE, u"1.5", u"15", u"."},
      {IDC_LINEAR_TOLERANCE, u"-2", u"2", u"-"},
      {IDC_LINEAR_TOLERANCE, u"3e", u"3", u"e"},
      {IDC_ANGULAR_TOLERANCE, u".-e", u"1e-05", u".-e"},  // nothing typed got in
      {IDC_RELATIVE_TOLERANCE, u"-1.5e-9", u"-1.5e-9", u""},
  };
  for (const Case& c : cases) {
    // capture records the fields after typing and before Cancel closes the dialog, so
    // snapshots.at(1) holds the typed state.
    const auto& typed = run(DialogScript().type(c.control, c.typed).capture().click(IDCANCEL), IDCANCEL);
    EXPECT_EQ(std::u16string(c.refused), typed.refusedCharacters) << c.control;
    EXPECT_EQ(std::u16string(c.shown), typed.snapshots.at(1).control(c.control)->text) << c.control;
  }
}

}  // namespace
