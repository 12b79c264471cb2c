/*
 * Checks windowing and class-library behaviour against a module whose string table and dialog come
 * from the constant tables below: loading and formatting strings, journaled message boxes, a modal
 * dialog driven by queued scripts, the compiled dialog template layout, and radio buttons and
 * child windows. The Ui fixture registers the module before each test. win32_testing records
 * message boxes and dialog runs, and TearDown requires every queued dialog script to have been
 * used before it clears the journals.
 */
#include <afxwin.h>
#include <gtest/gtest.h>
#include <win32_testing/controls.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// String 11 repeats %1, so replacing it changes two places.
constexpr STRINGTABLE_ENTRY strings[] = {{10, u"Ten"}, {11, u"Value %1 of %2, again %1"}};

// Control 100 accepts digits only; 110 starts a radio group that 111 joins, and the group box's
// WS_GROUP ends it.
constexpr DLGITEM_RESOURCE items[] = {
    {BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 10, 80, 50, 14, u"BUTTON", u"OK"},
    {BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 70, 80, 50, 14, u"BUTTON", u"Cancel"},
    {ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, 100, 10, 10, 60, 14, u"EDIT", nullptr},
    {ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 101, 10, 30, 60, 14, u"EDIT", nullptr},
    {SS_LEFT, IDC_STATIC, 80, 10, 40, 8, u"STATIC", u"label"},
    {BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 110, 10, 50, 40, 10, u"BUTTON", u"First"},
    {BS_AUTORADIOBUTTON, 111, 60, 50, 40, 10, u"BUTTON", u"Second"},
    {BS_GROUPBOX | WS_GROUP, IDC_STATIC, 5, 45, 100, 20, u"BUTTON", u"Group"},
};
constexpr DLG_RESOURCE dialogs[] = {
    {500, DS_MODALFRAME | WS_POPUP | WS_CAPTION, u"Sample", u"MS Shell Dlg", 8, 0, 0, 130, 100, items, 8}};
// The module name, then the string table with its count and the dialog list with its count.
constexpr MODULE_RESOURCES resources = {u"sample", strings, 2, dialogs, 1};

/// A dialog with a digits-only count, a bounded double and a radio group.
class SampleDialog : public CDialog {
 public:
  // The dialog is built from template 500 of the registered module.
  explicit SampleDialog(CWnd* parent) : CDialog(500, parent) {}
  double count = 12;
  double ratio = 0.5;
  int choice = 1;
  bool okRan = false;

 protected:
  // Runs in both directions: on opening it fills the controls from the members, on OK it reads
  // them back, and a ratio outside 0 to 1 fails the exchange. choice is the index within the radio
  // group starting at 110, so 1 checks 111.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 100, count);
    DDX_Text(pDX, 101, ratio);
    DDV_MinMaxDouble(pDX, ratio, 0.0, 1.0);
    DDX_Radio(pDX, 110, choice);
  }
  // Records that OK was handled, then lets the base class exchange and close; a failed exchange
  // leaves the dialog open.
  void OnOK() override {
    okRan = true;
    CDialog::OnOK();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SampleDialog, CDialog)
ON_BN_CLICKED(IDOK, &SampleDialog::OnOK)
END_MESSAGE_MAP()

class Ui : public ::testing::Test {
 protected:
  // Registering the same tables again returns the same handle, so every test sees one module.
  void SetUp() override { module_ = RegisterModuleResources(&resources); }
  void TearDown() override {
    EXPECT_EQ(0u, win32_testing::pendingDialogScripts());
    win32_testing::resetFaults();
    win32_testing::clearJournals();
  }
  HMODULE module_ = nullptr;
};

