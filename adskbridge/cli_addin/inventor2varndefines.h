#pragma once
// Strings, message boxes and the debug log of the Inventor add-in.

#include <afxwin.h>

#include <ostream>
#include <string>

/// The add-in's own module, whose resources it loads.
HMODULE GetAddInModule();

/// Owner window of every message box (Inventor's main window, set at activation).
void SetMessageOwnerWindow(HWND window);
HWND GetMessageOwnerWindow();
/// Module whose string table the messages come from (set at activation).
void SetResourceModule(HMODULE module);
HMODULE GetResourceModule();

/// String id of the module's table; a missing id gives "Unknown Resource Identifier <id>" and a log line.
CString LoadResourceString(HMODULE module, UINT id);
/// LoadResourceString with the process-wide resource module.
CString GetResourceString(UINT id);

/// Modal box with the text under the error caption.
void ShowErrorMessage(const CString& text);
/// Modal box with the text and caption; an empty caption shows the default caption.
void ShowMessage(const CString& text, const CString& caption);
/// Modal box with the texts of two ids; caption id -1 shows the default caption.
void ShowMessageById(int textId, int captionId);

/// The debug-log stream, made on first use: null when INVENTOR_DEBUG_FILE was unset when it was made.
std::ostream* GetDebugLog();
/// Closes and forgets the debug log; the next line reopens (and truncates) the file.
void CloseDebugLog();

/// Wide text in the thread's ANSI code page; false when it cannot be converted.
bool ToThreadAnsi(LPCWSTR text, std::string& narrow);

/// Writes one line: the source path without extension, ":", the line, ": ", the message.
void WriteDebugLogLine(std::ostream& log, const char* sourceFile, int line, const std::string& message);
void WriteDebugLogLine(std::ostream& log, const char* sourceFile, int line, const char* message);
/// A wide message is narrowed first; one that cannot be narrowed is not written.
void WriteDebugLogLine(std::ostream& log, const char* sourceFile, int line, LPCWSTR message);

/// The source a debug-log line names: the file of the writing statement, unless that file writes on behalf of
/// another one (it then defines this anew after including this header).
#define INVENTOR_LOG_SOURCE __FILE__

/// Writes a debug-log line from the calling statement when the log is on; the message is not even built when
/// it is off.
#define INVENTOR_DEBUG_LOG(message)                                              \
  do {                                                                           \
    if (std::ostream* debugLog_ = GetDebugLog()) {                               \
      WriteDebugLogLine(*debugLog_, INVENTOR_LOG_SOURCE, __LINE__, message);     \
    }                                                                            \
  } while (0)

/// Writes the failure text of a host call as a debug-log line, then throws it as a standard string.
#define INVENTOR_LOG_AND_THROW(failureText)       \
  do {                                            \
    const std::string failureText_(failureText);  \
    INVENTOR_DEBUG_LOG(failureText_);             \
    throw failureText_;                           \
  } while (0)
