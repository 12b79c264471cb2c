#pragma once
// The class-library stand-in: module state, windows over HWNDs, message maps
// and modal dialogs with data exchange. A modal dialog runs the script that a
// test queued (see win32_testing::DialogScript) instead of waiting for a user.

#include "afxstr.h"
#include "windows.h"

/// Which module's resources and instance handle the calls of a scope use.
struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle = nullptr;
  HINSTANCE m_hCurrentResourceHandle = nullptr;
  LPCWSTR m_lpszCurrentAppName = nullptr;
};

/// The module state of the DLL (its handles are those of the first module that registers resources).
DECLSPEC_IMPORT AFX_MODULE_STATE* AfxGetStaticModuleState();
/// The module state in force on this thread.
DECLSPEC_IMPORT AFX_MODULE_STATE* AfxGetModuleState();

/// Puts a module state in force for its scope.
class DECLSPEC_IMPORT AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
  ~AFX_MAINTAIN_STATE2();
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

DECLSPEC_IMPORT HINSTANCE AfxGetResourceHandle();
DECLSPEC_IMPORT void AfxSetResourceHandle(HINSTANCE instance);
DECLSPEC_IMPORT HINSTANCE AfxGetInstanceHandle();
DECLSPEC_IMPORT LPCWSTR AfxGetAppName();
/// A message box owned by the active modal dialog, under the application's name.
DECLSPEC_IMPORT int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);

class CCmdTarget;
class CDataExchange;
typedef void (CCmdTarget::*AFX_PMSG)();

/// One command of a message map: a control id and the member it runs.
struct AFX_MSGMAP_ENTRY {
  UINT nID;
  AFX_PMSG pfn;
};

/// A class's message map and the map of its base class.
struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                      \
 protected:                                        \
  static const AFX_MSGMAP* GetThisMessageMap();    \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY messageEntries[] = {
#define ON_COMMAND(id, memberFxn) {UINT(id), static_cast<AFX_PMSG>(memberFxn)},
#define ON_BN_CLICKED(id, memberFxn) {UINT(id), static_cast<AFX_PMSG>(memberFxn)},
#define END_MESSAGE_MAP()                                                                    \
  {0, nullptr}                                                                               \
  }                                                                                          \
  ;                                                                                          \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]}; \
  return &messageMap;                                                                        \
  }

/// What receives commands through a message map.
class DECLSPEC_IMPORT CCmdTarget {
 public:
  virtual ~CCmdTarget();
  /// Runs the member that the message maps bind to the id; FALSE when none does.
  virtual BOOL OnCmdMsg(UINT nID);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

/// A window object over an HWND.
class DECLSPEC_IMPORT CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  /// The object attached to the handle, or a temporary one kept while the window lives; null for no window.
  static CWnd* FromHandle(HWND hWnd);
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }
  BOOL Attach(HWND hWnd);
  HWND Detach();

  CWnd* GetDlgItem(int nID) const;
  CWnd* GetParent() const;
  int GetDlgCtrlID() const;
  DWORD GetStyle() const;
  void SetWindowText(LPCWSTR text);
  int GetWindowText(LPWSTR text, int maxCount) const;
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const;
  void SetDlgItemText(int nID, LPCWSTR text);
  int GetDlgItemText(int nID, CString& text) const;
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;
  CWnd* SetFocus();
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK);
  /// Runs the data exchange: into the controls (FALSE) or back with validation (TRUE); FALSE when it failed.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  HWND m_hWnd = nullptr;

 protected:
  virtual void DoDataExchange(CDataExchange* pDX);
};

/// Thrown by a failed data exchange; UpdateData catches it.
class DECLSPEC_IMPORT CUserException {};

/// The direction and the control of one data exchange.
class DECLSPEC_IMPORT CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate);
  /// The control's handle, remembered as the control that a failure puts the focus on.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  /// Ends the exchange as failed: focus to the last control prepared, then CUserException.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_idLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
};

/// Exchanges a double in the control's text ("%.15g"); a text that is not a number fails with a message.
DECLSPEC_IMPORT void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
DECLSPEC_IMPORT void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
DECLSPEC_IMPORT void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
/// When reading back, fails with a message unless minVal <= value <= maxVal.
DECLSPEC_IMPORT void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
/// Exchanges the index of the checked radio button of the group that starts at nIDC (-1: none checked).
DECLSPEC_IMPORT void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

/// A modal dialog made from a dialog template of the current resource module.
class DECLSPEC_IMPORT CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  /// Shows the dialog and runs the queued script; returns IDOK, IDCANCEL, the EndDialog value, or -1 when
  /// the template is missing.
  virtual INT_PTR DoModal();
  /// Makes the dialog modeless from the template, owned by the parent; shown only when the template's style
  /// holds WS_VISIBLE. FALSE when the template is missing or the dialog already has a window.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  /// Fills the controls (UpdateData(FALSE)); TRUE lets the framework set the focus.
  virtual BOOL OnInitDialog();
  /// Ends a modal dialog with the result; hides a modeless one, which stays for later use.
  void EndDialog(int nResult);

 protected:
  /// Reads the controls back with validation and closes with IDOK when that passed.
  virtual void OnOK();
  virtual void OnCancel();

  UINT m_nIDHelp;
  CWnd* m_pParentWnd;

  DECLARE_MESSAGE_MAP()

 private:
  void runScript();
  void typeInto(int controlId, const std::u16string& text);
  void click(int controlId);
  bool ended_ = false;
  bool modeless_ = false;
  int result_ = 0;
  std::size_t runIndex_ = 0;  // this run's place in the stand-in's journal
};

/// The application object of a module: made once when the module loads, started with InitInstance and
/// stopped with ExitInstance.
class DECLSPEC_IMPORT CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(LPCWSTR lpszAppName = nullptr);
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  /// The module's start-up work; FALSE stops the load.
  virtual BOOL InitInstance();
  /// The module's shut-down work; returns the exit code.
  virtual int ExitInstance();

  LPCWSTR m_pszAppName;
};

/// The application object of the process; null when none exists.
DECLSPEC_IMPORT CWinApp* AfxGetApp();

/// What the loader's DllMain does for a module's application object on Windows: started when the module
/// is mapped, stopped before its static objects go. Declared right after the application object.
class DECLSPEC_IMPORT CWinAppAttachment {
 public:
  explicit CWinAppAttachment(CWinApp& app);
  ~CWinAppAttachment();
  CWinAppAttachment(const CWinAppAttachment&) = delete;
  CWinAppAttachment& operator=(const CWinAppAttachment&) = delete;
  /// What InitInstance answered.
  BOOL started() const { return started_; }

 private:
  CWinApp& app_;
  BOOL started_;
};
