/*
 * Tests the emulated C runtime that maps Windows drive paths onto a scratch folder: path mapping,
 * text and binary file modes with a journal of openings, CrtOutputFileStream, access checks with
 * per-path overrides, path splitting, and date and time strings read from a set clock. Each test
 * gets a fresh folder from mkdtemp, installed as the drive root with C/out already made; teardown
 * resets faults, clears the journals, unsets the root and deletes the folder. bytesOf reads files
 * by their Linux path, so tests compare the exact bytes on disk rather than what the emulation
 * returns.
 */
#include <gtest/gtest.h>
#include <wincrt.h>
#include <win32_testing/controls.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

/// A fresh scratch folder that stands for the drives.
class CRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so pattern holds the created folder's name afterwards.
    char pattern[] = "/tmp/win32-crt-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
    win32_testing::setDriveRoot(root_);
    // mkdir -p makes both C and C/out, so paths on drive C start with an existing output folder.
    ASSERT_EQ(0, std::system(("mkdir -p " + root_ + "/C/out").c_str()));
  }
  void TearDown() override {
    win32_testing::resetFaults();
    win32_testing::clearJournals();
    win32_testing::setDriveRoot("");
    // The exit status is not checked; removal runs after the root has been unset.
    std::system(("rm -rf " + root_).c_str());
  }
  // Opened in binary so line endings come back exactly as stored.
  std::string bytesOf(const std::string& linuxPath) {
    std::ifstream in(linuxPath, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::string root_;
};

TEST_F(CRuntime, WindowsPathsMapOntoTheDriveFolder) {
  struct Case {
    const char* windowsPath;
    const char* underRoot;
  };
  // The drive letter becomes an upper-case folder under the root, either separator and doubled
  // ones collapse to single slashes, a trailing separator is dropped, and a rooted path with no
  // drive lands on C.
  const Case cases[] = {
      {"C:\\out\\model.xml", "/C/out/model.xml"},
      {"c:\\out\\\\model.xml", "/C/out/model.xml"},  // doubled separators and a lower-case drive
      {"D:/data/a.stl", "/D/data/a.stl"},
      {"C:\\out\\", "/C/out"},
      {"\\rooted\\file", "/C/rooted/file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(root_ + c.underRoot, win32_testing::mapPath(c.windowsPath)) << c.windowsPath;
  }
  // A path already starting with '/' is left alone, and a relative one only has its separators
  // turned, with no root added.
  EXPECT_EQ("/tmp/as/is", win32_testing::mapPath("/tmp/as/is"));
  EXPECT_EQ("relative/file.txt", win32_testing::mapPath("relative\\file.txt"));
}

TEST_F(CRuntime, TextModeWritesCrLfAndReadsItBackAsLf) {
  // Mode "w" without b is text mode, so each \n is stored as \r\n; the doubled separator stays in
  // the journal but not in the mapped path.
  FILE* out = _fsopen("C:\\out\\\\log.txt", "w", _SH_DENYNO);
  ASSERT_NE(nullptr, out);
  std::fputs("first\nsecond\n", out);
  std::fclose(out);
  EXPECT_EQ("first\r\nsecond\r\n", bytesOf(root_ + "/C/out/log.txt"));

  FILE* in = _fsopen("C:\\out\\log.txt", "rt", _SH_DENYNO);
  ASSERT_NE(nullptr, in);
  char buffer[64] = {};
  // Text-mode reading turns each \r\n back into \n, so 13 characters arrive from the 15 bytes on
  // disk; the buffer is zeroed and read one short so STREQ finds a terminator.
  EXPECT_EQ(13u, std::fread(buffer, 1, sizeof buffer - 1, in));
  EXPECT_STREQ("first\nsecond\n", buffer);
  std::fclose(in);

  FILE* binary = _fsopen("C:\\out\\raw.bin", "wb", _SH_DENYWR);
  ASSERT_NE(nullptr, binary);
  // Binary mode writes the newline unchanged.
  std::fputs("a\nb", binary);
  std::fclose(binary);
  EXPECT_EQ("a\nb", bytesOf(root_ + "/C/out/raw.bin"));

  // Each _fsopen is journaled in order with the path as given, its mapped path and the share flag.
  ASSERT_EQ(3u, win32_testing::fileOpenings().size());
  EXPECT_EQ("C:\\out\\\\log.txt", win32_testing::fileOpenings()[0].path);
  EXPECT_EQ(root_ + "/C/out/log.txt", win32_testing::fileOpenings()[0].mappedPath);
  EXPECT_EQ(_SH_DENYNO, win32_testing::fileOpenings()[0].shareFlag);
  EXPECT_EQ(_SH_DENYWR, win32_testing::fileOpenings()[2].shareFlag);
}

TEST_F(CRuntime, OutputFileStreamEndsLinesWithCrLfAndTruncates) {
  {
    CrtOutputFileStream log("C:\\out\\debug.log", std::ios::out, _SH_DENYNO);
    ASSERT_TRUE(log.is_open());
    // Each std::endl writes \n, which the stream stores as \r\n.
    log << "one" << std::endl << "two" << std::endl;
  }
  {
    // Opening with std::ios::out again truncates, so only the new line remains.
    CrtOutputFileStream log("C:\\out\\debug.log", std::ios::out, _SH_DENYNO);
    log << "three" << std::endl;
    // Flushed by endl: readable while the stream is still open.
    EXPECT_EQ("three\r\n", bytesOf(root_ + "/C/out/debug.log"));
  }
  // Drive Q has no folder under the root, so opening fails and later writes only set the fail
  // state.
  CrtOutputFileStream missing("Q:\\nowhere\\debug.log", std::ios::out, _SH_DENYNO);
  EXPECT_FALSE(missing.is_open());
  missing << "lost" << std::endl;
  EXPECT_TRUE(missing.fail());
}

TEST_F(CRuntime, AccessFollowsTheDiskAndTheTestsOverrides) {
  // Mode 0 tests existence, 2 write access and 6 both; a trailing separator still names the
  // folder.
  EXPECT_EQ(0, _waccess(u"C:\\out", 0));
  EXPECT_EQ(0, _waccess(u"C:\\out\\", 2));
  EXPECT_EQ(-1, _waccess(u"C:\\absent", 0));
  EXPECT_EQ(ENOENT, errno);

  // The override reaches the folder and paths below it: existence still holds, but write access
  // and creating a file inside both fail with EACCES.
  win32_testing::setPathAccess("C:\\out", win32_testing::PathAccess::ReadOnly);
  EXPECT_EQ(0, _waccess(u"C:\\out", 0));
  EXPECT_EQ(-1, _waccess(u"C:\\out", 2));
  EXPECT_EQ(EACCES, errno);
  EXPECT_EQ(nullptr, _fsopen("C:\\out\\new.txt", "w", _SH_DENYNO));
  EXPECT_EQ(EACCES, errno);

  // Missing makes the folder and anything under it report ENOENT, through the narrow _access as
  // well as _fsopen.
  win32_testing::setPathAccess("C:\\out", win32_testing::PathAccess::Missing);
  EXPECT_EQ(-1, _access("C:\\out", 0));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_EQ(nullptr, _fsopen("C:\\out\\new.txt", "w", _SH_DENYNO));
  EXPECT_EQ(ENOENT, errno);

  // AsOnDisk goes back to the real folder, so read and write access succeed again.
  win32_testing::setPathAccess("C:\\out", win32_testing::PathAccess::AsOnDisk);
  EXPECT_EQ(0, _waccess(u"C:\\out", 6));
}

TEST_F(CRuntime, SplitPathFollowsWindowsRules) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
  };
  // Only the last dot after the last separator starts the extension, so dots in folders are
  // ignored and a leading-dot name is all extension; dir keeps mixed separators as written, and a
  // drive with no separator gives an empty dir.
  const Case cases[] = {
      {"C:\\models\\Wheel.iam", "C:", "\\models\\", "Wheel", ".iam"},
      {"C:\\a.b\\c", "C:", "\\a.b\\", "c", ""},
      {"D:/mixed\\seps/x.tar.gz", "D:", "/mixed\\seps/", "x.tar", ".gz"},
      {"name.xml", "", "", "name", ".xml"},
      {"C:file", "C:", "", "file", ""},
      {"\\dir\\.hidden", "", "\\dir\\", "", ".hidden"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(c.path, drive, dir, fname, ext);
    EXPECT_STREQ(c.drive, drive) << c.path;
    EXPECT_STREQ(c.dir, dir) << c.path;
    EXPECT_STREQ(c.fname, fname) << c.path;
    EXPECT_STREQ(c.ext, ext) << c.path;
    char drive2[_MAX_DRIVE], dir2[_MAX_DIR], fname2[_MAX_FNAME], ext2[_MAX_EXT];
    // The checked variant must return 0 and agree on dir and extension.
    EXPECT_EQ(0, _splitpath_s(c.path, drive2, sizeof drive2, dir2, sizeof dir2, fname2, sizeof fname2, ext2,
                              sizeof ext2));
    EXPECT_STREQ(c.dir, dir2) << c.path;
    EXPECT_STREQ(c.ext, ext2) << c.path;
  }
  char fname[_MAX_FNAME] = "x", ext[4] = "x";
  // Null outputs are skipped, so only the file name is written.
  _splitpath("C:\\d\\only.name", nullptr, nullptr, fname, nullptr);
  EXPECT_STREQ("only", fname);
  // The extension ".long" needs 6 bytes but ext holds 4, so ERANGE is returned and the outputs are
  // emptied, overwriting the earlier name.
  EXPECT_EQ(ERANGE, _splitpath_s("C:\\d\\f.long", nullptr, 0, nullptr, 0, fname, sizeof fname, ext, sizeof ext));
  EXPECT_STREQ("", fname);
  EXPECT_STREQ("", ext);
  // A null path is EINVAL.
  EXPECT_EQ(EINVAL, _splitpath_s(nullptr, nullptr, 0, nullptr, 0, fname, sizeof fname, nullptr, 0));
  // A null drive buffer with a nonzero size is also EINVAL.
  EXPECT_EQ(EINVAL, _splitpath_s("a", nullptr, 3, nullptr, 0, nullptr, 0, nullptr, 0));
}

TEST_F(CRuntime, DateAndTimeTextsReadTheFixedClock) {
  std::tm local = {};
  local.tm_year = 2026 - 1900;
  // tm_mon counts from 0, so 2 prints as month 03; tm_year counts from 1900 and prints as two
  // digits.
  local.tm_mon = 2;
  local.tm_mday = 7;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 3;
  win32_testing::setLocalTime(local);
  _tzset();
  // Each text is 8 characters, so 9 bytes hold it with its terminator.
  char date[9], time[9];
  EXPECT_STREQ("03/07/26", _strdate(date));
  EXPECT_STREQ("09:05:03", _strtime(time));
}

}  // namespace
