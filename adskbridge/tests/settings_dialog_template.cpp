// The export-settings dialog as the add-in's module carries it: template
// 1033 read back from the module's RT_DIALOG resource and parsed as Windows
// parses a dialog template, so every control, text, place, size and style is
// checked as the dialog manager would build it.

#include <gtest/gtest.h>
#include <windows.h>
#include <win32_testing/controls.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "inventor2varndefines.h"

namespace {

/// One control of a parsed template.
struct TemplateControl {
  std::u16string windowClass;
  WORD id = 0;
  std::u16string text;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
  bool operator==(const TemplateControl& other) const {
    return windowClass == other.windowClass && id == other.id && text == other.text && x == other.x &&
           y == other.y && cx == other.cx && cy == other.cy && style == other.style;
  }
};

std::ostream& operator<<(std::ostream& out, const TemplateControl& control) {
  return out << win32_testing::toUtf8(control.windowClass.c_str(), control.windowClass.size()) << " " << control.id
             << " '" << win32_testing::toUtf8(control.text.c_str(), control.text.size()) << "' " << control.x << ","
             << control.y << " " << control.cx << "x" << control.cy << " style 0x" << std::hex << control.style
             << std::dec;
}

/// A dialog template as the dialog manager reads it.
struct DialogTemplate {
  DWORD style = 0;
  DWORD extendedStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::u16string menu;
  std::u16string windowClass;
  std::u16string title;
  WORD pointSize = 0;
  std::u16string typeface;
  std::vector<TemplateControl> controls;
  /// Bytes of the resource left over after the last control.
  std::size_t trailing = 0;
};

/// Walks the bytes of a resource, failing the test (and returning zeros) at the first read past its end.
class ResourceCursor {
 public:
  ResourceCursor(const BYTE* data, std::size_t size) : data_(data), size_(size) {}