TEST_F(Ui, StringsLoadFromTheRegisteredModuleOnly) {
  EXPECT_EQ(module_, RegisterModuleResources(&resources));
  EXPECT_EQ(module_, GetModuleHandleW(u"sample"));
  WCHAR buffer[3];
  // A three-slot buffer takes two characters plus the terminator; a size of zero instead returns a
  // pointer to the resource text and its length 3.
  EXPECT_EQ(2, LoadStringW(module_, 10, buffer, 3));
  EXPECT_EQ(u"Te", std::u16string(buffer));
  LPCWSTR direct = nullptr;
  EXPECT_EQ(3, LoadStringW(module_, 10, reinterpret_cast<LPWSTR>(&direct), 0));
  EXPECT_EQ(u"Ten", std::u16string(direct, 3));
  // A missing id, or the program's own module, which has no string table, gives 0.
  EXPECT_EQ(0, LoadStringW(module_, 12, buffer, 3));
  EXPECT_EQ(0, LoadStringW(nullptr, 10, buffer, 3));

  CString text;
  {
    // Inside this scope the resource handle is the registered module, so string 11 loads.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    EXPECT_EQ(module_, AfxGetResourceHandle());
    EXPECT_TRUE(text.LoadString(11));
  }
  EXPECT_FALSE(CString().LoadString(11));  // outside, the application's module has no strings
  EXPECT_EQ(2, text.Replace(u"%1", u"a"));
  text.Replace(u"%2", u"b");
  EXPECT_EQ(u"Value a of b, again a", text.str());
}

TEST_F(Ui, FormatTakesWideAndNarrowTextAndNumbers) {
  CString text;
  text.Format(u"Unknown Resource Identifier %d", 1050);
  EXPECT_EQ(u"Unknown Resource Identifier 1050", text.str());
  // %S takes narrow text in the wide format; %5.2f pads 3.14 to five characters, %-3c left-aligns,
  // %x gives ff and %g writes 1e-05.
  text.Format(u"[%s|%S|%5.2f|%-3c|%x|%g]", u"wide", "narrow", 3.14159, u'z', 255u, 1e-5);
  EXPECT_EQ(u"[wide|narrow| 3.14|z  |ff|1e-05]", text.str());
}

TEST_F(Ui, MessageBoxesAreJournaledAndAnsweredByScript) {
  const HWND owner = win32_testing::createTopLevelWindow(u"Host");
  // The queued answer is used by the first box; the second, with nothing queued, returns IDOK, and
  // its null caption is recorded as "Error".
  win32_testing::queueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(IDCANCEL, MessageBoxW(owner, u"text", u"caption", MB_OKCANCEL));
  EXPECT_EQ(IDOK, MessageBoxW(nullptr, u"second", nullptr, MB_OK));
  const auto& boxes = win32_testing::messageBoxes();
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ(owner, boxes[0].owner);
  EXPECT_EQ(u"text", boxes[0].text);
  EXPECT_EQ(u"caption", boxes[0].caption);
  EXPECT_EQ(UINT(MB_OKCANCEL), boxes[0].type);
  EXPECT_EQ(u"Error", boxes[1].caption);
  DestroyWindow(owner);
}

