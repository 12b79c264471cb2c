#pragma once
// What the class-library stand-in records of save dialogs and modeless dialogs.

#include <windows.h>

#include <string>

namespace win32_testing {

/// One CFileDialog::DoModal and how the dialog was made.
struct FileDialogCall {
  bool openDialog = false;
  std::u16string defaultExtension;
  std::u16string fileName;
  DWORD flags = 0;
  std::u16string filter;
  HWND owner = nullptr;
  bool vistaStyle = false;
  /// The path answered; empty when cancelled.
  std::u16string answer;
};

/// One modeless dialog made with CDialog::Create.
struct ModelessDialog {
  UINT templateId = 0;
  HWND window = nullptr;
  HWND owner = nullptr;
};

}  // namespace win32_testing
