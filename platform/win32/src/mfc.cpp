#include <afxwin.h>

#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "standin_state.hpp"

namespace {

// Two distinct states, never freed: the application's, used when nothing is pushed, and the DLL's,
// given out by AfxGetStaticModuleState.
AFX_MODULE_STATE& appModuleState() {
  static AFX_MODULE_STATE* const state = new AFX_MODULE_STATE();
  return *state;
}

AFX_MODULE_STATE& dllModuleState() {
  static AFX_MODULE_STATE* const state = new AFX_MODULE_STATE();
  return *state;
}

// Per thread, so pushing a state in one thread never changes another thread's current module.
std::vector<AFX_MODULE_STATE*>& moduleStateStack() {
  thread_local std::vector<AFX_MODULE_STATE*> stack;
  return stack;
}

/// Window objects: those attached to a handle, and temporary ones made by FromHandle.
struct WindowObjects {
  // Objects owned by their callers and registered by Attach; nothing here deletes them.
  std::unordered_map<HWND, CWnd*> attached;
  // Objects made and owned here by FromHandle, deleted when their window is destroyed.
  std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
};

WindowObjects& windowObjects() {
  static WindowObjects* const objects = new WindowObjects();
  return *objects;
}

/// Modal dialogs now running, innermost last: the owner of framework message boxes.
std::vector<HWND>& modalDialogs() {
  static std::vector<HWND>* const dialogs = new std::vector<HWND>();
  return *dialogs;
}

// The framework's own prompts for failed data exchange.
constexpr const WCHAR* parseRealPrompt = u"Enter a number.";
constexpr const WCHAR* parseIntPrompt = u"Enter an integer.";
// DDV_MinMaxDouble replaces %1 and %2 with the bounds as text.
constexpr const WCHAR* realRangePrompt = u"Enter a number between %1 and %2.";

// DBL_DIG significant digits, so values such as 0.1 print as "0.1" rather than with the noise of
// their binary form.
CStringW formatDouble(double value) {
  CStringW text;
  text.Format(u"%.*g", DBL_DIG, value);
  return text;
}

/// Parses the whole text (blanks around it allowed) as a double.
bool parseDouble(const CStringW& text, double& value) {
  // Any unit above 0x7F rejects the text; spaces and tabs may surround the number but nothing else
  // may follow. Empty or blank text and out-of-range values fail. Example: " 2.5 " gives 2.5,
  // "2.5x" fails.
  std::string narrow;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] > 0x7F) return false;
    narrow.push_back(char(text[i]));
  }
  const char* begin = narrow.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  if (!*begin) return false;
  char* end = nullptr;
  // errno is cleared first, so an ERANGE left by an earlier call is not taken for this one's.
  errno = 0;
  value = std::strtod(begin, &end);
  if (end == begin || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0';
}

bool isRadio(const win32_standin::WindowRecord& record) {
  // Check boxes and group boxes share the BUTTON class; only the two radio types count.
  const DWORD type = record.style & BS_TYPEMASK;
  return record.windowClass == u"BUTTON" && (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON);
}

bool isPushButton(const win32_standin::WindowRecord& record) {
  const DWORD type = record.style & BS_TYPEMASK;
  return record.windowClass == u"BUTTON" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

/// The radio buttons of the group that starts at the control: it and the radios after it up to the next group.
std::vector<win32_standin::WindowRecord*> radioGroup(HWND dialog, HWND first) {
  std::vector<win32_standin::WindowRecord*> group;
  win32_standin::WindowRecord* record = win32_standin::findWindow(dialog);
  if (!record) return group;
  bool inside = false;
  for (HWND child : record->children) {
    win32_standin::WindowRecord* control = win32_standin::findWindow(child);
    if (!control) continue;
    if (child == first) {
      inside = true;
    } else if (inside && (control->style & WS_GROUP)) {
      break;
    }
    if (inside && isRadio(*control)) group.push_back(control);
  }
  return group;
}

/// The first control of the group that holds the control.
HWND groupStart(HWND dialog, HWND control) {
  win32_standin::WindowRecord* record = win32_standin::findWindow(dialog);
  HWND start = nullptr;
  for (HWND child : record->children) {
    win32_standin::WindowRecord* sibling = win32_standin::findWindow(child);
    if (!start || (sibling->style & WS_GROUP)) start = child;
    if (child == control) return start;
  }
  return control;
}

// Records each child's id, class, text, style and checked state in child order, plus the id of the
// focused control.
win32_testing::DialogSnapshot snapshotOf(HWND dialog) {
  win32_testing::DialogSnapshot snapshot;
  const win32_standin::WindowRecord* record = win32_standin::findWindow(dialog);
  for (HWND child : record->children) {
    const win32_standin::WindowRecord* control = win32_standin::findWindow(child);
    snapshot.controls.push_back(
        {control->id, control->windowClass, control->text, control->style, control->checked == BST_CHECKED});
  }
  snapshot.focusId = GetDlgCtrlID(GetFocus());
  return snapshot;
}

}  // namespace

