// The whole import XML of a small assembly, checked byte for byte.

#include "export_fixture.hpp"

namespace {

// The expected output in full: the declaration, the root element, the root assembly's instance
// tree, then the Assemblies and Parts definitions. Shaft's children repeat under Shaft-1 and
// Shaft-2, but Shaft is defined once. Bracket is placed in Default and Long, so it has two Part
// definitions, and only the Default one carries VisualProperties. Shaft-2 is turned a quarter turn
// about z, and Bracket-2 carries visible="false" right after its name.
const char* const expectedGearbox = R"(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<FyrnisImportXML version="2.0" xmlns="urn:orvane:Fyrnis:import" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<Created by="tester" on="03/04/26||05:06:07" using="Fyrnis Link Version 7.2" from="SolidWorks 27.1.0"/>
<ModelUnits mass="kilogram" length="millimeter"/>
<DataUnits mass="kilogram" length="meter"/>
<RootAssembly name="Gearbox" uid="Gearbox" version="3">
<AssemblyFile name="Gearbox.SLDASM" type="SolidWorks Assembly"/>
<InstanceTree>
<Instance name="Bracket-1" uid="Bracket-1" entityUid="Bracket*:*Default">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>1 0 0</Translation>
</Transform>
<VisualProperties>
<Ambient r="0" g="0" b="1" a="1"/>
<Diffuse r="0" g="0" b="1" a="1"/>
<Specular r="0" g="0" b="1" a="1"/>
<Emissive r="0" g="0" b="1" a="1"/>
<Shininess>0.25</Shininess>
</VisualProperties>
</Instance>
<Instance name="Shaft-1" uid="Shaft-1" grounded="true" entityUid="Shaft" rigid="true">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0 1 0</Translation>
</Transform>
<Instance name="Bracket-1" uid="Bracket-1" entityUid="Bracket*:*Long">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0 0 0.5</Translation>
</Transform>
</Instance>
<Instance name="Bracket-2" visible="false" uid="Bracket-2" entityUid="Bracket*:*Long">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0.25 0 0</Translation>
</Transform>
</Instance>
<Instance name="Bracket-3" uid="Bracket-3" grounded="true" entityUid="Bracket*:*Long">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0 0.25 0</Translation>
</Transform>
</Instance>
</Instance>
<Instance name="Shaft-2" uid="Shaft-2" entityUid="Shaft">
<Transform>
<Rotation>0 -1 0 1 0 0 0 0 1</Rotation>
<Translation>2 0 0</Translation>
</Transform>
<Instance name="Bracket-1" uid="Bracket-1" entityUid="Bracket*:*Long">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0 0 0.5</Translation>
</Transform>
</Instance>
<Instance name="Bracket-2" visible="false" uid="Bracket-2" entityUid="Bracket*:*Long">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0.25 0 0</Translation>
</Transform>
</Instance>
<Instance name="Bracket-3" uid="Bracket-3" grounded="true" entityUid="Bracket*:*Long">
<Transform>
<Rotation>1 0 0 0 1 0 0 0 1</Rotation>
<Translation>0 0.25 0</Translation>
</Transform>
</Instance>
</Instance>
</InstanceTree>
<Constraints>
</Constraints>
</RootAssembly>
<Assemblies>
<Assembly name="Shaft" uid="Shaft" version="7">
<ModelUnits mass="kilogram" length="meter"/>
<AssemblyFile name="Shaft.SLDASM" type="SolidWorks Assembly"/>
<Constraints>
</Constraints>
</Assembly>
</Assemblies>
<Parts>
<Part name="Bracket" uid="Bracket*:*Default" version="5">
<ModelUnits mass="kilogram" length="millimeter"/>
<PartFile name="Bracket.SLDPRT" type="SolidWorks Part"/>
<MassProperties>
<Mass>0.5</Mass>
<CenterOfMass>0.125 0 0.25</CenterOfMass>
<Inertia>0.5 0.25 0.75 0 0 -0.125</Inertia>
</MassProperties>
<GeometryFile name="Bracket_Default_sldprt.STEP" type="STEP"/>
<VisualProperties>
<Ambient r="0.5" g="0.25" b="0" a="0.75"/>
<Diffuse r="1" g="0.5" b="0" a="0.75"/>
<Specular r="0.25" g="0.125" b="0" a="0.75"/>
<Emissive r="0" g="0" b="0" a="0.75"/>
<Shininess>0.5</Shininess>
</VisualProperties>
</Part>
<Part name="Bracket" uid="Bracket*:*Long" version="5">
<ModelUnits mass="kilogram" length="millimeter"/>
<PartFile name="Bracket.SLDPRT" type="SolidWorks Part"/>
<MassProperties>
<Mass>0.75</Mass>
<CenterOfMass>0 0.5 0</CenterOfMass>
<Inertia>1 1 0.5 0 0 0</Inertia>
</MassProperties>
<GeometryFile name="Bracket_Long_sldprt.STEP" type="STEP"/>
</Part>
</Parts>
</FyrnisImportXML>
)";

