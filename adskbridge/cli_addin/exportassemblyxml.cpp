#include "exportassemblyxml.h"

#include <inventor/inventor_ids.h>
#include <wincrt.h>

#include <cstdio>
#include <importxml/translation_error.hpp>

#include "hostcall.h"
#include "inventor2varndefines.h"
#include "resource.h"

namespace dispid = inventor::dispid;

namespace {

std::string narrow(LPCWSTR text) {
  std::string out;
  ToThreadAnsi(text, out);
  return out;
}

}  // namespace

ExportAssemblyXML::ExportAssemblyXML(IDispatch* application) : ExportBase(application) {}

ExportAssemblyXML::~ExportAssemblyXML() {
  writer.reset();
  for (const CComPtr<IDispatch>& document : transientDocuments) {
    HostMethod(document, dispid::Document_Close, nullptr, HostArg::Bool(true));
  }
  transientDocuments.clear();
  partDefinitions.clear();
  subAssemblyOccurrences.clear();
}

void ExportAssemblyXML::Export() {
  errorText.clear();
  InitFromActiveDocument();
  const std::string path = GetOutputXmlPath();
  WriteErrorReport(path);
}

// ---------------------------------------------------------------------------------------------------------------
// Report entries

void ExportAssemblyXML::RecordConstraintError(IDispatch* constraint, UINT messageId) {
  RecordError(constraint, messageId, true);
}

void ExportAssemblyXML::RecordJointError(IDispatch* joint, UINT messageId) { RecordError(joint, messageId, false); }

void ExportAssemblyXML::RecordError(IDispatch* source, UINT messageId, bool isConstraint) {
  CString name;
  HostGetText(source, isConstraint ? dispid::Constraint_Name : dispid::Joint_Name, &name);
  std::vector<std::string> paths;
  std::string details;
  try {
    CComPtr<IDispatch> first;
    const DISPID firstId =
        isConstraint ? dispid::Constraint_AffectedOccurrenceOne : dispid::Joint_AffectedOccurrenceOne;
    if (FAILED(HostGetObject(source, firstId, &first))) INVENTOR_LOG_AND_THROW("  get_AffectedOccurrenceOne failed.");
    paths.push_back(GetOccurrencePath(first));
    CComPtr<IDispatch> second;
    const DISPID secondId =
        isConstraint ? dispid::Constraint_AffectedOccurrenceTwo : dispid::Joint_AffectedOccurrenceTwo;
    if (FAILED(HostGetObject(source, secondId, &second))) INVENTOR_LOG_AND_THROW("  get_AffectedOccurrenceTwo failed.");
    paths.push_back(GetOccurrencePath(second));
    details = narrow(GetResourceString(messageId));
  } catch (...) {
    // A host read that fails only shortens the entry; the entry is still made.
  }
  errorText += FormatTranslationError(paths, narrow(name), details, isConstraint);
}

std::string ExportAssemblyXML::GetOccurrencePath(IDispatch* occurrence) {
  if (!occurrence) return std::string();
  CComPtr<IDispatch> path;
  if (FAILED(HostGetObject(occurrence, dispid::Occurrence_OccurrencePath, &path))) {
    INVENTOR_LOG_AND_THROW("  get_OccurrencePath failed.");
  }
  LONG count = 0;
  HostGetCount(path, &count);
  std::string text;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> item;
    if (FAILED(HostGetItem(path, i, &item))) INVENTOR_LOG_AND_THROW("  get_Item failed.");
    if (i > 1) text += '/';
    text += GetOccurrenceName(item);
  }
  return text;
}

std::string ExportAssemblyXML::GetOccurrenceName(IDispatch* occurrence) {
  CString name;
  HostGetText(occurrence, dispid::Occurrence_Name, &name);
  return narrow(name);
}

// ---------------------------------------------------------------------------------------------------------------
// Report file

std::string ExportAssemblyXML::GetErrorReportPath(const std::string& xmlPath) {
  // Only the file name is searched, so a ".xml" inside a folder name never cuts the path.
  const std::size_t separator = xmlPath.find_last_of("\\/");
  const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  const std::size_t extension = xmlPath.rfind(".xml");
  if (extension != std::string::npos && extension >= nameStart) return xmlPath.substr(0, extension) + "_error.txt";
  return xmlPath + "_error.txt";
}

void ExportAssemblyXML::WriteErrorReport(const std::string& xmlPath) {
  if (errorText.empty()) return;
  const std::string reportPath = GetErrorReportPath(xmlPath);
  FILE* file = _fsopen(reportPath.c_str(), "w", _SH_DENYNO);
  bool written = file && std::fwrite(errorText.data(), 1, errorText.size(), file) == errorText.size() &&
                 std::fputc('\n', file) != EOF && std::fflush(file) == 0;
  if (file && std::fclose(file) != 0) written = false;
  // Message 1033 tells the user the errors are in the file: never say so when they are not.
  if (!written) INVENTOR_LOG_AND_THROW("Could not write the error report file " + reportPath + ".");
  CString message = GetResourceString(IDS_EXPORT_WITH_ERRORS);
  message.Replace(u"%1", CString(xmlPath.c_str()));
  message.Replace(u"%2", CString(reportPath.c_str()));
  throw message;
}
