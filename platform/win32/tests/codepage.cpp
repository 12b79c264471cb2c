/*
 * Tests the emulated Windows text conversions between narrow code pages and UTF-16: round trips
 * under a chosen process ANSI page, replacement of invalid input, terminator counting, error codes
 * for calls outside the contract, default characters and an injected failure. The two helpers use
 * the API's two-pass form, asking for the length with a null buffer and then converting into a
 * string of exactly that size. The fixture's teardown resets injected faults, including the
 * failure switched on by the last test.
 */
#include <gtest/gtest.h>
#include <win32_testing/controls.hpp>

#include <string>

namespace {

std::u16string narrowToWide(UINT codePage, const std::string& text, DWORD flags = 0) {
  // The first pass, with a null buffer and size 0, returns only the needed count of UTF-16 units;
  // the explicit length int(text.size()) means no terminator is read or counted.
  const int size = MultiByteToWideChar(codePage, flags, text.data(), int(text.size()), nullptr, 0);
  std::u16string out(std::size_t(size), u'\0');
  // A zero count means empty input or a failed query; the second call is skipped because a zero
  // output size would only ask for the length again.
  if (size) {
    EXPECT_EQ(size, MultiByteToWideChar(codePage, flags, text.data(), int(text.size()), &out[0], size));
  }
  return out;
}

// Same two-pass scheme from UTF-16 to narrow; usedDefault, when given, reports whether an
// unmappable character was replaced.
std::string wideToNarrow(UINT codePage, const std::u16string& text, BOOL* usedDefault = nullptr) {
  const int size =
      WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, usedDefault);
  std::string out(std::size_t(size), '\0');
  if (size) {
    EXPECT_EQ(size, WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), &out[0], size, nullptr,
                                        usedDefault));
  }
  return out;
}

class CodePage : public ::testing::Test {
 protected:
  void TearDown() override { win32_testing::resetFaults(); }
};

// One round-trip row: ansiPage is installed as the process ANSI page, asked is the page passed to
// both conversions, and narrow and wide must convert exactly into each other.
struct Conversion {
  UINT ansiPage;
  UINT asked;
  std::string narrow;
  std::u16string wide;
};

TEST_F(CodePage, NarrowAndWideTextsConvertBothWaysInEachPage) {
  // CP_THREAD_ACP and CP_ACP rows must resolve to the installed page, while the last row asks
  // CP_UTF8 under page 1252 and so checks that an explicit page wins; the 1252 rows also cover
  // bytes in 0x80..0x9F, where 0x81 maps to U+0081.
  const Conversion cases[] = {
      {CP_UTF8, CP_THREAD_ACP, "doc varnlink", u"doc varnlink"},
      {CP_UTF8, CP_THREAD_ACP, "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC", u"Gr\u00F6\u00DFe \u20AC"},
      {CP_UTF8, CP_ACP, "\xF0\x9F\x94\xA7", u"\U0001F527"},
      {1252, CP_THREAD_ACP, "Gr\xF6\xDF" "e \x80", u"Gr\u00F6\u00DFe \u20AC"},
      {1252, CP_ACP, "\x8A\x9F\x81", u"\u0160\u0178\u0081"},
      {1252, CP_UTF8, "\xC3\xA9", u"\u00E9"},
  };
  for (const Conversion& c : cases) {
    // Installed per row, so each iteration converts under its own page.
    win32_testing::ScopedAnsiCodePage page(c.ansiPage);
    EXPECT_EQ(c.wide, narrowToWide(c.asked, c.narrow)) << c.narrow;
    EXPECT_EQ(c.narrow, wideToNarrow(c.asked, c.wide)) << c.narrow;
  }
}

TEST_F(CodePage, InvalidUtf8BecomesReplacementUnlessStrict) {
  // 0xC3 starts a two-byte sequence but 'b' is no continuation byte, so only the lead becomes
  // U+FFFD and 'b' is kept.
  EXPECT_EQ(u"a\uFFFDb", narrowToWide(CP_UTF8, "a\xC3" "b"));
  EXPECT_EQ(u"\uFFFD\uFFFD", narrowToWide(CP_UTF8, "\xED\xA0"));  // lead of a surrogate, then a stray byte
  const char text[] = "a\xFF";
  // With MB_ERR_INVALID_CHARS the bad byte makes the call return 0 instead of being replaced;
  // length 2 leaves the array's terminator out.
  EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, 2, nullptr, 0));
  EXPECT_EQ(DWORD(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
}

TEST_F(CodePage, TerminatedInputCountsItsTerminator) {
  WCHAR buffer[8];
  // Length -1 reads up to the terminator, which is converted and counted too: three characters
  // give 4.
  EXPECT_EQ(4, MultiByteToWideChar(CP_THREAD_ACP, 0, "a=2", -1, buffer, 8));
  EXPECT_EQ(std::u16string(u"a=2"), std::u16string(buffer));
}

TEST_F(CodePage, CallsOutsideTheContractFailWithTheirError) {
  WCHAR buffer[2];
  struct Case {
    // A lambda without captures converts to this plain function pointer, so each row takes the
    // shared buffer as an argument.
    int (*call)(WCHAR* buffer);
    DWORD error;
  };
  const Case cases[] = {
      {[](WCHAR* b) { return MultiByteToWideChar(CP_UTF8, 0, "abc", 3, b, 2); }, ERROR_INSUFFICIENT_BUFFER},
      {[](WCHAR*) { return MultiByteToWideChar(CP_UTF8, 0, "abc", 0, nullptr, 0); }, ERROR_INVALID_PARAMETER},
      {[](WCHAR*) { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, nullptr, 0); }, ERROR_INVALID_PARAMETER},
      {[](WCHAR*) { return MultiByteToWideChar(437, 0, "abc", 3, nullptr, 0); }, ERROR_INVALID_PARAMETER},
      {[](WCHAR*) { return MultiByteToWideChar(CP_UTF8, 0x1, "abc", 3, nullptr, 0); }, ERROR_INVALID_FLAGS},
      {[](WCHAR*) { return WideCharToMultiByte(CP_UTF8, 0, u"abc", 3, nullptr, 0, "?", nullptr); },
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Cleared first so an error left by an earlier row cannot satisfy the check.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, c.call(buffer));
    EXPECT_EQ(c.error, GetLastError());
  }
}

TEST_F(CodePage, UnmappableCharacterUsesDefaultInWindows1252) {
  BOOL usedDefault = FALSE;
  // U+0100 has no 1252 byte, so it becomes '?' and usedDefault is set.
  EXPECT_EQ("a?", wideToNarrow(1252, u"a\u0100", &usedDefault));
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ("\xEF\xBF\xBD", wideToNarrow(CP_UTF8, u"\xD800"));  // unpaired surrogate
}

TEST_F(CodePage, InjectedFailureFailsTheConversion) {
  win32_testing::setMultiByteToWideCharFails(true);
  EXPECT_EQ(0, MultiByteToWideChar(CP_THREAD_ACP, 0, "a", 1, nullptr, 0));
}

}  // namespace
