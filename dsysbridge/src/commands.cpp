// What every command of the add-in shares: the error box, help through
// Calvora, the error dialog and the two guards.

#include <afxole.h>
#include <exportgate/tavit.h>

#include <cstdlib>

#include "dsysbridge/resources.hpp"
#include "dsysbridge/sldwks2varn_app.hpp"
#include "dsysbridge/sldwks2varn_error_dlg.hpp"

namespace {

// The Calvora result that gets its own message; any other nonzero result gets a generic text.
constexpr int calvoraUnreachable = 7;
// Both delays are in milliseconds: 60 s while a slow call may run, 5 s otherwise.
constexpr DWORD raisedBusyDelay = 60000;
constexpr DWORD normalBusyDelay = 5000;
/// The first host major version whose calls into Calvora may outlast the normal busy delay.
constexpr LONG firstSlowHostVersion = 16;

}  // namespace

void ShowErrorMessage(std::string text) {
  // Any value, even an empty one, silences the box, since only the variable's presence is tested.
  if (std::getenv("SLDWKS2VARN_NO_MODAL_DIALOGS")) return;
  MessageBoxW(nullptr, CString(text.c_str()), u"Varn Link Error", MB_OK);
}

void OpenHelpTopic(std::string topic) {
  // An empty topic goes as null rather than as an empty text.
  const int result = tavit_open_help(topic.empty() ? nullptr : topic.c_str());
  if (result == 0) return;
  ShowErrorMessage(result == calvoraUnreachable ? LoadResourceString(IDS_CALVORA_NOT_STARTED)
                                                : std::string("Failed to open Varn help file(s)."));
}

// ---- guards

BusyTimeoutGuard::BusyTimeoutGuard(const CSldwks2varnApp& addin) {
  // With no MFC thread, or a host major version below 16, `m_filter` stays unset and the
  // destructor changes nothing.
  if (!AfxGetThread() || addin.GetHostMajorVersion() < firstSlowHostVersion) return;
  m_filter = AfxOleGetMessageFilter();
  if (m_filter) m_filter->SetMessagePendingDelay(raisedBusyDelay);
}

BusyTimeoutGuard::~BusyTimeoutGuard() {
  // The normal delay, not the one found: the add-in does not know who set that.
  if (m_filter) m_filter->SetMessagePendingDelay(normalBusyDelay);
}

ResourceModuleGuard::ResourceModuleGuard() {
  const HINSTANCE module = AddinInstanceHandle();
  // Without the add-in's handle, `m_replaced` stays unset, so the destructor leaves the current
  // handle alone.
  if (!module) return;
  m_replaced = AfxGetResourceHandle();
  AfxSetResourceHandle(module);
}

ResourceModuleGuard::~ResourceModuleGuard() {
  if (m_replaced) AfxSetResourceHandle(*m_replaced);
}

// ---- error dialog

BEGIN_MESSAGE_MAP(Sldwks2varnErrorDlg, CDialog)
ON_BN_CLICKED(IDC_ERROR_HELP, &Sldwks2varnErrorDlg::OnHelp)
END_MESSAGE_MAP()

Sldwks2varnErrorDlg::Sldwks2varnErrorDlg() : CDialog(IDD_ERROR_DIALOG) {}

void Sldwks2varnErrorDlg::ShowMessages(CString message, CString details, std::string helpTopic) {
  m_helpTopic = std::move(helpTopic);
  // The topic is kept even without a window, so a later Help click still finds it.
  if (!m_hWnd) return;
  SetDlgItemText(IDC_ERROR_MESSAGE, message);
  SetDlgItemText(IDC_ERROR_DETAILS, details);
  ShowWindow(SW_SHOW);
}

void Sldwks2varnErrorDlg::OnHelp() { OpenHelpTopic(std::string(m_helpTopic)); }

void CSldwks2varnApp::ShowErrorDialog(CString message, CString details, std::string helpTopic) {
  // Makes `Create` load the dialog template from the add-in's own resources.
  ResourceModuleGuard resources;
  // The dialog is built once and reused; later calls only refill and show it. If the frame gives
  // no window, there is no parent, and nothing is created or shown.
  if (!m_errorDialog && m_hostApp) {
    CComPtr<IFrame> frame;
    HWND window = nullptr;
    if (m_hostApp->IFrameObject(&frame) == S_OK && frame) frame->GetHWnd(&window);
    if (CWnd* parent = CWnd::FromHandle(window)) {
      auto dialog = std::make_unique<Sldwks2varnErrorDlg>();
      if (dialog->Create(IDD_ERROR_DIALOG, parent)) {
        dialog->SetWindowText(CString(LoadResourceString(IDS_ERROR_CAPTION).c_str()));
        m_errorDialog = std::move(dialog);
      }
    }
  }
  if (m_errorDialog) m_errorDialog->ShowMessages(message, details, std::move(helpTopic));
}