TEST_F(Ui, DialogFillsValidatesAndReturnsThroughItsScript) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  const HWND owner = win32_testing::createTopLevelWindow(u"Host");
  struct Case {
    const char* name;
    win32_testing::DialogScript script;
    INT_PTR result;
    double count, ratio;
    int choice;
    std::u16string refused;
    std::size_t messages;
  };
  // Digits-only control 100 refuses '.', '-' and 'e' from "3.-e5", leaving 35. A ratio of 2 fails
  // validation, raises the range message and moves focus to 101, and capture() records that state
  // as a second snapshot before 1 is typed. Text "x" raises "Enter a number." and the dialog stays
  // open until Cancel.
  const Case cases[] = {
      {"cancel keeps the members", win32_testing::DialogScript().type(100, u"7").click(IDCANCEL), IDCANCEL, 12, 0.5,
       1, u"", 0},
      {"ok reads everything back",
       win32_testing::DialogScript().type(100, u"3.-e5").type(101, u"2.5e-1").click(110).click(IDOK), IDOK, 35,
       0.25, 0, u".-e", 0},
      {"out of range keeps the dialog open",
       win32_testing::DialogScript().type(101, u"2").click(IDOK).capture().type(101, u"1").click(IDOK), IDOK, 12,
       1, 1, u"", 1},
      {"not a number", win32_testing::DialogScript().type(101, u"x").click(IDOK).click(IDCANCEL), IDCANCEL, 12, 0.5,
       1, u"", 1},
      {"no script is a cancel", win32_testing::DialogScript(), IDCANCEL, 12, 0.5, 1, u"", 0},
  };
  for (const Case& c : cases) {
    win32_testing::clearJournals();
    // An empty script is not queued, so DoModal runs unscripted and returns IDCANCEL.
    if (!c.script.steps.empty()) win32_testing::queueDialogScript(c.script);
    SampleDialog dialog(CWnd::FromHandle(owner));
    // After DoModal the window is gone and m_hWnd is null; members are compared only when OK
    // closed the dialog, since Cancel leaves them as constructed.
    EXPECT_EQ(c.result, dialog.DoModal()) << c.name;
    EXPECT_EQ(nullptr, dialog.m_hWnd) << c.name;
    if (c.result == IDOK) {
      EXPECT_TRUE(dialog.okRan) << c.name;
      EXPECT_EQ(c.count, dialog.count) << c.name;
      EXPECT_EQ(c.ratio, dialog.ratio) << c.name;
      EXPECT_EQ(c.choice, dialog.choice) << c.name;
    }
    const auto& run = win32_testing::dialogRuns().at(0);
    EXPECT_EQ(500u, run.templateId);
    EXPECT_EQ(owner, run.owner);
    EXPECT_EQ(u"Sample", run.title);
    EXPECT_EQ(c.refused, run.refusedCharacters) << c.name;
    // Start-up filled the controls from the members.
    const auto& opened = run.snapshots.at(0);
    EXPECT_EQ(u"12", opened.control(100)->text);
    EXPECT_EQ(u"0.5", opened.control(101)->text);
    EXPECT_FALSE(opened.control(110)->checked);
    EXPECT_TRUE(opened.control(111)->checked);
    EXPECT_EQ(IDOK, opened.focusId);
    ASSERT_EQ(c.messages, win32_testing::messageBoxes().size()) << c.name;
    if (c.messages) {
      // Only the out-of-range case captures a second snapshot, so the snapshot count tells which
      // message to expect.
      const std::u16string expected =
          run.snapshots.size() > 1 ? u"Enter a number between 0 and 1." : u"Enter a number.";
      EXPECT_EQ(expected, win32_testing::messageBoxes()[0].text) << c.name;
      EXPECT_EQ(UINT(MB_ICONEXCLAMATION), win32_testing::messageBoxes()[0].type) << c.name;
    }
    if (run.snapshots.size() > 1) {
      EXPECT_EQ(101, run.snapshots[1].focusId) << c.name;
    }
  }
  DestroyWindow(owner);
}

constexpr DLGITEM_RESOURCE tinyItems[] = {
    {BS_PUSHBUTTON, IDOK, 1, 2, 3, 4, u"Button", u"Go"},
    {SS_LEFT, IDC_STATIC, 5, 6, 7, 8, u"MyClass", nullptr},
};
constexpr DLG_RESOURCE tinyDialogs[] = {{9, WS_POPUP, u"T", u"F", 8, 10, 20, 30, 40, tinyItems, 2}};
constexpr MODULE_RESOURCES tinyResources = {u"tiny", nullptr, 0, tinyDialogs, 1};

