// The add-in module's version information, read from its file as Windows
// reads it: through the translation it names.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "inventor2varndefines.h"

namespace {

/// The version information of the add-in module's file.
std::vector<BYTE> moduleVersionInfo() {
  // A return equal to the buffer size means the path was cut short, so both that and 0 give an
  // empty result.
  WCHAR path[4096];
  const DWORD length = GetModuleFileNameW(GetAddInModule(), path, 4096);
  if (length == 0 || length >= 4096) return {};
  // Set to 1 so a call that leaves it unchanged is rejected; the size call is expected to set it
  // to 0.
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (size == 0 || handle != 0) return {};
  std::vector<BYTE> info(size);
  // Callers treat an empty vector as failure and assert on it.
  if (!GetFileVersionInfoW(path, handle, size, info.data())) return {};
  return info;
}

TEST(VersionResource, IsResourceOneOfTheModulesVersionType) {
  EXPECT_NE(nullptr, FindResourceW(GetAddInModule(), MAKEINTRESOURCEW(1), RT_VERSION));
}

TEST(VersionResource, FixedPartNamesVersionOneZeroZeroOneOfADll) {
  const std::vector<BYTE> info = moduleVersionInfo();
  ASSERT_FALSE(info.empty());
  LPVOID value = nullptr;
  UINT length = 0;
  // The root path yields the fixed-size VS_FIXEDFILEINFO block.
  ASSERT_TRUE(VerQueryValueW(info.data(), u"\\", &value, &length));
  ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), length);
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(DWORD(VS_FFI_SIGNATURE), fixed.dwSignature);
  EXPECT_EQ(0x00010000u, fixed.dwFileVersionMS);
  EXPECT_EQ(0x00000001u, fixed.dwFileVersionLS);
  EXPECT_EQ(0x00010000u, fixed.dwProductVersionMS);
  EXPECT_EQ(0x00000001u, fixed.dwProductVersionLS);
  EXPECT_EQ(DWORD(VFT_DLL), fixed.dwFileType);
}

TEST(VersionResource, TextsAreFoundThroughTheTranslation) {
  const std::vector<BYTE> info = moduleVersionInfo();
  ASSERT_FALSE(info.empty());
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(4u, length);  // one language and code page
  WORD translation[2];
  std::memcpy(translation, value, sizeof translation);
  // 0x0409 is the US English language id and 1200 the UTF-16 code page.
  EXPECT_EQ(0x0409, translation[0]);
  EXPECT_EQ(1200, translation[1]);

  // The string table is found by the key the translation gives, as a reader of the file looks it up.
  char table[9];
  // Four hex digits each: 0x0409 and 1200 (0x04b0) give 040904b0, the string table's name; nine
  // bytes hold the eight digits and the terminator.
  std::snprintf(table, sizeof table, "%04x%04x", unsigned(translation[0]), unsigned(translation[1]));
  ASSERT_STREQ("040904b0", table);
  struct Case {
    const char16_t* name;
    const char16_t* text;
  };
  const Case cases[] = {
      {u"FileDescription", u"adskbridge Module"},
      {u"FileVersion", u"1, 0, 0, 1"},
      {u"InternalName", u"adskbridge"},
      {u"OriginalFilename", u"adskbridge.dll"},
      {u"ProductName", u"adskbridge Module"},
      {u"ProductVersion", u"1, 0, 0, 1"},
  };
  for (const Case& c : cases) {
    // Only the eight digits are taken, leaving out the terminator.
    const std::u16string path = u"\\StringFileInfo\\" + std::u16string(table, table + 8) + u"\\" + c.name;
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    value = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), path.c_str(), &value, &length));
    const std::u16string text(c.text);
    // value points at zero-terminated UTF-16 text.
    EXPECT_EQ(text, std::u16string(static_cast<const char16_t*>(value)));
    EXPECT_EQ(text.size() + 1, length);  // with the terminating zero
  }
}

}  // namespace
