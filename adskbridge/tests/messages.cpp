/*
 * Checks the add-in's string table and message boxes against fixed expectations. Every listed text
 * is compared with the resource module's copy. A missing id must fall back to a placeholder text
 * and write one debug-log line. Each show function checked here must raise exactly one MB_OK box,
 * owned by the registered owner window, with the caption the rules pick. The fixture binds the
 * resource module and creates a fresh top-level owner window before each test, then clears the log
 * variable, the owner and the recorded journals afterwards, so a test sees only the boxes it
 * raised itself.
 */
#include <gtest/gtest.h>
#include <win32_testing/controls.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "inventor2varndefines.h"

namespace {

/// Each text as the add-in must show it, written out from the rules.
struct Expected {
  UINT id;
  const char16_t* text;
};
// Each entry must match exactly, including its %1 and %2 placeholders, embedded line breaks and
// the trailing blank of 1034. Id 1014 is not listed here because only its first twelve lines are
// fixed; those are checked through aboutLines.
const Expected expectedStrings[] = {
    {1001, u"Fyrnis Link"},
    {1005, u"Help"},
    {1006, u"Launches Fyrnis Link Help page"},
    {1007, u"Fyrnis Link Help"},
    {1008, u"About Fyrnis Link"},
    {1009, u"Open About dialog box for Fyrnis Link"},
    {1010, u"Fyrnis Link About"},
    {1011, u"Could not start Calvora. Check your Calvora installation. Consult documentation to identify possible "
           u"causes of failure."},
    {1012, u"Fyrnis Link Error"},
    {1013, u"Failed to load Fyrnis Link documentation."},
    {1015, u"About Fyrnis(TM) Link"},
    {1017, u"Current model must be an assembly to run this command."},
    {1018, u"Fyrnis Link"},
    {1022, u"There is no write access to the directory %1.\n Select a directory with write access in which to save "
           u"the Fyrnis Link files."},
    {1023, u"Directory %1 does not exist.\n Specify an existing directory that has write permission."},
    {1025, u"Failed to load Fyrnis Link demo."},
    {1026, u"Settings..."},
    {1027, u"Open Fyrnis Link Export Settings dialog box"},
    {1028, u"Fyrnis Link Export Settings"},
    {1029, u"Demos"},
    {1030, u"Launch Fyrnis Link Demos page"},
    {1031, u"Fyrnis Link Demos"},
    {1033, u"Errors occurred while translating one or more assembly constraints / joints.\n The Fyrnis Import XML "
           u"file has been saved as: %1.\n The Fyrnis model that you generate from this XML file is valid but may "
           u"not reflect the original assembly.\n The errors have been written to the file: %2."},
    {1034, u"Fyrnis Link (*.xml) |*.xml||"},
    {1035, u"The Fyrnis Import XML file for the assembly has been saved as: %1."},
    {1036, u"An error occurred while exporting current assembly to the Fyrnis Import XML file."},
    {1037, u"Could not find STL translator add-in. Check installed add-ins to make sure STL translator add-in is "
           u"available."},
    {1038, u"Export Fyrnis..."},
    {1039, u"Export current assembly to XML file for use in Fyrnis"},
    {1040, u"Export current assembly to XML file for use in Fyrnis"},
    {1041, u"Joint is not supported. The joint has been exported as weld joint."},
    {1042, u"Constraint is not supported. The constraint has been exported as unknown constraint."},
    {1043, u"Constraint geometry is not supported. The constraint geometry has been exported as unknown geometry."},
    {1044, u"Cannot process joint origin offset successfully. The offset value might be ignored."},
    {1045, u"One origin of this joint uses \"Between Two Faces\". The two faces are not parallel which is the case "
           u"Fyrnis Link cannot process at this time. The two reference faces are ignored and the result could be "
           u"wrong."},
};

/// Lines 1 to 12 of the About text; line 13 is the add-in's own closing line.
const char16_t* const aboutLines[] = {
    u"%1",
    u"",
    u"Fyrnis is an engineering tool within Blendra\u00AE",
    u"for design and simulation of mechanical systems of rigid",
    u"bodies connected by joints and obeying Newtonian dynamics.",
    u"",
    u"Fyrnis Link provides a bridge between CAD systems",
    u"andFyrnis. The Autodesk Inventor add-in from",
    u"Fyrnis Link converts an Autodesk Inventor assembly",
    u" into an XML and associated graphics files that can be imported",
    u" as a Fyrnis model.",
    u"",
};

// Reads the whole file in binary mode, so the \r\n ending of the log line reaches the regex
// unchanged.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closing the log and unsetting its variable on both sides of each test keeps one test's log
    // file from receiving lines written in another test.
    CloseDebugLog();
    unsetenv("INVENTOR_DEBUG_FILE");
    // MissingIdFallsBackToATextAndALogLine unbinds the resource module partway through, so it is
    // bound again here for every test.
    SetResourceModule(GetAddInModule());
    owner_ = win32_testing::createTopLevelWindow(u"Inventor");
    // Every box is expected to name this window as its owner; BoxesFollowTheCaptionRules compares
    // box.owner with owner_.
    SetMessageOwnerWindow(owner_);
    win32_testing::clearJournals();
  }
  void TearDown() override {
    CloseDebugLog();
    unsetenv("INVENTOR_DEBUG_FILE");
    // The owner is cleared before the window it names is destroyed.
    SetMessageOwnerWindow(nullptr);
    DestroyWindow(owner_);
    win32_testing::clearJournals();
  }
  HWND owner_ = nullptr;
};

