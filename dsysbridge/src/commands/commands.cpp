// What every command of the add-in shares: the error box, help through
// Calvora, the error dialog and the two guards.

#include <afxole.h>
#include <exportgate/tavit.h>

#include <cstdlib>

#include "dsysbridge/resources.hpp"
#include "dsysbridge/sldwks2varn_app.hpp"
#include "dsysbridge/sldwks2varn_error_dlg.hpp"
#include "dsysbridge/sldwks2varn_page.hpp"
#include "helpers/host_text.hpp"
#include "helpers/host_values.hpp"
#include "importxml/import_xml_vocabulary.hpp"

namespace {

constexpr DWORD raisedBusyDelay = 60000;
constexpr DWORD normalBusyDelay = 5000;
/// The first host major version whose calls into Calvora may outlast the normal busy delay.
constexpr LONG firstSlowHostVersion = 16;

}  // namespace

void ShowErrorMessage(std::string text) {
  if (std::getenv("SLDWKS2VARN_NO_MODAL_DIALOGS")) return;
  MessageBoxW(nullptr, CString(text.c_str()), u"Varn Link Error", MB_OK);
}

void OpenHelpTopic(std::string topic) {
  const int result = tavit_open_help(topic.empty() ? nullptr : topic.c_str());
  if (result == 0) return;
  ShowErrorMessage(result == calvoraUnreachable ? LoadResourceString(IDS_CALVORA_NOT_STARTED)
                                                : std::string("Failed to open Varn help file(s)."));
}

// ---- guards

BusyTimeoutGuard::BusyTimeoutGuard(const CSldwks2varnApp& addin) {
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
  if (!m_hWnd) return;
  SetDlgItemText(IDC_ERROR_MESSAGE, message);
  SetDlgItemText(IDC_ERROR_DETAILS, details);
  ShowWindow(SW_SHOW);
}

void Sldwks2varnErrorDlg::OnHelp() { OpenHelpTopic(std::string(m_helpTopic)); }

void CSldwks2varnApp::ShowErrorDialog(CString message, CString details, std::string helpTopic) {
  ResourceModuleGuard resources;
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

// ---- small commands

namespace {

/// The About text, line by line; the version text follows the last line feed.
constexpr const WCHAR* aboutLines[] = {
    u"Fyrnis is an engineering tool within Blendra\u00AE for",
    u"design and simulation of mechanical systems of rigid bodies",
    u"connected by joints and obeying Newtonian dynamics.",
    u"",
    u"Fyrnis Link provides a bridge between CAD systems",
    u"and Fyrnis. The SolidWorks plug-in from Fyrnis",
    u"Link converts a SolidWorks assembly into an XML and",
    u"associated graphics files that can be imported as a Fyrnis",
    u"model.",
    u"",
    u"Copyright (c) The Fyrnis Link developers. All rights reserved.",
    u"",
};

}  // namespace

HRESULT CSldwks2varnApp::MenuEnable(LONG* status) {
  if (status) *status = 1;
  return S_OK;
}

HRESULT CSldwks2varnApp::EnablePropMgrPage(LONG* status) {
  return Guarded([&]() -> HRESULT {
    CComPtr<IModelDoc2> document;
    if (m_settingsPage && m_hostApp) m_hostApp->get_ActiveDoc(&document);
    if (status) *status = m_settingsPage && document ? 1 : 0;
    return S_OK;
  });
}

HRESULT CSldwks2varnApp::ShowPropMgrPage() {
  return Guarded([&]() -> HRESULT {
    if (m_settingsPage) m_settingsPage->FillAndShow();
    return S_OK;
  });
}

HRESULT CSldwks2varnApp::ShowHelp() {
  return Guarded([&]() -> HRESULT {
    BusyTimeoutGuard busy(*this);
    OpenHelpTopic(std::string());
    return S_OK;
  });
}

HRESULT CSldwks2varnApp::ShowDemo() {
  return Guarded([&]() -> HRESULT {
    BusyTimeoutGuard busy(*this);
    // Only an unreachable Calvora is told; other failures stay silent.
    if (tavit_open_demo() == calvoraUnreachable) ShowErrorMessage(LoadResourceString(IDS_CALVORA_NOT_STARTED));
    return S_OK;
  });
}

HRESULT CSldwks2varnApp::ShowAboutDlg() {
  return Guarded([&]() -> HRESULT {
    if (m_aboutBoxOpen) return S_OK;
    // Held in the thread's ANSI code page, as the box's caller hands it over, then widened for the box.
    std::string text;
    for (const WCHAR* line : aboutLines) text += BstrToString(line) + "\n";
    text += ImportXmlVocabulary::LinkVersion;
    const CString wide(text.c_str());
    m_aboutBoxOpen = true;
    struct ClearFlag {
      bool& flag;
      ~ClearFlag() { flag = false; }  // whatever the box answered: a failed box must not block About for good
    } clear{m_aboutBoxOpen};
    MessageBoxW(nullptr, wide, u"About Fyrnis(TM) Link", MB_OK);
    return S_OK;
  });
}
