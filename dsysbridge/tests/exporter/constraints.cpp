// Mates become constraint elements or error-report entries; coordinate
// systems become frames.

#include <algorithm>

#include "exporter/export_fixture.hpp"
#include "resources/string_texts.hpp"

namespace {

using sldworks_testing::Fault;
using sldworks_testing::MateSide;
using sldworks_testing::Transform;

/// Entities on Link-1 and Link-2 whose values are the origin and z axis of each link.
const MateSide planeOnLink1{"Link-1", 3, {1, 0, 0, 0, 0, 1}};
// Both planes export at 0 0 0 with axis 0 0 1 because the exporter maps the host's values into
// each link's own frame, Link-1 from origin 1 0 0 and Link-2 from 0 2 0. When that mapping is
// skipped, the raw 1 0 0 shows through, as the S_FALSE row shows. For the point row, 1.5 0 0 on
// Link-1 becomes 0.5 0 0 and 0 2 0.5 on Link-2 becomes 0 0 0.5.
const MateSide planeOnLink2{"Link-2", 3, {0, 2, 0, 0, 0, 1}};

// Returns the text after the first `from` up to the next `to`, or to the end when `to` is absent.
// A missing `from` yields a marker string, so a missing element fails the comparison visibly
// instead of matching an empty expectation.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return "(no " + from + ")";
  const std::size_t end = text.find(to, start + from.size());
  // The length counts from just after `from`: for text "<C>\nab</C>\n" with from "<C>\n" (start 0,
  // size 4) and `to` found at 6, this is substr(4, 2), giving "ab".
  return text.substr(start + from.size(), end == std::string::npos ? std::string::npos : end - start - from.size());
}

// Position and axis are optional, so one helper covers unknown geometry (instance path only),
// points and spheres (position only), and planes, lines and circles (both).
std::string Geometry(const std::string& type, const std::string& uid, const char* position = nullptr,
                     const char* axis = nullptr) {
  std::string text = "<ConstraintGeometry geomType=\"" + type + "\">\n<InstancePath>\n<Uid>" + uid +
                     "</Uid>\n</InstancePath>\n";
  if (position) text += std::string("<Position>") + position + "</Position>\n";
  if (axis) text += std::string("<Axis>") + axis + "</Axis>\n";
  return text + "</ConstraintGeometry>\n";
}

// The two links' planes give identical elements apart from the Uid, since each plane passes
// through its own link's origin along z.
const std::string link1Plane = Geometry("plane", "Link-1", "0 0 0", "0 0 1");
const std::string link2Plane = Geometry("plane", "Link-2", "0 0 0", "0 0 1");

// For example, Element("Coincident", "M", b) gives <Coincident name="M">, a newline, b, then
// </Coincident> and a newline.
std::string Element(const std::string& element, const std::string& name, const std::string& body) {
  return "<" + element + " name=\"" + name + "\">\n" + body + "</" + element + ">\n";
}

/// One report entry as the add-in writes it for mate "M".
std::string Entry(const std::string& instances, UINT id) {
  // The instance list arrives already quoted by the caller, or as the bare word Unknown when the
  // names could not be gathered; each entry ends with a line of 81 dashes.
  return "Constrained Instances: " + instances + "\nConstraint Name: M\nError Details: " + StringTextOf(id) + "\n" +
         std::string(81, '-') + "\n";
}

// One mate scenario: how the robot is built, which host call fails and how, and the Constraints
// body and error report the export must then produce.
struct MateCase {
  const char* what;
  /// Adds mate "M" (and whatever else the case needs) to the robot.
  std::function<void(sldworks_testing::Document&)> build;
  /// What "Constraints" holds.
  std::string constraints;
  // The whole error report, which stays empty when the mate exports cleanly or is skipped without
  // notice.
  std::string report;
  // When set, this host method is made to return `fault`; it is injected only after the model is
  // built, so building is unaffected.
  const char* faultMethod = nullptr;
  Fault fault{};
};

// The instance list of a mate whose two entities lie on Link-1 and Link-2, in entity order.
const std::string both = "'Link-1', 'Link-2'";

