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

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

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
 protected:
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
    assembly_.place(nullptr, part, u"base:1", placement);
    return root;
  }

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

  /// The debug-log lines on disk now, leaving the log as it is.
  std::vector<LogLine> logOnDisk() const {
    std::ifstream in(logPath_, std::ios::binary);
    std::vector<LogLine> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t first = line.find(':');
      const std::size_t second = line.find(": ", first + 1);
      lines.push_back({line.substr(0, first), second == std::string::npos ? line : line.substr(second + 2)});
    }
    return lines;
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

  calvora_testing::AutoServerStandIn calvora_;
  std::unique_ptr<inventor_testing::Model> modelOwner_ = std::make_unique<inventor_testing::Model>(host_);
  std::unique_ptr<inventor_testing::Assembly> assemblyOwner_ =
      std::make_unique<inventor_testing::Assembly>(*modelOwner_);
  inventor_testing::Assembly& assembly_ = *assemblyOwner_;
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

}  // namespace