namespace win32_standin {

/// Called when a module registers resources: the DLL's module state takes the first such module.
void moduleRegistered(HMODULE module, LPCWSTR name) {
  AFX_MODULE_STATE& state = dllModuleState();
  // Later modules leave the DLL state as it is.
  if (!state.m_hCurrentInstanceHandle) {
    state.m_hCurrentInstanceHandle = module;
    state.m_hCurrentResourceHandle = module;
    state.m_lpszCurrentAppName = name;
  }
}

void windowDestroyed(HWND window) {
  // An attached object lives on without a handle; a temporary one is deleted together with its map
  // entry.
  WindowObjects& objects = windowObjects();
  auto attached = objects.attached.find(window);
  if (attached != objects.attached.end()) {
    attached->second->m_hWnd = nullptr;  // as the framework forgets the handle when its window goes
    objects.attached.erase(attached);
  }
  auto temporary = objects.temporary.find(window);
  if (temporary != objects.temporary.end()) {
    temporary->second->m_hWnd = nullptr;
    objects.temporary.erase(temporary);
  }
}

}  // namespace win32_standin

AFX_MODULE_STATE* AfxGetStaticModuleState() { return &dllModuleState(); }

// The innermost pushed state, or the application's state when nothing is pushed.
AFX_MODULE_STATE* AfxGetModuleState() {
  auto& stack = moduleStateStack();
  return stack.empty() ? &appModuleState() : stack.back();
}

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) {
  // A null argument pushes the current state again, so the pop in the destructor always has its
  // own entry to remove; these objects must end in reverse order of creation, as scoped locals do.
  moduleStateStack().push_back(state ? state : AfxGetModuleState());
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { moduleStateStack().pop_back(); }

HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }

void AfxSetResourceHandle(HINSTANCE instance) { AfxGetModuleState()->m_hCurrentResourceHandle = instance; }

HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }

LPCWSTR AfxGetAppName() {
  LPCWSTR name = AfxGetModuleState()->m_lpszCurrentAppName;
  return name ? name : u"";
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
  const auto& dialogs = modalDialogs();
  // Owned by the innermost running modal dialog, or by no window; the caption is the current
  // module's app name and the help id is not used.
  return MessageBoxW(dialogs.empty() ? nullptr : dialogs.back(), text, AfxGetAppName(), type);
}

// Message maps ------------------------------------------------------------------------------------------------

CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // A single terminating entry with a null handler and no base map, so OnCmdMsg's walk ends here.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID) {
  // Searches the object's map first, then each base map through pfnGetBaseMap, and calls the first
  // entry whose id matches; each map's entries end at a null handler. FALSE means no map handles
  // the id.
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
      if (entry->nID == nID) {
        (this->*entry->pfn)();
        return TRUE;
      }
    }
  }
  return FALSE;
}

// Windows -----------------------------------------------------------------------------------------------------

CWnd::~CWnd() {
  // Removing the object from the attached table keeps windowDestroyed from writing through an
  // object that no longer exists.
  if (m_hWnd) Detach();
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  // Live handles get their attached object if there is one, otherwise one temporary object per
  // handle, made on first request and reused until the window is destroyed; null or dead handles
  // give null.
  if (!hWnd || !IsWindow(hWnd)) return nullptr;
  WindowObjects& objects = windowObjects();
  auto attached = objects.attached.find(hWnd);
  if (attached != objects.attached.end()) return attached->second;
  auto& slot = objects.temporary[hWnd];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    slot->m_hWnd = hWnd;
  }
  return slot.get();
}

