/*
 * Holds the add-in's string table and error dialog as constant data and registers them as a module
 * on first use. It also converts between wide host texts and narrow std::string in the thread's
 * ANSI code page. Both LoadResourceString and BstrToString narrow through Narrow, which retries
 * with the exact size the conversion reports when its first guess is too small. The instance
 * handle kept here is set and read on its own and is not the module that resources load from.
 */
#include "dsysbridge/resources.hpp"

#include <comdef.h>

#include <string>
#include <vector>

namespace {

/// The add-in's string table (17787 has no text).
constexpr STRINGTABLE_ENTRY stringTable[] = {
    {IDS_ERROR_CAPTION, u"Fyrnis Link Error"},
    {IDS_ONLY_ASSEMBLY, u"Only assembly document can be exported."},
    {IDS_FILE_FILTER, u"Fyrnis Link (*.xml) |*.xml||"},
    {IDS_CONSTRAINT_ERROR,
     u"An error occurred while processing constraint of the assembly. The constraint has been ignored."},
    {IDS_CONSTRAINT_NOT_SUPPORTED, u"Constraint is not supported. The constraint has been ignored."},
    {IDS_COMPONENTS_NOT_RESOLVED,
     u"Constrained components are not resolved. Resolve components and try again. The constraint has been "
     u"ignored."},
    {IDS_EXPORTED_AS_UNKNOWN, u"Constraint is not supported. The constraint has been exported as unknown constraint."},
    {IDS_GEOMETRY_NOT_SUPPORTED,
     u"Constraint geometry is not supported. The constraint geometry has been exported as unknown geometry."},
    {IDS_TRANSLATION_ERRORS, u"Errors occurred while translating one or more SolidWorks assembly constraints."},
    {IDS_MAY_NOT_REFLECT,
     u"Fyrnis models that you generate from this XML is valid but may not reflect the original assembly."},
    {IDS_ERRORS_WRITTEN_TO, u"These errors have also been written to the file: "},
    {IDS_XML_SAVED_TO, u"The Fyrnis Import XML file has been saved to the file: "},
    {IDS_EXPORT_COMPLETE, u"Fyrnis Link Export Complete"},
    {IDS_CALVORA_NOT_STARTED,
     u"Could not start Calvora. Check your Calvora installation. Consult documentation to identify possible "
     u"causes of failure."},
};

/// The error dialog: a message box above a box of details, OK and Help below. Control 1002 is transparent
/// (extended style 0x20) on Windows; the stand-in's templates carry no extended styles.
constexpr DLGITEM_RESOURCE errorDialogItems[] = {
    {0x50010001, IDOK, 262, 297, 50, 14, u"BUTTON", u"OK"},
    {0x50B11884, IDC_ERROR_DETAILS, 7, 70, 364, 224, u"RichEdit20A", u""},
    {0x50010804, IDC_ERROR_MESSAGE, 7, 7, 364, 63, u"RichEdit20A", u""},
    {0x50010000, IDC_ERROR_HELP, 321, 297, 50, 14, u"BUTTON", u"Help"},
};
// Item counts come from the arrays, so adding a row needs no other change.
constexpr DLG_RESOURCE dialogs[] = {
    {IDD_ERROR_DIALOG, 0x80C800C8, u"Dialog", u"MS Shell Dlg", 8, 0, 0, 378, 318, errorDialogItems,
     UINT(sizeof errorDialogItems / sizeof errorDialogItems[0])},
};

constexpr MODULE_RESOURCES moduleResources = {u"dsysbridge", stringTable,
                                              UINT(sizeof stringTable / sizeof stringTable[0]), dialogs,
                                              UINT(sizeof dialogs / sizeof dialogs[0])};

// The function-local static registers the resources on the first call only, and every later call
// returns that handle.
HMODULE AddinModule() {
  static const HMODULE module = RegisterModuleResources(&moduleResources);
  return module;
}

HINSTANCE addinInstanceHandle = nullptr;

/// Narrows with a first guess at the size, then with the size the conversion asks for; empty when it cannot.
bool Narrow(const WCHAR* text, int length, std::size_t guess, std::string& out) {
  // An empty input succeeds with an empty string without calling the conversion.
  if (length == 0) {
    out.clear();
    return true;
  }
  std::vector<char> buffer(guess);
  int written = WideCharToMultiByte(CP_THREAD_ACP, 0, text, length, buffer.data(), int(buffer.size()), nullptr,
                                    nullptr);
  // Only a too-small buffer leads to the size query. Any other failure, or a size query giving 0,
  // ends as false.
  if (written == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    const int needed = WideCharToMultiByte(CP_THREAD_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (needed > 0) {
      buffer.resize(std::size_t(needed));
      written = WideCharToMultiByte(CP_THREAD_ACP, 0, text, length, buffer.data(), needed, nullptr, nullptr);
    }
  }
  if (written <= 0) return false;
  out.assign(buffer.data(), std::size_t(written));
  return true;
}

}  // namespace

HINSTANCE AddinResourceModule() { return AddinModule(); }

HINSTANCE AddinInstanceHandle() { return addinInstanceHandle; }

void SetAddinInstanceHandle(HINSTANCE instance) { addinInstanceHandle = instance; }

// With a buffer size of 0, LoadStringW stores a read-only pointer to the resource text and returns
// its length. An id without text becomes the fallback text plus the id, so 17787 gives 'Unknown
// Resource Identifier 17787', widened one char at a time.
std::string LoadResourceString(UINT id) {
  const WCHAR* text = nullptr;
  const int length = LoadStringW(AddinModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
  std::u16string wide;
  if (length > 0 && text) {
    wide.assign(text, std::size_t(length));
  } else {
    for (char c : "Unknown Resource Identifier " + std::to_string(id)) wide.push_back(char16_t(c));
  }
  std::string narrow;
  // The first guess is four bytes per character, and a failed conversion throws a _com_error with
  // E_FAIL.
  if (!Narrow(wide.data(), int(wide.size()), wide.size() * 4, narrow)) _com_issue_error(E_FAIL);
  return narrow;
}

// Length runs to the first null, so anything after an embedded null is dropped. A null pointer or
// a failed conversion gives an empty string.
std::string BstrToString(const OLECHAR* text) {
  if (!text) return std::string();
  int length = 0;
  while (text[length]) ++length;
  std::string narrow;
  // Two bytes per character hold any double-byte code page; the size query covers UTF-8.
  return Narrow(text, length, std::size_t(length) * 2 + 1, narrow) ? narrow : std::string();
}

// An empty string gives a zero-length BSTR, not null. A failed size query or allocation gives
// null, and the caller owns the result.
BSTR StringToBstr(const std::string& text) {
  if (text.empty()) return SysAllocStringLen(u"", 0);
  const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  if (length <= 0) return nullptr;
  BSTR result = SysAllocStringLen(nullptr, UINT(length));
  if (result) MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), int(text.size()), result, length);
  return result;
}
