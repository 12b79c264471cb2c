// Version information: a VERSIONINFO statement laid out as the resource
// compiler lays it out, and read back from the module's file by
// GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW.
#include <gtest/gtest.h>
#include <windows.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "this_module.hpp"

namespace {

using win32_tests::fileOf;
using win32_tests::thisModule;

/// Bytes written down one piece at a time, so a block's layout reads as it lies in memory.
struct Bytes {
  Bytes& words(std::initializer_list<WORD> values) {
    for (WORD value : values) put(&value, sizeof value);
    return *this;
  }
  Bytes& dwords(std::initializer_list<DWORD> values) {
    for (DWORD value : values) put(&value, sizeof value);
    return *this;
  }
  /// The characters and the terminating zero.
  Bytes& text(const std::u16string& characters) {
    put(characters.c_str(), (characters.size() + 1) * sizeof(char16_t));
    return *this;
  }
  Bytes& zeros(std::size_t count) {
    data.insert(data.end(), count, 0);
    return *this;
  }
  void put(const void* from, std::size_t size) {
    const BYTE* bytes = static_cast<const BYTE*>(from);
    data.insert(data.end(), bytes, bytes + size);
  }
  std::vector<BYTE> data;
};

constexpr VERSIONINFO_STRING strings[] = {
    {u"CompanyName", u"Acme"},
    {u"FileVersion", u"2, 3, 0, 4"},
};

/// Version 2.3.0.4 of a prerelease program, product 5.0, in German and the Western code page.
constexpr VERSIONINFO_RESOURCE statement = {0x00020003, 0x00000004, 0x00050000, 0, VS_FFI_FILEFLAGSMASK,
                                            VS_FF_PRERELEASE, VOS_NT_WINDOWS32, VFT_APP, VFT2_UNKNOWN,
                                            0x0407, 1252, strings, 2};

/// The statement's block, laid out by hand: offsets in the comments, every block on a 32-bit boundary.
std::vector<BYTE> handLaidBlock() {
  Bytes b;
  b.words({320, 52, 0}).text(u"VS_VERSION_INFO").zeros(2);            // 0: header, key to 38, padding to 40
  b.dwords({0xFEEF04BD, 0x00010000, 0x00020003, 0x00000004, 0x00050000, 0, 0x3F, 0x2, 0x00040004, 0x1, 0, 0,
            0});                                                      // 40: VS_FIXEDFILEINFO, to 92
  b.words({158, 0, 1}).text(u"StringFileInfo");                       // 92: key to 128
  b.words({122, 0, 1}).text(u"040704e4");                             // 128: key to 152
  b.words({42, 5, 1}).text(u"CompanyName").zeros(2).text(u"Acme");    // 152: key to 182, value 184 to 194
  b.zeros(2);                                                         // 194: padding to 196
  b.words({54, 11, 1}).text(u"FileVersion").zeros(2).text(u"2, 3, 0, 4");  // 196: value 228 to 250
  b.zeros(2);                                                         // 250: padding to 252
  b.words({68, 0, 1}).text(u"VarFileInfo").zeros(2);                  // 252: key to 282, padding to 284
  b.words({36, 4, 0}).text(u"Translation").zeros(2).words({0x0407, 1252});  // 284: value 316 to 320
  return b.data;
}

std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

/// The text VerQueryValueW finds at the path, with its length; "<none>" when it finds nothing.
std::u16string queryText(const void* block, const char16_t* path, UINT* length = nullptr) {
  LPVOID value = nullptr;
  UINT size = 0;
  if (!VerQueryValueW(block, path, &value, &size)) return u"<none>";
  if (length) *length = size;
  return std::u16string(static_cast<const char16_t*>(value));
}

bool found(const void* block, const char16_t* path) {
  LPVOID value = nullptr;
  UINT size = 0;
  return VerQueryValueW(block, path, &value, &size) != FALSE;
}

TEST(VersionInformation, StatementIsLaidOutAsTheResourceCompilerLaysItOut) {
  const HMODULE module = thisModule();
  ASSERT_TRUE(AddVersionResource(module, &statement));
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  ASSERT_NE(nullptr, resource);
  const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
  const std::vector<BYTE> expected = handLaidBlock();
  ASSERT_EQ(expected.size(), SizeofResource(module, resource));
  EXPECT_EQ(expected, std::vector<BYTE>(data, data + expected.size()));

  EXPECT_FALSE(AddVersionResource(nullptr, &statement));
  EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
  EXPECT_FALSE(AddVersionResource(module, nullptr));
  const VERSIONINFO_STRING unnamed[] = {{nullptr, u"x"}};
  VERSIONINFO_RESOURCE withUnnamed = statement;
  withUnnamed.strings = unnamed;
  withUnnamed.stringCount = 1;
  EXPECT_FALSE(AddVersionResource(module, &withUnnamed));
  const std::u16string huge(40000, u'x');
  const VERSIONINFO_STRING tooLong[] = {{u"Comments", huge.c_str()}};
  VERSIONINFO_RESOURCE withTooLong = statement;
  withTooLong.strings = tooLong;
  withTooLong.stringCount = 1;
  EXPECT_FALSE(AddVersionResource(module, &withTooLong));
  // None of the refused statements replaced the module's resource.
  resource = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  EXPECT_EQ(expected.size(), SizeofResource(module, resource));
}

TEST(VersionInformation, FileVersionInfoIsReadBackFromTheModulesFile) {
  ASSERT_TRUE(AddVersionResource(thisModule(), &statement));
  const std::u16string path = fileOf(thisModule());
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  EXPECT_EQ(0u, handle);
  ASSERT_EQ(320u, size);
  std::vector<BYTE> info(size + 8, 0xCC);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  std::vector<BYTE> copied(info.begin(), info.begin() + size);
  EXPECT_EQ(handLaidBlock(), copied);
  EXPECT_EQ(0xCC, info[size]);  // nothing past the length asked for

  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), u"\\", &value, &length));
  ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), length);
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(DWORD(VS_FFI_SIGNATURE), fixed.dwSignature);
  EXPECT_EQ(DWORD(VS_FFI_STRUCVERSION), fixed.dwStrucVersion);
  EXPECT_EQ(0x00020003u, fixed.dwFileVersionMS);
  EXPECT_EQ(0x00000004u, fixed.dwFileVersionLS);
  EXPECT_EQ(0x00050000u, fixed.dwProductVersionMS);
  EXPECT_EQ(DWORD(VS_FF_PRERELEASE), fixed.dwFileFlags);
  EXPECT_EQ(DWORD(VOS_NT_WINDOWS32), fixed.dwFileOS);
  EXPECT_EQ(DWORD(VFT_APP), fixed.dwFileType);

  ASSERT_TRUE(VerQueryValueW(info.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(4u, length);
  WORD translation[2];
  std::memcpy(translation, value, sizeof translation);
  EXPECT_EQ(0x0407, translation[0]);
  EXPECT_EQ(1252, translation[1]);

  EXPECT_EQ(u"Acme", queryText(info.data(), u"\\StringFileInfo\\040704e4\\CompanyName", &length));
  EXPECT_EQ(5u, length);  // characters with the terminating zero
  EXPECT_EQ(u"2, 3, 0, 4", queryText(info.data(), u"\\StringFileInfo\\040704e4\\FileVersion", &length));
  EXPECT_EQ(11u, length);
  // Keys compare without regard to case.
  EXPECT_EQ(u"Acme", queryText(info.data(), u"\\stringfileinfo\\040704E4\\COMPANYNAME"));
}

TEST(VersionInformation, ValuesThatAreNotThereAreNotFound) {
  const std::vector<BYTE> info = handLaidBlock();
  const char16_t* const missing[] = {
      u"\\StringFileInfo\\040704e4\\ProductName",  // no such value
      u"\\StringFileInfo\\040904b0\\CompanyName",  // no table for that language
      u"\\VarFileInfo\\Translations",
      u"\\StringFileInfo\\040704e4\\CompanyName\\More",
  };
  for (const char16_t* path : missing) {
    SCOPED_TRACE(std::string(path, path + std::char_traits<char16_t>::length(path)));
    LPVOID value = reinterpret_cast<LPVOID>(1);
    UINT length = 9;
    EXPECT_FALSE(VerQueryValueW(info.data(), path, &value, &length));
    EXPECT_EQ(nullptr, value);
    EXPECT_EQ(0u, length);
  }
  LPVOID value = nullptr;
  UINT length = 0;
  EXPECT_FALSE(VerQueryValueW(nullptr, u"\\", &value, &length));
  EXPECT_FALSE(VerQueryValueW(info.data(), nullptr, &value, &length));
  EXPECT_FALSE(VerQueryValueW(info.data(), u"\\", nullptr, &length));
  EXPECT_FALSE(VerQueryValueW(info.data(), u"\\", &value, nullptr));

  // A block of another kind is no version information.
  Bytes other;
  other.words({40, 0, 1}).text(u"StringFileInfo");
  EXPECT_FALSE(VerQueryValueW(other.data.data(), u"\\", &value, &length));
  // A child that claims more than its parent holds is not read, nor anything after it.
  std::vector<BYTE> overlong = handLaidBlock();
  overlong[252] = 0xFF;  // VarFileInfo's length: 255 bytes, past the root's end
  EXPECT_FALSE(found(overlong.data(), u"\\VarFileInfo\\Translation"));
  EXPECT_TRUE(found(overlong.data(), u"\\StringFileInfo\\040704e4\\FileVersion"));
}

TEST(VersionInformation, ShortBufferGetsTheInformationCutToItsSize) {
  ASSERT_TRUE(AddVersionResource(thisModule(), &statement));
  const std::u16string path = fileOf(thisModule());
  struct Case {
    DWORD length;
    bool fixedFound;
    bool companyFound;
    bool translationFound;
  };
  const Case cases[] = {
      {252, true, true, false},   // up to VarFileInfo
      {200, true, false, false},  // inside the string table
      {60, false, false, false},  // inside the fixed part
  };
  for (const Case& c : cases) {
    std::vector<BYTE> info(c.length);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, c.length, info.data())) << c.length;
    WORD rootLength = 0;
    std::memcpy(&rootLength, info.data(), sizeof rootLength);
    EXPECT_EQ(c.length, rootLength);
    EXPECT_EQ(c.fixedFound, found(info.data(), u"\\")) << c.length;
    EXPECT_EQ(c.companyFound, found(info.data(), u"\\StringFileInfo\\040704e4\\CompanyName")) << c.length;
    EXPECT_EQ(c.translationFound, found(info.data(), u"\\VarFileInfo\\Translation")) << c.length;
  }
}