BOOL CWnd::Attach(HWND hWnd) {
  // Refuses a null handle or an object that already has one; a later Attach of the same handle by
  // another object replaces the table entry.
  if (!hWnd || m_hWnd) return FALSE;
  m_hWnd = hWnd;
  windowObjects().attached[hWnd] = this;
  return TRUE;
}

HWND CWnd::Detach() {
  const HWND hWnd = m_hWnd;
  if (hWnd) {
    auto& attached = windowObjects().attached;
    auto found = attached.find(hWnd);
    // The entry is only removed while it still points at this object, so after another object
    // attached the handle, that object stays registered.
    if (found != attached.end() && found->second == this) attached.erase(found);
  }
  m_hWnd = nullptr;
  return hWnd;
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

DWORD CWnd::GetStyle() const { return DWORD(GetWindowLongW(m_hWnd, GWL_STYLE)); }

void CWnd::SetWindowText(LPCWSTR text) { SetWindowTextW(m_hWnd, text); }

int CWnd::GetWindowText(LPWSTR text, int maxCount) const { return GetWindowTextW(m_hWnd, text, maxCount); }

void CWnd::GetWindowText(CString& text) const {
  // Asks for the length first, lets GetWindowTextW write into the string's own buffer with room
  // for the terminator, and ReleaseBuffer then cuts at that terminator.
  const int length = GetWindowTextLengthW(m_hWnd);
  GetWindowTextW(m_hWnd, text.GetBuffer(length + 1), length + 1);
  text.ReleaseBuffer();
}

int CWnd::GetWindowTextLength() const { return GetWindowTextLengthW(m_hWnd); }

void CWnd::SetDlgItemText(int nID, LPCWSTR text) { SetDlgItemTextW(m_hWnd, nID, text); }

int CWnd::GetDlgItemText(int nID, CString& text) const {
  CWnd* item = GetDlgItem(nID);
  // A missing control empties the text and returns 0.
  if (!item) {
    text.Empty();
    return 0;
  }
  item->GetWindowText(text);
  return text.GetLength();
}

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }

UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }

// ::SetFocus returns the window that had focus before, wrapped here by FromHandle.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }

BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
  return MessageBoxW(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  // TRUE moves control contents into members and validates; FALSE loads members into controls. A
  // failing DDX or DDV call throws CUserException, which ends the exchange early and gives FALSE;
  // members exchanged before the failure keep their new values.
  CDataExchange exchange(this, bSaveAndValidate);
  try {
    DoDataExchange(&exchange);
  } catch (const CUserException&) {
    return FALSE;
  }
  return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

// Data exchange -----------------------------------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  // The control is remembered so Fail can put the focus back on it.
  m_idLastControl = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  m_bEditLastControl = FALSE;
  return m_idLastControl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  PrepareCtrl(nIDC);
  m_bEditLastControl = TRUE;
  return m_idLastControl;
}

