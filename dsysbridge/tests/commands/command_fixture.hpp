#pragma once
// Runs the add-in's commands against the simulated host, a stand-in Calvora
// and the class-library stand-in, and reads what they showed and wrote.

#include <calvora_testing/auto_server.hpp>
#include <dsysbridge/resources.hpp>
#include <dsysbridge/sldwks2varn_app.hpp>
#include <dsysbridge/sldwks2varn_error_dlg.hpp>
#include <exportgate/tavit.h>
#include <win32_testing/framework.hpp>

#include "exporter/export_fixture.hpp"

/// Hands the add-in object a host as the connection does.
struct CSldwks2varnAppTestAccess {
  static void Connect(CSldwks2varnApp& addin, ISldWorks* host) {
    addin.m_hostApp = host;
    SetAddinInstanceHandle(AddinResourceModule());
    addin.ReadHostRevision();
  }
  static Sldwks2varnErrorDlg* ErrorDialog(CSldwks2varnApp& addin) { return addin.m_errorDialog.get(); }
};

/// One message box as a test compares it.
struct Box {
  std::string caption;
  std::string text;
  bool operator==(const Box& other) const { return caption == other.caption && text == other.text; }
};

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "[" << box.caption << "] " << box.text;
}

/// The message boxes shown so far; each had no owner and the plain OK style.
inline std::vector<Box> Boxes() {
  std::vector<Box> boxes;
  for (const win32_testing::MessageBoxCall& call : win32_testing::messageBoxes()) {
    EXPECT_EQ(nullptr, call.owner);
    EXPECT_EQ(UINT(MB_OK), call.type);
    boxes.push_back({win32_testing::toUtf8(call.caption.data(), call.caption.size()),
                     win32_testing::toUtf8(call.text.data(), call.text.size())});
  }
  return boxes;
}

/// The text of a control of a window, as UTF-8.
inline std::string ControlText(HWND dialog, int id) {
  WCHAR text[4096] = {};
  const int length = GetWindowTextW(GetDlgItem(dialog, id), text, 4096);
  return win32_testing::toUtf8(text, std::size_t(length));
}

class CommandTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    win32_testing::clearJournals();
    win32_testing::resetFramework();
    frame = win32_testing::createTopLevelWindow(u"SolidWorks");
    host.setFrameWindow(frame);
  }
  void TearDown() override {
    tavit_disconnectfrom_calvora();
    DestroyWindow(frame);
    SetAddinInstanceHandle(nullptr);
    win32_testing::resetFramework();
    win32_testing::clearJournals();
    win32_testing::resetFaults();
    ExportTest::TearDown();
  }

  /// An add-in object connected to the host.
  std::unique_ptr<CComObject<CSldwks2varnApp>> Connected() {
    auto addin = std::make_unique<CComObject<CSldwks2varnApp>>();
    addin->FinalConstruct();
    CSldwks2varnAppTestAccess::Connect(*addin, host.application());
    return addin;
  }

  /// Exports through the add-in's save-as callback, to the path as the host hands it over.
  static HRESULT SaveAs(CSldwks2varnApp& addin, const std::string& path) {
    CComBSTR name;
    name.Attach(StringToBstr(path));
    return addin.SaveAsVarnXml(name);
  }

  win32_testing::ScopedEnvironmentVariable noDialogs{"SLDWKS2VARN_NO_MODAL_DIALOGS", std::nullopt};
  calvora_testing::AutoServerStandIn calvora;
  HWND frame = nullptr;
};
