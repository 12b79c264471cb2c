/*
 * Implements window, dialog, string-resource and message-box calls over the shared process state.
 * RegisterModuleResources indexes a module's strings and dialogs, compiles each dialog into an
 * RT_DIALOG template and hands out the module's index plus one as its handle, which moduleOf turns
 * back into the record. Windows are records keyed by handles from a counter, linked parent to
 * child through children lists; the dialog-item calls find a direct child by its id. Message boxes
 * are journaled and answered from a queue a test fills.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "standin_state.hpp"

namespace {

// A null text becomes the empty string, so records never hold a null and comparisons treat null
// and empty alike.
std::u16string textOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

win32_standin::ModuleRecord* moduleOf(HINSTANCE instance) {
  // A handle is the module index plus one: handle 1 is modules[0], and null or any handle past the
  // end yields null instead of indexing out of range.
  const std::uintptr_t index = reinterpret_cast<std::uintptr_t>(instance);
  auto& modules = win32_standin::state().modules;
  return index >= 1 && index <= modules.size() ? modules[index - 1].get() : nullptr;
}

/// Copies text into a caller's buffer of cchMax characters, cut and terminated; returns the characters copied.
int copyOut(const std::u16string& text, LPWSTR buffer, int cchMax) {
  if (!buffer || cchMax <= 0) return 0;
  // One character is kept for the terminating zero: "Hello" into a buffer of 4 copies "Hel" and
  // returns 3.
  const std::size_t count = std::min(text.size(), std::size_t(cchMax - 1));
  std::memcpy(buffer, text.data(), count * sizeof(WCHAR));
  buffer[count] = u'\0';
  return int(count);
}

// Searches only the dialog's direct children and returns the first whose id matches; the optional
// handle receives that child's handle. Null when the dialog is unknown or no child has the id.
win32_standin::WindowRecord* childOf(HWND dialog, int id, HWND* handle = nullptr) {
  win32_standin::WindowRecord* parent = win32_standin::findWindow(dialog);
  if (!parent) return nullptr;
  for (HWND child : parent->children) {
    win32_standin::WindowRecord* record = win32_standin::findWindow(child);
    if (record && record->id == id) {
      if (handle) *handle = child;
      return record;
    }
  }
  return nullptr;
}

void appendDword(std::vector<WORD>& out, DWORD value) {
  // Low word first, then high word. For example, 0x50010000 is written as 0x0000 and then 0x5001.
  out.push_back(WORD(value & 0xFFFF));
  out.push_back(WORD(value >> 16));
}

/// The text and its terminating zero (a null text is the empty one).
void appendText(std::vector<WORD>& out, LPCWSTR text) {
  for (const WCHAR* c = text; c && *c; ++c) out.push_back(WORD(*c));
  out.push_back(0);
}

/// The predefined window classes, which a template names by ordinal.
struct ClassOrdinal {
  const char16_t* name;
  WORD ordinal;
};
constexpr ClassOrdinal classOrdinals[] = {{u"BUTTON", 0x0080},    {u"EDIT", 0x0081},      {u"STATIC", 0x0082},
                                          {u"LISTBOX", 0x0083},   {u"SCROLLBAR", 0x0084}, {u"COMBOBOX", 0x0085}};

/// The dialog as the resource compiler lays out a DIALOG statement (see RT_DIALOG).
std::vector<WORD> compileDialog(const DLG_RESOURCE& dialog) {
  std::vector<WORD> out;
  // Font fields are written whenever the resulting style has DS_SETFONT, so a style that already
  // asks for a font while fontName is null gets an empty font name.
  const DWORD style = dialog.style | (dialog.fontName ? DWORD(DS_SETFONT) : 0);
  appendDword(out, style);
  appendDword(out, 0);
  out.push_back(WORD(dialog.itemCount));
  // Casting to WORD keeps the bits of negative coordinates.
  for (const short value : {dialog.x, dialog.y, dialog.cx, dialog.cy}) out.push_back(WORD(value));
  out.push_back(0);  // no menu
  out.push_back(0);  // the predefined dialog class
  appendText(out, dialog.title);
  if (style & DS_SETFONT) {
    out.push_back(dialog.pointSize);
    appendText(out, dialog.fontName);
  }
  for (UINT i = 0; i < dialog.itemCount; ++i) {
    const DLGITEM_RESOURCE& item = dialog.items[i];
    // out counts WORDs from the template start, so an odd count means the next control would sit
    // two bytes off a DWORD boundary, and one zero word pads it.
    if (out.size() % 2) out.push_back(0);  // each control starts on a DWORD boundary
    appendDword(out, item.style | WS_CHILD | WS_VISIBLE);
    appendDword(out, 0);
    for (const short value : {item.x, item.y, item.cx, item.cy}) out.push_back(WORD(value));
    out.push_back(WORD(item.id));
    const ClassOrdinal* predefined = nullptr;
    for (const ClassOrdinal& row : classOrdinals) {
      // Case is ignored, so "Button" maps to ordinal 0x0080; a class not in the table, or a null
      // one, is written as text (empty for null).
      if (item.windowClass && win32_standin::sameIgnoringCase(item.windowClass, row.name)) predefined = &row;
    }
    if (predefined) {
      // 0xFFFF says an ordinal follows instead of a class name.
      out.push_back(0xFFFF);
      out.push_back(predefined->ordinal);
    } else {
      appendText(out, item.windowClass);
    }
    appendText(out, item.text);
    out.push_back(0);  // no creation data
  }
  return out;
}

}  // namespace

namespace win32_standin {

// The pointer stays usable until that window is erased; any DestroyWindow of it leaves the pointer
// dangling.
WindowRecord* findWindow(HWND window) {
  auto& windows = state().windows;
  auto found = windows.find(window);
  return found == windows.end() ? nullptr : &found->second;
}

}  // namespace win32_standin

HMODULE RegisterModuleResources(const MODULE_RESOURCES* resources) {
  if (!resources) return nullptr;
  auto& modules = win32_standin::state().modules;
  // Registering the same table again returns the existing handle without indexing or compiling
  // anything.
  for (std::size_t i = 0; i < modules.size(); ++i) {
    if (modules[i]->resources == resources) return reinterpret_cast<HMODULE>(i + 1);
  }
  auto record = std::make_unique<win32_standin::ModuleRecord>();
  record->resources = resources;
  // emplace keeps the first entry, so a duplicate string or dialog id resolves to its earliest
  // occurrence.
  for (UINT i = 0; i < resources->stringCount; ++i) {
    record->strings.emplace(resources->strings[i].id, resources->strings[i].text);
  }
  for (UINT i = 0; i < resources->dialogCount; ++i) {
    record->dialogs.emplace(resources->dialogs[i].id, &resources->dialogs[i]);
  }
  modules.push_back(std::move(record));
  // The record is pushed first so that the new handle, its index plus one, already resolves
  // through moduleOf when the dialogs are added. Templates live in a deque, so adding one never
  // moves those whose data AddModuleResource already holds.
  const HMODULE handle = reinterpret_cast<HMODULE>(modules.size());
  auto& templates = modules.back()->dialogTemplates;
  for (UINT i = 0; i < resources->dialogCount; ++i) {
    templates.push_back(compileDialog(resources->dialogs[i]));
    // The size is in bytes: two per WORD.
    AddModuleResource(handle, RT_DIALOG, WORD(resources->dialogs[i].id), templates.back().data(),
                      DWORD(templates.back().size() * sizeof(WORD)));
  }
  win32_standin::moduleRegistered(handle, resources->moduleName);
  return handle;
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
  if (!lpModuleName) return nullptr;
  auto& modules = win32_standin::state().modules;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    // Names match exactly and with case, through lstrcmpW; a null name finds nothing rather than
    // the program itself.
    LPCWSTR name = modules[i]->resources->moduleName;
    if (name && lstrcmpW(name, lpModuleName) == 0) return reinterpret_cast<HMODULE>(i + 1);
  }
  return nullptr;
}

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer) return 0;
  win32_standin::ModuleRecord* module = moduleOf(hInstance);
  LPCWSTR text = nullptr;
  if (module) {
    auto found = module->strings.find(uID);
    if (found != module->strings.end()) text = found->second;
  }
  // With a zero size the buffer receives a pointer to the resource text itself and the call
  // returns its length; an unknown id stores null and returns 0.
  if (cchBufferMax == 0) {
    *reinterpret_cast<LPCWSTR*>(lpBuffer) = text;
    return text ? lstrlenW(text) : 0;
  }
  if (!text) {
    // A negative size leaves the buffer untouched.
    if (cchBufferMax > 0) lpBuffer[0] = u'\0';
    SetLastError(1814);  // ERROR_RESOURCE_NAME_NOT_FOUND
    return 0;
  }
  return copyOut(text, lpBuffer, cchBufferMax);
}

const DLG_RESOURCE* FindDialogResource(HINSTANCE hInstance, UINT id) {
  win32_standin::ModuleRecord* module = moduleOf(hInstance);
  if (!module) return nullptr;
  auto found = module->dialogs.find(id);
  return found == module->dialogs.end() ? nullptr : found->second;
}

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  auto& state = win32_standin::state();
  // Windows shows "Error" when no caption is given.
  state.messageBoxes.push_back({hWnd, textOf(lpText), lpCaption ? std::u16string(lpCaption) : u"Error", uType});
  // The low four bits select the buttons: MB_YESNO | MB_ICONWARNING answers IDYES by default,
  // anything else IDOK.
  if (state.messageBoxAnswers.empty()) return (uType & 0xF) == MB_YESNO ? IDYES : IDOK;
  const int answer = state.messageBoxAnswers.front();
  state.messageBoxAnswers.pop_front();
  return answer;
}

// Extended style, position, size and instance are ignored. An unknown parent fails before a handle
// is consumed, and the id is kept only for child windows.
HWND CreateWindowExW(DWORD, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int, int, int, int,
                     HWND hWndParent, int id, HINSTANCE, LPVOID) {
  auto& state = win32_standin::state();
  win32_standin::WindowRecord* parent = nullptr;
  if (hWndParent) {
    parent = win32_standin::findWindow(hWndParent);
    if (!parent) return nullptr;
  }
  HWND handle = reinterpret_cast<HWND>(state.nextWindow++);
  win32_standin::WindowRecord record;
  record.parent = hWndParent;
  record.id = hWndParent ? id : 0;
  record.windowClass = textOf(lpClassName);
  record.text = textOf(lpWindowName);
  record.style = dwStyle;
  state.windows.emplace(handle, std::move(record));
  // Linking into the parent's children is what lets childOf, CheckRadioButton and DestroyWindow
  // find the new window.
  if (parent) win32_standin::findWindow(hWndParent)->children.push_back(handle);
  return handle;
}

BOOL DestroyWindow(HWND hWnd) {
  auto& state = win32_standin::state();
  win32_standin::WindowRecord* record = win32_standin::findWindow(hWnd);
  if (!record) return FALSE;
  // The children and the parent are copied because each recursive DestroyWindow erases entries
  // from this record's children list, and this record is then erased itself.
  const std::vector<HWND> children = record->children;
  const HWND parent = record->parent;
  for (HWND child : children) DestroyWindow(child);
  // A top-level window has a null parent, which finds no record, so there is nothing to unlink.
  if (win32_standin::WindowRecord* parentRecord = win32_standin::findWindow(parent)) {
    auto& siblings = parentRecord->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hWnd), siblings.end());
  }
  if (state.focus == hWnd) state.focus = nullptr;
  state.windows.erase(hWnd);
  win32_standin::windowDestroyed(hWnd);
  return TRUE;
}

BOOL IsWindow(HWND hWnd) { return win32_standin::findWindow(hWnd) ? TRUE : FALSE; }

HWND GetParent(HWND hWnd) {
  win32_standin::WindowRecord* record = win32_standin::findWindow(hWnd);
  return record ? record->parent : nullptr;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  HWND handle = nullptr;
  childOf(hDlg, nIDDlgItem, &handle);
  return handle;
}

int GetDlgCtrlID(HWND hWnd) {
  win32_standin::WindowRecord* record = win32_standin::findWindow(hWnd);
  return record ? record->id : 0;
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  win32_standin::WindowRecord* record = win32_standin::findWindow(hWnd);
  if (!record) return FALSE;
  record->text = textOf(lpString);
  return TRUE;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  win32_standin::WindowRecord* record = win32_standin::findWindow(hWnd);
  if (!record) {
    if (lpString && nMaxCount > 0) lpString[0] = u'\0';
    return 0;
  }
  return copyOut(record->text, lpString, nMaxCount);
}

int GetWindowTextLengthW(HWND hWnd) {
  win32_standin::WindowRecord* record = win32_standin::findWindow(hWnd);
  return record ? int(record->text.size()) : 0;
}

LONG GetWindowLongW(HWND hWnd, int nIndex) {
  win32_standin::WindowRecord* record = win32_standin::findWindow(hWnd);
  if (!record) return 0;
  if (nIndex == GWL_STYLE) return LONG(record->style);
  if (nIndex == GWL_ID) return record->id;
  return 0;
}

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  win32_standin::WindowRecord* record = childOf(hDlg, nIDDlgItem);
  if (!record) return FALSE;
  record->text = textOf(lpString);
  return TRUE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  win32_standin::WindowRecord* record = childOf(hDlg, nIDDlgItem);
  if (!record) {
    if (lpString && cchMax > 0) lpString[0] = u'\0';
    return 0;
  }
  return UINT(copyOut(record->text, lpString, cchMax));
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  win32_standin::WindowRecord* dialog = win32_standin::findWindow(hDlg);
  if (!dialog) return FALSE;
  for (HWND child : dialog->children) {
    win32_standin::WindowRecord* record = win32_standin::findWindow(child);
    // The range is inclusive. Only the child with nIDCheckButton ends up checked, children outside
    // the range keep their state, and the call succeeds even when no child is in range.
    if (record && record->id >= nIDFirstButton && record->id <= nIDLastButton) {
      record->checked = record->id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED;
    }
  }
  return TRUE;
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  win32_standin::WindowRecord* record = childOf(hDlg, nIDButton);
  if (!record) return FALSE;
  record->checked = uCheck;
  return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  win32_standin::WindowRecord* record = childOf(hDlg, nIDButton);
  return record ? record->checked : BST_UNCHECKED;
}

HWND SetFocus(HWND hWnd) {
  auto& state = win32_standin::state();
  const HWND previous = state.focus;
  // An unknown window leaves the focus as it was and returns null, while a null window clears the
  // focus and returns the previous one.
  if (hWnd && !win32_standin::findWindow(hWnd)) return nullptr;
  state.focus = hWnd;
  return previous;
}

HWND GetFocus() { return win32_standin::state().focus; }

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  win32_standin::WindowRecord* record = win32_standin::findWindow(hWnd);
  if (!record) return FALSE;
  const BOOL wasDisabled = (record->style & WS_DISABLED) ? TRUE : FALSE;
  record->style = bEnable ? (record->style & ~DWORD(WS_DISABLED)) : (record->style | WS_DISABLED);
  // Returns the previous disabled state rather than success: enabling a disabled window returns
  // TRUE, enabling an enabled one FALSE.
  return wasDisabled;
}

int lstrlenW(LPCWSTR lpString) {
  if (!lpString) return 0;
  int length = 0;
  while (lpString[length]) ++length;
  return length;
}

int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) {
  const std::u16string a = textOf(lpString1), b = textOf(lpString2);
  // UTF-16 code units are compared by value with case, null equal to empty, giving only -1, 0 or
  // 1.
  return a < b ? -1 : a == b ? 0 : 1;
}
