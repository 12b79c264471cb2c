/*
 * Tests the debug log that INVENTOR_DEBUG_LOG and INVENTOR_LOG_AND_THROW write into, whose file is
 * named by the INVENTOR_DEBUG_FILE variable. The variable is read on first use and again only
 * after CloseDebugLog; GetDebugLog gives the open stream, or null while the variable is unset.
 * Each line is expected as the source path without extension, the line of the call, the message
 * and CRLF. The fixture closes the log and unsets the variable before and after every test, so no
 * test inherits another's open file or remembered decision.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <win32_testing/controls.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <wincrt.h>

#include "inventor2varndefines.h"

namespace {

// Reads in binary so the CR of each CRLF survives for comparison; a missing file gives an empty
// string.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

/// A scratch folder for the log file; the variable unset and the log closed around each test.
class DebugLog : public ::testing::Test {
 protected:
  // CloseDebugLog comes first so a log opened, or an unset variable remembered, by an earlier test
  // is dropped before this test sets the variable.
  void SetUp() override {
    CloseDebugLog();
    unsetenv("INVENTOR_DEBUG_FILE");
    // mkdtemp fills in the X's in place, so the array must be writable; afterwards it holds the
    // new folder's name.
    char pattern[] = "/tmp/adskbridge-debuglog-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder_ = pattern;
    path_ = folder_ + "/debug.log";
  }
  void TearDown() override {
    CloseDebugLog();
    unsetenv("INVENTOR_DEBUG_FILE");
    // Removes both log names a test may create before the folder, because rmdir only removes an
    // empty folder.
    std::remove(path_.c_str());
    std::remove((folder_ + "/other.log").c_str());
    rmdir(folder_.c_str());
  }
  std::string folder_;
  std::string path_;
};

TEST_F(DebugLog, UnsetVariableWritesNoFileAndBuildsNoMessage) {
  int built = 0;
  auto message = [&built] {
    ++built;
    return std::string("  get_ActiveDocument failed.");
  };
  // The message expression is evaluated only when a log is open, which the counter shows by
  // staying at zero.
  INVENTOR_DEBUG_LOG(message());
  EXPECT_EQ(nullptr, GetDebugLog());
  EXPECT_EQ(0, built);
  // The variable set now is not seen while the cell lives.
  setenv("INVENTOR_DEBUG_FILE", path_.c_str(), 1);
  INVENTOR_DEBUG_LOG(message());
  // The earlier unset decision holds until CloseDebugLog, so no file appears and the message is
  // still not built.
  EXPECT_FALSE(exists(path_));
  EXPECT_EQ(0, built);
}

TEST_F(DebugLog, LineNamesTheSourceAndLineAndEndsWithCrLf) {
  setenv("INVENTOR_DEBUG_FILE", path_.c_str(), 1);
  // The expected number is that of the first log call one line below; the next two calls follow
  // it.
  const int line = __LINE__ + 1;
  INVENTOR_DEBUG_LOG("  get_ActiveDocument failed.");
  INVENTOR_DEBUG_LOG(std::string("caught: no file"));
  INVENTOR_DEBUG_LOG(u"  wide \u00e9 text");
  const std::string expected = "adskbridge/tests/debug_log:" + std::to_string(line) +
                               ":   get_ActiveDocument failed.\r\n" + "adskbridge/tests/debug_log:" +
                               std::to_string(line + 1) + ": caught: no file\r\n" + "adskbridge/tests/debug_log:" +
                               std::to_string(line + 2) + ":   wide \xc3\xa9 text\r\n";
  // Each line is flushed: readable while the log is open.
  EXPECT_EQ(expected, fileText(path_));
  // Opened for output only, in text mode, letting others read and write the file meanwhile.
  ASSERT_FALSE(win32_testing::fileOpenings().empty());
  // The last recorded opening is the log's own: its path, its mode and its sharing flag.
  EXPECT_EQ(path_, win32_testing::fileOpenings().back().path);
  EXPECT_EQ("wt", win32_testing::fileOpenings().back().mode);
  EXPECT_EQ(_SH_DENYNO, win32_testing::fileOpenings().back().shareFlag);
}

TEST_F(DebugLog, WideMessagesAreNarrowedToTheThreadCodePage) {
  setenv("INVENTOR_DEBUG_FILE", path_.c_str(), 1);
  {
    // Inside this scope the thread code page is 1252, so the accented character is written as one
    // byte; the call after the scope is expected in the two-byte form.
    win32_testing::ScopedAnsiCodePage westernEurope(1252);
    INVENTOR_DEBUG_LOG(u"  caf\u00e9");
  }
  INVENTOR_DEBUG_LOG(u"  caf\u00e9");
  const std::string text = fileText(path_);
  EXPECT_NE(std::string::npos, text.find(":   caf\xe9\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find(":   caf\xc3\xa9\r\n")) << text;
}

TEST_F(DebugLog, ReopeningAfterACloseTruncatesAndRereadsTheVariable) {
  setenv("INVENTOR_DEBUG_FILE", path_.c_str(), 1);
  INVENTOR_DEBUG_LOG("first");
  INVENTOR_DEBUG_LOG("second");
  // The first close flushes and ends the file; the second finds nothing open.
  CloseDebugLog();
  CloseDebugLog();  // closing twice is harmless
  EXPECT_NE(std::string::npos, fileText(path_).find("second"));
  // The first call after a close reads the variable again and opens the file anew, truncating it,
  // so "first" is gone.
  INVENTOR_DEBUG_LOG("third");
  std::string text = fileText(path_);
  EXPECT_EQ(std::string::npos, text.find("first"));
  EXPECT_NE(std::string::npos, text.find(": third\r\n"));

  const std::string other = folder_ + "/other.log";
  setenv("INVENTOR_DEBUG_FILE", other.c_str(), 1);
  INVENTOR_DEBUG_LOG("fourth");  // the open log keeps its file
  EXPECT_NE(std::string::npos, fileText(path_).find("fourth"));
  EXPECT_FALSE(exists(other));
  CloseDebugLog();
  // Only after this close is the changed variable seen, so "fifth" lands in other.log.
  INVENTOR_DEBUG_LOG("fifth");
  EXPECT_NE(std::string::npos, fileText(other).find("fifth"));
  CloseDebugLog();
  unsetenv("INVENTOR_DEBUG_FILE");
  // With the variable unset, a fresh lookup yields no stream.
  EXPECT_EQ(nullptr, GetDebugLog());
}

TEST_F(DebugLog, FailureTextIsLoggedThenThrown) {
  setenv("INVENTOR_DEBUG_FILE", path_.c_str(), 1);
  // The throwing macro sits two lines below, inside the try.
  const int line = __LINE__ + 2;
  try {
    INVENTOR_LOG_AND_THROW("  get_ActiveDocument failed.");
  } catch (const std::string& text) {
    EXPECT_EQ("  get_ActiveDocument failed.", text);
  }
  EXPECT_EQ("adskbridge/tests/debug_log:" + std::to_string(line) + ":   get_ActiveDocument failed.\r\n",
            fileText(path_));
  CloseDebugLog();
  unsetenv("INVENTOR_DEBUG_FILE");
  // With no log open the text is still thrown.
  EXPECT_THROW(INVENTOR_LOG_AND_THROW("  Invert failed."), std::string);
}

TEST_F(DebugLog, UnopenableFileLosesLinesQuietly) {
  setenv("INVENTOR_DEBUG_FILE", (folder_ + "/missing/debug.log").c_str(), 1);
  // A path whose folder does not exist still yields a stream, left in a failed state, so lines are
  // lost without an exception.
  std::ostream* log = GetDebugLog();
  ASSERT_NE(nullptr, log);
  INVENTOR_DEBUG_LOG("lost");
  EXPECT_TRUE(log->fail());
}

}  // namespace