// A default run on the plain gearbox, without mates or frames, must give an empty report alongside
// the exact XML.
TEST_F(ExportTest, GearboxIsWrittenByteForByte) {
  Gearbox model(host);
  const ExportOutcome outcome = Run();
  EXPECT_EQ("", outcome.message);
  EXPECT_EQ("", outcome.failure);
  EXPECT_EQ("", outcome.report);
  EXPECT_EQ(expectedGearbox, outcome.xml);

  // Each geometry file was saved once, by its own document in its own configuration.
  ASSERT_EQ(2u, host.saves().size());
  // saves() keeps call order, so Default must be saved before Long, matching their order under
  // Parts.
  EXPECT_EQ(directory + "Bracket_Default_sldprt.STEP", host.saves()[0].path);
  EXPECT_EQ("Default", host.saves()[0].configuration);
  EXPECT_EQ(directory + "Bracket_Long_sldprt.STEP", host.saves()[1].path);
  EXPECT_EQ("Long", host.saves()[1].configuration);
  // The file's content names the document and configuration that saved it, which ties the Long
  // file to Bracket.SLDPRT showing Long.
  EXPECT_EQ("document=/models/Bracket.SLDPRT\nconfiguration=Long\n",
            ReadFile(directory + "Bracket_Long_sldprt.STEP"));
  // Both saves went through SaveAs with the same trailing arguments 0 and 1, and no other SaveAs
  // call was made.
  EXPECT_EQ(std::vector<std::string>({"SaveAs(" + directory + "Bracket_Default_sldprt.STEP,0,1)",
                                      "SaveAs(" + directory + "Bracket_Long_sldprt.STEP,0,1)"}),
            host.calls("SaveAs"));

  // Everything the export changed in the host is back.
  EXPECT_EQ("/models/Gearbox.SLDASM", host.activeDocumentPath());
  // Both documents are hidden again after the export.
  EXPECT_FALSE(host.isVisible(model.bracket));
  EXPECT_FALSE(host.isVisible(model.shaft));
  // The bracket shows Default once more, even though the Long file was saved from it.
  EXPECT_EQ("Default", host.shownConfiguration(model.bracket));
  // No COM reference may remain held or be released twice, and no string allocated during the run
  // may still be alive.
  EXPECT_EQ(0, host.outstandingReferences());
  EXPECT_EQ(0, host.overReleases());
  EXPECT_EQ(0, win32_testing::liveStringCount());
}

// An assembly with only a Default configuration and no placements still gets every list element,
// each opened and closed with nothing between.
TEST_F(ExportTest, CreatedHasAnEmptyAuthorWhenUserIsUnsetAndAnEmptyAssemblyHasEmptyLists) {
  auto& top = host.assembly("/models/Empty.SLDASM");
  top.configuration("Default");
  host.activate(top);
  // With USER unset, by comes out empty, and the value given to setRevision follows SolidWorks in
  // from.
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
