#pragma once
// The string table's texts as the user reads them, written out by hand: the
// resource test holds the table to them, and the exporter tests expect them
// in report entries.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

/// One id with its text; the ids without a text of their own read "Unknown Resource Identifier" and the id.
struct StringText {
  UINT id;
  const char* text;
};

inline const StringText stringTexts[] = {
    {17776, "Fyrnis Link Error"},
    {17777, "Only assembly document can be exported."},
    {17778, "Fyrnis Link (*.xml) |*.xml||"},
    {17779, "An error occurred while processing constraint of the assembly. The constraint has been ignored."},
    {17780, "Constraint is not supported. The constraint has been ignored."},
    {17781,
     "Constrained components are not resolved. Resolve components and try again. The constraint has been "
     "ignored."},
    {17782, "Constraint is not supported. The constraint has been exported as unknown constraint."},
    {17783, "Constraint geometry is not supported. The constraint geometry has been exported as unknown geometry."},
    {17784, "Errors occurred while translating one or more SolidWorks assembly constraints."},
    {17785, "Fyrnis models that you generate from this XML is valid but may not reflect the original assembly."},
    {17786, "These errors have also been written to the file: "},
    {17787, "Unknown Resource Identifier 17787"},
    {17788, "The Fyrnis Import XML file has been saved to the file: "},
    {17789, "Fyrnis Link Export Complete"},
    {17790,
     "Could not start Calvora. Check your Calvora installation. Consult documentation to identify possible "
     "causes of failure."},
    {17791, "Unknown Resource Identifier 17791"},
};

/// The text of an id of the table above; a test failure for any other id.
inline std::string StringTextOf(UINT id) {
  for (const StringText& row : stringTexts) {
    if (row.id == id) return row.text;
  }
  ADD_FAILURE() << "no text for " << id;
  return std::string();
}
