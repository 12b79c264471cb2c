// The class-library pieces an add-in's commands use besides modal dialogs:
// modeless dialogs, window visibility, the common save dialog and the
// thread's OLE message filter.

#include <afxdlgs.h>
#include <afxole.h>

#include "framework_state.hpp"
#include "standin_state.hpp"

namespace {

// Null text becomes empty, so optional dialog arguments can be stored as strings.
std::u16string textOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// Local types for the static objects AfxGetThread and AfxOleGetMessageFilter hand out.
class StandInThread : public CWinThread {};
class StandInFilter : public COleMessageFilter {};

}  // namespace

namespace win32_standin {

FrameworkState& frameworkState() {
  // Allocated once and never freed, so the state stays usable even while static objects are being
  // destroyed.
  static FrameworkState* const state = new FrameworkState();
  return *state;
}

}  // namespace win32_standin

// Visibility ---------------------------------------------------------------------------------------------------

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  win32_standin::WindowRecord* record = win32_standin::findWindow(hWnd);
  if (!record) return FALSE;
  const BOOL wasVisible = (record->style & WS_VISIBLE) ? TRUE : FALSE;
  if (nCmdShow == SW_HIDE) {
    record->style &= ~DWORD(WS_VISIBLE);
  } else {
    record->style |= WS_VISIBLE;
  }
  return wasVisible;
}

BOOL IsWindowVisible(HWND hWnd) {
  const win32_standin::WindowRecord* record = win32_standin::findWindow(hWnd);
  // Unknown handles count as hidden.
  return record && (record->style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }

// Modeless dialogs ---------------------------------------------------------------------------------------------

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  // Builds a modeless dialog from its template: it refuses when the object already has a window or
  // the template is missing, creates the frame and its controls, attaches, records the dialog in
  // modelessDialogs and runs OnInitDialog to load data into the controls. Unlike DoModal it plays
  // no script and returns at once.
  if (m_hWnd) return FALSE;
  const DLG_RESOURCE* resource = FindDialogResource(AfxGetResourceHandle(), nIDTemplate);
  if (!resource) return FALSE;
  m_nIDHelp = nIDTemplate;
  m_pParentWnd = pParentWnd;
  const HWND owner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
  const HWND dialog = CreateWindowExW(0, u"#32770", resource->title, resource->style, resource->x, resource->y,
                                      resource->cx, resource->cy, nullptr, 0, AfxGetResourceHandle(), nullptr);
  win32_standin::findWindow(dialog)->parent = owner;  // owned, not a child
  for (UINT i = 0; i < resource->itemCount; ++i) {
    const DLGITEM_RESOURCE& item = resource->items[i];
    CreateWindowExW(0, item.windowClass, item.text, item.style | WS_CHILD, item.x, item.y, item.cx, item.cy,
                    dialog, item.id, AfxGetResourceHandle(), nullptr);
  }
  Attach(dialog);
  modeless_ = true;
  win32_standin::frameworkState().modelessDialogs.push_back({nIDTemplate, dialog, owner});
  OnInitDialog();
  return TRUE;
}

// Save and open dialogs ----------------------------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags,
                         LPCWSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL bVistaStyle)
    : CDialog(0, pParentWnd),
      open_(bOpenFileDialog),
      defaultExtension_(textOf(lpszDefExt)),
      fileName_(textOf(lpszFileName)),
      flags_(dwFlags),
      filter_(textOf(lpszFilter)),
      vistaStyle_(bVistaStyle) {}

// Shows nothing: it records the call's settings in fileDialogs and takes the next queued answer. A
// queued path becomes the chosen path and gives IDOK; an empty queue or a queued nothing gives
// IDCANCEL.
INT_PTR CFileDialog::DoModal() {
  auto& state = win32_standin::frameworkState();
  win32_testing::FileDialogCall call;
  call.openDialog = open_ != FALSE;
  call.defaultExtension = defaultExtension_.str();
  call.fileName = fileName_.str();
  call.flags = flags_;
  call.filter = filter_.str();
  call.owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  call.vistaStyle = vistaStyle_ != FALSE;
  std::optional<std::u16string> answer;
  if (!state.fileDialogAnswers.empty()) {
    answer = std::move(state.fileDialogAnswers.front());
    state.fileDialogAnswers.pop_front();
  }
  if (answer) {
    pathName_ = CString(*answer);
    call.answer = *answer;
  }
  state.fileDialogs.push_back(std::move(call));
  return answer ? IDOK : IDCANCEL;
}

// Thread object and message filter -----------------------------------------------------------------------------

void COleMessageFilter::SetMessagePendingDelay(DWORD nTimeout) {
  // Keeps the latest delay for tests to read, and appends each one set in call order.
  auto& state = win32_standin::frameworkState();
  state.messagePendingDelay = nTimeout;
  state.delaysSet.push_back(nTimeout);
}

CWinThread* AfxGetThread() {
  static StandInThread thread;
  // Tests switch threadPresent off to make the thread object absent.
  return win32_standin::frameworkState().threadPresent ? &thread : nullptr;
}

COleMessageFilter* AfxOleGetMessageFilter() {
  static StandInFilter filter;
  const auto& state = win32_standin::frameworkState();
  // The filter exists only when a thread is present and a filter is installed.
  return state.threadPresent && state.filterInstalled ? &filter : nullptr;
}
