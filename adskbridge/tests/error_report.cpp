// The error report: one entry per constraint or joint that could not be
// carried over, collected during an export and written next to the XML.

#include "export_fixture.hpp"

#include <functional>

#include <wincrt.h>

#include "resource.h"

namespace {

using namespace export_testing;

// Tests the exporter's error report. RecordConstraintError and RecordJointError each append one
// entry to errorText: the two affected occurrences named by their paths, the relation's name, the
// text for the given message id, and then a rule of 81 hyphens. When a host read fails, a line is
// logged and the entry is shortened. WriteErrorReport writes the collected text in text mode to a
// path that GetErrorReportPath derives from the XML path, then ends with a thrown "message:" text,
// or a "failure:" text if the file cannot be opened. With no entries nothing is written. Export
// starts from an empty report, and a destroyed exporter closes its transient documents.
const std::string rule(81, '-');
const std::string notSupported =
    "Constraint is not supported. The constraint has been exported as unknown constraint.";
const std::string jointNotSupported = "Joint is not supported. The joint has been exported as weld joint.";

// Reads the file in binary mode so the test sees the CRLF pairs written by text-mode output, which
// a text-mode read would turn back into bare newlines.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fixture helpers that build the host objects the report reads: relations with two affected
// occurrences, and occurrences one level below a parent.
class ErrorReport : public ExportFixture {
 public:
  /// A constraint (or joint) with a name and its two affected occurrences.
  HostObject& relation(bool joint, const char16_t* name, HostObject* one, HostObject* two) {
    // The joint flag picks both the object type and the dispids for the name and both occurrences,
    // so a case switches kind with one bool. A null occurrence is stored as given.
    HostObject& made = host_.makeObject(joint ? "Joint" : "Constraint");
    made.property(joint ? dispid::Joint_Name : dispid::Constraint_Name, name)
        .property(joint ? dispid::Joint_AffectedOccurrenceOne : dispid::Constraint_AffectedOccurrenceOne, one)
        .property(joint ? dispid::Joint_AffectedOccurrenceTwo : dispid::Constraint_AffectedOccurrenceTwo, two);
    return made;
  }
  /// An occurrence inside a sub-assembly occurrence.
  HostObject& nested(HostObject& parent, const char16_t* name) {
    HostObject& child = model_.occurrence(name);
    // The path lists the parent, then the child, so the report shows "Arm:1/Link:1" while the
    // occurrence's own name stays "Link:1".
    model_.setOccurrencePath(child, {&parent, &child});
    return child;
  }
};

TEST_F(ErrorReport, EntriesNameTheInstancesTheRelationAndTheReason) {
  using Arrange = std::function<HostObject&(ErrorReport&)>;
  // Each row arranges one relation and records it with a message id. It expects the exact
  // in-memory entry, still with bare \n, and, when logged is non-null, the one line the failed
  // read adds to the log.
  struct Case {
    const char* name;
    bool joint;
    Arrange relation;
    UINT messageId;
    std::string entry;
    const char* logged;
  };
  const Case cases[] = {
      {"joint in a sub-assembly and at the top", true,
       [](ErrorReport& t) -> HostObject& {
         HostObject& arm = t.model_.occurrence(u"Arm:1");
         return t.relation(true, u"Revolute:1", &t.nested(arm, u"Link:1"), &t.model_.occurrence(u"Base:1"));
       },
       IDS_JOINT_NOT_SUPPORTED,
       "Jointed Instances: 'Arm:1/Link:1', 'Base:1'\nJoint Name: Revolute:1\nError Details: " + jointNotSupported +
           "\n" + rule + "\n",
       nullptr},
      {"second entity of the top assembly", false,
       [](ErrorReport& t) -> HostObject& {
         // A null second occurrence still gets a quoted empty name, so the entry lists '' instead
         // of dropping it.
         return t.relation(false, u"Mate:4", &t.model_.occurrence(u"Frame:1"), nullptr);
       },
       IDS_CONSTRAINT_NOT_SUPPORTED,
       "Constrained Instances: 'Frame:1', ''\nConstraint Name: Mate:4\nError Details: " + notSupported + "\n" + rule +
           "\n",
       nullptr},
      {"first occurrence unreadable", false,
       [](ErrorReport& t) -> HostObject& {
         HostObject& made = t.relation(false, u"Mate:4", &t.model_.occurrence(u"Frame:1"), nullptr);
         // When the first occurrence cannot be read, the instance list becomes Unknown and the
         // details are empty, even though the message id has a text.
         made.fail(dispid::Constraint_AffectedOccurrenceOne, E_FAIL);
         return made;
       },
       IDS_CONSTRAINT_NOT_SUPPORTED,
       "Constrained Instances: Unknown\nConstraint Name: Mate:4\nError Details: \n" + rule + "\n",
       "  get_AffectedOccurrenceOne failed."},
      {"second occurrence unreadable", true,
       [](ErrorReport& t) -> HostObject& {
         HostObject& made = t.relation(true, u"Slider:2", &t.model_.occurrence(u"Frame:1"), nullptr);
         // When only the second read fails, the entry keeps the first name and omits the second,
         // with no trailing comma.
         made.fail(dispid::Joint_AffectedOccurrenceTwo, E_FAIL);
         return made;
       },
       IDS_JOINT_NOT_SUPPORTED, "Jointed Instances: 'Frame:1'\nJoint Name: Slider:2\nError Details: \n" + rule + "\n",
       "  get_AffectedOccurrenceTwo failed."},
      {"path unreadable", false,
       [](ErrorReport& t) -> HostObject& {
         HostObject& frame = t.model_.occurrence(u"Frame:1");
         // A failing path read on the occurrence also gives Unknown, and the geometry message id
         // is not rendered.
         frame.fail(dispid::Occurrence_OccurrencePath, E_FAIL);
         return t.relation(false, u"Mate:4", &frame, nullptr);
       },
       IDS_GEOMETRY_NOT_SUPPORTED,
       "Constrained Instances: Unknown\nConstraint Name: Mate:4\nError Details: \n" + rule + "\n",
       "  get_OccurrencePath failed."},
      {"path item unreadable", false,
       [](ErrorReport& t) -> HostObject& {
         HostObject& pin = t.nested(t.model_.occurrence(u"Arm:1"), u"Pin:2");
         // The nested occurrence's path collection is reached through its dispatch value. Failing
         // its Item read drops that occurrence from the list while the first name remains.
         static_cast<HostObject*>(pin.value(dispid::Occurrence_OccurrencePath).pdispVal)
             ->fail(dispid::Collection_Item, E_FAIL, 2);
         return t.relation(false, u"Mate:4", &t.model_.occurrence(u"Frame:1"), &pin);
       },
       IDS_GEOMETRY_NOT_SUPPORTED,
       "Constrained Instances: 'Frame:1'\nConstraint Name: Mate:4\nError Details: \n" + rule + "\n",
       "  get_Item failed."},
      {"name unreadable", true,
       [](ErrorReport& t) -> HostObject& {
         HostObject& made =
             t.relation(true, u"Ball:1", &t.model_.occurrence(u"Frame:1"), &t.model_.occurrence(u"Base:1"));
         // A failing name read leaves the name field empty, but the details still carry the
         // message. Only occurrence failures blank the details.
         made.fail(dispid::Joint_Name, E_FAIL);
         return made;
       },
       IDS_JOINT_OFFSET_IGNORED,
       "Jointed Instances: 'Frame:1', 'Base:1'\nJoint Name: \nError Details: Cannot process joint origin offset "
       "successfully. The offset value might be ignored.\n" + rule + "\n",
       nullptr},
      {"names taken as they are", false,
       [](ErrorReport& t) -> HostObject& {
         // Quotes, commas and slashes in names are copied unchanged into the entry.
         return t.relation(false, u"Mate 'a', b", &t.model_.occurrence(u"A/B:1"), &t.model_.occurrence(u"C, D:1"));
       },
       IDS_CONSTRAINT_NOT_SUPPORTED,
       "Constrained Instances: 'A/B:1', 'C, D:1'\nConstraint Name: Mate 'a', b\nError Details: " + notSupported +
           "\n" + rule + "\n",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostObject& relation = c.relation(*this);
    // Counting log lines first lets the check below look only at what this record call added.
    const std::size_t logged = logLines().size();
    // A fresh exporter per case, so errorText starts empty and entries do not carry over between
    // cases.
    ProbeExport exporter(&host_.application());
    if (c.joint) {
      exporter.RecordJointError(&relation, c.messageId);
    } else {
      exporter.RecordConstraintError(&relation, c.messageId);
    }
    EXPECT_EQ(c.entry, exporter.errorText);
    const std::vector<LogLine> lines = logLines();
    if (c.logged) {
      ASSERT_EQ(logged + 1, lines.size());
      EXPECT_EQ("adskbridge/cli_addin/exportassemblyxml", lines.back().source);
      EXPECT_EQ(c.logged, lines.back().message);
    } else {
      EXPECT_EQ(logged, lines.size());
    }
  }
}

TEST_F(ErrorReport, OccurrencePathsAndNames) {
  HostObject& arm = model_.occurrence(u"Arm:1");
  HostObject& pin = nested(arm, u"Pin:2");
  HostObject& empty = model_.occurrence(u"Loose:1");
  // An empty path collection yields "", just as a null occurrence does.
  model_.setOccurrencePath(empty, {});
  ProbeExport exporter(&host_.application());
  EXPECT_EQ("Arm:1/Pin:2", exporter.GetOccurrencePath(&pin));
  EXPECT_EQ("", exporter.GetOccurrencePath(nullptr));
  EXPECT_EQ("", exporter.GetOccurrencePath(&empty));
  // The name is only the occurrence's own part, not the parent path.
  EXPECT_EQ("Pin:2", exporter.GetOccurrenceName(&pin));
  // Text beyond ASCII is narrowed to the thread's code page.
  win32_testing::ScopedAnsiCodePage windows1252(1252);
  HostObject& accented = model_.occurrence(u"Br\u00fccke:1");
  EXPECT_EQ("Br\xfc" "cke:1", exporter.GetOccurrenceName(&accented));
}

TEST_F(ErrorReport, ReportPathCutsTheFileNamesLastXml) {
  struct Case {
    const char* xml;
    const char* report;
  };
  // Only a lowercase ".xml" in the file name is cut, at its last occurrence, and anything after it
  // goes too: "a.xml.bak" becomes "a_error.txt". An uppercase ".XML" or ".xml" in a folder name is
  // kept, and a name without it just gets "_error.txt" appended.
  const Case cases[] = {
      {"C:\\out\\robot.xml", "C:\\out\\robot_error.txt"},
      {"C:\\out\\robot.XML", "C:\\out\\robot.XML_error.txt"},
      {"C:\\a.xml.d\\robot.XML", "C:\\a.xml.d\\robot.XML_error.txt"},
      {"C:\\a.xml.d\\robot.xml", "C:\\a.xml.d\\robot_error.txt"},
      {"C:\\out\\robot.xml.xml", "C:\\out\\robot.xml_error.txt"},
      {"C:\\out\\a.xml.bak", "C:\\out\\a_error.txt"},
      {"C:/out/robot", "C:/out/robot_error.txt"},
      {"robot.xml", "robot_error.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.report, ExportAssemblyXML::GetErrorReportPath(c.xml)) << c.xml;
}

TEST_F(ErrorReport, ReportFileHoldsTheEntriesInTextModeAndTheExportEndsWithMessage1033) {
  HostObject& frame = model_.occurrence(u"Frame:1");
  HostObject& pin = nested(model_.occurrence(u"Arm:1"), u"Pin:2");
  HostObject& mate = relation(false, u"Mate:4", &frame, &pin);
  HostObject& joint = relation(true, u"Rigid:1", &pin, &frame);
  // A longer report of an earlier export is replaced.
  std::ofstream(onDisk("C:\\out\\robot_error.txt")) << std::string(4000, 'x');
  ProbeExport exporter(&host_.application());
  exporter.RecordConstraintError(&mate, IDS_CONSTRAINT_NOT_SUPPORTED);
  exporter.RecordJointError(&joint, IDS_JOINT_NOT_SUPPORTED);
  // The thrown success message names both the XML path and the report path.
  EXPECT_EQ(u"message:Errors occurred while translating one or more assembly constraints / joints.\n The Fyrnis "
            u"Import XML file has been saved as: C:\\out\\robot.xml.\n The Fyrnis model that you generate from this "
            u"XML file is valid but may not reflect the original assembly.\n The errors have been written to the "
            u"file: C:\\out\\robot_error.txt.",
            thrownText([&] { exporter.WriteErrorReport("C:\\out\\robot.xml"); }));
  const std::string hyphens(81, '-');
  // Each \n is written as \r\n, and after the last rule the file ends with one extra empty line.
  EXPECT_EQ("Constrained Instances: 'Frame:1', 'Arm:1/Pin:2'\r\n"
            "Constraint Name: Mate:4\r\n"
            "Error Details: Constraint is not supported. The constraint has been exported as unknown constraint.\r\n" +
                hyphens + "\r\n" +
                "Jointed Instances: 'Arm:1/Pin:2', 'Frame:1'\r\n"
                "Joint Name: Rigid:1\r\n"
                "Error Details: Joint is not supported. The joint has been exported as weld joint.\r\n" +
                hyphens + "\r\n\r\n",
            fileBytes(onDisk("C:\\out\\robot_error.txt")));
  ASSERT_FALSE(win32_testing::fileOpenings().empty());
  // The last recorded open must be the report itself, in mode "w" (text, truncating) with
  // _SH_DENYNO, so other programs may open it meanwhile.
  const win32_testing::FileOpening& opened = win32_testing::fileOpenings().back();
  EXPECT_EQ("C:\\out\\robot_error.txt", opened.path);
  EXPECT_EQ("w", opened.mode);
  EXPECT_EQ(_SH_DENYNO, opened.shareFlag);
}

TEST_F(ErrorReport, NoEntriesWriteNoReportAndLeaveAnEarlierOneInPlace) {
  std::ofstream(onDisk("C:\\out\\robot_error.txt")) << "earlier";
  ProbeExport exporter(&host_.application());
  // With no entries, nothing is thrown, no file is opened and the earlier report stays as it was.
  EXPECT_EQ(u"", thrownText([&] { exporter.WriteErrorReport("C:\\out\\robot.xml"); }));
  EXPECT_EQ("earlier", fileBytes(onDisk("C:\\out\\robot_error.txt")));
  EXPECT_TRUE(win32_testing::fileOpenings().empty());
}

TEST_F(ErrorReport, AReportThatCannotBeWrittenEndsTheExportWithAFailureText) {
  // A read-only and a missing folder both make the open fail. Each pass resets the injected faults
  // so the next pass starts clean.
  const win32_testing::PathAccess accesses[] = {win32_testing::PathAccess::ReadOnly,
                                                win32_testing::PathAccess::Missing};
  for (win32_testing::PathAccess access : accesses) {
    win32_testing::setPathAccess("C:\\out", access);
    ProbeExport exporter(&host_.application());
    // Null occurrences are enough here, since only the presence of an entry matters.
    exporter.RecordConstraintError(&relation(false, u"Mate:4", nullptr, nullptr), IDS_CONSTRAINT_NOT_SUPPORTED);
    EXPECT_EQ(u"failure:Could not write the error report file C:\\out\\robot_error.txt.",
              thrownText([&] { exporter.WriteErrorReport("C:\\out\\robot.xml"); }));
    // The log gets the same text without the "failure:" prefix.
    EXPECT_EQ("Could not write the error report file C:\\out\\robot_error.txt.", logMessages().back());
    win32_testing::resetFaults();
  }
}

TEST_F(ErrorReport, AnExportStartsWithNoEntriesAndTheExporterClosesItsTransientDocuments) {
  model_.activeAssembly(u"Car.iam", u"C:\\models\\Car.iam");
  HostObject& transient = model_.partDocument(u"Bolt_2", u"C:\\out\\Bolt_2.ipt");
  {
    ProbeExport exporter(&host_.application());
    exporter.SetOutputXmlPath(u"C:\\out\\robot.xml");
    exporter.RecordConstraintError(&relation(false, u"Mate:4", nullptr, nullptr), IDS_CONSTRAINT_NOT_SUPPORTED);
    exporter.transientDocuments.push_back(&transient);
    // Export clears the recorded entry before its own work, so errorText ends empty and no report
    // file is written.
    EXPECT_EQ(u"", thrownText([&] { exporter.Export(); }));
    EXPECT_EQ("", exporter.errorText);
    // The transient document stays open while the exporter lives. It is closed only when the
    // exporter is destroyed at the end of this block.
    EXPECT_TRUE(model_.isOpen(transient));
  }
  EXPECT_FALSE(model_.isOpen(transient));
  EXPECT_FALSE(std::filesystem::exists(onDisk("C:\\out\\robot_error.txt")));
}

}  // namespace