TEST_F(Ui, DialogsAreAlsoResourcesInTheCompiledTemplateLayout) {
  // Registering tables also publishes each dialog as an RT_DIALOG resource of that module alone;
  // id 9 is absent from the sample module.
  const HMODULE module = RegisterModuleResources(&tinyResources);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(9), RT_DIALOG);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(nullptr, FindResourceW(module, MAKEINTRESOURCEW(10), RT_DIALOG));
  EXPECT_EQ(nullptr, FindResourceW(module_, MAKEINTRESOURCEW(9), RT_DIALOG));
  const std::vector<WORD> expected = {
      // DLGTEMPLATE: the font adds DS_SETFONT; then no menu, the dialog class, title, point size, typeface.
      0x0040, 0x8000, 0, 0, 2, 10, 20, 30, 40, 0, 0, u'T', 0, 8, u'F', 0,
      // The push button: WS_CHILD and WS_VISIBLE added, the class by ordinal (any letter case), no creation data.
      0x0000, 0x5000, 0, 0, 1, 2, 3, 4, IDOK, 0xFFFF, 0x0080, u'G', u'o', 0, 0,
      // Padding to the next DWORD, then a control of a class of its own, without id or text.
      0,
      0x0000, 0x5000, 0, 0, 5, 6, 7, 8, 0xFFFF, u'M', u'y', u'C', u'l', u'a', u's', u's', 0, 0, 0};
  // The resource holds exactly these words and starts on a 4-byte boundary, and both fixed headers
  // are asserted to be 18 bytes.
  ASSERT_EQ(expected.size() * sizeof(WORD), SizeofResource(module, found));
  const auto* words = static_cast<const WORD*>(LockResource(LoadResource(module, found)));
  EXPECT_EQ(expected, std::vector<WORD>(words, words + expected.size()));
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(words) % 4);
  EXPECT_EQ(18u, sizeof(DLGTEMPLATE));
  EXPECT_EQ(18u, sizeof(DLGITEMTEMPLATE));
}

TEST_F(Ui, RadioButtonsCheckWithinTheirRange) {
  // A popup of the dialog class with three auto radio buttons as children, ids 1 to 3.
  const HWND dialog = CreateWindowExW(0, u"#32770", u"d", WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr, nullptr);
  for (int id : {1, 2, 3}) {
    CreateWindowExW(0, u"BUTTON", u"", BS_AUTORADIOBUTTON, 0, 0, 1, 1, dialog, id, nullptr, nullptr);
  }
  // Checking 1 within the range 1 to 2 unchecks 2; button 3, outside the range, is left for the
  // text checks.
  EXPECT_TRUE(CheckRadioButton(dialog, 1, 2, 2));
  EXPECT_EQ(UINT(BST_CHECKED), IsDlgButtonChecked(dialog, 2));
  EXPECT_TRUE(CheckRadioButton(dialog, 1, 2, 1));
  EXPECT_EQ(UINT(BST_UNCHECKED), IsDlgButtonChecked(dialog, 2));
  EXPECT_TRUE(SetDlgItemTextW(dialog, 3, u"three"));
  WCHAR text[8];
  // The call returns the five characters copied, not counting the terminator; id 4 has no control,
  // so setting its text fails.
  EXPECT_EQ(5u, GetDlgItemTextW(dialog, 3, text, 8));
  EXPECT_EQ(u"three", std::u16string(text));
  EXPECT_FALSE(SetDlgItemTextW(dialog, 4, u"none"));
  // FromHandle gives one wrapper per handle whichever way the child is reached, and after Attach
  // it returns the attaching object.
  EXPECT_EQ(CWnd::FromHandle(GetDlgItem(dialog, 3)), CWnd::FromHandle(dialog)->GetDlgItem(3));
  CWnd attached;
  const HWND item = GetDlgItem(dialog, 1);
  EXPECT_TRUE(attached.Attach(item));
  EXPECT_EQ(&attached, CWnd::FromHandle(item));
  // Destroying the dialog also destroys its children, drops their wrappers and detaches attached.
  DestroyWindow(dialog);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(nullptr, CWnd::FromHandle(dialog));
  EXPECT_EQ(nullptr, attached.m_hWnd);  // the window went with its dialog
}

}  // namespace
