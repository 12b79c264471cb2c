// The string table, the error dialog's template and the conversions of host
// texts.

#include <gtest/gtest.h>

#include <dsysbridge/resources.hpp>
#include <win32_testing/controls.hpp>

#include <cctype>
#include <string>
#include <vector>

#include "resources/string_texts.hpp"

namespace {

// Every row of stringTexts is loaded by its id and compared with its text, and the id is printed
// on a mismatch.
TEST(Resources, StringTableHoldsEachTextAsTheUserReadsIt) {
  for (const StringText& row : stringTexts) EXPECT_EQ(row.text, LoadResourceString(row.id)) << row.id;
}

// A null text converts to the empty string, because the length passed is then 0.
std::string Utf8(LPCWSTR text) { return win32_testing::toUtf8(text, text ? std::size_t(lstrlenW(text)) : 0); }

std::string Lower(std::string text) {
  // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative values,
  // which it does not accept.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(Resources, ErrorDialogTemplateReadBackFromTheModule) {
  // ASSERT_NE stops the test if the template is missing, since every later line reads through
  // dialog.
  const DLG_RESOURCE* dialog = FindDialogResource(AddinResourceModule(), 14585);
  ASSERT_NE(nullptr, dialog);
  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS.
  EXPECT_EQ(DWORD(0x80C800C8), dialog->style);
  // Position and size are in dialog units and are compared as one vector, so a failure prints all
  // four.
  EXPECT_EQ((std::vector<short>{0, 0, 378, 318}), (std::vector<short>{dialog->x, dialog->y, dialog->cx, dialog->cy}));
  EXPECT_EQ("Dialog", Utf8(dialog->title));
  EXPECT_EQ("MS Shell Dlg", Utf8(dialog->fontName));
  EXPECT_EQ(8, dialog->pointSize);

  const struct {
    int id;
    const char* windowClass;  // window classes compare without regard to letter case
    const char* text;
    short x, y, cx, cy;
    DWORD style;
  } controls[] = {
      {1, "button", "OK", 262, 297, 50, 14, 0x50010001},
      {1001, "richedit20a", "", 7, 70, 364, 224, 0x50B11884},
      {1002, "richedit20a", "", 7, 7, 364, 63, 0x50010804},
      {1003, "button", "Help", 321, 297, 50, 14, 0x50010000},
  };
  // The row count must equal itemCount before controls[i] is indexed alongside the dialog's items.
  ASSERT_EQ(sizeof controls / sizeof controls[0], std::size_t(dialog->itemCount));
  for (std::size_t i = 0; i < dialog->itemCount; ++i) {
    const DLGITEM_RESOURCE& item = dialog->items[i];
    SCOPED_TRACE(controls[i].id);
    EXPECT_EQ(controls[i].id, item.id);
    EXPECT_EQ(controls[i].windowClass, Lower(Utf8(item.windowClass)));
    EXPECT_EQ(controls[i].text, Utf8(item.text));
    EXPECT_EQ((std::vector<short>{controls[i].x, controls[i].y, controls[i].cx, controls[i].cy}),
              (std::vector<short>{item.x, item.y, item.cx, item.cy}));
    EXPECT_EQ(controls[i].style, item.style);
  }
}

TEST(Resources, HostTextsNarrowToTheAnsiCodePageWhateverTheirLength) {
  EXPECT_EQ("", BstrToString(nullptr));
  // Three bytes a character in UTF-8: more than two bytes per character must still fit.
  const std::string gears = "\xE6\xAD\xAF\xE8\xBB\x8A-1";
  BSTR text = StringToBstr(gears);
  // SysStringLen counts UTF-16 units: two characters plus '-' and '1' make 4.
  EXPECT_EQ(4u, SysStringLen(text));
  EXPECT_EQ(gears, BstrToString(text));
  SysFreeString(text);

  // From here to the end of the scope the ANSI code page is 1252, so the one non-ASCII letter
  // narrows to a single byte.
  win32_testing::ScopedAnsiCodePage westernEurope(1252);
  BSTR wide = SysAllocString(u"M\u00FCller");
  EXPECT_EQ("M\xFCller", BstrToString(wide));
  SysFreeString(wide);
}

}  // namespace
