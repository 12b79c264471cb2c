// The small commands the host calls by name: the two status methods, help
// and demos under the busy guard, and the About box.

#include "addin/addin_fixture.hpp"

namespace {

// The only box text the help and demo commands show, and only when the server cannot be reached;
// both rows without the server expect it under the same caption.
const std::string calvoraNotStarted =
    "Could not start Calvora. Check your Calvora installation. Consult documentation to identify possible causes "
    "of failure.";

// The expected About text is compared after the shown text is converted to UTF-8, so the same
// bytes must come out whether the ANSI code page is UTF-8 or 1252.
const std::string aboutText =
    "Fyrnis is an engineering tool within Blendra\xC2\xAE for\n"
    "design and simulation of mechanical systems of rigid bodies\n"
    "connected by joints and obeying Newtonian dynamics.\n"
    "\n"
    "Fyrnis Link provides a bridge between CAD systems\n"
    "and Fyrnis. The SolidWorks plug-in from Fyrnis\n"
    "Link converts a SolidWorks assembly into an XML and\n"
    "associated graphics files that can be imported as a Fyrnis\n"
    "model.\n"
    "\n"
    "Copyright (c) The Fyrnis Link developers. All rights reserved.\n"
    "\n"
    "Fyrnis Link Version 7.2";

// MenuEnable answers 1 even with no document open, while EnablePropMgrPage answers 1 only once a
// document is active, and 0 again after disconnecting.
TEST_F(AddinTest, StatusMethodsAnswerByPageAndActiveDocument) {
  Connect();
  CComVariant status;
  EXPECT_EQ(S_OK, host.callByName("MenuEnable", {}, &status));
  EXPECT_EQ(1, status.lVal);
  EXPECT_EQ(S_OK, host.callByName("EnablePropMgrPage", {}, &status));
  EXPECT_EQ(0, status.lVal);  // no active document
  auto& document = host.part("/models/P.SLDPRT");
  host.activate(document);
  EXPECT_EQ(S_OK, host.callByName("EnablePropMgrPage", {}, &status));
  EXPECT_EQ(1, status.lVal);
  EXPECT_EQ(VARIANT_TRUE, Disconnect());
  // Starting at -1 makes the check below prove that the call wrote 0, not that it left the value
  // untouched.
  LONG value = -1;
  EXPECT_EQ(S_OK, App().EnablePropMgrPage(&value));  // the page went with the connection
  EXPECT_EQ(0, value);
}

// Each row starts from a disconnected, reachable server with fresh journals, and then its arrange
// step breaks one thing. Only an absent server may produce a box, and every pick returns S_OK,
// even when string allocation fails inside the call.
TEST_F(AddinTest, HelpAndDemosRunUnderTheBusyGuardAndTellOnlyAnUnreachableCalvora) {
  const struct {
    const char* what;
    const char* item;
    std::function<void(calvora_testing::AutoServerStandIn&)> arrange;
    std::vector<Box> boxes;
  } cases[] = {
      {"help", "Help@Fyrnis Link", [](auto&) {}, {}},
      {"help without Calvora", "Help@Fyrnis Link", [](auto& server) { server.setAbsent(true); },
       {{"Varn Link Error", calvoraNotStarted}}},
      {"demos", "Demos@Fyrnis Link", [](auto&) {}, {}},
      {"demos without Calvora", "Demos@Fyrnis Link", [](auto& server) { server.setAbsent(true); },
       {{"Varn Link Error", calvoraNotStarted}}},
      {"demos failing inside the call", "Demos@Fyrnis Link",
       [](auto&) { win32_testing::setStringAllocationFails(true); }, {}},
  };
  host.setRevision("16.0.0");
  Connect();
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    // Resetting the connection and the server's faults for each row keeps one row's arrange step
    // from leaking into the next.
    tavit_disconnectfrom_calvora();
    calvora.setAbsent(false);
    calvora.failInvoke(S_OK);
    win32_testing::clearJournals();
    win32_testing::resetFramework();
    row.arrange(calvora);
    EXPECT_EQ(S_OK, host.pickMenuItem(row.item));
    // Allocation failure is switched off right after the pick, so the checks below and later rows
    // run with normal allocation.
    win32_testing::setStringAllocationFails(false);
    EXPECT_EQ(row.boxes, Boxes());
    // Every row, failing or not, expects exactly these two delays in this order, so the guard sets
    // them whatever happens inside the command.
    EXPECT_EQ(std::vector<DWORD>({60000, 5000}), win32_testing::messagePendingDelaysSet());
  }
  {
    // With this variable set to 1, an unreachable server produces no box at all; the variable only
    // holds for this block.
    win32_testing::ScopedEnvironmentVariable off("SLDWKS2VARN_NO_MODAL_DIALOGS", std::string("1"));
    win32_testing::clearJournals();
    calvora.setAbsent(true);
    tavit_disconnectfrom_calvora();
    EXPECT_EQ(S_OK, host.pickMenuItem("Help@Fyrnis Link"));
    EXPECT_TRUE(Boxes().empty());
  }
}

// Under both code pages the box has no owner window and only an OK button, and its caption and
// text must match once converted to UTF-8.
TEST_F(AddinTest, AboutBoxShowsItsTextUnderEitherCodePage) {
  Connect();
  for (UINT codePage : {UINT(CP_UTF8), UINT(1252)}) {
    SCOPED_TRACE(codePage);
    win32_testing::ScopedAnsiCodePage ansi(codePage);
    win32_testing::clearJournals();
    EXPECT_EQ(S_OK, host.pickMenuItem("&About Fyrnis Link...@Fyrnis Link"));
    ASSERT_EQ(1u, win32_testing::messageBoxes().size());
    const win32_testing::MessageBoxCall& box = win32_testing::messageBoxes()[0];
    EXPECT_EQ(nullptr, box.owner);
    EXPECT_EQ(UINT(MB_OK), box.type);
    EXPECT_EQ("About Fyrnis(TM) Link", win32_testing::toUtf8(box.caption.data(), box.caption.size()));
    EXPECT_EQ(aboutText, win32_testing::toUtf8(box.text.data(), box.text.size()));
    // The open flag is cleared once the box returns, so the next pick in the loop shows the box
    // again instead of being refused.
    EXPECT_FALSE(App().IsAboutBoxOpen());
  }
}

// A zero answer from the message box still clears the open flag, so the second call shows a second
// box rather than being blocked by the first.
TEST_F(AddinTest, AboutBoxThatDidNotAnswerOkDoesNotBlockTheNextOne) {
  Connect();
  win32_testing::queueMessageBoxAnswer(0);  // the box could not be shown
  EXPECT_EQ(S_OK, App().ShowAboutDlg());
  EXPECT_FALSE(App().IsAboutBoxOpen());
  EXPECT_EQ(S_OK, App().ShowAboutDlg());
  EXPECT_EQ(2u, win32_testing::messageBoxes().size());
}

}  // namespace
