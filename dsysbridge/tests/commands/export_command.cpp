// The export commands and their driver: the save dialog, Calvora, the
// active document, one exporter, and how its outcome is shown and written.

#include <algorithm>
#include <filesystem>
#include <optional>

#include "commands/command_fixture.hpp"

namespace {

using sldworks_testing::Fault;

// Eighty-one dashes close every error entry, both in the dialog details and in the error file.
const std::string rule(81, '-');
const std::string successCaption = "Fyrnis Link Export Complete";
const std::string savedTo = "The Fyrnis Import XML file has been saved to the file: ";
const std::string errorCaption = "Varn Link Error";

/// How a command is started.
enum class Start { Menu, MenuCancelled, SaveAs };

// One row of the driver table: how the command starts, what is changed beforehand, and every
// outcome that is checked afterwards.
struct DriverCase {
  const char* what;
  Start start;
  /// Changes the robot, the host, Calvora or the environment before the command.
  std::function<void(Robot&, sldworks_testing::Host&, calvora_testing::AutoServerStandIn&)> arrange;
  // True sets SLDWKS2VARN_NO_MODAL_DIALOGS to "1" for the row. The "without boxes" rows then
  // expect neither boxes nor the error dialog, while the files are still written.
  bool noDialogs;
  /// The boxes shown; "<path>" in a text stands for the XML path.
  std::vector<Box> boxes;
  /// How the XML file ends; nothing: no file.
  std::optional<std::string> xmlTail;
  /// The error file's bytes; nothing: no file.
  std::optional<std::string> errorFile;
  /// The error dialog's message; nothing: no dialog shown.
  std::optional<std::string> dialogMessage;
};

// Only the first "<path>" is replaced; 6 is its length. For example, savedTo + "<path>." with path
// "/t/robot.xml" becomes "…saved to the file: /t/robot.xml.". A "<dir>" placeholder is left for
// the caller.
std::string Expand(std::string text, const std::string& path) {
  const std::size_t at = text.find("<path>");
  if (at != std::string::npos) text.replace(at, 6, path);
  return text;
}

// The arrange step for rows that need no change to the model, host or server.
void Nothing(Robot&, sldworks_testing::Host&, calvora_testing::AutoServerStandIn&) {}

// Adds a mate that the exporter reports as unsupported. The export still completes the XML but
// produces one error entry naming Link-1 and Link-2.
void UnknownMate(Robot& model, sldworks_testing::Host&, calvora_testing::AutoServerStandIn&) {
  model.robot.mate("M", 9, {"Link-1", 3, {1, 0, 0, 0, 0, 1}}, {"Link-2", 3, {0, 2, 0, 0, 0, 1}});
}

const std::string unknownMateEntry =
    "Constrained Instances: 'Link-1', 'Link-2'\nConstraint Name: M\nError Details: Constraint is not supported. "
    "The constraint has been exported as unknown constraint.\n" +
    rule + "\n";
// The same entry as unknownMateEntry, but with CRLF line ends: the file gets "\r\n" where the
// dialog text has "\n".
const std::string unknownMateFile =
    "Constrained Instances: 'Link-1', 'Link-2'\r\nConstraint Name: M\r\nError Details: Constraint is not "
    "supported. The constraint has been exported as unknown constraint.\r\n" +
    rule + "\r\n";
// Contains "<path>", which callers expand. The sentence naming the error file is appended
// separately, because it is left out when that file cannot be created.
const std::string messageHead =
    "Errors occurred while translating one or more SolidWorks assembly constraints.\nThe Fyrnis Import XML file "
    "has been saved to the file: <path>. \nFyrnis models that you generate from this XML is valid but may not "
    "reflect the original assembly.";

TEST_F(CommandTest, DriverRoads) {
  // The tail of a complete XML file; rows that stop early expect a different tail.
  const std::string closed = "</Parts>\n</FyrnisImportXML>\n";
  const DriverCase cases[] = {
      {"save dialog cancelled", Start::MenuCancelled, Nothing, false, {}, std::nullopt, std::nullopt, std::nullopt},
      {"no active document", Start::SaveAs,
       [](Robot&, auto& sim, auto&) { sim.inject("get_ActiveDoc", Fault{Fault::NullResult, S_OK, "", 0}); }, false,
       {}, std::nullopt, std::nullopt, std::nullopt},
      {"part document", Start::SaveAs, [](Robot& model, auto& sim, auto&) { sim.activate(model.link); }, false,
       {{errorCaption, "Only assembly document can be exported."}}, std::nullopt, std::nullopt, std::nullopt},
      {"Calvora absent", Start::Menu, [](Robot&, auto&, auto& calvora) { calvora.setAbsent(true); }, false,
       {{errorCaption,
         "Could not start Calvora. Check your Calvora installation. Consult documentation to identify possible "
         "causes of failure."}},
       std::nullopt, std::nullopt, std::nullopt},
      {"success", Start::Menu, Nothing, false, {{successCaption, savedTo + "<path>."}}, closed, std::nullopt,
       std::nullopt},
      {"success without boxes", Start::SaveAs, Nothing, true, {}, closed, std::nullopt, std::nullopt},
      {"untranslatable mate", Start::Menu, UnknownMate, false, {}, closed, unknownMateFile,
       messageHead + "\n\nThese errors have also been written to the file: <dir>robot_error.txt"},
      {"untranslatable mate without boxes", Start::SaveAs, UnknownMate, true, {}, closed, unknownMateFile,
       std::nullopt},
      {"message text", Start::Menu,
       [](Robot& model, auto&, auto&) {
         // A suppressed instance makes the export stop with "Resolve all components". The XML then
         // ends after the root assembly, with no Parts section.
         model.robot.configuration("Default").add(model.link, "Default", "Link-4").suppression(1);
       },
       false, {{errorCaption, "Resolve all components and try again."}},
       "</InstanceTree>\n</RootAssembly>\n</FyrnisImportXML>\n", std::nullopt, std::nullopt},
      {"failure text", Start::Menu,
       [](Robot&, auto& sim, auto&) { sim.inject("get_Transform2", Fault{Fault::Failure, E_FAIL, "Link-2", 0}); },
       false, {{errorCaption, "  get_Transform2 failed"}},
       "<Instance name=\"Link-2\" uid=\"Link-2\" entityUid=\"Link*:*Default\">\n", std::nullopt, std::nullopt},
      {"failure text without boxes", Start::SaveAs,
       [](Robot&, auto& sim, auto&) { sim.inject("get_Transform2", Fault{Fault::Failure, E_FAIL, "Link-2", 0}); },
       true, {}, "<Instance name=\"Link-2\" uid=\"Link-2\" entityUid=\"Link*:*Default\">\n", std::nullopt,
       std::nullopt},
      {"allocation failure inside the export", Start::Menu,
       [](Robot&, auto& sim, auto&) { sim.inject("get_Transform2", Fault{Fault::Throws, S_OK, "Link-2", 0}); },
       false, {{errorCaption, "std::bad_alloc"}},
       "<Instance name=\"Link-2\" uid=\"Link-2\" entityUid=\"Link*:*Default\">\n", std::nullopt, std::nullopt},
  };
  // Every listed host toggle is cleared before the command and checked to be cleared after it.
  // Whatever the export switches on must therefore be switched back on every road, including
  // failures.
  const LONG toggleIds[] = {71, 72, 69, 70, 191, 73};
  for (const DriverCase& row : cases) {
    SCOPED_TRACE(row.what);
    // A fresh host per row keeps injected faults and activated documents from leaking into the
    // next row.
    sldworks_testing::Host sim;
    sim.setFrameWindow(frame);
    Robot model(sim);
    for (LONG id : toggleIds) sim.setToggle(id, VARIANT_FALSE);
    calvora.setAbsent(false);
    row.arrange(model, sim, calvora);
    win32_testing::ScopedEnvironmentVariable dialogsOff("SLDWKS2VARN_NO_MODAL_DIALOGS",
                                                        row.noDialogs ? std::optional<std::string>("1") : std::nullopt);
    // The folder is wiped so the existence checks below see only files written by this row.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    const std::string path = directory + "robot.xml";
    // Disconnecting here makes every row's export open its own connection to Calvora.
    tavit_disconnectfrom_calvora();
    calvora.clearJournal();
    win32_testing::clearJournals();
    win32_testing::resetFramework();

    auto addin = std::make_unique<CComObject<CSldwks2varnApp>>();
    addin->FinalConstruct();
    CSldwks2varnAppTestAccess::Connect(*addin, sim.application());
    // Starting at E_FAIL means a start branch that set no result fails the S_OK check.
    HRESULT result = E_FAIL;
    if (row.start == Start::SaveAs) {
      result = SaveAs(*addin, path);
    } else {
      // A queued nullopt answers the save dialog as cancelled; Start::Menu answers it with the XML
      // path.
      win32_testing::queueFileDialogAnswer(row.start == Start::Menu
                                               ? std::optional<std::u16string>(win32_testing::toUtf16(path))
                                               : std::nullopt);
      result = addin->ExportCADXML();
    }
    // Every road, including failures, returns S_OK; outcomes show only through boxes, files and
    // the dialog.
    EXPECT_EQ(S_OK, result);

    std::vector<Box> expectedBoxes;
    for (const Box& box : row.boxes) expectedBoxes.push_back({box.caption, Expand(box.text, path)});
    EXPECT_EQ(expectedBoxes, Boxes());
    EXPECT_EQ(row.xmlTail.has_value(), std::filesystem::exists(path));
    if (row.xmlTail) {
      EXPECT_TRUE(EndsWith(ReadFile(path), *row.xmlTail)) << ReadFile(path);
    }
    const std::string errorPath = directory + "robot_error.txt";
    EXPECT_EQ(row.errorFile.has_value(), std::filesystem::exists(errorPath));
    if (row.errorFile) {
      EXPECT_EQ(*row.errorFile, ReadFile(errorPath));
    }
    Sldwks2varnErrorDlg* dialog = CSldwks2varnAppTestAccess::ErrorDialog(*addin);
    // A dialog that exists but is hidden counts as not shown, as does no dialog at all.
    EXPECT_EQ(row.dialogMessage.has_value(), dialog && dialog->IsWindowVisible());
    if (row.dialogMessage && dialog) {
      std::string expected = Expand(*row.dialogMessage, path);
      // "<dir>" becomes the XML's folder. The error file name follows from the XML name: robot.xml
      // gives robot_error.txt.
      expected.replace(expected.find("<dir>"), 5, directory);
      EXPECT_EQ(expected, ControlText(dialog->GetSafeHwnd(), IDC_ERROR_MESSAGE));
      // Only the untranslatable-mate row reaches this check, so the details are always its single
      // entry.
      EXPECT_EQ(unknownMateEntry, ControlText(dialog->GetSafeHwnd(), IDC_ERROR_DETAILS));
    }

    // A cancelled dialog reaches nothing, not even Calvora.
    if (row.start == Start::MenuCancelled) {
      EXPECT_TRUE(calvora.journal().empty());
    }
    // Whatever the road, the exporter is gone and the host has its state back.
    addin.reset();
    for (LONG id : toggleIds) EXPECT_EQ(VARIANT_FALSE, sim.toggle(id)) << id;
    // Zero outstanding references and zero over-releases mean every host object was released
    // exactly once.
    EXPECT_EQ(0, sim.outstandingReferences());
    EXPECT_EQ(0, sim.overReleases());
  }
}

/// Maps Windows drives into a folder, and works in an empty folder of its own, for one scope.
class ScopedDrivesAndWorkingFolder {
 public:
  // The current folder is captured before it is changed, so the destructor can return to it.
  ScopedDrivesAndWorkingFolder(const std::string& driveRoot, const std::string& workingFolder)
      : previous_(std::filesystem::current_path()) {
    win32_testing::setDriveRoot(driveRoot);
    std::filesystem::create_directories(workingFolder);
    std::filesystem::current_path(workingFolder);
  }
  ~ScopedDrivesAndWorkingFolder() {
    // The working folder is restored before the drive mapping is cleared with an empty root.
    // Copying is deleted so this happens once.
    std::filesystem::current_path(previous_);
    win32_testing::setDriveRoot("");
  }
  ScopedDrivesAndWorkingFolder(const ScopedDrivesAndWorkingFolder&) = delete;
  ScopedDrivesAndWorkingFolder& operator=(const ScopedDrivesAndWorkingFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

/// The names of the entries of a folder, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  // directory_iterator gives no fixed order, so the names are sorted for comparison.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(CommandTest, ExportToAWindowsPathWritesItsFilesSideBySideInTheMappedFolder) {
  Robot model(host);
  UnknownMate(model, host, calvora);
  std::filesystem::create_directories(directory + "D/out");
  // A path taken literally would land in the working folder.
  const ScopedDrivesAndWorkingFolder folders(directory, directory + "work");
  auto addin = Connected();
  EXPECT_EQ(S_OK, SaveAs(*addin, "D:\\out\\robot.xml"));

  const std::string out = directory + "D/out/";
  // The geometry file, the XML file and the error file all land in the mapped D/out folder.
  EXPECT_EQ(std::vector<std::string>({"Link_Default_sldprt.STEP", "robot.xml", "robot_error.txt"}), Entries(out));
  EXPECT_EQ(std::vector<std::string>({"D", "work"}), Entries(directory));
  EXPECT_TRUE(Entries(".").empty());
  EXPECT_TRUE(EndsWith(ReadFile(out + "robot.xml"), "</Parts>\n</FyrnisImportXML>\n"));
  EXPECT_NE(std::string::npos,
            ReadFile(out + "robot.xml").find("<GeometryFile name=\"Link_Default_sldprt.STEP\" type=\"STEP\"/>"));
  EXPECT_EQ(unknownMateFile, ReadFile(out + "robot_error.txt"));
  // The user reads the paths as given.
  Sldwks2varnErrorDlg* dialog = CSldwks2varnAppTestAccess::ErrorDialog(*addin);
  ASSERT_NE(nullptr, dialog);
  // The dialog shows the Windows paths as the user gave them, not the mapped folder.
  EXPECT_EQ(Expand(messageHead, "D:\\out\\robot.xml") +
                "\n\nThese errors have also been written to the file: D:\\out\\robot_error.txt",
            ControlText(dialog->GetSafeHwnd(), IDC_ERROR_MESSAGE));
  // The host was asked to save the geometry once, under the Windows path.
  ASSERT_EQ(1u, host.saves().size());
  EXPECT_EQ("D:\\out\\Link_Default_sldprt.STEP", host.saves()[0].path);
}

TEST_F(CommandTest, SecondExportWithErrorsRefillsTheSameErrorDialog) {
  Robot model(host);
  UnknownMate(model, host, calvora);
  auto addin = Connected();
  EXPECT_EQ(S_OK, SaveAs(*addin, directory + "robot.xml"));
  Sldwks2varnErrorDlg* dialog = CSldwks2varnAppTestAccess::ErrorDialog(*addin);
  ASSERT_NE(nullptr, dialog);
  const HWND window = dialog->GetSafeHwnd();
  EXPECT_EQ(unknownMateEntry, ControlText(window, IDC_ERROR_DETAILS));
  // The user closes it; the next export with errors, to another file and with another entry, shows it again.
  EXPECT_TRUE(win32_testing::sendCommand(window, IDOK));
  EXPECT_FALSE(IsWindowVisible(window));

  // The model still holds mate M, so the second export reports both mates, in the order they were
  // added.
  model.robot.mate("N", 99, {"Link-2", 3, {0, 2, 0, 0, 0, 1}}, {"Link-1", 3, {1, 0, 0, 0, 0, 1}});
  EXPECT_EQ(S_OK, SaveAs(*addin, directory + "second.xml"));

  EXPECT_EQ(dialog, CSldwks2varnAppTestAccess::ErrorDialog(*addin));
  EXPECT_EQ(window, dialog->GetSafeHwnd());
  EXPECT_TRUE(IsWindowVisible(window));
  // Still one creation: the second export refilled the existing dialog.
  EXPECT_EQ(1u, win32_testing::modelessDialogs().size());
  // The error file name follows the second XML: second.xml gives second_error.txt.
  EXPECT_EQ(Expand(messageHead, directory + "second.xml") + "\n\nThese errors have also been written to the file: " +
                directory + "second_error.txt",
            ControlText(window, IDC_ERROR_MESSAGE));
  const std::string secondEntry =
      "Constrained Instances: 'Link-2', 'Link-1'\nConstraint Name: N\nError Details: Constraint is not supported. "
      "The constraint has been exported as unknown constraint.\n" +
      rule + "\n";
  EXPECT_EQ(unknownMateEntry + secondEntry, ControlText(window, IDC_ERROR_DETAILS));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(std::filesystem::exists(directory + "robot_error.txt"));
  EXPECT_TRUE(std::filesystem::exists(directory + "second_error.txt"));
}

// The name is cut after its last ".xml" (matched in any case) and given a lowercase ".xml". For
// example: "a.xml.b" gives "a.xml", "c.xmlx" gives "c.xml", "gear.XML" gives "gear.xml", "gear"
// gets ".xml" appended, and "b.Xml.xml" stays as it is.
TEST_F(CommandTest, SaveAsKeepsTheNameUpToItsLastXmlAndEndsItWithXml) {
  Robot model(host);
  auto addin = Connected();
  const struct {
    const char* chosen;
    const char* written;
  } cases[] = {
      {"gear.xml", "gear.xml"}, {"gear.XML", "gear.xml"}, {"gear", "gear.xml"},
      {"a.xml.b", "a.xml"},     {"b.Xml.xml", "b.Xml.xml"}, {"c.xmlx", "c.xml"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.chosen);
    // Clearing the journals per row leaves exactly this row's success box.
    win32_testing::clearJournals();
    EXPECT_EQ(S_OK, SaveAs(*addin, directory + row.chosen));
    EXPECT_EQ(std::vector<Box>({{successCaption, savedTo + directory + row.written + "."}}), Boxes());
    EXPECT_TRUE(std::filesystem::exists(directory + row.written));
    // No save dialog on this road.
    EXPECT_TRUE(win32_testing::fileDialogs().empty());
  }
}

TEST_F(CommandTest, SaveDialogProposesTheDocumentNameWithXml) {
  // The document path's folder and extension are dropped in the proposal: "C:\work\gearbox.SLDASM"
  // becomes "gearbox.xml".
  auto& document = host.assembly("C:\\work\\gearbox.SLDASM");
  document.configuration("Default");
  auto addin = Connected();
  // Without an active document there is no name to propose and nothing to export: no dialog.
  EXPECT_EQ(S_OK, addin->ExportVarnGen1XML());
  EXPECT_TRUE(win32_testing::fileDialogs().empty());

  host.activate(document);
  EXPECT_EQ(S_OK, addin->ExportVarnGen1XML());
  ASSERT_EQ(1u, win32_testing::fileDialogs().size());
  const win32_testing::FileDialogCall& call = win32_testing::fileDialogs()[0];
  EXPECT_FALSE(call.openDialog);
  EXPECT_EQ(u"gearbox.xml", call.fileName);
  EXPECT_EQ(u".xml", call.defaultExtension);
  EXPECT_EQ(u"Fyrnis Link (*.xml) |*.xml||", call.filter);
  EXPECT_EQ(DWORD(6), call.flags);
  EXPECT_EQ(nullptr, call.owner);
  EXPECT_TRUE(call.vistaStyle);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(CommandTest, ErrorFileThatCannotBeCreatedIsNotNamedByTheDialog) {
  Robot model(host);
  UnknownMate(model, host, calvora);
  // A folder where the error file should go: the file cannot be created.
  std::filesystem::create_directories(directory + "robot_error.txt");
  auto addin = Connected();
  EXPECT_EQ(S_OK, SaveAs(*addin, directory + "robot.xml"));
  Sldwks2varnErrorDlg* dialog = CSldwks2varnAppTestAccess::ErrorDialog(*addin);
  ASSERT_NE(nullptr, dialog);
  // The message stops after messageHead, with no sentence naming the error file.
  EXPECT_EQ(Expand(messageHead, directory + "robot.xml"), ControlText(dialog->GetSafeHwnd(), IDC_ERROR_MESSAGE));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(CommandTest, HostRevisionGivesTheMajorVersion) {
  const struct {
    const char* revision;
    LONG major;
  } cases[] = {{"27.1.0", 27}, {"16.0", 16}, {"abc.1", -1}, {"30", -1}, {"", -1}, {".5", -1}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.revision);
    host.setRevision(row.revision);
    // Each row connects anew, because the revision is read during the connection.
    EXPECT_EQ(row.major, Connected()->GetHostMajorVersion());
  }
}

TEST(AddinSettings, EnvironmentDecidesGeometryFormatAndCoordinateSystemExport) {
  using Variable = std::optional<std::string>;
  const struct {
    Variable cadOption;
    Variable prefix;
    int format;
    int exportOn;
    const char* expectedPrefix;
  } cases[] = {
      {std::nullopt, std::nullopt, 1, 0, "VARNLINK_"},
      {std::string("STL"), std::nullopt, 0, 0, "VARNLINK_"},
      {std::string("stl"), std::nullopt, 1, 0, "VARNLINK_"},
      {std::string("STL "), std::nullopt, 1, 0, "VARNLINK_"},
      {std::string("STEP"), std::nullopt, 1, 0, "VARNLINK_"},
      {std::nullopt, std::string(""), 1, 1, ""},
      {std::nullopt, std::string("   CS_"), 1, 1, "CS_"},
      {std::nullopt, std::string("  "), 1, 1, ""},
      {std::nullopt, std::string("\tCS A "), 1, 1, "\tCS A "},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.cadOption.value_or("(unset)")) + " / " + row.prefix.value_or("(unset)"));
    win32_testing::ScopedEnvironmentVariable cadOption("CADOption", row.cadOption);
    win32_testing::ScopedEnvironmentVariable prefix("ORV_VARNLINK_CSEXPORT_PRE", row.prefix);
    CComObject<CSldwks2varnApp> addin;
    // FinalConstruct alone reads the environment; no host connection is needed.
    EXPECT_EQ(S_OK, addin.FinalConstruct());
    EXPECT_EQ(row.format, addin.GetGeometryFormat());
    EXPECT_EQ(row.exportOn, addin.GetExportCoordinateSystems());
    EXPECT_EQ(row.expectedPrefix, addin.GetCoordinateSystemPrefix());
  }
}

TEST_F(CommandTest, SettingsReachTheExporter) {
  Robot model(host);
  model.robot.coordinateSystem("CS_Top", sldworks_testing::Transform::identity());
  auto addin = Connected();
  // Setters called after connecting override the environment. Format 0 yields an STL geometry
  // file, and the "CS_" prefix selects the CS_Top frame.
  addin->SetExportCoordinateSystems(1);
  addin->SetCoordinateSystemPrefix("CS_");
  addin->SetGeometryFormat(0);
  SaveAs(*addin, directory + "robot.xml");
  const std::string xml = ReadFile(directory + "robot.xml");
  EXPECT_NE(std::string::npos, xml.find("<Frame name=\"CS_Top\" uid=\"CS_Top\">"));
  EXPECT_NE(std::string::npos, xml.find("<GeometryFile name=\"Link_Default_sldprt.STL\" type=\"STL\"/>"));
}

TEST_F(CommandTest, BusyDelayIsRaisedOnlyForNewerHostsAndThenSetToTheNormalDelay) {
  Robot model(host);
  // Only revision 16.0 with a thread object sets delays: first 60000, then 5000. Revision 15.3, an
  // unreadable revision, and 27.1 without a thread object set none. The final delay is 5000 when
  // delays were set and 8000 otherwise.
  const struct {
    const char* revision;
    bool threadObject;
    std::vector<DWORD> delays;
  } cases[] = {
      {"15.3", true, {}},
      {"16.0", true, {60000, 5000}},
      {"none", true, {}},
      {"27.1", false, {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.revision);
    // Resetting per row restores the default delay and clears the recorded delays, so each row
    // sees only its own settings.
    win32_testing::resetFramework();
    win32_testing::setThreadObject(row.threadObject);
    host.setRevision(row.revision);
    auto addin = Connected();
    SaveAs(*addin, directory + "robot.xml");
    EXPECT_EQ(row.delays, win32_testing::messagePendingDelaysSet());
    EXPECT_EQ(row.delays.empty() ? DWORD(8000) : DWORD(5000), win32_testing::messagePendingDelay());
  }
}

}  // namespace
