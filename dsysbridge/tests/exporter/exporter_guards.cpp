// What the exporter changes in the host and gives back: the preference
// toggles, the shown configuration and the active document.

#include "exporter/export_fixture.hpp"

using sldworks_testing::Fault;

namespace {

// Order in which the exporter reads, sets and restores these preference toggles; the journal
// checks below depend on it.
const LONG toggleIds[] = {71, 72, 69, 70, 191, 73};

// Keeps journal entries of both Get and Set toggle calls and cuts each up to its first '.', so an
// entry like `x.GetUserPreferenceToggle(71)` becomes `GetUserPreferenceToggle(71)`.
std::vector<std::string> ToggleCalls(const sldworks_testing::Host& host) {
  std::vector<std::string> calls;
  for (const std::string& entry : host.journal()) {
    if (entry.find("UserPreferenceToggle(") != std::string::npos) calls.push_back(entry.substr(entry.find('.') + 1));
  }
  return calls;
}

TEST(ExporterToggles, SavedSetAndRestoredInOrderExceptOneThatCouldNotBeRead) {
  sldworks_testing::Host host;
  // 191 starts true and the rest false, so the restore values of 71, 72 and 191 differ from the
  // values the exporter sets.
  for (LONG id : toggleIds) host.setToggle(id, id == 191 ? VARIANT_TRUE : VARIANT_FALSE);
  host.inject("GetUserPreferenceToggle", Fault{Fault::Failure, E_FAIL, "", 3});  // toggle 69
  {
    // Constructing the exporter alone reads and sets the toggles, and its destruction at the end
    // of this scope restores them; Export is never called, so this path is never opened.
    SwExportAssemblyXML exporter(host.application(), "/nowhere/unused.xml");
    EXPECT_EQ(std::vector<std::string>({
                  "GetUserPreferenceToggle(71)", "GetUserPreferenceToggle(72)", "GetUserPreferenceToggle(69)",
                  "GetUserPreferenceToggle(70)", "GetUserPreferenceToggle(191)", "GetUserPreferenceToggle(73)",
                  "SetUserPreferenceToggle(71,-1)", "SetUserPreferenceToggle(72,-1)", "SetUserPreferenceToggle(69,0)",
                  "SetUserPreferenceToggle(70,0)", "SetUserPreferenceToggle(191,0)", "SetUserPreferenceToggle(73,0)",
              }),
              ToggleCalls(host));
    // Clearing here leaves only the destructor's calls for the check below.
    host.clearJournal();
  }
  // Restores keep the saved order but skip 69, whose value could not be read even though 69 was
  // still set to 0; 70 and 73 are written back to 0, the value they already hold.
  EXPECT_EQ(std::vector<std::string>({
                "SetUserPreferenceToggle(71,0)", "SetUserPreferenceToggle(72,0)", "SetUserPreferenceToggle(70,0)",
                "SetUserPreferenceToggle(191,-1)", "SetUserPreferenceToggle(73,0)",
            }),
            ToggleCalls(host));
  EXPECT_EQ(0, host.outstandingReferences());
}

// The first pass has no document activated, the second has the part active; neither may create the
// XML file.
TEST_F(ExportTest, NonAssemblyActiveDocumentOpensNoFile) {
  auto& part = host.part("/m/Plate.SLDPRT");
  part.configuration("Default");
  for (bool partActive : {false, true}) {
    if (partActive) host.activate(part);
    const ExportOutcome outcome = Run();
    EXPECT_EQ("Only assembly document can be exported.", outcome.message) << partActive;
    EXPECT_FALSE(std::filesystem::exists(xmlPath)) << partActive;
  }
  EXPECT_EQ(0, host.outstandingReferences());
}

TEST_F(ExportTest, FileThatCannotBeOpenedEndsTheExportWithItsPath) {
  auto& top = host.assembly("/m/Top.SLDASM");
  top.configuration("Default");
  host.activate(top);
  // The temporary directory exists but this subfolder does not, so opening the file fails.
  xmlPath = directory + "missing-folder/out.xml";
  const ExportOutcome outcome = Run();
  EXPECT_EQ("The file could not be written: " + xmlPath, outcome.message);
  EXPECT_EQ(0, host.outstandingReferences());
}

TEST_F(ExportTest, FileThatCannotBeWrittenEndsTheExportWithItsPath) {
  auto& top = host.assembly("/m/Top.SLDASM");
  top.configuration("Default");
  host.activate(top);
  std::string message;
  {
    // Format 7 is one for which no geometry is saved, so the only writes are to the XML, which
    // /dev/full rejects.
    SwExportAssemblyXML exporter(host.application(), "/dev/full");  // opens, but every write fails
    exporter.m_geometryFormat = 7;
    try {
      exporter.Export();
    } catch (const std::string& thrown) {
      message = thrown;
    }
  }
  EXPECT_EQ("The file could not be written: /dev/full", message);
  EXPECT_EQ(0, host.outstandingReferences());
}

TEST_F(ExportTest, ConfigurationAlreadyShownIsNotShownAgain) {
  auto& plate = host.part("/m/Plate.SLDPRT");
  plate.configuration("Default");
  plate.configuration("Thin");
  // Plate already shows "Thin", the configuration it is placed in, so no show call may be made and
  // Thin stays shown.
  plate.show("Thin");
  auto& top = host.assembly("/m/Top.SLDASM");
  top.configuration("Default").add(plate, "Thin", "Plate-1");
  host.activate(top);
  Run();
  EXPECT_TRUE(host.calls("ShowConfiguration2").empty());
  EXPECT_EQ("Thin", host.shownConfiguration(plate));
}

TEST_F(ExportTest, ConfigurationTheHostDidNotShowIsNotSwitchedBack) {
  auto& plate = host.part("/m/Plate.SLDPRT");
  plate.configuration("Default");
  plate.configuration("Thin");
  auto& top = host.assembly("/m/Top.SLDASM");
  top.configuration("Default").add(plate, "Thin", "Plate-1");
  host.activate(top);
  // ShowConfiguration2 reports false, so the switch counts as not done and no second call may
  // switch back.
  host.inject("ShowConfiguration2", Fault{Fault::FalseResult, S_OK, "", 0});
  Run();
  EXPECT_EQ(std::vector<std::string>({"ShowConfiguration2(Thin)"}), host.calls("ShowConfiguration2"));
}

TEST_F(ExportTest, VisiblePartDocumentIsActivatedButNotClosed) {
  auto& plate = host.part("/m/Plate.SLDPRT");
  plate.configuration("Default");
  plate.visible(true);
  auto& top = host.assembly("/m/Top.SLDASM");
  top.configuration("Default").add(plate, "Default", "Plate-1");
  host.activate(top);
  Run();
  // The part is activated and then the assembly again, but a document that was already visible is
  // not closed.
  EXPECT_EQ(std::vector<std::string>({"ActivateDoc(/m/Plate.SLDPRT,-1)", "ActivateDoc(/m/Top.SLDASM,-1)"}),
            host.calls("ActivateDoc"));
  EXPECT_TRUE(host.calls("CloseDoc").empty());
  EXPECT_TRUE(host.isVisible(plate));
  EXPECT_EQ("/m/Top.SLDASM", host.activeDocumentPath());
}

}  // namespace
