// Save dialogs answered by the test, modeless dialogs, the thread's message
// filter and scoped environment variables.

#include <gtest/gtest.h>

#include <afxdlgs.h>
#include <afxole.h>
#include <win32_testing/controls.hpp>
#include <win32_testing/framework.hpp>

#include <cstdlib>

namespace {

class Framework : public ::testing::Test {
 protected:
  void TearDown() override {
    win32_testing::resetFramework();
    win32_testing::resetFaults();
  }
};

TEST_F(Framework, SaveDialogRecordsHowItWasAskedAndAnswersThePathOrCancel) {
  // Answers are used in queue order: the path for the first dialog, nullopt as cancel for the
  // second; the third finds the queue empty and cancels too.
  win32_testing::queueFileDialogAnswer(std::u16string(u"C:\\out\\robot.xml"));
  win32_testing::queueFileDialogAnswer(std::nullopt);
  // FALSE asks for a save dialog; the journal read below records these arguments.
  CFileDialog save(FALSE, u".xml", u"robot.xml", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, u"X (*.xml) |*.xml||");
  ASSERT_EQ(IDOK, save.DoModal());
  EXPECT_EQ(u"C:\\out\\robot.xml", save.GetPathName().str());
  CFileDialog again(FALSE);
  EXPECT_EQ(IDCANCEL, again.DoModal());
  // A cancelled dialog reports an empty path, and its journal answer is empty as well.
  EXPECT_EQ(u"", again.GetPathName().str());
  CFileDialog unqueued(TRUE);
  EXPECT_EQ(IDCANCEL, unqueued.DoModal());

  const auto& calls = win32_testing::fileDialogs();
  ASSERT_EQ(3u, calls.size());
  EXPECT_FALSE(calls[0].openDialog);
  EXPECT_EQ(u".xml", calls[0].defaultExtension);
  EXPECT_EQ(u"robot.xml", calls[0].fileName);
  // OFN_HIDEREADONLY (0x4) and OFN_OVERWRITEPROMPT (0x2) combine to 6.
  EXPECT_EQ(DWORD(6), calls[0].flags);
  EXPECT_EQ(u"X (*.xml) |*.xml||", calls[0].filter);
  // No owner was passed, so it is null; vistaStyle holds without being asked for.
  EXPECT_EQ(nullptr, calls[0].owner);
  EXPECT_TRUE(calls[0].vistaStyle);
  EXPECT_EQ(u"C:\\out\\robot.xml", calls[0].answer);
  EXPECT_EQ(u"", calls[1].answer);
  EXPECT_TRUE(calls[2].openDialog);
}

// An OK button with id IDOK and an edit with id 1001, the ids the test addresses later.
constexpr DLGITEM_RESOURCE items[] = {
    {BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, IDOK, 10, 10, 50, 14, u"BUTTON", u"OK"},
    {WS_VISIBLE, 1001, 10, 30, 100, 20, u"EDIT", u""},
};
// Template 700 lists 2 items, which must match the items array; its style lacks WS_VISIBLE, in
// line with the window being hidden after Create.
constexpr DLG_RESOURCE dialogs[] = {{700, WS_POPUP | WS_CAPTION, u"Dialog", u"MS Shell Dlg", 8, 0, 0, 200, 100,
                                     items, 2}};
// Only template 700 is registered, which is why the Create for 701 fails below.
constexpr MODULE_RESOURCES resources = {u"framework_test", nullptr, 0, dialogs, 1};

TEST_F(Framework, ModelessDialogIsCreatedHiddenShownAndHiddenAgainByOk) {
  // Registered before Create so the template can be found by its id.
  AfxSetResourceHandle(RegisterModuleResources(&resources));
  const HWND frame = win32_testing::createTopLevelWindow(u"Host");
  CWnd* owner = CWnd::FromHandle(frame);
  CDialog dialog(700);
  ASSERT_TRUE(dialog.Create(700, owner));
  EXPECT_FALSE(dialog.Create(700, owner));  // one window per object
  const auto& made = win32_testing::modelessDialogs();
  ASSERT_EQ(1u, made.size());
  EXPECT_EQ(700u, made[0].templateId);
  EXPECT_EQ(frame, made[0].owner);
  EXPECT_EQ(dialog.GetSafeHwnd(), made[0].window);
  EXPECT_FALSE(dialog.IsWindowVisible());

  dialog.SetDlgItemText(1001, u"details");
  dialog.ShowWindow(SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(made[0].window));
  // The command must be handled; the edit's text is then read back from the same window.
  EXPECT_TRUE(win32_testing::sendCommand(made[0].window, IDOK));
  EXPECT_FALSE(IsWindowVisible(made[0].window));
  EXPECT_TRUE(IsWindow(made[0].window));  // hidden, not destroyed
  CString text;
  dialog.GetDlgItemText(1001, text);
  EXPECT_EQ(u"details", text.str());

  CDialog missing(701);
  EXPECT_FALSE(missing.Create(701, owner));
  DestroyWindow(frame);
}

TEST_F(Framework, MessageFilterOfTheThreadObject) {
  ASSERT_NE(nullptr, AfxGetThread());
  ASSERT_NE(nullptr, AfxOleGetMessageFilter());
  // 8000 is the delay before any call; calling with no argument sets 5000, and the journal lists
  // each value set, in order.
  EXPECT_EQ(DWORD(8000), win32_testing::messagePendingDelay());
  AfxOleGetMessageFilter()->SetMessagePendingDelay(60000);
  AfxOleGetMessageFilter()->SetMessagePendingDelay();
  EXPECT_EQ(DWORD(5000), win32_testing::messagePendingDelay());
  EXPECT_EQ(std::vector<DWORD>({60000, 5000}), win32_testing::messagePendingDelaysSet());

  // A thread object without a message filter, then no thread object at all; both give no filter.
  win32_testing::setThreadObject(true, false);
  EXPECT_NE(nullptr, AfxGetThread());
  EXPECT_EQ(nullptr, AfxOleGetMessageFilter());
  win32_testing::setThreadObject(false);
  EXPECT_EQ(nullptr, AfxGetThread());
  EXPECT_EQ(nullptr, AfxOleGetMessageFilter());
}

TEST_F(Framework, EnvironmentVariableIsSetForOneScope) {
  // Cleared first so the test starts with the variable unset.
  unsetenv("FRAMEWORK_TEST_VARIABLE");
  {
    // An empty value still counts as set, so getenv returns an empty string, not null.
    win32_testing::ScopedEnvironmentVariable set("FRAMEWORK_TEST_VARIABLE", std::string(""));
    ASSERT_NE(nullptr, std::getenv("FRAMEWORK_TEST_VARIABLE"));
    EXPECT_STREQ("", std::getenv("FRAMEWORK_TEST_VARIABLE"));
    {
      // nullopt unsets it for this inner scope; leaving that scope restores the outer empty value,
      // and leaving the outer one unsets it again.
      win32_testing::ScopedEnvironmentVariable unset("FRAMEWORK_TEST_VARIABLE", std::nullopt);
      EXPECT_EQ(nullptr, std::getenv("FRAMEWORK_TEST_VARIABLE"));
    }
    EXPECT_STREQ("", std::getenv("FRAMEWORK_TEST_VARIABLE"));
  }
  EXPECT_EQ(nullptr, std::getenv("FRAMEWORK_TEST_VARIABLE"));
}

}  // namespace
