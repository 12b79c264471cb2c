// The helpers every command shares: the error box, help through Calvora,
// the error dialog and the resource guard.

#include <afxwin.h>

#include "commands/command_fixture.hpp"

namespace {

using sldworks_testing::Fault;

const std::string calvoraNotStarted =
    "Could not start Calvora. Check your Calvora installation. Consult documentation to identify possible causes "
    "of failure.";

/// The commands Calvora accepted after the first `from`, without the connection probes.
std::vector<std::string> CommandsSince(const calvora_testing::AutoServerStandIn& server, std::size_t from) {
  std::vector<std::string> commands;
  const std::vector<std::string> all = server.commands();
  // Starts at index `from`, so a caller snapshots commands().size() before acting and gets only
  // what that action sent. Each "a=2" entry is dropped wherever it appears, so reconnecting
  // between steps does not change the comparison. For example, with 3 commands recorded and from =
  // 3, only commands sent afterwards are returned.
  for (std::size_t i = from; i < all.size(); ++i) {
    if (all[i] != "a=2") commands.push_back(all[i]);
  }
  return commands;
}

// The first call shows a box because the fixture's noDialogs member leaves
// SLDWKS2VARN_NO_MODAL_DIALOGS unset. Setting the variable, even to an empty string, suppresses
// the second box, so Boxes() holds exactly one entry.
TEST_F(CommandTest, ErrorBoxIsShownUnlessModalDialogsAreOff) {
  // The non-ASCII bytes check that a UTF-8 message survives being shown as wide box text and read
  // back as UTF-8 unchanged.
  ShowErrorMessage("M\xC3\xBCller failed.");
  {
    // The scoped variable is restored to unset when the block ends, so later tests see boxes
    // again.
    win32_testing::ScopedEnvironmentVariable off("SLDWKS2VARN_NO_MODAL_DIALOGS", std::string(""));
    ShowErrorMessage("not shown");
  }
  EXPECT_EQ(std::vector<Box>({{"Varn Link Error", "M\xC3\xBCller failed."}}), Boxes());
}

TEST_F(CommandTest, HelpTopicOpensInCalvoraOrTellsWhyNot) {
  const struct {
    const char* what;
    std::string topic;
    std::function<void(calvora_testing::AutoServerStandIn&)> arrange;
    std::vector<std::string> commands;
    std::vector<Box> boxes;
  } cases[] = {
      {"default topic", "", [](auto&) {}, {"doc varnlink"}, {}},
      {"named topic", "gear", [](auto&) {}, {"doc gear"}, {}},
      {"Calvora absent", "", [](auto& server) { server.setAbsent(true); }, {}, {{"Varn Link Error", calvoraNotStarted}}},
      {"command refused", "gear", [](auto& server) { server.failInvoke(E_FAIL, "doc gear"); }, {},
       {{"Varn Link Error", calvoraNotStarted}}},
      {"exception inside the call", "", [](auto&) { win32_testing::setStringAllocationFails(true); }, {},
       {{"Varn Link Error", "Failed to open Varn help file(s)."}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    // Each row disconnects, undoes the previous row's absence or refused command, and clears both
    // journals. The next row therefore connects afresh, and Boxes() sees only its own boxes.
    tavit_disconnectfrom_calvora();
    calvora.setAbsent(false);
    calvora.failInvoke(S_OK);
    calvora.clearJournal();
    win32_testing::clearJournals();
    // The snapshot is taken before arrange, so a row whose arrange step talks to the server still
    // compares only what OpenHelpTopic sent.
    const std::size_t before = calvora.commands().size();
    row.arrange(calvora);
    OpenHelpTopic(row.topic);
    // String allocation is switched back on right after the call, so the assertions and the next
    // row can allocate again.
    win32_testing::setStringAllocationFails(false);
    EXPECT_EQ(row.commands, CommandsSince(calvora, before));
    EXPECT_EQ(row.boxes, Boxes());
  }
}

TEST_F(CommandTest, ErrorDialogIsMadeOnceWithTheHostWindowAndReused) {
  auto addin = Connected();
  addin->ShowErrorDialog(u"first message", u"first details", "");
  Sldwks2varnErrorDlg* dialog = CSldwks2varnAppTestAccess::ErrorDialog(*addin);
  ASSERT_NE(nullptr, dialog);
  const HWND window = dialog->GetSafeHwnd();
  EXPECT_TRUE(IsWindowVisible(window));
  WCHAR caption[64] = {};
  GetWindowTextW(window, caption, 64);
  EXPECT_EQ(u"Fyrnis Link Error", std::u16string(caption));
  EXPECT_EQ("first message", ControlText(window, IDC_ERROR_MESSAGE));
  EXPECT_EQ("first details", ControlText(window, IDC_ERROR_DETAILS));

  // OK hides the dialog; the next export refills and shows the same one.
  EXPECT_TRUE(win32_testing::sendCommand(window, IDOK));
  // OK only hides the dialog: the same HWND is checked again below, after the second call.
  EXPECT_FALSE(IsWindowVisible(window));
  addin->ShowErrorDialog(u"second message", u"second details", "");
  // An unchanged pointer, together with the single entry in modelessDialogs(), shows that the
  // second call reused the dialog instead of creating another one.
  EXPECT_EQ(dialog, CSldwks2varnAppTestAccess::ErrorDialog(*addin));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ("second message", ControlText(window, IDC_ERROR_MESSAGE));
  EXPECT_EQ("second details", ControlText(window, IDC_ERROR_DETAILS));
  ASSERT_EQ(1u, win32_testing::modelessDialogs().size());
  EXPECT_EQ(UINT(IDD_ERROR_DIALOG), win32_testing::modelessDialogs()[0].templateId);
  // The owner is the host frame window made in SetUp, obtained through the connected host.
  EXPECT_EQ(frame, win32_testing::modelessDialogs()[0].owner);

  // Help opens the default topic.
  const std::size_t before = calvora.commands().size();
  EXPECT_TRUE(win32_testing::sendCommand(window, IDC_ERROR_HELP));
  // The Help button sends the same command as the default-topic row of the help test.
  EXPECT_EQ(std::vector<std::string>({"doc varnlink"}), CommandsSince(calvora, before));
  // The guard gave the resource module back.
  EXPECT_EQ(nullptr, AfxGetResourceHandle());
}

TEST_F(CommandTest, NoErrorDialogWithoutTheHostsMainWindow) {
  const struct {
    const char* what;
    std::function<void(sldworks_testing::Host&)> arrange;
  } cases[] = {
      {"frame without window", [](auto& sim) { sim.setFrameWindow(nullptr); }},
      {"no frame", [](auto& sim) { sim.inject("IFrameObject", Fault{Fault::Failure, E_FAIL, "", 0}); }},
      {"frame not given", [](auto& sim) { sim.inject("IFrameObject", Fault{Fault::Failure, S_FALSE, "", 0}); }},
  };
  // Each row builds its own host, so the fixture's host keeps its frame. The three rows are: a
  // frame with a null window, a frame query failing with E_FAIL, and a frame query returning the
  // success code S_FALSE without an object. In every row nothing is created or recorded.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    sldworks_testing::Host sim;
    sim.setFrameWindow(frame);
    row.arrange(sim);
    CComObject<CSldwks2varnApp> addin;
    CSldwks2varnAppTestAccess::Connect(addin, sim.application());
    addin.ShowErrorDialog(u"message", u"details", "");
    EXPECT_EQ(nullptr, CSldwks2varnAppTestAccess::ErrorDialog(addin));
    EXPECT_TRUE(win32_testing::modelessDialogs().empty());
  }
}

TEST_F(CommandTest, ErrorDialogNeedsTheAddinsResourcesWhichOnlyAConnectionMakesKnown) {
  CComObject<CSldwks2varnApp> addin;
  CSldwks2varnAppTestAccess::Connect(addin, host.application());
  // Connect set the add-in's instance handle; clearing it again leaves ShowErrorDialog without
  // resources, so no dialog is made.
  SetAddinInstanceHandle(nullptr);
  addin.ShowErrorDialog(u"message", u"details", "");
  EXPECT_EQ(nullptr, CSldwks2varnAppTestAccess::ErrorDialog(addin));

  const HINSTANCE before = AfxGetResourceHandle();
  SetAddinInstanceHandle(AddinResourceModule());
  {
    // The guard switches AfxGetResourceHandle to the add-in's module for its scope and gives back
    // the previous handle when destroyed.
    ResourceModuleGuard guard;
    EXPECT_EQ(AddinResourceModule(), AfxGetResourceHandle());
  }
  EXPECT_EQ(before, AfxGetResourceHandle());
}

}  // namespace