void CDataExchange::Fail() {
  // Focus moves to the last prepared control only while saving; both paths throw CUserException,
  // which UpdateData catches.
  if (!m_bSaveAndValidate) throw CUserException();
  if (m_idLastControl) ::SetFocus(m_idLastControl);
  throw CUserException();
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
  // Loading writes the value with DBL_DIG significant digits; saving parses the whole text, and a
  // failure shows the number prompt and throws through Fail.
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (!pDX->m_bSaveAndValidate) {
    SetWindowTextW(control, formatDouble(value));
    return;
  }
  CString text;
  if (CWnd* window = CWnd::FromHandle(control)) window->GetWindowText(text);
  if (!parseDouble(text, value)) {
    AfxMessageBox(parseRealPrompt, MB_ICONEXCLAMATION);
    pDX->Fail();
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  // Saving parses as a double and only accepts a whole number within int range, so "42" and
  // "4.2e1" give 42, while "4.5" or "3000000000" show the integer prompt.
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (!pDX->m_bSaveAndValidate) {
    CString text;
    text.Format(u"%d", value);
    SetWindowTextW(control, text);
    return;
  }
  CString text;
  if (CWnd* window = CWnd::FromHandle(control)) window->GetWindowText(text);
  double parsed = 0;
  if (!parseDouble(text, parsed) || parsed != double(long(parsed)) || parsed < -2147483648.0 ||
      parsed > 2147483647.0) {
    AfxMessageBox(parseIntPrompt, MB_ICONEXCLAMATION);
    pDX->Fail();
  }
  value = int(parsed);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (!pDX->m_bSaveAndValidate) {
    SetWindowTextW(control, value);
  } else if (CWnd* window = CWnd::FromHandle(control)) {
    window->GetWindowText(value);
  } else {
    value.Empty();
  }
}

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
  // Only checks while saving, with inclusive bounds. Example: bounds 0 and 100 with value 150 show
  // "Enter a number between 0 and 100.".
  if (!pDX->m_bSaveAndValidate || (minVal <= value && value <= maxVal)) return;
  CString prompt(realRangePrompt);
  prompt.Replace(u"%1", formatDouble(minVal));
  prompt.Replace(u"%2", formatDouble(maxVal));
  AfxMessageBox(prompt, MB_ICONEXCLAMATION);
  pDX->Fail();
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  // nIDC names the first radio of the group. Saving gives the index of the checked radio, -1 when
  // none is checked, or the last checked one if several are; loading checks the radio at the index
  // and clears the rest, so -1 clears them all.
  HWND first = pDX->PrepareCtrl(nIDC);
  const auto group = radioGroup(pDX->m_pDlgWnd->m_hWnd, first);
  if (pDX->m_bSaveAndValidate) value = -1;
  for (std::size_t index = 0; index < group.size(); ++index) {
    if (pDX->m_bSaveAndValidate) {
      if (group[index]->checked == BST_CHECKED) value = int(index);
    } else {
      group[index]->checked = int(index) == value ? BST_CHECKED : BST_UNCHECKED;
    }
  }
}

// Dialogs -----------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
  // Detaching before destruction leaves windowDestroyed no attached entry to write through.
  if (m_hWnd) ::DestroyWindow(Detach());
}

