// Part and assembly definitions: units, the part list's order, mass and
// visual properties.

#include "exporter/export_fixture.hpp"

using sldworks_testing::Fault;

namespace {

/// Top.SLDASM placing each named part once; the parts' documents are /m/<name>.SLDPRT.
struct PartsAssembly {
  // Each name adds a part document with a Default configuration and one instance "<name>-1" in
  // Top's Default configuration. Top is activated last, so it is the active document when the
  // export runs.
  PartsAssembly(sldworks_testing::Host& host, std::initializer_list<const char*> names)
      : top(host.assembly("/m/Top.SLDASM")) {
    top.configuration("Default");
    for (const char* name : names) {
      auto& part = host.part(std::string("/m/") + name + ".SLDPRT");
      part.configuration("Default");
      top.configuration("Default").add(part, "Default", std::string(name) + "-1");
      parts.push_back(&part);
    }
    host.activate(top);
  }
  sldworks_testing::Document& top;
  // The part documents in the order their names were given, so parts[0] is the first name.
  std::vector<sldworks_testing::Document*> parts;
};

/// The text of the first element of that name, start to end tag.
std::string Element(const std::string& xml, const std::string& name) {
  const std::size_t start = xml.find("<" + name + ">");
  const std::size_t end = xml.find("</" + name + ">", start);
  // A missing start passes npos as the search position, so find returns npos for the end too, and
  // this single check covers both.
  if (start == std::string::npos || end == std::string::npos) return std::string();
  // The +3 covers "</" and ">". For "<A>x</A>" at 0, end is 4, giving 4 + 1 + 3 - 0 = 8
  // characters, the whole element.
  return xml.substr(start, end + name.size() + 3 - start);
}

// Known codes name their unit. Any other code, such as 5 or -1, writes meter, and the part's save
// then uses 2, the code the table pairs with meter.
TEST_F(ExportTest, LengthUnitCodesNameTheUnitOrFallBackToMeter) {
  const struct {
    LONG code;
    const char* length;
    LONG stlUnit;  // preference 211 during the part's STL save
  } cases[] = {
      {0, "millimeter", 0}, {1, "centimeter", 1}, {2, "meter", 2}, {3, "inch", 3},
      {4, "foot", 4},       {8, "micrometer", 8}, {5, "meter", 2}, {-1, "meter", 2},
  };
  for (const auto& row : cases) {
    sldworks_testing::Host sim;
    PartsAssembly model(sim, {"Plate"});
    model.top.lengthUnit(row.code);
    model.parts[0]->lengthUnit(row.code);
    // Preference 211 starts at 9, so the checks can see that the save used the mapped unit and
    // that 9 was restored afterwards.
    sim.setIntegerPreference(211, 9);
    const ExportOutcome outcome = RunExport(sim, xmlPath, [](SwExportAssemblyXML& e) { e.m_geometryFormat = 0; });
    const std::string units = std::string("<ModelUnits mass=\"kilogram\" length=\"") + row.length + "\"/>\n";
    // ModelUnits follows the length code while DataUnits stays meter, and the same ModelUnits line
    // also comes before the part's PartFile.
    EXPECT_NE(std::string::npos, outcome.xml.find(units + "<DataUnits mass=\"kilogram\" length=\"meter\"/>\n"))
        << row.code;
    EXPECT_NE(std::string::npos, outcome.xml.find(units + "<PartFile")) << row.code;
    ASSERT_EQ(1u, sim.saves().size());
    EXPECT_EQ(row.stlUnit, sim.saves()[0].preference211) << row.code;
    EXPECT_EQ(9, sim.integerPreference(211));
  }
}

// Uids compare byte by byte, so capitals sort before lowercase: Beta, then Zeta, then alpha.
TEST_F(ExportTest, PartsAreListedInByteOrderOfTheirUids) {
  PartsAssembly model(host, {"alpha", "Zeta", "Beta"});
  const ExportOutcome outcome = Run();
  const std::size_t zeta = outcome.xml.find("<Part name=\"Zeta\""), alpha = outcome.xml.find("<Part name=\"alpha\""),
                    beta = outcome.xml.find("<Part name=\"Beta\"");
  ASSERT_NE(std::string::npos, alpha);
  EXPECT_LT(beta, zeta);
  EXPECT_LT(zeta, alpha);
}

// Center-of-mass values of 4e-16 become 0, while the smaller mass is kept. The row-major inertia
// matrix comes out as its diagonal 0.5 0.25 0.75, then the products in reverse order, negated: yz
// 0.0625 gives -0.0625, xz -tiny gives 0, and xy 0.002 gives -0.002.
TEST_F(ExportTest, MassPropertiesZeroTinyValuesAndReverseTheProducts) {
  PartsAssembly model(host, {"Plate"});
  const double tiny = 4e-16;
  model.parts[0]
      ->configuration("Default")
      .mass(2.7755575615628914e-17)  // a tiny mass is written as it is
      .centerOfMass(tiny, 0.125, -tiny)
      .inertia({0.5, 0.002, -tiny, 0.002, 0.25, 0.0625, -tiny, 0.0625, 0.75});
  const ExportOutcome outcome = Run();
  EXPECT_EQ(
      "<MassProperties>\n"
      "<Mass>2.7755575615628914e-17</Mass>\n"
      "<CenterOfMass>0 0.125 0</CenterOfMass>\n"
      "<Inertia>0.5 0.25 0.75 -0.0625 0 -0.002</Inertia>\n"
      "</MassProperties>",
      Element(outcome.xml, "MassProperties"));
}

TEST_F(ExportTest, VisualPropertiesScaleTheColourAndTurnTransparencyIntoAlpha) {
  PartsAssembly model(host, {"Plate"});
  // Values are colour r g b, then the ambient 0.1, diffuse 0.5 and specular 0.25 factors,
  // shininess 0.75, transparency 0.25 and emission 2.
  model.parts[0]->configuration("Default").appearance({1, 0.5, 0, 0.1, 0.5, 0.25, 0.75, 0.25, 2});
  const ExportOutcome outcome = Run();
  // Each light is the colour times its factor, printed with 17 significant digits, hence
  // 0.10000000000000001; alpha is 1 minus the transparency, 0.75.
  EXPECT_EQ(
      "<VisualProperties>\n"
      "<Ambient r=\"0.10000000000000001\" g=\"0.050000000000000003\" b=\"0\" a=\"0.75\"/>\n"
      "<Diffuse r=\"0.5\" g=\"0.25\" b=\"0\" a=\"0.75\"/>\n"
      "<Specular r=\"0.25\" g=\"0.125\" b=\"0\" a=\"0.75\"/>\n"
      "<Emissive r=\"2\" g=\"1\" b=\"0\" a=\"0.75\"/>\n"
      "<Shininess>0.75</Shininess>\n"
      "</VisualProperties>",
      Element(outcome.xml, "VisualProperties"));
}

// A failed version read writes version 0 instead of failing the part.
TEST_F(ExportTest, DocumentWithoutVersionWritesZero) {
  PartsAssembly model(host, {"Plate"});
  host.inject("get_VersionNumber", Fault{Fault::Failure, E_FAIL, "/m/Plate.SLDPRT", 0});
  const ExportOutcome outcome = Run();
  EXPECT_NE(std::string::npos, outcome.xml.find("<Part name=\"Plate\" uid=\"Plate*:*Default\" version=\"0\">"));
}

// The Default definition needs no ShowConfiguration2. For Thin, the configuration is shown before
// its save and Default is shown again before the part closes.
TEST_F(ExportTest, PartDocumentIsActiveAndShowsItsConfigurationWhileItIsWritten) {
  PartsAssembly model(host, {"Plate"});
  model.parts[0]->configuration("Thin");
  model.top.configuration("Default").add(*model.parts[0], "Thin", "Plate-2");
  host.clearJournal();
  const ExportOutcome outcome = Run();
  // Each definition activates the invisible part and closes it again; "Thin" is shown only for its own element.
  std::vector<std::string> sequence;
  for (const std::string& entry : host.journal()) {
    for (const char* method : {".ActivateDoc(", ".CloseDoc(", ".ShowConfiguration2(", ".SaveAs("}) {
      // Cutting each journal entry to start at the method name drops the object prefix before the
      // dot.
      if (entry.find(method) != std::string::npos) sequence.push_back(entry.substr(entry.find(method) + 1));
    }
  }
  // Geometry files are named <part>_<configuration>_sldprt.STEP in the output directory, one per
  // configuration.
  const std::string dir = directory;
  EXPECT_EQ(std::vector<std::string>({
                "ActivateDoc(/m/Plate.SLDPRT,-1)",
                "SaveAs(" + dir + "Plate_Default_sldprt.STEP,0,1)",
                "CloseDoc(/m/Plate.SLDPRT)",
                "ActivateDoc(/m/Top.SLDASM,-1)",
                "ActivateDoc(/m/Plate.SLDPRT,-1)",
                "ShowConfiguration2(Thin)",
                "SaveAs(" + dir + "Plate_Thin_sldprt.STEP,0,1)",
                "ShowConfiguration2(Default)",
                "CloseDoc(/m/Plate.SLDPRT)",
                "ActivateDoc(/m/Top.SLDASM,-1)",
            }),
            sequence);
}

}  // namespace