  template <class T>
  T read() {
    T value{};
    if (at_ + sizeof(T) > size_) {
      ADD_FAILURE() << "template ends at " << size_ << ", read at " << at_;
      at_ = size_;
      return value;
    }
    std::memcpy(&value, data_ + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  std::u16string text() {
    std::u16string out;
    for (WORD c = read<WORD>(); c != 0 && at_ < size_; c = read<WORD>()) out += char16_t(c);
    return out;
  }
  /// A menu, class or title field: nothing (0x0000), an ordinal (0xFFFF and the ordinal) or a text.
  std::u16string nameOrOrdinal() {
    const WORD first = peek();
    if (first == 0xFFFF) {
      read<WORD>();
      return ordinalName(read<WORD>());
    }
    return text();
  }
  void alignToDword() { at_ = (at_ + 3) & ~std::size_t(3); }
  std::size_t left() const { return size_ - std::min(at_, size_); }

 private:
  WORD peek() {
    const std::size_t at = at_;
    const WORD value = read<WORD>();
    at_ = at;
    return value;
  }
  /// The predefined window classes that a template names by ordinal.
  static std::u16string ordinalName(WORD ordinal) {
    switch (ordinal) {
      case 0x0080: return u"BUTTON";
      case 0x0081: return u"EDIT";
      case 0x0082: return u"STATIC";
      case 0x0083: return u"LISTBOX";
      case 0x0084: return u"SCROLLBAR";
      case 0x0085: return u"COMBOBOX";
      default: return u"#" + win32_testing::toUtf16(std::to_string(ordinal));
    }
  }
  const BYTE* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

/// Finds dialog template id of the module and parses it; only the DIALOG layout (not the extended one) is read.
DialogTemplate loadDialogTemplate(HMODULE module, WORD id) {
  DialogTemplate parsed;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
  if (!found) {
    ADD_FAILURE() << "no dialog template " << id;
    return parsed;
  }
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  ResourceCursor cursor(data, SizeofResource(module, found));
  const auto header = cursor.read<DLGTEMPLATE>();
  // An extended template starts with its version 1 and the signature 0xFFFF where this one has its style.
  EXPECT_FALSE((header.style & 0xFFFF) == 1 && (header.style >> 16) == 0xFFFF) << "an extended template";
  parsed.style = header.style;
  parsed.extendedStyle = header.dwExtendedStyle;
  parsed.x = header.x;
  parsed.y = header.y;
  parsed.cx = header.cx;
  parsed.cy = header.cy;
  parsed.menu = cursor.nameOrOrdinal();
  parsed.windowClass = cursor.nameOrOrdinal();
  parsed.title = cursor.text();
  if (header.style & DS_SETFONT) {
    parsed.pointSize = cursor.read<WORD>();
    parsed.typeface = cursor.text();
  }
  for (WORD i = 0; i < header.cdit; ++i) {
    cursor.alignToDword();
    const auto item = cursor.read<DLGITEMTEMPLATE>();
    TemplateControl control;
    control.style = item.style;
    control.x = item.x;
    control.y = item.y;
    control.cx = item.cx;
    control.cy = item.cy;
    control.id = item.id;
    control.windowClass = cursor.nameOrOrdinal();
    control.text = cursor.nameOrOrdinal();
    const WORD creationData = cursor.read<WORD>();
    EXPECT_EQ(0, creationData) << "control " << i;
    parsed.controls.push_back(control);
  }
  parsed.trailing = cursor.left();
  return parsed;
}

constexpr DWORD kControl = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPushButton = kControl | WS_TABSTOP;
constexpr DWORD kDigitsOnlyEdit = kControl | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER | WS_TABSTOP;
constexpr WORD kNoId = 0xFFFF;

TEST(SettingsDialogTemplate, Template1033HoldsTheWholeDialog) {
  const DialogTemplate dialog = loadDialogTemplate(GetAddInModule(), 1033);
  EXPECT_EQ(DWORD(DS_MODALFRAME | DS_SHELLFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU), dialog.style);
  EXPECT_TRUE(dialog.style & DS_SETFONT);
  EXPECT_EQ(0u, dialog.extendedStyle);
  EXPECT_EQ(0, dialog.x);
  EXPECT_EQ(0, dialog.y);
  EXPECT_EQ(236, dialog.cx);
  EXPECT_EQ(167, dialog.cy);
  EXPECT_EQ(u"", dialog.menu);
  EXPECT_EQ(u"", dialog.windowClass);
  EXPECT_EQ(u"Fyrnis Link Export Settings", dialog.title);
  EXPECT_EQ(8, dialog.pointSize);
  EXPECT_EQ(u"MS Shell Dlg", dialog.typeface);

  // In tab order; the radio group is STL (which starts it) and STEP, the last control.
  const std::vector<TemplateControl> expected = {
      {u"BUTTON", IDOK, u"OK", 61, 145, 50, 14, kPushButton | BS_DEFPUSHBUTTON},
      {u"BUTTON", IDCANCEL, u"Cancel", 120, 145, 50, 14, kPushButton | BS_PUSHBUTTON},
      {u"STATIC", kNoId, u"Linear tolerance:", 12, 21, 55, 8, kControl | SS_LEFT},
      {u"STATIC", kNoId, u"Angular tolerance:", 12, 38, 60, 8, kControl | SS_LEFT},
      {u"STATIC", kNoId, u"Relative rounding", 12, 57, 57, 8, kControl | SS_LEFT},
      {u"EDIT", 205, u"", 72, 19, 71, 14, kDigitsOnlyEdit},
      {u"EDIT", 206, u"", 72, 37, 71, 14, kDigitsOnlyEdit},
      {u"EDIT", 207, u"", 72, 57, 72, 14, kControl | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
      {u"STATIC", kNoId, u"tolerance:", 12, 65, 34, 8, kControl | SS_LEFT},
      {u"STATIC", 209, u"centimeters", 148, 21, 36, 8, kControl | SS_LEFT},
      {u"STATIC", 210, u"radians", 148, 38, 23, 8, kControl | SS_LEFT},
      {u"BUTTON", kNoId, u"Tolerance Settings:", 7, 7, 220, 73, kControl | BS_GROUPBOX},
      {u"BUTTON", kNoId, u"Geometry File Format", 7, 88, 220, 45, kControl | BS_GROUPBOX},
      {u"BUTTON", 211, u"STL", 10, 117, 27, 10, kControl | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
      {u"BUTTON", 212, u"STEP", 10, 101, 104, 10, kControl | BS_AUTORADIOBUTTON},
  };
  ASSERT_EQ(expected.size(), dialog.controls.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], dialog.controls[i]) << "control " << i;
  EXPECT_EQ(0u, dialog.trailing);
}

TEST(SettingsDialogTemplate, DialogAndStringIdsAreSeparateNameSpaces) {
  // 1033 is both the dialog and the text of the report message; neither hides the other.
  EXPECT_EQ(u"Fyrnis Link Export Settings", loadDialogTemplate(GetAddInModule(), 1033).title);
  EXPECT_EQ(0u, LoadResourceString(GetAddInModule(), 1033).str().find(u"Errors occurred while translating"));
  EXPECT_EQ(nullptr, FindResourceW(GetAddInModule(), MAKEINTRESOURCEW(1034), RT_DIALOG));
}

}  // namespace
