#pragma once
// The class library's common save and open dialog. Nothing is shown: the
// dialog records how it was asked and answers what a test queued (see
// win32_testing::queueFileDialogAnswer), or cancel.

#include "afxwin.h"

#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_FILEMUSTEXIST 0x00001000

/// The common file dialog: open (bOpenFileDialog TRUE) or save.
class DECLSPEC_IMPORT CFileDialog : public CDialog {
 public:
  /// The filter lists pairs of description and pattern, each ended by '|', the whole ended by a further '|'.
  explicit CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);

  /// IDOK with a chosen path, or IDCANCEL.
  INT_PTR DoModal() override;
  /// The full path chosen; empty before an IDOK.
  CString GetPathName() const { return pathName_; }

 private:
  BOOL open_;
  CString defaultExtension_;
  CString fileName_;
  DWORD flags_;
  CString filter_;
  BOOL vistaStyle_;
  CString pathName_;
};