BOOL CDialog::OnInitDialog() {
  // Loads members into controls; returning TRUE lets DoModal give focus to the first tab stop.
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::EndDialog(int nResult) {
  // Only marks the result; DoModal and runScript test ended_ after each step. A modeless dialog is
  // hidden, not destroyed.
  ended_ = true;
  result_ = nResult;
  if (modeless_) ::ShowWindow(m_hWnd, SW_HIDE);
}

void CDialog::OnOK() {
  // A failed validation keeps the dialog open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Runs synchronously without a message loop; a missing template is still logged, as a run with
// result -1.
INT_PTR CDialog::DoModal() {
  auto& state = win32_standin::state();
  win32_testing::DialogRun run;
  run.templateId = m_nIDHelp;
  run.owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  const DLG_RESOURCE* resource = FindDialogResource(AfxGetResourceHandle(), m_nIDHelp);
  if (!resource) {
    run.result = -1;
    state.dialogRuns.push_back(std::move(run));
    return -1;
  }
  run.title = resource->title ? resource->title : u"";
  const HWND dialog = CreateWindowExW(0, u"#32770", resource->title, resource->style, resource->x, resource->y,
                                      resource->cx, resource->cy, nullptr, 0, AfxGetResourceHandle(), nullptr);
  win32_standin::findWindow(dialog)->parent = run.owner;  // owned, not a child
  for (UINT i = 0; i < resource->itemCount; ++i) {
    const DLGITEM_RESOURCE& item = resource->items[i];
    CreateWindowExW(0, item.windowClass, item.text, item.style | WS_CHILD, item.x, item.y, item.cx, item.cy,
                    dialog, item.id, AfxGetResourceHandle(), nullptr);
  }
  Attach(dialog);
  // Pushed so message boxes from data exchange are owned by this dialog; popped before the window
  // is destroyed.
  modalDialogs().push_back(dialog);
  ended_ = false;
  result_ = 0;
  // Focus goes to the first WS_TABSTOP child only when OnInitDialog returns TRUE; otherwise any
  // focus it set stays.
  if (OnInitDialog()) {
    for (HWND child : win32_standin::findWindow(dialog)->children) {
      if (win32_standin::findWindow(child)->style & WS_TABSTOP) {
        ::SetFocus(child);
        break;
      }
    }
  }
  // The run is logged before the script so steps can add snapshots and refused characters through
  // runIndex_, an index that stays valid if the vector grows while the script runs.
  state.dialogRuns.push_back(std::move(run));
  runIndex_ = state.dialogRuns.size() - 1;
  // The first snapshot shows the dialog right after initialisation.
  state.dialogRuns[runIndex_].snapshots.push_back(snapshotOf(dialog));
  if (!ended_) runScript();
  if (!ended_) OnCancel();  // the script is over: the user closes the dialog
  state.dialogRuns[runIndex_].result = result_;
  modalDialogs().pop_back();
  ::DestroyWindow(Detach());
  return result_;
}

// Plays the next queued script, if any, step by step, and stops as soon as a step ends the dialog;
// its remaining steps are dropped.
void CDialog::runScript() {
  auto& state = win32_standin::state();
  if (state.dialogScripts.empty()) return;
  // Copied out and popped before any step, so a dialog opened by a click takes the following
  // script.
  const win32_testing::DialogScript script = std::move(state.dialogScripts.front());
  state.dialogScripts.pop_front();
  for (const win32_testing::DialogStep& step : script.steps) {
    switch (step.kind) {
      case win32_testing::DialogStep::Type:
        typeInto(step.controlId, step.text);
        break;
      case win32_testing::DialogStep::Click:
        click(step.controlId);
        break;
      case win32_testing::DialogStep::Capture:
        state.dialogRuns[runIndex_].snapshots.push_back(snapshotOf(m_hWnd));
        break;
    }
    if (ended_) return;
  }
}

// Types into an enabled EDIT control; the first accepted character replaces the whole text, as if
// it were selected. Characters refused by ES_NUMBER, and all text for a missing, disabled or
// non-edit control, go to the run's refusedCharacters. Example: "4a2" into a numeric edit holding
// "9" leaves "42" and refuses "a".
void CDialog::typeInto(int controlId, const std::u16string& text) {
  win32_standin::WindowRecord* control = win32_standin::findWindow(::GetDlgItem(m_hWnd, controlId));
  std::u16string& refused = win32_standin::state().dialogRuns[runIndex_].refusedCharacters;
  if (!control || control->windowClass != u"EDIT" || (control->style & WS_DISABLED)) {
    refused += text;
    return;
  }
  bool selected = true;  // typing starts over the whole text, selected
  for (char16_t ch : text) {
    if ((control->style & ES_NUMBER) && (ch < u'0' || ch > u'9')) {
      refused.push_back(ch);
      continue;
    }
    if (selected) control->text.clear();
    selected = false;
    control->text.push_back(ch);
  }
}

void CDialog::click(int controlId) {
  // Missing or disabled controls ignore clicks. An auto radio checks itself and clears the rest of
  // its group before its command handler runs; a push button runs its handler and falls back to
  // OnOK or OnCancel for IDOK and IDCANCEL when no map entry matches. Other controls do nothing.
  const HWND handle = ::GetDlgItem(m_hWnd, controlId);
  win32_standin::WindowRecord* control = win32_standin::findWindow(handle);
  if (!control || (control->style & WS_DISABLED)) return;
  if (isRadio(*control)) {
    if ((control->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
      // groupStart finds the group's first control, so clicking any radio of a group updates the
      // whole group.
      for (win32_standin::WindowRecord* radio : radioGroup(m_hWnd, groupStart(m_hWnd, handle))) {
        radio->checked = radio == control ? BST_CHECKED : BST_UNCHECKED;
      }
    }
    OnCmdMsg(UINT(controlId));
  } else if (isPushButton(*control)) {
    if (!OnCmdMsg(UINT(controlId))) {
      if (controlId == IDOK) OnOK();
      if (controlId == IDCANCEL) OnCancel();
    }
  }
}
