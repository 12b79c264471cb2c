// Assembly and part definitions: each written once, with units, file, mass
// properties, geometry file and colours.

#include "inventor_export_fixture.hpp"

namespace {

using namespace export_testing;

// Arrange is overridden so that each test and each loop case starts from onePartAssembly; part()
// then cuts out the Part element.
class Definitions : public InventorExportFixture {
 public:
  void Arrange() override {
    onePartAssembly();
  }

  /// The Part element of the last export.
  std::string part() const { return section(writtenXml(), "<Part ", "</Part>\n"); }
};

// Mass is written as read, however small. Centre and moment components below a tiny threshold
// become 0, so 4e-16 and -4.9e-16 vanish while 5e-16 and 6e-16 stay. An unreadable quantity drops
// only its own element.
TEST_F(Definitions, MassPropertiesKeepTheMassAndZeroTinyCentresAndMoments) {
  struct Case {
    const char* name;
    double mass;
    Xyz centre;
    std::array<double, 6> moments;  // host order: Ixx Iyy Izz Ixy Iyz Ixz
    DISPID failing;                 // 0: nothing fails
    const char* written;
  };
  // Inertia is written as Ixx Iyy Izz Iyz Ixz Ixy, so moments 1 to 6 in host order come out as 1 2
  // 3 5 6 4.
  const Case cases[] = {
      {"tiny values", 4e-16, {4e-16, -4.9e-16, 5e-16}, {4e-16, 6e-16, -4e-16, 1, 2, 3}, 0,
       "<MassProperties>\n<Mass>3.9999999999999999e-16</Mass>\n<CenterOfMass>0 0 5.0000000000000004e-16</CenterOfMass>\n"
       "<Inertia>0 5.9999999999999999e-16 0 2 3 1</Inertia>\n</MassProperties>\n"},
      {"mass unreadable", 2, {1, 2, 3}, {1, 2, 3, 4, 5, 6}, dispid::MassProperties_Mass,
       "<MassProperties>\n<CenterOfMass>1 2 3</CenterOfMass>\n<Inertia>1 2 3 5 6 4</Inertia>\n</MassProperties>\n"},
      {"centre unreadable", 2, {1, 2, 3}, {1, 2, 3, 4, 5, 6}, dispid::MassProperties_CenterOfMass,
       "<MassProperties>\n<Mass>2</Mass>\n<Inertia>1 2 3 5 6 4</Inertia>\n</MassProperties>\n"},
      {"moments unreadable", 2, {1, 2, 3}, {1, 2, 3, 4, 5, 6}, dispid::MassProperties_MomentsOfInertia,
       "<MassProperties>\n<Mass>2</Mass>\n<CenterOfMass>1 2 3</CenterOfMass>\n</MassProperties>\n"},
  };
  for (const Case& c : cases) {
    Arrange();
    HostObject& properties = assembly_.setMassProperties(*part_, c.mass, c.centre, c.moments);
    if (c.failing) properties.fail(c.failing, E_FAIL);
    ASSERT_EQ(u"", exportTo()) << c.name;
    EXPECT_TRUE(holds(part(), "<PartFile name=\"Base.ipt\" type=\"Inventor Part\"/>\n" + std::string(c.written) +
                                  "<GeometryFile "))
        << c.name;
  }
  // When the MassProperties object itself cannot be read, the whole element is left out of the
  // Part.
  Arrange();
  assembly_.setMassProperties(*part_, 1, {0, 0, 0}, {});
  assembly_.definition(*part_).fail(dispid::PartComponentDefinition_MassProperties, E_FAIL);
  ASSERT_EQ(u"", exportTo());
  EXPECT_TRUE(lacks(part(), "MassProperties"));
}

// Colour bytes are divided by 255 (51 gives 0.2), and the style's opacity fills every a attribute.
// Shininess 12.5 is written as 0.125. The unreadable specular colour is written as 0 0 0 rather
// than dropped.
TEST_F(Definitions, ColoursAreBytesOver255WithTheOpacity) {
  HostObject& style = assembly_.style({{255, 0, 51}, {0, 0, 0}, {1, 2, 3}, {0, 0, 0}, 0.25, 12.5});
  style.fail(dispid::RenderStyle_SpecularColor, E_FAIL);
  Placement styled;
  styled.style = &style;
  // With this style source, the placement's style is written into the Part's VisualProperties.
  styled.styleSource = 37122;
  root_ = &assembly_.root(u"Robot.iam", u"C:\\models\\Robot.iam", u"robot");
  assembly_.place(nullptr, *part_, u"Base:1", styled);
  ASSERT_EQ(u"", exportTo());
  EXPECT_TRUE(holds(part(), "<VisualProperties>\n<Ambient r=\"1\" g=\"0\" b=\"0.20000000000000001\" a=\"0.25\"/>\n"
                            "<Diffuse r=\"0\" g=\"0\" b=\"0\" a=\"0.25\"/>\n<Specular r=\"0\" g=\"0\" b=\"0\" a=\"0.25\"/>\n"
                            "<Emissive r=\"0\" g=\"0\" b=\"0\" a=\"0.25\"/>\n<Shininess>0.125</Shininess>\n"
                            "</VisualProperties>\n</Part>\n"));
  // A style of another source is neither the part's nor the occurrence's.
  root_ = &assembly_.root(u"Robot.iam", u"C:\\models\\Robot.iam", u"robot");
  styled.styleSource = 37124;
  assembly_.place(nullptr, *part_, u"Base:1", styled);
  ASSERT_EQ(u"", exportTo());
  EXPECT_TRUE(lacks(writtenXml(), "VisualProperties"));
}

// A root with only parts still writes an empty Assemblies element between RootAssembly and Parts.
TEST_F(Definitions, WithoutSubAssembliesAssembliesIsEmpty) {
  ASSERT_EQ(u"", exportTo());
  EXPECT_TRUE(holds(writtenXml(), "</RootAssembly>\n<Assemblies>\n</Assemblies>\n<Parts>\n<Part "));
}

// A sub-assembly is left out with exactly one log line when its definition cannot be read, is not
// an assembly definition, or has no readable document. Its sibling Hand.iam is still written, and
// the export reports success. Failures armed with a count of 2 let the first read succeed.
TEST_F(Definitions, SubAssembliesThatCannotBeReadAreSkippedWithALogLine) {
  struct Case {
    const char* logged;
    std::function<void(HostObject& occurrence, HostObject& definition)> arrange;
  };
  const Case cases[] = {
      {"  get_Definition failed.",
       [](HostObject& occurrence, HostObject&) { occurrence.fail(dispid::Occurrence_Definition, E_FAIL, 2); }},
      {"Arm:1  is not a AssemblyComponentDefinition",
       [](HostObject&, HostObject& definition) { definition.refuse(inventor::IID_AssemblyComponentDefinition); }},
      {"  get_Document failed.",
       [](HostObject&, HostObject& definition) { definition.fail(dispid::ComponentDefinition_Document, E_FAIL, 2); }},
  };
  for (const Case& c : cases) {
    Arrange();
    HostObject& arm = assembly_.subAssembly(u"Arm.iam", u"C:\\models\\Arm.iam", u"arm");
    HostObject& hand = assembly_.subAssembly(u"Hand.iam", u"C:\\models\\Hand.iam", u"hand");
    c.arrange(assembly_.place(nullptr, arm, u"Arm:1"), assembly_.definition(arm));
    assembly_.place(nullptr, hand, u"Hand:1");
    CloseDebugLog();
    ASSERT_EQ(u"", exportTo()) << c.logged;
    EXPECT_TRUE(holds(writtenXml(), "<Assemblies>\n<Assembly name=\"Hand.iam\"")) << c.logged;
    EXPECT_TRUE(lacks(writtenXml(), "<Assembly name=\"Arm.iam\"")) << c.logged;
    EXPECT_EQ(std::vector<std::string>{c.logged}, logMessages()) << c.logged;
  }
}

// A flexible occurrence makes its sub-assembly's Assembly element carry its own Constraints,
// straight after its AssemblyFile. Here that is Inner:1, which joins Link:1 to an entity with no
// occurrence.
TEST_F(Definitions, AFlexibleDefinitionCarriesItsOwnConstraintsAndJoints) {
  HostObject& arm = assembly_.subAssembly(u"Arm.iam", u"C:\\models\\Arm.iam", u"arm");
  Placement flexible;
  flexible.flexible = true;
  HostObject& arm1 = assembly_.place(nullptr, arm, u"Arm:1", flexible);
  HostObject& link = assembly_.place(&arm1, *part_, u"Link:1");
  assembly_.constrain(assembly_.definition(arm), inventor::objecttype::AngleConstraint, u"Inner:1", &link,
                      &planeFace({0, 0, 0}, {0, 0, 1}), nullptr, &planeFace({0, 0, 0}, {0, 0, 1}));
  ASSERT_EQ(u"", exportTo());
  EXPECT_TRUE(holds(writtenXml(), "<AssemblyFile name=\"Arm.iam\" type=\"Inventor Assembly\"/>\n<Constraints>\n"
                                  "<Angle name=\"Inner:1\">\n"));
}

}  // namespace
