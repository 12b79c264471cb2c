#pragma once
// What the Windows stand-in records for tests: message boxes shown, file
// openings, dialog scripts and the runs of modal dialogs.

#include <windows.h>

#include <string>
#include <vector>

namespace win32_testing {

/// One MessageBoxW call.
struct MessageBoxCall {
  HWND owner = nullptr;
  std::u16string text;
  std::u16string caption;
  UINT type = 0;
};

/// One _fsopen or _wfsopen: the path as given (UTF-8), the Linux path it mapped to, mode and sharing flag.
struct FileOpening {
  std::string path;
  std::string mappedPath;
  std::string mode;
  int shareFlag = 0;
};

/// What the user does in a modal dialog, step by step.
struct DialogStep {
  enum Kind { Type, Click, Capture };
  Kind kind = Capture;
  int controlId = 0;
  std::u16string text;
};

/// The user's part in one modal dialog. Typing selects the control's whole text and types over it one
/// character at a time (a digits-only edit refuses other characters); clicking a radio button selects it,
/// clicking a push button sends its command; capturing records every control's state.
class DialogScript {
 public:
  DialogScript& type(int controlId, std::u16string text) {
    steps.push_back({DialogStep::Type, controlId, std::move(text)});
    return *this;
  }
  DialogScript& click(int controlId) {
    steps.push_back({DialogStep::Click, controlId, {}});
    return *this;
  }
  DialogScript& capture() {
    steps.push_back({DialogStep::Capture, 0, {}});
    return *this;
  }
  std::vector<DialogStep> steps;
};

/// One control as a capture saw it.
struct ControlState {
  int id = 0;
  std::u16string windowClass;
  std::u16string text;
  DWORD style = 0;
  bool checked = false;
};

/// Every control of a dialog at one moment, and the control that had the focus.
struct DialogSnapshot {
  std::vector<ControlState> controls;
  int focusId = 0;
  /// The control with the id; null when the dialog has none.
  const ControlState* control(int id) const {
    for (const ControlState& state : controls) {
      if (state.id == id) return &state;
    }
    return nullptr;
  }
};

/// One DoModal: its template, owner and title, a snapshot right after start-up followed by one per capture
/// step, the characters that edits refused, and the result DoModal returned.
struct DialogRun {
  UINT templateId = 0;
  HWND owner = nullptr;
  std::u16string title;
  std::vector<DialogSnapshot> snapshots;
  std::u16string refusedCharacters;
  INT_PTR result = 0;
};

}  // namespace win32_testing