TEST(VersionInformation, FilesWithoutVersionInformationAnswerWhy) {
  // A module the process loaded that carries no version resource: the stand-in's own library.
  Dl_info library{};
  ASSERT_NE(0, dladdr(dlsym(RTLD_DEFAULT, "GetFileVersionInfoW"), &library));
  char resolved[4096];
  ASSERT_NE(nullptr, realpath(library.dli_fname, resolved));
  const std::u16string libraryPath = wide(resolved);
  ASSERT_EQ(std::u16string::npos, libraryPath.find(u"platform_win32_version"));

  char scratch[] = "/tmp/win32-version-XXXXXX";
  const int descriptor = mkstemp(scratch);
  ASSERT_NE(-1, descriptor);
  close(descriptor);
  const std::u16string plainFile = wide(scratch);

  struct Case {
    std::u16string file;
    DWORD error;
  };
  const Case cases[] = {
      {u"/no/such/folder/module.dll", ERROR_FILE_NOT_FOUND},
      {u"", ERROR_FILE_NOT_FOUND},
      {plainFile, ERROR_RESOURCE_DATA_NOT_FOUND},
      {libraryPath, ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    DWORD handle = 7;
    SetLastError(0);
    EXPECT_EQ(0u, GetFileVersionInfoSizeW(c.file.c_str(), &handle));
    EXPECT_EQ(c.error, GetLastError());
    EXPECT_EQ(0u, handle);
    BYTE data[16] = {};
    SetLastError(0);
    EXPECT_FALSE(GetFileVersionInfoW(c.file.c_str(), 0, sizeof data, data));
    EXPECT_EQ(c.error, GetLastError());
  }
  std::remove(scratch);

  EXPECT_EQ(0u, GetFileVersionInfoSizeW(nullptr, nullptr));
  EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
  ASSERT_TRUE(AddVersionResource(thisModule(), &statement));
  EXPECT_FALSE(GetFileVersionInfoW(fileOf(thisModule()).c_str(), 0, 320, nullptr));
  EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
}

}  // namespace