TEST_F(Messages, StringTableHoldsEveryTextExactly) {
  for (const Expected& expected : expectedStrings) {
    EXPECT_EQ(std::u16string(expected.text), GetResourceString(expected.id).str()) << expected.id;
  }
  std::u16string about;
  for (const char16_t* line : aboutLines) about += std::u16string(line) + u"\n";
  const std::u16string text = GetResourceString(1014).str();
  // Strictly more than about.size() + 1 means the rest holds at least one character plus its
  // newline, so the closing line cannot be empty.
  ASSERT_GT(text.size(), about.size() + 1);
  EXPECT_EQ(about, text.substr(0, about.size()));
  // The rest must be exactly one line: it ends in '\n' and has no other '\n' before that.
  const std::u16string closing = text.substr(about.size());
  EXPECT_EQ(u'\n', closing.back());
  EXPECT_EQ(std::u16string::npos, closing.substr(0, closing.size() - 1).find(u'\n')) << "one closing line";

  // The save dialog's filter: name with its trailing blank, then the pattern, then the doubled bar.
  const std::u16string filter = GetResourceString(1034).str();
  // Only the part before the first '|' is checked here, so the blank before the bar counts as part
  // of the name; the full filter was already compared through expectedStrings.
  EXPECT_EQ(u"Fyrnis Link (*.xml) ", filter.substr(0, filter.find(u'|')));
}

TEST_F(Messages, MissingIdFallsBackToATextAndALogLine) {
  // mkstemp replaces the six X's with a unique suffix and creates the file, so the log path exists
  // before the add-in writes to it.
  char path[] = "/tmp/adskbridge-log-XXXXXX";
  const int descriptor = mkstemp(path);
  ASSERT_GE(descriptor, 0);
  close(descriptor);
  // SetUp unset this variable, so the log write below goes to this file; the last argument 1
  // overwrites any existing value.
  setenv("INVENTOR_DEBUG_FILE", path, 1);
  // 1050 has no entry in the table, so the lookup returns the placeholder that names the id.
  EXPECT_EQ(u"Unknown Resource Identifier 1050", GetResourceString(1050).str());
  // Closing the log before reading the file makes sure the line is in it.
  CloseDebugLog();
  const std::string log = fileText(path);
  // regex_match must cover the whole file, so the log holds exactly one line: the source path, a
  // line number, the text and a \r\n ending.
  EXPECT_TRUE(std::regex_match(log, std::regex(
                                        "adskbridge/cli_addin/inventor2varndefines:[0-9]+: Unknown Resource "
                                        "Identifier 1050\r\n")))
      << log;
  // Without a resource module every id falls back, captions included.
  SetResourceModule(nullptr);
  // The text id and the caption id go through the same fallback, so both fields of the box carry
  // placeholders.
  ShowMessageById(1011, 1012);
  ASSERT_EQ(1u, win32_testing::messageBoxes().size());
  EXPECT_EQ(u"Unknown Resource Identifier 1011", win32_testing::messageBoxes()[0].text);
  EXPECT_EQ(u"Unknown Resource Identifier 1012", win32_testing::messageBoxes()[0].caption);
  std::remove(path);
}

TEST_F(Messages, BoxesFollowTheCaptionRules) {
  struct Case {
    const char* name;
    void (*show)();
    const char16_t* text;
    const char16_t* caption;
  };
  // The rules, as the cases show them: ShowErrorMessage uses the error caption, an empty caption
  // becomes the plain add-in name, a caption that is given is kept, and a caption id of -1 also
  // gives the plain name.
  const Case cases[] = {
      {"error", [] { ShowErrorMessage(u"Failed."); }, u"Failed.", u"Fyrnis Link Error"},
      {"empty caption", [] { ShowMessage(u"Saved.", u""); }, u"Saved.", u"Fyrnis Link"},
      {"own caption", [] { ShowMessage(u"Saved.", u"Mine"); }, u"Saved.", u"Mine"},
      {"by ids", [] { ShowMessageById(1011, 1012); },
       u"Could not start Calvora. Check your Calvora installation. Consult documentation to identify possible "
       u"causes of failure.",
       u"Fyrnis Link Error"},
      {"caption -1", [] { ShowMessageById(1017, -1); }, u"Current model must be an assembly to run this command.",
       u"Fyrnis Link"},
  };
  for (const Case& c : cases) {
    // The journals are cleared for each case, so messageBoxes()[0] is that case's box.
    win32_testing::clearJournals();
    win32_testing::queueMessageBoxAnswer(IDCANCEL);  // no answer is read back
    c.show();
    ASSERT_EQ(1u, win32_testing::messageBoxes().size()) << c.name;
    const win32_testing::MessageBoxCall& box = win32_testing::messageBoxes()[0];
    EXPECT_EQ(owner_, box.owner) << c.name;
    EXPECT_EQ(std::u16string(c.text), box.text) << c.name;
    EXPECT_EQ(std::u16string(c.caption), box.caption) << c.name;
    // Whatever the caption, each of these boxes is a plain OK box.
    EXPECT_EQ(UINT(MB_OK), box.type) << c.name;
  }
}

}  // namespace
