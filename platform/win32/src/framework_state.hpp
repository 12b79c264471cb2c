#pragma once
// What the class-library stand-in keeps for the save dialog, modeless
// dialogs and the thread's message filter. Shared with the test controls
// only; product code never sees it.

#include <afxole.h>
#include <win32_testing/framework_records.hpp>

#include <deque>
#include <optional>
#include <vector>

namespace win32_standin {

struct FrameworkState {
  std::vector<win32_testing::FileDialogCall> fileDialogs;
  /// The answers of the next file dialogs: a path, or nothing for cancel.
  std::deque<std::optional<std::u16string>> fileDialogAnswers;
  std::vector<win32_testing::ModelessDialog> modelessDialogs;
  bool threadPresent = true;
  bool filterInstalled = true;
  DWORD messagePendingDelay = 8000;
  std::vector<DWORD> delaysSet;
};

DECLSPEC_IMPORT FrameworkState& frameworkState();

}  // namespace win32_standin
