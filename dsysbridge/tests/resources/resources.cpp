// The string table and the conversions of host texts.

#include <gtest/gtest.h>

#include <dsysbridge/resources.hpp>
#include <win32_testing/controls.hpp>

namespace {

TEST(Resources, StringTableTextsAndTheTextOfAMissingId) {
  EXPECT_EQ("Only assembly document can be exported.", LoadResourceString(17777));
  EXPECT_EQ("Fyrnis Link (*.xml) |*.xml||", LoadResourceString(17778));
  EXPECT_EQ("These errors have also been written to the file: ", LoadResourceString(17786));
  EXPECT_EQ("Unknown Resource Identifier 17787", LoadResourceString(17787));
}

TEST(Resources, HostTextsNarrowToTheAnsiCodePageWhateverTheirLength) {
  EXPECT_EQ("", BstrToString(nullptr));
  // Three bytes a character in UTF-8: more than two bytes per character must still fit.
  const std::string gears = "\xE6\xAD\xAF\xE8\xBB\x8A-1";
  BSTR text = StringToBstr(gears);
  EXPECT_EQ(4u, SysStringLen(text));
  EXPECT_EQ(gears, BstrToString(text));
  SysFreeString(text);

  win32_testing::ScopedAnsiCodePage westernEurope(1252);
  BSTR wide = SysAllocString(u"M\u00FCller");
  EXPECT_EQ("M\xFCller", BstrToString(wide));
  SysFreeString(wide);
}

}  // namespace
