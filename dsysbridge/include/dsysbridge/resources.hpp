#pragma once
// The add-in's string table and its text conversions between host texts
// (BSTR) and the thread's ANSI code page.

#include <windows.h>

#include <string>

#include "dsysbridge/export.hpp"

/// Ids of the add-in's string table.
enum StringId : UINT {
  IDS_ERROR_CAPTION = 17776,
  IDS_ONLY_ASSEMBLY = 17777,
  IDS_FILE_FILTER = 17778,
  IDS_CONSTRAINT_ERROR = 17779,
  IDS_CONSTRAINT_NOT_SUPPORTED = 17780,
  IDS_COMPONENTS_NOT_RESOLVED = 17781,
  IDS_EXPORTED_AS_UNKNOWN = 17782,
  IDS_GEOMETRY_NOT_SUPPORTED = 17783,
  IDS_TRANSLATION_ERRORS = 17784,
  IDS_MAY_NOT_REFLECT = 17785,
  IDS_ERRORS_WRITTEN_TO = 17786,
  IDS_XML_SAVED_TO = 17788,
  IDS_EXPORT_COMPLETE = 17789,
  IDS_CALVORA_NOT_STARTED = 17790,
};

/// The error dialog's template and its controls.
enum DialogId : UINT {
  IDD_ERROR_DIALOG = 14585,
  IDC_ERROR_DETAILS = 1001,
  IDC_ERROR_MESSAGE = 1002,
  IDC_ERROR_HELP = 1003,
};

/// The add-in's own module, which carries its resources.
DSYSBRIDGE_API HINSTANCE AddinResourceModule();
/// The add-in's module instance handle as the host connection stored it; null until the first connection.
DSYSBRIDGE_API HINSTANCE AddinInstanceHandle();
/// Stores the module instance handle for every later resource switch.
DSYSBRIDGE_API void SetAddinInstanceHandle(HINSTANCE instance);

/// The string of that id, narrowed to the thread's ANSI code page; "Unknown Resource Identifier <id>" when missing.
DSYSBRIDGE_API std::string LoadResourceString(UINT id);
/// A host text narrowed to the thread's ANSI code page; null or unconvertible text gives the empty text.
DSYSBRIDGE_API std::string BstrToString(const OLECHAR* text);
/// Narrow text in the thread's ANSI code page as a new BSTR (the caller frees it).
DSYSBRIDGE_API BSTR StringToBstr(const std::string& text);
