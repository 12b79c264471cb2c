#pragma once
// Test controls of the class-library stand-in for add-in commands: save
// dialogs answered by the test, modeless dialogs, the thread's OLE message
// filter, and environment variables set for one scope.

#include <win32_testing/framework_records.hpp>

#include <optional>
#include <string>
#include <vector>

namespace win32_testing {

/// The answer of the next file dialog: the path chosen (IDOK), or nothing (IDCANCEL). Unqueued dialogs cancel.
void queueFileDialogAnswer(std::optional<std::u16string> path);
/// Every file dialog run since the last resetFramework.
const std::vector<FileDialogCall>& fileDialogs();

/// Every modeless dialog created since the last resetFramework.
const std::vector<ModelessDialog>& modelessDialogs();
/// Sends the command of a control to the dialog object of the window (as a click of a push button does).
bool sendCommand(HWND dialog, int controlId);

/// Whether the calling thread has a class-library thread object, and that object a message filter.
void setThreadObject(bool present, bool filterInstalled = true);
/// The message-pending delay of the thread's filter now.
DWORD messagePendingDelay();
/// Sets the delay, as another program would have left it.
void setMessagePendingDelay(DWORD delay);
/// Every delay set through the filter since the last resetFramework.
const std::vector<DWORD>& messagePendingDelaysSet();

/// Forgets queued answers and journals; a thread object with a filter and a delay of 8000 ms again.
void resetFramework();

/// Sets an environment variable (or unsets it, for nothing) for one scope and puts back what was there.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const std::string& name, const std::optional<std::string>& value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace win32_testing
