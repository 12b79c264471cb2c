#pragma once
// Windows, dialog controls, message boxes and resources of the Windows
// stand-in. Nothing is drawn: windows are records of their text, style,
// check state and children; message boxes are journaled and answered by the
// test; resources are tables that a module registers for its handle.

#include "wintypes.h"

// Message-box types and answers.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNO 0x00000004L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION 0x00000040L
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDC_STATIC (-1)

// Window and control styles.
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_BORDER 0x00800000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_POPUP 0x80000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define DS_MODALFRAME 0x80L
#define DS_SETFONT 0x40L
#define DS_SHELLFONT 0x48L
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_GROUPBOX 0x00000007L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_TYPEMASK 0x0000000FL
#define ES_LEFT 0x0000L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NUMBER 0x2000L
#define SS_LEFT 0x00000000L
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001

/// One string of a module's string table.
struct STRINGTABLE_ENTRY {
  UINT id;
  LPCWSTR text;
};

/// One control of a dialog template: style, id, place and size in dialog units, window class
/// (u"BUTTON", u"EDIT", u"STATIC") and text.
struct DLGITEM_RESOURCE {
  DWORD style;
  int id;
  short x, y, cx, cy;
  LPCWSTR windowClass;
  LPCWSTR text;
};

/// A dialog template: id, style, title, font, place and size, and the controls in tab order.
struct DLG_RESOURCE {
  UINT id;
  DWORD style;
  LPCWSTR title;
  LPCWSTR fontName;
  WORD pointSize;
  short x, y, cx, cy;
  const DLGITEM_RESOURCE* items;
  UINT itemCount;
};

/// The resources a module carries, as its resource script would compile them.
struct MODULE_RESOURCES {
  LPCWSTR moduleName;
  const STRINGTABLE_ENTRY* strings;
  UINT stringCount;
  const DLG_RESOURCE* dialogs;
  UINT dialogCount;
};

/// Resource type of dialog templates. Every dialog a module registers is there too, laid out as a resource
/// script's DIALOG statement compiles it: a DLGTEMPLATE, no menu, the dialog class, the title and (with
/// DS_SETFONT) the point size and typeface; then per control, on a DWORD boundary, a DLGITEMTEMPLATE, its class
/// (0xFFFF and an ordinal for the predefined classes), its text and an empty creation-data count. Controls carry
/// WS_CHILD and WS_VISIBLE, as the resource compiler gives every control.
#define RT_DIALOG MAKEINTRESOURCEW(5)

#pragma pack(push, 2)
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
} DLGTEMPLATE;

typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)

/// Registers a module's resources and returns its handle (the same handle for the same table); what linking
/// a resource script into a DLL does on Windows.
EXTERN_C DECLSPEC_IMPORT HMODULE RegisterModuleResources(const MODULE_RESOURCES* resources);
/// The handle of a registered module by name; null when none is registered.
EXTERN_C DECLSPEC_IMPORT HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
/// Loads string uID of the module. With cchBufferMax 0, stores a read-only pointer to the text in *lpBuffer.
/// Returns the characters copied (or the text's length), 0 when the module has no such string.
EXTERN_C DECLSPEC_IMPORT int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
/// The dialog template of the module; null when it has none.
EXTERN_C DECLSPEC_IMPORT const DLG_RESOURCE* FindDialogResource(HINSTANCE hInstance, UINT id);

/// Shows a modal message box: recorded in the journal and answered by the test (IDOK unless scripted).
EXTERN_C DECLSPEC_IMPORT int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

/// Makes a window; with a parent it is a child control with the id.
EXTERN_C DECLSPEC_IMPORT HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                                              DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                              HWND hWndParent, int id, HINSTANCE hInstance, LPVOID lpParam);
EXTERN_C DECLSPEC_IMPORT BOOL DestroyWindow(HWND hWnd);
EXTERN_C DECLSPEC_IMPORT BOOL IsWindow(HWND hWnd);
EXTERN_C DECLSPEC_IMPORT HWND GetParent(HWND hWnd);
EXTERN_C DECLSPEC_IMPORT HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
EXTERN_C DECLSPEC_IMPORT int GetDlgCtrlID(HWND hWnd);
EXTERN_C DECLSPEC_IMPORT BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
EXTERN_C DECLSPEC_IMPORT int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
EXTERN_C DECLSPEC_IMPORT int GetWindowTextLengthW(HWND hWnd);
#define GWL_STYLE (-16)
#define GWL_ID (-12)
/// The window's style (GWL_STYLE) or control id (GWL_ID).
EXTERN_C DECLSPEC_IMPORT LONG GetWindowLongW(HWND hWnd, int nIndex);
EXTERN_C DECLSPEC_IMPORT BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
EXTERN_C DECLSPEC_IMPORT UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
/// Checks nIDCheckButton and unchecks the other buttons whose ids lie in [nIDFirstButton, nIDLastButton].
EXTERN_C DECLSPEC_IMPORT BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton,
                                               int nIDCheckButton);
EXTERN_C DECLSPEC_IMPORT BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
EXTERN_C DECLSPEC_IMPORT UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
EXTERN_C DECLSPEC_IMPORT HWND SetFocus(HWND hWnd);
#define SW_HIDE 0
#define SW_SHOW 5
/// Shows (SW_SHOW) or hides (SW_HIDE) the window; TRUE when it was visible before.
EXTERN_C DECLSPEC_IMPORT BOOL ShowWindow(HWND hWnd, int nCmdShow);
EXTERN_C DECLSPEC_IMPORT BOOL IsWindowVisible(HWND hWnd);
EXTERN_C DECLSPEC_IMPORT HWND GetFocus();
EXTERN_C DECLSPEC_IMPORT BOOL EnableWindow(HWND hWnd, BOOL bEnable);

/// Wide-string length and comparison, as Windows offers them for WCHAR text.
EXTERN_C DECLSPEC_IMPORT int lstrlenW(LPCWSTR lpString);
EXTERN_C DECLSPEC_IMPORT int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
