/*
 * Keeps the message owner window, the resource module and the debug-log stream in file-level
 * statics, and builds resource strings, modal message boxes and debug-log lines on them. Until the
 * setters run, the owner window and the module are null. GetDebugLog makes the log on first use
 * from INVENTOR_DEBUG_FILE. The log lives until CloseDebugLog deletes both the stream and its
 * cell, so the next GetDebugLog reads the variable again. Wide messages are narrowed by
 * ToThreadAnsi before a line is written with its source path and line number.
 */
#include "inventor2varndefines.h"

#include <wincrt.h>

#include <cstdlib>
#include <cstring>

#include "resource.h"

namespace {

HWND messageOwnerWindow = nullptr;
HMODULE resourceModule = nullptr;
// Null: no cell yet. A cell holding null: the log is off. A cell holding a stream: the log is on.
std::ostream** debugLogCell = nullptr;

/// The source path as the build gives it, without its extension.
std::string sourcePathWithoutExtension(const char* sourceFile) {
  // A null source file counts as empty and gives an empty path.
  std::string path = sourceFile ? sourceFile : "";
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of("/\\");
  // The dot is dropped only when it comes after the last separator, so "dir/file.cpp" becomes
  // "dir/file" while "a.b/c" stays as it is.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path;
}

}  // namespace

void SetMessageOwnerWindow(HWND window) { messageOwnerWindow = window; }

HWND GetMessageOwnerWindow() { return messageOwnerWindow; }

void SetResourceModule(HMODULE module) { resourceModule = module; }

HMODULE GetResourceModule() { return resourceModule; }

CString LoadResourceString(HMODULE module, UINT id) {
  CString text;
  if (text.LoadString(module, id)) return text;
  // A missing id returns the fallback text itself, so callers always get something to show; id 42
  // gives "Unknown Resource Identifier 42".
  text.Format(u"Unknown Resource Identifier %d", int(id));
  INVENTOR_DEBUG_LOG(text.GetString());
  return text;
}

CString GetResourceString(UINT id) { return LoadResourceString(resourceModule, id); }

void ShowErrorMessage(const CString& text) {
  const CString caption = GetResourceString(IDS_ERROR_CAPTION);
  MessageBoxW(messageOwnerWindow, text, caption, MB_OK);
}

void ShowMessage(const CString& text, const CString& caption) {
  const CString shown = caption.IsEmpty() ? GetResourceString(IDS_DEFAULT_CAPTION) : caption;
  MessageBoxW(messageOwnerWindow, text, shown, MB_OK);
}

void ShowMessageById(int textId, int captionId) {
  const CString text = GetResourceString(UINT(textId));
  // Only -1 selects the default caption; any other value, other negatives included, is cast to
  // UINT and looked up.
  const CString caption = GetResourceString(captionId == -1 ? IDS_DEFAULT_CAPTION : UINT(captionId));
  MessageBoxW(messageOwnerWindow, text, caption, MB_OK);
}

std::ostream* GetDebugLog() {
  // Once the cell exists, its content is returned even when it is null, so an unset variable is
  // not read again before CloseDebugLog.
  if (debugLogCell) return *debugLogCell;
  // The cell is made before the variable is read, so an absent variable is remembered as "log
  // off".
  debugLogCell = new std::ostream*(nullptr);
  if (const char* path = std::getenv("INVENTOR_DEBUG_FILE")) {
    // Output only, which truncates; others may read and write the file while it is open.
    *debugLogCell = new CrtOutputFileStream(path, std::ios::out, _SH_DENYNO);
  }
  return *debugLogCell;
}

void CloseDebugLog() {
  if (!debugLogCell) return;
  // Deleting the stream closes the file; when the cell holds null, the delete does nothing.
  delete *debugLogCell;
  delete debugLogCell;
  debugLogCell = nullptr;
}

bool ToThreadAnsi(LPCWSTR text, std::string& narrow) {
  narrow.clear();
  if (!text) return false;
  // An empty string succeeds without calling the converter and leaves the output empty.
  if (!*text) return true;
  // Passing -1 as the length makes the returned size count the terminating null.
  const int size = WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  narrow.resize(std::size_t(size));
  if (WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, &narrow[0], size, nullptr, nullptr) <= 0) return false;
  // Drops the terminator the converter wrote; "ab" gives size 3 and ends as a two-character
  // string.
  narrow.resize(std::size_t(size - 1));
  return true;
}

void WriteDebugLogLine(std::ostream& log, const char* sourceFile, int line, const std::string& message) {
  log << sourcePathWithoutExtension(sourceFile) << ":" << line << ": " << message << std::endl;
}

void WriteDebugLogLine(std::ostream& log, const char* sourceFile, int line, const char* message) {
  // A null narrow message writes no line.
  if (message) WriteDebugLogLine(log, sourceFile, line, std::string(message));
}

void WriteDebugLogLine(std::ostream& log, const char* sourceFile, int line, LPCWSTR message) {
  std::string narrow;
  if (ToThreadAnsi(message, narrow)) WriteDebugLogLine(log, sourceFile, line, narrow);
}
