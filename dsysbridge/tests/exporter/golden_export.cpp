// The whole import XML of a small assembly, checked byte for byte.

#include "exporter/export_fixture.hpp"
#include "exporter/gearbox_golden.hpp"

namespace {

// Builds the gearbox, adds its mates and frames, and exports with coordinate systems on. Message
// and failure must stay empty, while the report and the XML must match the expectations from
// gearbox_golden.hpp exactly.
TEST_F(ExportTest, GearboxIsWrittenByteForByte) {
  Gearbox model(host);
  AddMatesAndFrames(model);
  // The lambda passed to Run receives the exporter and sets m_exportCoordinateSystems to 1.
  const ExportOutcome outcome = Run([](SwExportAssemblyXML& exporter) { exporter.m_exportCoordinateSystems = 1; });
  EXPECT_EQ("", outcome.message);
  EXPECT_EQ("", outcome.failure);
  EXPECT_EQ(expectedGearboxReport, outcome.report);
  EXPECT_EQ(expectedGearbox, outcome.xml);

  // Each geometry file was saved once, by its own document in its own configuration.
  ASSERT_EQ(2u, host.saves().size());
  // The order of saves() is checked as well: the Default definition is saved before the Long one.
  EXPECT_EQ(directory + "Bracket_Default_sldprt.STEP", host.saves()[0].path);
  EXPECT_EQ("Default", host.saves()[0].configuration);
  EXPECT_EQ(directory + "Bracket_Long_sldprt.STEP", host.saves()[1].path);
  EXPECT_EQ("Long", host.saves()[1].configuration);
  // The file's content names the document and configuration that saved it, which ties the Long
  // file to Bracket.SLDPRT showing Long.
  EXPECT_EQ("document=/models/Bracket.SLDPRT\nconfiguration=Long\n",
            ReadFile(directory + "Bracket_Long_sldprt.STEP"));
  // Each SaveAs is recorded with its arguments as text, so both paths and the trailing 0 and 1
  // must match.
  EXPECT_EQ(std::vector<std::string>({"SaveAs(" + directory + "Bracket_Default_sldprt.STEP,0,1)",
                                      "SaveAs(" + directory + "Bracket_Long_sldprt.STEP,0,1)"}),
            host.calls("SaveAs"));

  // Everything the export changed in the host is back.
  EXPECT_EQ("/models/Gearbox.SLDASM", host.activeDocumentPath());
  EXPECT_FALSE(host.isVisible(model.bracket));
  EXPECT_FALSE(host.isVisible(model.shaft));
  EXPECT_EQ("Default", host.shownConfiguration(model.bracket));
  // Zero outstanding references and zero over-releases mean every COM reference taken during the
  // export was released, and none was released twice.
  EXPECT_EQ(0, host.outstandingReferences());
  EXPECT_EQ(0, host.overReleases());
  EXPECT_EQ(0, win32_testing::liveStringCount());
}

TEST_F(ExportTest, CreatedHasAnEmptyAuthorWhenUserIsUnsetAndAnEmptyAssemblyHasEmptyLists) {
  auto& top = host.assembly("/models/Empty.SLDASM");
  top.configuration("Default");
  host.activate(top);
  // With USER removed, the by attribute comes out empty, and the value given to setRevision
  // appears in from.
  unsetenv("USER");
  host.setRevision("30.0");
  const ExportOutcome outcome = Run();
  EXPECT_EQ(
      "<Created by=\"\" on=\"03/04/26||05:06:07\" using=\"Fyrnis Link Version 7.2\" from=\"SolidWorks 30.0\"/>\n"
      "<ModelUnits mass=\"kilogram\" length=\"millimeter\"/>\n"
      "<DataUnits mass=\"kilogram\" length=\"meter\"/>\n"
      "<RootAssembly name=\"Empty\" uid=\"Empty\" version=\"1\">\n"
      "<AssemblyFile name=\"Empty.SLDASM\" type=\"SolidWorks Assembly\"/>\n"
      "<InstanceTree>\n"
      "</InstanceTree>\n"
      "<Constraints>\n"
      "</Constraints>\n"
      "</RootAssembly>\n"
      "<Assemblies>\n"
      "</Assemblies>\n"
      "<Parts>\n"
      "</Parts>\n"
      "</FyrnisImportXML>\n",
      outcome.xml.substr(outcome.xml.find("<Created")));
}

}  // namespace
