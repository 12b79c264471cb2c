// Geometry files: their names, when they are saved, and the STL unit
// preference around each save.

#include "exporter/export_fixture.hpp"

using sldworks_testing::Fault;

namespace {

/// Top.SLDASM placing Bracket.SLDPRT once in each named configuration.
struct BracketConfigurations {
  // Adds each named configuration to Bracket and places it once in Top as Bracket-1, Bracket-2 and
  // so on, in list order, then makes Top the active document.
  BracketConfigurations(sldworks_testing::Host& host, std::initializer_list<const char*> configurations)
      : bracket(host.part("/parts/Bracket.SLDPRT")), top(host.assembly("/m/Top.SLDASM")) {
    int index = 0;
    for (const char* name : configurations) {
      bracket.configuration(name);
      top.configuration("Default").add(bracket, name, "Bracket-" + std::to_string(++index));
    }
    host.activate(top);
  }
  sldworks_testing::Document& bracket;
  sldworks_testing::Document& top;
};

// Collects each `<GeometryFile` element up to, but not including, its line break; searching from
// `at + 1` moves past the match just taken.
std::vector<std::string> GeometryElements(const std::string& xml) {
  std::vector<std::string> elements;
  for (std::size_t at = xml.find("<GeometryFile"); at != std::string::npos; at = xml.find("<GeometryFile", at + 1)) {
    elements.push_back(xml.substr(at, xml.find('\n', at) - at));
  }
  return elements;
}

TEST_F(ExportTest, ConfigurationNamesBecomeFileNamesWithoutSeparators) {
  BracketConfigurations model(host, {"Size 1/2", "a\\b,c^d"});
  // Format 0 saves STL files.
  const ExportOutcome outcome = Run([](SwExportAssemblyXML& e) { e.m_geometryFormat = 0; });
  // '/', '\\', ',' and '^' each become '-', while the space stays, so "Size 1/2" names the file
  // Bracket_Size 1-2_sldprt.STL.
  EXPECT_EQ(std::vector<std::string>({
                "<GeometryFile name=\"Bracket_Size 1-2_sldprt.STL\" type=\"STL\"/>",
                "<GeometryFile name=\"Bracket_a-b-c-d_sldprt.STL\" type=\"STL\"/>",
            }),
            GeometryElements(outcome.xml));
  ASSERT_EQ(2u, host.saves().size());
  // The file goes next to the XML, and the save is made for the configuration's own name, not the
  // cleaned one.
  EXPECT_EQ(directory + "Bracket_Size 1-2_sldprt.STL", host.saves()[0].path);
  EXPECT_EQ("Size 1/2", host.saves()[0].configuration);
}

TEST_F(ExportTest, ConfigurationsThatWouldShareAFileNameGetOneFileEach) {
  // Without a configure step the format is STEP.
  BracketConfigurations model(host, {"A/B", "A-B"});
  const ExportOutcome outcome = Run();
  // "A-B" sorts first, so it keeps the plain name.
  EXPECT_EQ(std::vector<std::string>({
                "<GeometryFile name=\"Bracket_A-B_sldprt.STEP\" type=\"STEP\"/>",
                "<GeometryFile name=\"Bracket_A-B_2_sldprt.STEP\" type=\"STEP\"/>",
            }),
            GeometryElements(outcome.xml));
  ASSERT_EQ(2u, host.saves().size());
  // Saves follow the sorted order, and the second configuration whose cleaned name clashes gets
  // "_2" before "_sldprt".
  EXPECT_EQ("A-B", host.saves()[0].configuration);
  EXPECT_EQ("A/B", host.saves()[1].configuration);
  EXPECT_EQ(directory + "Bracket_A-B_2_sldprt.STEP", host.saves()[1].path);
}

TEST_F(ExportTest, AFileIsNamedOnlyWhenTheHostReportsItSaved) {
  const struct {
    Fault fault;
    const char* what;
  } cases[] = {
      {{Fault::Failure, E_FAIL, "", 1}, "save call fails"},
      {{Fault::FalseResult, S_OK, "", 1}, "host reports it did not save"},
  };
  for (const auto& row : cases) {
    sldworks_testing::Host sim;
    BracketConfigurations model(sim, {"Default", "Long"});
    // In both rows the failed save is Default's, so only Long gets a GeometryFile element.
    sim.inject("SaveAs", row.fault);
    const ExportOutcome outcome = RunExport(sim, xmlPath);
    // A failed save ends the export with no text at all, and the file still reaches its closing
    // tags.
    EXPECT_EQ("", outcome.message + outcome.failure) << row.what;
    EXPECT_EQ(std::vector<std::string>({"<GeometryFile name=\"Bracket_Long_sldprt.STEP\" type=\"STEP\"/>"}),
              GeometryElements(outcome.xml))
        << row.what;
    EXPECT_NE(std::string::npos, outcome.xml.find("</Parts>\n</FyrnisImportXML>\n")) << row.what;
  }
}

// An unknown format skips geometry but still writes the part's file element.
TEST_F(ExportTest, NoGeometryForAnUnknownFormatOrADocumentThatCannotBeActivated) {
  {
    BracketConfigurations model(host, {"Default"});
    const ExportOutcome outcome = Run([](SwExportAssemblyXML& e) { e.m_geometryFormat = 7; });
    EXPECT_TRUE(GeometryElements(outcome.xml).empty());
    EXPECT_TRUE(host.saves().empty());
    EXPECT_NE(std::string::npos, outcome.xml.find("<PartFile name=\"Bracket.SLDPRT\""));
  }
  sldworks_testing::Host sim;
  BracketConfigurations model(sim, {"Default"});
  // When the part cannot be activated nothing is saved, and no document is closed.
  sim.inject("ActivateDoc", Fault{Fault::Failure, E_FAIL, "", 0});
  const ExportOutcome outcome = RunExport(sim, xmlPath);
  EXPECT_EQ("", outcome.message + outcome.failure);
  EXPECT_TRUE(GeometryElements(outcome.xml).empty());
  EXPECT_TRUE(sim.saves().empty());
  EXPECT_TRUE(sim.calls("CloseDoc").empty());
}

// The exporter reads preference 211, sets it to 1, saves, and writes the read value back only when
// the set was accepted and the read gave a value; a read value of -1 is not written back either.
TEST_F(ExportTest, StlUnitPreferenceIsSetForEachSaveAndRestoredOnlyWhenThatIsSafe) {
  const struct {
    Fault fault;
    const char* method;
    LONG before;
    LONG during;  // preference 211 while the file is saved
    std::vector<std::string> calls;
  } cases[] = {
      {{}, "", 9, 1, {"GetUserPreferenceIntegerValue(211)", "SetUserPreferenceIntegerValue(211,1)", "SaveAs",
                   "SetUserPreferenceIntegerValue(211,9)"}},
      // The setting was not accepted: nothing to undo.
      {{Fault::FalseResult, S_OK, "", 1}, "SetUserPreferenceIntegerValue", 9, 9,
       {"GetUserPreferenceIntegerValue(211)", "SetUserPreferenceIntegerValue(211,1)", "SaveAs"}},
      // The saved value could not be read: nothing to go back to.
      {{Fault::Failure, E_FAIL, "", 1}, "GetUserPreferenceIntegerValue", 9, 1,
       {"GetUserPreferenceIntegerValue(211)", "SetUserPreferenceIntegerValue(211,1)", "SaveAs"}},
      {{}, "", -1, 1, {"GetUserPreferenceIntegerValue(211)", "SetUserPreferenceIntegerValue(211,1)", "SaveAs"}},
  };
  for (const auto& row : cases) {
    sldworks_testing::Host sim;
    BracketConfigurations model(sim, {"Default"});
    model.bracket.lengthUnit(1);
    sim.setIntegerPreference(211, row.before);
    // An empty method name means no fault is injected.
    if (*row.method) sim.inject(row.method, row.fault);
    RunExport(sim, xmlPath, [](SwExportAssemblyXML& e) { e.m_geometryFormat = 0; });
    std::vector<std::string> calls;
    for (const std::string& entry : sim.journal()) {
      // Only the preference 211 calls and the saves are kept, each cut at its '.'; a save's
      // arguments change with the temporary folder, so it is reduced to "SaveAs".
      for (const char* method : {".GetUserPreferenceIntegerValue(", ".SetUserPreferenceIntegerValue(", ".SaveAs("}) {
        if (entry.find(method) == std::string::npos) continue;
        const std::string call = entry.substr(entry.find(method) + 1);
        calls.push_back(call.compare(0, 7, "SaveAs(") == 0 ? "SaveAs" : call);
      }
    }
    EXPECT_EQ(row.calls, calls) << row.method << " " << row.before;
    ASSERT_EQ(1u, sim.saves().size());
    // The host records preference 211 as it stood at the moment of the save.
    EXPECT_EQ(row.during, sim.saves()[0].preference211);
  }
}

}  // namespace
