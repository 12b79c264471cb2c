#include <win32_testing/framework.hpp>

#include <afxwin.h>

#include <cstdlib>

#include "framework_state.hpp"

namespace win32_testing {

void queueFileDialogAnswer(std::optional<std::u16string> path) {
  win32_standin::frameworkState().fileDialogAnswers.push_back(std::move(path));
}

const std::vector<FileDialogCall>& fileDialogs() { return win32_standin::frameworkState().fileDialogs; }

const std::vector<ModelessDialog>& modelessDialogs() { return win32_standin::frameworkState().modelessDialogs; }

bool sendCommand(HWND dialog, int controlId) {
  CWnd* window = CWnd::FromHandle(dialog);
  // Returns false when the handle has no window object; otherwise the object's OnCmdMsg decides
  // the result.
  return window && window->OnCmdMsg(UINT(controlId));
}

void setThreadObject(bool present, bool filterInstalled) {
  auto& state = win32_standin::frameworkState();
  state.threadPresent = present;
  state.filterInstalled = filterInstalled;
}

DWORD messagePendingDelay() { return win32_standin::frameworkState().messagePendingDelay; }

void setMessagePendingDelay(DWORD delay) { win32_standin::frameworkState().messagePendingDelay = delay; }

const std::vector<DWORD>& messagePendingDelaysSet() { return win32_standin::frameworkState().delaysSet; }

void resetFramework() { win32_standin::frameworkState() = win32_standin::FrameworkState(); }

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const std::string& name, const std::optional<std::string>& value)
    : name_(name) {
  // The old value is copied into previous_ before setenv or unsetenv can change what getenv
  // pointed at. An absent variable leaves previous_ empty, so the destructor unsets it rather than
  // setting it to an empty string.
  if (const char* old = std::getenv(name.c_str())) previous_ = old;
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace win32_testing