TEST_F(ExportTest, MatesBecomeConstraintsOrReportEntries) {
  // An unknown mate type or reference type still writes an element, using UnknownConstraint or
  // Unknown geometry, and adds one report entry per unknown. A wrong entity count, a missing or
  // suppressed component, or an unreadable mate writes only an entry. Suppressed mates and
  // sub-features without Mate in their type name disappear with neither.
  const MateCase cases[] = {
      {"coincident planes", [](auto& d) { d.mate("M", 0, planeOnLink1, planeOnLink2); },
       Element("Coincident", "M", link1Plane + link2Plane), ""},
      {"type code 7", [](auto& d) { d.mate("M", 7, planeOnLink1, planeOnLink2); },
       Element("UnknownConstraint", "M", link1Plane + link2Plane), Entry(both, 17782)},
      {"negative type code", [](auto& d) { d.mate("M", -1, planeOnLink1, planeOnLink2); },
       Element("UnknownConstraint", "M", link1Plane + link2Plane), Entry(both, 17782)},
      {"reference type 6 has a path but no values",
       [](auto& d) { d.mate("M", 0, {"Link-1", 6, {1, 0, 0, 0, 0, 1}}, planeOnLink2); },
       Element("Coincident", "M", Geometry("Unknown", "Link-1") + link2Plane), Entry(both, 17783)},
      {"reference types 8 and 10",
       [](auto& d) { d.mate("M", 1, {"Link-1", 8, {1, 0, 0, 0, 0, 1}}, {"Link-2", 10, {0, 2, 0, 0, 0, 1}}); },
       Element("Concentric", "M", Geometry("Unknown", "Link-1") + Geometry("Unknown", "Link-2")),
       Entry(both, 17783) + Entry(both, 17783)},
      {"unknown type and two unknown references, entries in order",
       [](auto& d) { d.mate("M", 99, {"Link-1", 9, {}}, {"Link-2", 42, {}}); },
       Element("UnknownConstraint", "M", Geometry("Unknown", "Link-1") + Geometry("Unknown", "Link-2")),
       Entry(both, 17782) + Entry(both, 17783) + Entry(both, 17783)},
      {"point and sphere have no axis",
       [](auto& d) { d.mate("M", 5, {"Link-1", 0, {1.5, 0, 0}}, {"Link-2", 5, {0, 2, 0.5, 7, 7, 7, 0.25}}); },
       Element("Distance", "M", Geometry("point", "Link-1", "0.5 0 0") + Geometry("sphere", "Link-2", "0 0 0.5")),
       ""},
      {"circle of reference type 11 and a long parameter array",
       [](auto& d) {
         // Values past those needed are ignored: the line keeps position 0 0 0 and axis 0 1 0 from
         // the first six of its sixteen values, and reference type 11 reads as a circle.
         d.mate("M", 2, {"Link-1", 11, {1, 0, 0, 1, 0, 0}},
                {"Link-2", 1, {0, 2, 0, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
       },
       Element("Perpendicular", "M",
               Geometry("circle", "Link-1", "0 0 0", "1 0 0") + Geometry("line", "Link-2", "0 0 0", "0 1 0")),
       ""},
      {"a line without its direction and a plane without its position become unknown",
       [](auto& d) { d.mate("M", 3, {"Link-1", 1, {1, 0, 0, 0, 0}}, {"Link-2", 3, {0, 2}}); },
       Element("Parallel", "M", Geometry("Unknown", "Link-1") + Geometry("Unknown", "Link-2")),
       Entry(both, 17783) + Entry(both, 17783)},
      {"one entity", [](auto& d) { d.mate("M", 0).entity(planeOnLink1); }, "", Entry("'Link-1'", 17780)},
      {"three entities", [](auto& d) { d.mate("M", 0, planeOnLink1, planeOnLink2).entity(planeOnLink1); }, "",
       Entry("'Link-1', 'Link-2', 'Link-1'", 17780)},
      {"no specific object",
       [](auto& d) { d.mate("M", 0, planeOnLink1, planeOnLink2).withoutSpecificObject(); }, "",
       Entry("Unknown", 17780)},
      {"no mate interface", [](auto& d) { d.mate("M", 0, planeOnLink1, planeOnLink2).notAMate(); }, "",
       Entry("Unknown", 17780)},
      {"entity without a component", [](auto& d) { d.mate("M", 0, planeOnLink1, {"", 3, {0, 0, 0, 0, 0, 1}}); },
       "", Entry("'Link-1'", 17781)},
      {"suppressed component", [](auto& d) { d.mate("M", 0, planeOnLink1, {"Link-3", 3, {0, 0, 0, 0, 0, 1}}); },
       "", Entry("'Link-1', 'Link-3'", 17781)},
      {"suppressed mate", [](auto& d) { d.mate("M", 0, planeOnLink1, planeOnLink2).suppressed(true); }, "", ""},
      {"sub-feature that is no mate",
       [](auto& d) { d.mate("M", 0, planeOnLink1, planeOnLink2).typeName("Reference"); }, "", ""},
      {"type name holding Mate anywhere",
       [](auto& d) { d.mate("M", 0, planeOnLink1, planeOnLink2).typeName("GearMateX"); },
       Element("Coincident", "M", link1Plane + link2Plane), ""},
      // Whatever of a mate cannot be read, the mate is reported rather than dropped unseen.
      {"entity count unreadable", [](auto& d) { d.mate("M", 0, planeOnLink1, planeOnLink2); }, "",
       Entry("Unknown", 17780), "GetMateEntityCount", Fault{Fault::Failure, E_FAIL, "M", 0}},
      {"entity unreadable", [](auto& d) { d.mate("M", 0, planeOnLink1, planeOnLink2); }, "", Entry(both, 17780),
       "MateEntity", Fault{Fault::Failure, E_FAIL, "M", 2}},
      {"component unreadable", [](auto& d) { d.mate("M", 0, planeOnLink1, planeOnLink2); }, "",
       Entry("Unknown", 17780), "get_ReferenceComponent", Fault{Fault::Failure, E_FAIL, "M[0]", 0}},
      // Collecting the names for an entry gives up quietly at a failed step.
      {"specific object fails while the entry is made", [](auto& d) { d.mate("M", 8, planeOnLink1, planeOnLink2); },
       Element("UnknownConstraint", "M", link1Plane + link2Plane), Entry("Unknown", 17782), "GetSpecificFeature2",
       Fault{Fault::Failure, E_FAIL, "M", 2}},
      {"entity count fails while the entry is made", [](auto& d) { d.mate("M", 8, planeOnLink1, planeOnLink2); },
       Element("UnknownConstraint", "M", link1Plane + link2Plane), Entry("Unknown", 17782), "GetMateEntityCount",
       Fault{Fault::Failure, E_FAIL, "M", 2}},
      {"second entity fails while the entry is made", [](auto& d) { d.mate("M", 8, planeOnLink1, planeOnLink2); },
       Element("UnknownConstraint", "M", link1Plane + link2Plane), Entry("'Link-1'", 17782), "MateEntity",
       Fault{Fault::NullResult, S_OK, "M", 4}},
      // A result other than S_OK that is no failure, or a failure for a component without a name, leaves the
      // values as the host gave them.
      {"transform reported as S_FALSE", [](auto& d) { d.mate("M", 0, planeOnLink1, planeOnLink2); },
       Element("Coincident", "M", Geometry("plane", "Link-1", "1 0 0", "0 0 1") + link2Plane), "",
       "get_Transform2", Fault{Fault::Failure, S_FALSE, "Link-1", 2}},
  };
  // Each row gets its own host and robot, so injected faults, journals and references never carry
  // over between rows.
  for (const MateCase& row : cases) {
    SCOPED_TRACE(row.what);
    sldworks_testing::Host sim;
    Robot model(sim);
    row.build(model.robot);
    if (row.faultMethod) sim.inject(row.faultMethod, row.fault);
    const ExportOutcome outcome = RunExport(sim, xmlPath);
    // No row may raise a message or a failure: every mate problem in this table goes to the report
    // or is dropped, and the export goes on.
    EXPECT_EQ("", outcome.message);
    EXPECT_EQ("", outcome.failure);
    EXPECT_EQ(row.constraints, Between(outcome.xml, "<Constraints>\n", "</Constraints>\n"));
    EXPECT_EQ(row.report, outcome.report);
    // Rows that give up part-way through a mate must still release every host object they
    // obtained.
    EXPECT_EQ(0, sim.outstandingReferences());
  }
}

// When Link-1's transform fails and its name also reads as null, its plane keeps the host's 1 0 0
// and is written without an InstancePath, while Link-2 converts as usual.
TEST_F(ExportTest, ComponentWithoutNameKeepsTheHostsValuesWhenItsTransformFails) {
  Robot model(host);
  model.robot.mate("M", 0, planeOnLink1, planeOnLink2);
  host.inject("get_Transform2", Fault{Fault::Failure, E_FAIL, "Link-1", 2});
  // Only with a null name does a transform failure fall back silently; with a name, the same fault
  // ends the constraint, as the failure table below shows.
  host.inject("get_Name2", Fault{Fault::NullResult, S_OK, "Link-1", 0});
  const ExportOutcome outcome = Run();
  EXPECT_EQ("", outcome.failure);
  EXPECT_EQ(Element("Coincident", "M",
                    "<ConstraintGeometry geomType=\"plane\">\n<Position>1 0 0</Position>\n<Axis>0 0 1</Axis>\n"
                    "</ConstraintGeometry>\n" +
                        link2Plane),
            Between(outcome.xml, "<Constraints>\n", "</Constraints>\n"));
}

// The mate names Pin-1, which only Shaft's shown configuration Long holds, while the instance tree
// built from Top follows Short and never meets it.
TEST_F(ExportTest, MateToAPartTheInstanceTreeNeverMetIsReportedAndItsOtherSideNotRead) {
  // The top assembly uses Shaft's "Short" configuration; Shaft shows "Long", which alone holds the pin.
  auto& bracket = host.part("/models/Bracket.SLDPRT");
  auto& pin = host.part("/models/Pin.SLDPRT");
  auto& shaft = host.assembly("/models/Shaft.SLDASM");
  auto& top = host.assembly("/models/Top.SLDASM");
  bracket.configuration("Default");
  pin.configuration("Default");
  shaft.configuration("Short").add(bracket, "Default", "Bracket-1");
  auto& long_ = shaft.configuration("Long");
  long_.add(bracket, "Default", "Bracket-1");
  long_.add(pin, "Default", "Pin-1");
  shaft.show("Long");
  shaft.mate("M", 0, {"Pin-1", 3, {0, 0, 0, 0, 0, 1}}, {"Bracket-1", 3, {0, 0, 0, 0, 0, 1}});
  top.configuration("Default").add(shaft, "Short", "Shaft-1").solving(1);
  host.activate(top);

  const ExportOutcome outcome = Run();
  EXPECT_EQ("", outcome.failure);
  // Shaft's Constraints element is still written, but it is empty; the mate only reaches the
  // report.
  EXPECT_NE(std::string::npos,
            outcome.xml.find("<AssemblyFile name=\"Shaft.SLDASM\" type=\"SolidWorks Assembly\"/>\n"
                             "<Constraints>\n</Constraints>\n</Assembly>\n"));
  EXPECT_EQ(Entry("'Pin-1', 'Bracket-1'", 17779), outcome.report);
  const auto& journal = host.journal();
  // Pin-1's document is asked for once, and since the instance tree has never met it, Bracket-1's
  // side is never read.
  EXPECT_EQ(1, std::count(journal.begin(), journal.end(), "Pin-1.IGetModelDoc()"));
  EXPECT_EQ(0, std::count(journal.begin(), journal.end(), "Bracket-1.IGetModelDoc()"));
  // Shaft was made active for its mates and given back.
  EXPECT_EQ("/models/Top.SLDASM", host.activeDocumentPath());
  EXPECT_EQ(0, host.outstandingReferences());
}

// A host call to break while mate M between the two planes is written, the failure text the export
// must end with, and how the file ends after the opening Constraints tag.
struct GeometryFailure {
  const char* method;
  Fault fault;
  const char* text;
  /// How the XML file ends.
  std::string tail;
};

TEST_F(ExportTest, FailedHostCallsOfAConstraintCloseOnlyTheConstraintElement) {
  const std::string openCoincident = "<Coincident name=\"M\">\n";
  // Wherever a fault hits an entity's own geometry, the element is still closed. Its body holds
  // every geometry finished before the fault, so faults on M[0] or Link-1 leave it empty and those
  // on M[1] or Link-2 keep the Link-1 plane.
  const GeometryFailure cases[] = {
      // Read before the element begins: nothing of it is written.
      {"IGetModelDoc", {Fault::Failure, E_FAIL, "Link-2", 2}, "  IGetModelDoc failed", ""},
      {"get_ReferenceType", {Fault::Failure, E_FAIL, "M[0]", 0}, "  get_ReferenceType failed",
       openCoincident + "</Coincident>\n"},
      {"GetEntityParamsSize", {Fault::Failure, E_FAIL, "M[1]", 0}, "  GetEntityParamsSize failed",
       openCoincident + link1Plane + "</Coincident>\n"},
      {"IGetEntityParams", {Fault::Failure, E_FAIL, "M[0]", 0}, "  IGetEntityParams failed",
       openCoincident + "</Coincident>\n"},
      {"get_Transform2", {Fault::Failure, E_FAIL, "Link-2", 2}, "  get_Transform2 failed",
       openCoincident + link1Plane + "</Coincident>\n"},
      {"get_Transform2", {Fault::NullResult, S_OK, "Link-1", 2}, "  get_Transform2 failed",
       openCoincident + "</Coincident>\n"},
      {"IInverse", {Fault::Failure, E_FAIL, "", 1}, "  IInverse failed", openCoincident + "</Coincident>\n"},
      {"IInverse", {Fault::NullResult, S_OK, "", 2}, "  IInverse failed",
       openCoincident + link1Plane + "</Coincident>\n"},
  };
  for (const GeometryFailure& row : cases) {
    SCOPED_TRACE(std::string(row.method) + " on '" + row.fault.object + "'");
    sldworks_testing::Host sim;
    Robot model(sim);
    model.robot.mate("M", 0, planeOnLink1, planeOnLink2);
    sim.inject(row.method, row.fault);
    const ExportOutcome outcome = RunExport(sim, xmlPath);
    // The failure text is the method name after two spaces, and none of these faults adds a report
    // entry.
    EXPECT_EQ(row.text, outcome.failure);
    EXPECT_EQ("", outcome.report);
    // The file must end right at this tail, so the export writes nothing after the failing
    // constraint.
    EXPECT_TRUE(EndsWith(outcome.xml, "<Constraints>\n" + row.tail)) << outcome.xml;
    // Even after a failure, the robot assembly is the active document again.
    EXPECT_EQ("/models/Robot.SLDASM", sim.activeDocumentPath());
    EXPECT_EQ(0, sim.outstandingReferences());
  }
}

// exportOn and prefix are copied into the exporter's coordinate-system settings before the run.
struct FrameCase {
  const char* what;
  int exportOn;
  std::string prefix;
  /// The frames of the top assembly, then those of the part, each name followed by '|'.
  std::string frames;
};

/// The names of the "Frame" elements in file order, each followed by '|'.
std::string FrameNames(const std::string& xml) {
  std::string names;
  for (std::size_t at = xml.find("<Frame"); at != std::string::npos; at = xml.find("<Frame", at + 1)) {
    // Searching for "<Frame" also finds each "<Frames>" container, which is skipped by comparing
    // its first 8 characters; end tags start with "</" and never match.
    if (xml.compare(at, 8, "<Frames>") == 0) continue;
    // Takes the first quoted value as the name, which relies on name being the first attribute:
    // <Frame name="A" uid="A"> yields "A|".
    const std::size_t start = xml.find('"', at) + 1;
    names += xml.substr(start, xml.find('"', start) - start) + "|";
  }
  return names;
}

// A coordinate system becomes a frame when its name contains the prefix anywhere, compared with
// letter case; plain VARNLINK lacks the underscore and is skipped. An empty prefix matches every
// name, and the top assembly's frames come before the link's.
TEST_F(ExportTest, CoordinateSystemsWhoseNameHoldsThePrefixBecomeFrames) {
  const FrameCase cases[] = {
      {"off", 0, "VARNLINK_", ""},
      {"prefix at start, middle and end", 1, "VARNLINK_", "VARNLINK_A|X_VARNLINK_B|C_VARNLINK_|VARNLINK_L|"},
      {"letter case counts", 1, "varnlink_", "varnlink_D|"},
      {"empty prefix takes all", 1, "",
       "VARNLINK_A|X_VARNLINK_B|C_VARNLINK_|varnlink_D|VARNLINK|Plain|VARNLINK_L|"},
  };
  for (const FrameCase& row : cases) {
    SCOPED_TRACE(row.what);
    sldworks_testing::Host sim;
    Robot model(sim);
    for (const char* name : {"VARNLINK_A", "X_VARNLINK_B", "C_VARNLINK_", "varnlink_D", "VARNLINK", "Plain"}) {
      model.robot.coordinateSystem(name, Transform::translation(0, 0, 1));
    }
    model.link.coordinateSystem("VARNLINK_L", QuarterTurnZ(0, 0, 0));
    const ExportOutcome outcome = RunExport(sim, xmlPath, [&](SwExportAssemblyXML& exporter) {
      exporter.m_exportCoordinateSystems = row.exportOn;
      exporter.m_coordinateSystemPrefix = row.prefix;
    });
    EXPECT_EQ("", outcome.failure);
    EXPECT_EQ(row.frames, FrameNames(outcome.xml));
    // Off writes no "Frames" at all, not even empty ones; on, every definition has one.
    std::size_t framesElements = 0;
    for (std::size_t at = outcome.xml.find("<Frames>"); at != std::string::npos;
         at = outcome.xml.find("<Frames>", at + 1)) {
      ++framesElements;
    }
    EXPECT_EQ(row.exportOn ? 2u : 0u, framesElements);
    if (!row.exportOn) {
      // When off, the host is never even asked for a transform, so the setting does more than
      // leave frames out of the file.
      EXPECT_TRUE(sim.calls("GetCoordinateSystemTransformByName").empty());
    }
  }
}

// A coordinate system whose transform cannot be read is dropped without a report entry, and the
// next one is still written.
TEST_F(ExportTest, CoordinateSystemWithoutTransformIsLeftOutSilently) {
  Robot model(host);
  model.robot.coordinateSystem("VARNLINK_A", Transform::translation(0, 0, 1));
  model.robot.coordinateSystem("VARNLINK_B", Transform::translation(0, 0, 2));
  host.inject("GetCoordinateSystemTransformByName", Fault{Fault::Failure, E_FAIL, "VARNLINK_A", 0});
  const ExportOutcome outcome = Run([](SwExportAssemblyXML& exporter) { exporter.m_exportCoordinateSystems = 1; });
  EXPECT_EQ("", outcome.report);
  // A pure translation of 0 0 2 is written with the identity rotation.
  EXPECT_EQ(
      "<Frame name=\"VARNLINK_B\" uid=\"VARNLINK_B\">\n<Transform>\n<Rotation>1 0 0 0 1 0 0 0 1</Rotation>\n"
      "<Translation>0 0 2</Translation>\n</Transform>\n</Frame>\n",
      Between(outcome.xml, "<Frames>\n", "</Frames>\n"));
}

// One part used in two configurations yields two Part elements, Link*:*Default and Link*:*Long,
// each carrying the frame of its own configuration.
TEST_F(ExportTest, PartInTwoConfigurationsGetsEachConfigurationsOwnFrame) {
  // Link's coordinate system sits elsewhere in "Long"; the robot uses both configurations.
  Robot model(host);
  model.link.coordinateSystem("VARNLINK_Tip", Transform::translation(0, 0, 1));
  model.link.configuration("Long").coordinateSystem("VARNLINK_Tip", QuarterTurnZ(0, 0, 3));
  model.robot.configuration("Default").add(model.link, "Long", "Link-4");
  const ExportOutcome outcome = Run([](SwExportAssemblyXML& exporter) { exporter.m_exportCoordinateSystems = 1; });
  // Concatenating the two checks that both the message and the failure are empty.
  EXPECT_EQ("", outcome.message + outcome.failure);
  const std::string frameHead = "<Frames>\n<Frame name=\"VARNLINK_Tip\" uid=\"VARNLINK_Tip\">\n<Transform>\n";
  const struct {
    const char* uid;
    std::string frames;
  } parts[] = {
      {"Link*:*Default",
       frameHead + "<Rotation>1 0 0 0 1 0 0 0 1</Rotation>\n<Translation>0 0 1</Translation>\n"},
      {"Link*:*Long", frameHead + "<Rotation>0 -1 0 1 0 0 0 0 1</Rotation>\n<Translation>0 0 3</Translation>\n"},
  };
  for (const auto& part : parts) {
    SCOPED_TRACE(part.uid);
    const std::size_t at = outcome.xml.find(std::string("<Part name=\"Link\" uid=\"") + part.uid + "\"");
    ASSERT_NE(std::string::npos, at);
    // Cutting each Part element at its own closing tag ensures the frame found belongs to that
    // configuration; the quarter turn about z shows as rotation 0 -1 0 1 0 0 0 0 1.
    const std::string element = outcome.xml.substr(at, outcome.xml.find("</Part>", at) - at);
    EXPECT_NE(std::string::npos, element.find(part.frames)) << element;
  }
}

}  // namespace
