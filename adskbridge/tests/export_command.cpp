// The Export button: the save dialog it asks, and for every way an export
// ends what the user is shown, what the debug log holds and whether the log
// is closed afterwards. The add-in is activated as Inventor activates it, the
// button clicked as Inventor clicks it, and the export made by the real
// exporter on a simulated assembly.

#include <afxdlgs.h>
#include <calvora_testing/auto_server.hpp>
#include <exportgate/tavit.h>
#include <gtest/gtest.h>
#include <inventor/inventor_object_types.h>
#include <inventor_testing/assembly.hpp>
#include <win32_testing/framework.hpp>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "addin_fixture.hpp"
#include "inventor2varnexportsettingsdialog.h"

namespace {

namespace dispid = inventor::dispid;
using addin_testing::LogLine;
using inventor_testing::Access;
using inventor_testing::Arguments;
using inventor_testing::HostObject;

const char* const kCommandSource = "adskbridge/cli_addin/exportcmdhandler";
const char* const kExportSource = "adskbridge/cli_addin/exportbase";
const char16_t* const kExportButton = u"Varn_Internal:Export2G";
const char16_t* const kErrorCaption = u"Fyrnis Link Error";

class ExportCommand : public addin_testing::AddInTest {
 public:
  void SetUp() override {
    AddInTest::SetUp();
    std::filesystem::create_directories(folder_ + "/C/work");
    std::filesystem::create_directories(folder_ + "/C/out");
    win32_testing::setDriveRoot(folder_);
    win32_testing::resetFramework();
    SetGeometryFormat(GeometryFormatStep);
    ASSERT_EQ(S_OK, activate(false));
    logLines();
    win32_testing::clearJournals();
    host_.clearJournal();
  }
  void TearDown() override {
    assemblyOwner_.reset();
    modelOwner_.reset();
    win32_testing::resetFramework();
    AddInTest::TearDown();
    tavit_disconnectfrom_calvora();
    win32_testing::setDriveRoot("");
    std::filesystem::remove_all(folder_);
  }

  /// The robot assembly: one grounded part, active in Inventor.
  HostObject& robot() {
    HostObject& root = assembly_.root(u"robot.iam", u"C:\\work\\robot.iam", u"{ROOT}");
    HostObject& part = assembly_.part(u"base.ipt", u"C:\\work\\base.ipt", u"{BASE}");
    inventor_testing::Placement placement;
    placement.grounded = true;
    placed_.push_back(&assembly_.place(nullptr, part, u"base:1", placement));
    return root;
  }
  /// The occurrences robot placed, in order.
  HostObject* placed(std::size_t index) { return placed_.at(index); }

  /// What one click ended with.
  struct Outcome {
    HRESULT result = E_UNEXPECTED;
    /// The debug-log lines the click wrote.
    std::vector<LogLine> log;
    /// Whether the click closed the debug log.
    bool logClosed = false;
  };

  /// Clicks the Export button as Inventor does. A line written before the click keeps the log open, so a
  /// line written after it lands in a truncated file only when the click closed the log.
  Outcome click() {
    INVENTOR_DEBUG_LOG("before");
    Outcome outcome;
    const std::vector<HRESULT> results = addIn_.click(kExportButton);
    EXPECT_EQ(1u, results.size());
    if (!results.empty()) outcome.result = results[0];
    outcome.log = logOnDisk();
    EXPECT_FALSE(outcome.log.empty());
    if (!outcome.log.empty()) outcome.log.erase(outcome.log.begin());
    INVENTOR_DEBUG_LOG("after");
    outcome.logClosed = logOnDisk().size() == 1;
    logLines();  // closes and removes the log, for the next click
    return outcome;
  }

  /// Puts of the Application option that an exporter switches off while it lives.
  std::size_t optionPuts() const {
    std::size_t puts = 0;
    for (const inventor_testing::Call& call : host_.journal()) {
      if (call.id == dispid::Application_ExportSwitch && call.flags == DISPATCH_PROPERTYPUT) ++puts;
    }
    return puts;
  }

  std::string onDisk(const std::string& windowsPath) const { return win32_testing::mapPath(windowsPath); }

  inventor_testing::Host& host() { return host_; }
  calvora_testing::AutoServerStandIn& calvora() { return calvora_; }
  inventor_testing::Assembly& assembly() { return assembly_; }

  calvora_testing::AutoServerStandIn calvora_;
  std::unique_ptr<inventor_testing::Model> modelOwner_ = std::make_unique<inventor_testing::Model>(host_);
  std::unique_ptr<inventor_testing::Assembly> assemblyOwner_ =
      std::make_unique<inventor_testing::Assembly>(*modelOwner_);
  inventor_testing::Assembly& assembly_ = *assemblyOwner_;
  std::vector<HostObject*> placed_;
};

TEST_F(ExportCommand, DialogProposesTheDocumentsNameAndNeverAsksBeforeOverwriting) {
  win32_testing::ScopedAnsiCodePage codePage(1252);
  const std::u16string longName(300, u'n');
  const struct {
    const char16_t* fullFileName;
    std::u16string proposed;
  } cases[] = {
      {u"C:\\work\\robot.iam", u"robot.xml"},
      {u"", u".xml"},  // never saved
      {u"C:\\work\\v1.2\\gripper.iam", u"gripper.xml"},
      {u"C:\\work\\base.plate.iam", u"base.plate.xml"},
      {u"C:\\work\\Gel\u00e4nder.iam", u"Gel\u00e4nder.xml"},
      {u"robot", u"robot.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(win32_testing::toUtf8(c.proposed.c_str(), c.proposed.size()));
    host_.setActiveDocument(&host_.addDocument(u"any.iam", c.fullFileName, inventor::documenttype::Assembly));
    EXPECT_EQ(S_OK, click().result);
    ASSERT_FALSE(win32_testing::fileDialogs().empty());
    EXPECT_EQ(c.proposed, win32_testing::fileDialogs().back().fileName);
  }
  // A name longer than a path buffer is proposed whole.
  const std::u16string longPath = u"C:\\work\\" + longName + u".iam";
  host_.setActiveDocument(&host_.addDocument(u"long.iam", longPath, inventor::documenttype::Assembly));
  EXPECT_EQ(S_OK, click().result);
  EXPECT_EQ(longName + u".xml", win32_testing::fileDialogs().back().fileName);

  for (const win32_testing::FileDialogCall& dialog : win32_testing::fileDialogs()) {
    EXPECT_FALSE(dialog.openDialog);
    EXPECT_EQ(u".xml", dialog.defaultExtension);
    EXPECT_EQ(u"Fyrnis Link (*.xml) |*.xml||", dialog.filter);
    EXPECT_EQ(DWORD(OFN_HIDEREADONLY), dialog.flags);  // read-only box hidden, no overwrite prompt
    EXPECT_EQ(nullptr, dialog.owner);
    EXPECT_TRUE(dialog.vistaStyle);
  }
  // Each cancelled dialog leaves nothing behind: no box, no file, no exporter.
  EXPECT_TRUE(win32_testing::messageBoxes().empty());
  EXPECT_EQ(0u, optionPuts());
}

TEST_F(ExportCommand, EachClickExportsAgainOverTheLastFileInTheSettingsGeometryFormat) {
  robot();
  std::ofstream(onDisk("C:\\out\\robot.xml"), std::ios::binary) << "an earlier export";
  const struct {
    int format;
    bool step;
  } clicks[] = {{GeometryFormatStl, false}, {GeometryFormatStep, true}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.format);
    SetGeometryFormat(c.format);
    win32_testing::clearJournals();
    win32_testing::resetFramework();
    const std::size_t translations = assembly_.translations().size();
    win32_testing::queueFileDialogAnswer(u"C:\\out\\robot.xml");
    const Outcome outcome = click();
    EXPECT_EQ(S_OK, outcome.result);
    EXPECT_TRUE(outcome.log.empty());
    EXPECT_TRUE(outcome.logClosed);
    ASSERT_EQ(1u, win32_testing::fileDialogs().size());
    EXPECT_EQ(u"robot.xml", win32_testing::fileDialogs()[0].fileName);
    // The success box is the only one: an existing file is overwritten without a question.
    ASSERT_EQ(1u, win32_testing::messageBoxes().size());
    EXPECT_EQ(u"The Fyrnis Import XML file for the assembly has been saved as: C:\\out\\robot.xml.",
              win32_testing::messageBoxes()[0].text);
    ASSERT_EQ(translations + 1, assembly_.translations().size());
    EXPECT_EQ(&assembly_.translator(c.step), assembly_.translations().back().translator);
    std::ifstream xml(onDisk("C:\\out\\robot.xml"), std::ios::binary);
    std::string start(5, '\0');
    xml.read(&start[0], 5);
    EXPECT_EQ("<?xml", start);
  }
}

/// How one click ends: what the test arranges, the path the user chooses (none: cancel) and what follows.
struct Ending {
  const char* name;
  std::function<void(ExportCommand&)> arrange;
  const char16_t* chosenPath;
  HRESULT result;
  /// Text and caption of the one box shown; null: none.
  const char16_t* box;
  const char16_t* caption;
  std::vector<LogLine> log;
  bool logClosed;
  /// The dialog was shown, an exporter made (the option switched off and back on), the XML file is on disk (an
  /// export that failed half-way may leave it cut short).
  bool dialog;
  bool exporter;
  bool xmlWritten;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

const char16_t* const kNotAnAssembly = u"Current model must be an assembly to run this command.";
const char16_t* const kExportFailed =
    u"An error occurred while exporting current assembly to the Fyrnis Import XML file.";

/// Makes the Application's user-name read throw what no host call throws: the exporter's first read of it.
void userNameThrows(ExportCommand& test) {
  test.robot();
  test.host().application().member(dispid::Application_UserName, Access::Get, {},
                                   [](const Arguments&, VARIANT*) -> HRESULT { throw std::bad_alloc(); });
}

const Ending endings[] = {
    {"active document cannot be read",
     [](ExportCommand& t) { t.host().application().fail(dispid::Application_ActiveDocument, E_FAIL); }, nullptr,
     E_FAIL, nullptr, nullptr, {{kCommandSource, "  get_ActiveDocument failed."}}, false, false, false, false},
    {"no active document", [](ExportCommand&) {}, u"C:\\out\\robot.xml", S_OK, kNotAnAssembly, kErrorCaption, {},
     true, false, false, false},
    {"dialog cancelled", [](ExportCommand& t) { t.robot(); }, nullptr, S_OK, nullptr, nullptr, {}, false, true, false,
     false},
    {"Calvora unreachable",
     [](ExportCommand& t) {
       t.robot();
       t.calvora().setAbsent(true);
     },
     u"C:\\out\\robot.xml", S_OK,
     u"Could not start Calvora. Check your Calvora installation. Consult documentation to identify possible causes "
     u"of failure.",
     kErrorCaption, {}, true, true, false, false},
    {"output folder missing", [](ExportCommand& t) { t.robot(); }, u"C:\\missing\\robot.xml", S_OK,
     u"Directory C:\\missing\\ does not exist.\n Specify an existing directory that has write permission.",
     kErrorCaption,
     {{kCommandSource,
       "Directory C:\\missing\\ does not exist.\n Specify an existing directory that has write permission."}},
     true, true, true, false},
    {"output folder not writable",
     [](ExportCommand& t) {
       t.robot();
       win32_testing::setPathAccess("C:\\out", win32_testing::PathAccess::ReadOnly);
     },
     u"C:\\out\\robot.xml", S_OK,
     u"There is no write access to the directory C:\\out\\.\n Select a directory with write access in which to save "
     u"the Fyrnis Link files.",
     kErrorCaption,
     {{kCommandSource,
       "There is no write access to the directory C:\\out\\.\n Select a directory with write access in which to save "
       "the Fyrnis Link files."}},
     true, true, true, false},
    {"part document active",
     [](ExportCommand& t) {
       t.host().setActiveDocument(&t.assembly().part(u"base.ipt", u"C:\\work\\base.ipt", u"{BASE}"));
     },
     u"C:\\out\\base.xml", S_OK, kNotAnAssembly, kErrorCaption,
     {{kCommandSource, "Current model must be an assembly to run this command."}}, true, true, true, false},
    {"export wrote an error report",
     [](ExportCommand& t) {
       HostObject& root = t.robot();
       HostObject& part = t.assembly().part(u"arm.ipt", u"C:\\work\\arm.ipt", u"{ARM}");
       HostObject& arm = t.assembly().place(nullptr, part, u"arm:1");
       HostObject& base = *t.placed(0);
       inventor_testing::Model& model = t.assembly().model();
       // An object type the exporter has no element for: the constraint is written as unknown and reported.
       t.assembly().constrain(t.assembly().definition(root), 0x06000F00, u"Tangent:1", &base,
                              &model.vertex(&model.point({0, 0, 0})), &arm, &model.vertex(&model.point({1, 0, 0})));
     },
     u"C:\\out\\robot.xml", S_OK,
     u"Errors occurred while translating one or more assembly constraints / joints.\n The Fyrnis Import XML file has "
     u"been saved as: C:\\out\\robot.xml.\n The Fyrnis model that you generate from this XML file is valid but may "
     u"not reflect the original assembly.\n The errors have been written to the file: C:\\out\\robot_error.txt.",
     kErrorCaption,
     {{kCommandSource,
       "Errors occurred while translating one or more assembly constraints / joints.\n The Fyrnis Import XML file has "
       "been saved as: C:\\out\\robot.xml.\n The Fyrnis model that you generate from this XML file is valid but may "
       "not reflect the original assembly.\n The errors have been written to the file: C:\\out\\robot_error.txt."}},
     true, true, true, true},
    {"host call failed inside the export",
     [](ExportCommand& t) {
       t.robot();
       t.host().application().fail(dispid::Application_ActiveDocument, E_FAIL, 2);  // the exporter's read
     },
     u"C:\\out\\robot.xml", S_OK, kExportFailed, kErrorCaption,
     {{kExportSource, "  get_ActiveDocument failed."}, {kCommandSource, "  get_ActiveDocument failed."}}, true, true,
     true, false},
    {"raising read failed inside the export",
     [](ExportCommand& t) {
       t.robot();
       t.placed(0)->fail(dispid::Occurrence_DefinitionDocumentType, E_ACCESSDENIED);
     },
     u"C:\\out\\robot.xml", S_OK, kExportFailed, kErrorCaption,
     {{kCommandSource, "  Export failed with HRESULT 0x80070005."}}, true, true, true, true},
    {"anything else thrown inside the export", userNameThrows, u"C:\\out\\robot.xml", S_OK, kExportFailed,
     kErrorCaption, {{kCommandSource, "  Export failed with HRESULT 0x8000FFFF."}}, true, true, true, true},
    {"success", [](ExportCommand& t) { t.robot(); }, u"C:\\out\\robot.xml", S_OK,
     u"The Fyrnis Import XML file for the assembly has been saved as: C:\\out\\robot.xml.", u"Fyrnis Link", {},
     true, true, true, true},
};

class ExportEndings : public ExportCommand, public ::testing::WithParamInterface<Ending> {};

TEST_P(ExportEndings, ShowLogAndCloseAsTheirRowSays) {
  const Ending& ending = GetParam();
  ending.arrange(*this);
  if (ending.chosenPath) win32_testing::queueFileDialogAnswer(std::u16string(ending.chosenPath));
  const Outcome outcome = click();

  EXPECT_EQ(ending.result, outcome.result);
  if (ending.box) {
    ASSERT_EQ(1u, win32_testing::messageBoxes().size());
    EXPECT_EQ(ending.box, win32_testing::messageBoxes()[0].text);
    EXPECT_EQ(ending.caption, win32_testing::messageBoxes()[0].caption);
    EXPECT_EQ(host_.mainWindow(), win32_testing::messageBoxes()[0].owner);
  } else {
    EXPECT_TRUE(win32_testing::messageBoxes().empty());
  }
  EXPECT_EQ(ending.log, outcome.log);
  EXPECT_EQ(ending.logClosed, outcome.logClosed);
  EXPECT_EQ(ending.dialog ? 1u : 0u, win32_testing::fileDialogs().size());
  // The exporter switches the option off while it lives and back on when it is destroyed, on every way out.
  EXPECT_EQ(ending.exporter ? 2u : 0u, optionPuts());
  EXPECT_EQ(VARIANT_TRUE, host_.application().value(dispid::Application_ExportSwitch).boolVal);
  if (ending.chosenPath) {
    const std::string xml = onDisk(win32_testing::toUtf8(ending.chosenPath, std::char_traits<char16_t>::length(
                                                                                 ending.chosenPath)));
    EXPECT_EQ(ending.xmlWritten, std::filesystem::exists(xml));
    const bool reported = ending.box && std::u16string(ending.box).find(u"_error.txt") != std::u16string::npos;
    EXPECT_EQ(reported, std::filesystem::exists(onDisk("C:\\out\\robot_error.txt")));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, ExportEndings, ::testing::ValuesIn(endings),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

}  // namespace
