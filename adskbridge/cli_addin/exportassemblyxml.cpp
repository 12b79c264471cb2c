/*
 * Writes the active assembly as an import XML file and, when translation problems were recorded, a
 * companion error report. Export fixes the order: it reads the active document, opens the writer,
 * writes the root element with Created, units, root assembly, assemblies and parts, checks the
 * stream, and only then writes the report. Report entries accumulate in errorText through
 * RecordEntry while the content is written. The destructor releases the writer, closes each
 * document held in transientDocuments and clears the collected definitions and occurrences.
 */
#include "exportassemblyxml.h"

#include <inventor/inventor_ids.h>
#include <wincrt.h>

#include <cstdio>
#include <importxml/translation_error.hpp>

#include "exportassemblyxml_internal.h"
#include "hostcall.h"
#include "splitpath.h"
#include "inventor2varndefines.h"
#include "resource.h"

namespace dispid = inventor::dispid;

using exportxml::narrow;

// The path of this source file as the compiler names it.
const char* const exportxml::kExporterSource = __FILE__;

ExportAssemblyXML::ExportAssemblyXML(IDispatch* application) : ExportBase(application) {}

ExportAssemblyXML::~ExportAssemblyXML() {
  writer.reset();
  for (const CComPtr<IDispatch>& document : transientDocuments) {
    // Each close's result goes unchecked, so one failing close does not stop the others.
    HostMethod(document, dispid::Document_Close, nullptr, HostArg::Bool(true));
  }
  transientDocuments.clear();
  partDefinitions.clear();
  subAssemblyOccurrences.clear();
}

void ExportAssemblyXML::Export() {
  // Cleared so that a reused exporter reports only this run's problems.
  errorText.clear();
  InitFromActiveDocument();
  const std::string path = GetOutputXmlPath();
  OpenWriter(path);
  writer->OpenStartTag(vocabulary::FyrnisImportXML);
  writer->WriteAttribute("version", vocabulary::FormatVersion);
  writer->WriteAttribute("xmlns", vocabulary::Namespace);
  writer->WriteAttribute("xmlns:xsi", vocabulary::SchemaInstanceNamespace);
  writer->CloseStartTag();
  ExportCreated();
  // The root's children in order: units, root assembly, assemblies, parts; the lambda's writes
  // form the element's content.
  writer->WriteContent(vocabulary::FyrnisImportXML, [this] {
    ExportUnits();
    ExportRootAssembly();
    ExportAssemblies();
    ExportParts();
  });
  // A file cut short on disk must not pass for an export.
  if (!writer->Good()) INVENTOR_LOG_AND_THROW("Could not write the import XML file " + path + ".");
  // Reached only when the XML was fully written; any recorded problem makes this throw the
  // with-errors message instead of returning.
  WriteErrorReport(path);
}

void ExportAssemblyXML::OpenWriter(const std::string& path) {
  writer.reset();
  auto stream = std::make_unique<CrtOutputFileStream>(path.c_str(), std::ios::out | std::ios::binary, _SH_DENYNO);
  // The open state is read before the stream's ownership moves into the writer.
  const bool opened = stream->is_open();
  // Binary mode keeps line ends exactly as the writer writes them.
  writer = std::make_unique<ImportXmlWriter>(std::unique_ptr<std::ostream>(std::move(stream)), path);
  if (!opened || !writer->Good()) INVENTOR_LOG_AND_THROW("Could not open the import XML file " + path + ".");
}

void ExportAssemblyXML::ExportCreated() {
  CString user;
  HostGetText(application, dispid::Application_UserName, &user);
  char date[16] = {};
  char time[16] = {};
  // Refreshes the time-zone settings from the environment before the local date and time are read.
  _tzset();
  _strdate(date);
  _strtime(time);
  writer->OpenStartTag("Created");
  writer->WriteAttribute("by", narrow(user));
  // Date in MM/DD/YY and time in HH:MM:SS, as the CRT writes them, joined by ||.
  writer->WriteAttribute("on", std::string(date) + "||" + time);
  writer->WriteAttribute("using", vocabulary::LinkVersion);
  CComPtr<IDispatch> version;
  // Without a version object the from attribute is left out rather than written empty.
  if (SUCCEEDED(HostGetObject(application, dispid::Application_SoftwareVersion, &version))) {
    CString versionText;
    HostGetText(version, dispid::SoftwareVersion_VersionText, &versionText);
    writer->WriteAttribute("from", "Autodesk Inventor " + narrow(versionText));
  }
  writer->CloseEmptyTag();
}

// ---------------------------------------------------------------------------------------------------------------
// Units

namespace {

struct UnitName {
  int code;
  const char* name;
};

const UnitName massUnitNames[] = {
    {inventor::units::Kilogram, "kilogram"}, {inventor::units::Gram, "gram"},   {inventor::units::Slug, "slug"},
    {inventor::units::LbMass, "lbmass"},     {inventor::units::Ounce, "ounce"},
};

const UnitName lengthUnitNames[] = {
    {inventor::units::Centimeter, "centimeter"}, {inventor::units::Millimeter, "millimeter"},
    {inventor::units::Meter, "meter"},           {inventor::units::Micron, "micron"},
    {inventor::units::Inch, "inch"},             {inventor::units::Foot, "foot"},
    {inventor::units::Yard, "yard"},             {inventor::units::Mile, "mile"},
};

// Linear search; a code missing from the table yields vocabulary::Unknown, which ExportModelUnits
// turns into an exception.
template <std::size_t N>
std::string unitName(const UnitName (&table)[N], int code) {
  for (const UnitName& row : table) {
    if (row.code == code) return row.name;
  }
  return vocabulary::Unknown;
}

}  // namespace

std::string ExportAssemblyXML::GetMassUnitName(int code) { return unitName(massUnitNames, code); }

std::string ExportAssemblyXML::GetLengthUnitName(int code) { return unitName(lengthUnitNames, code); }

void ExportAssemblyXML::ExportUnits() {
  // The root's units come first; the root call also resets both factors to 1.
  ExportModelUnits(assemblyDocument, true);
  // Fixed as kilogram and centimetre, whatever the model's own units are.
  writer->OpenStartTag(vocabulary::DataUnits);
  writer->WriteAttribute("mass", "kilogram");
  writer->WriteAttribute("length", "centimeter");
  writer->CloseEmptyTag();
}

void ExportAssemblyXML::ExportModelUnits(IDispatch* document, bool isRoot) {
  CComPtr<IDispatch> units;
  if (FAILED(HostGetObject(document, dispid::Document_UnitsOfMeasure, &units))) {
    INVENTOR_LOG_AND_THROW("  get_UnitsOfMeasure failed.");
  }
  LONG mass = 0;
  if (FAILED(HostGetLong(units, dispid::UnitsOfMeasure_MassUnits, &mass))) {
    INVENTOR_LOG_AND_THROW("  get_MassUnits failed.");
  }
  LONG length = 0;
  if (FAILED(HostGetLong(units, dispid::UnitsOfMeasure_LengthUnits, &length))) {
    INVENTOR_LOG_AND_THROW("  get_LengthUnits failed.");
  }
  // The root records its codes and sets the current units; each later document is compared with
  // both the current units and the root's codes.
  if (isRoot) {
    rootMassCode = mass;
    rootLengthCode = length;
    SetUnits(mass, length);
    lengthFactor = 1.0;
    massFactor = 1.0;
  } else if (mass == massUnit && length == lengthUnit && mass == rootMassCode && length == rootLengthCode) {
    // Only a document in exactly the root's units inherits them: SetUnits keeps micron as millimetre and yard
    // or mile as centimetre, which are not the same units.
    return;
  }
  // Reached for the root and for each document whose units differ, which then gets its own
  // ModelUnits element: with a millimetre root and an inch part, the part writes length inch.
  const std::string massName = GetMassUnitName(mass);
  // The throw comes before the tag opens, so no half-written ModelUnits element is left.
  if (massName == vocabulary::Unknown) throw std::string("Unsupported mass unit type");
  const std::string lengthName = GetLengthUnitName(length);
  if (lengthName == vocabulary::Unknown) throw std::string("Unsupported length unit type");
  writer->OpenStartTag(vocabulary::ModelUnits);
  writer->WriteAttribute("mass", massName);
  writer->WriteAttribute("length", lengthName);
  writer->CloseEmptyTag();
}

// ---------------------------------------------------------------------------------------------------------------
// Root assembly and documents

void ExportAssemblyXML::ExportRootAssembly() {
  // Read before the start tag, so a failure throws before any RootAssembly output.
  CComPtr<IDispatch> definition;
  if (FAILED(HostGetObject(assemblyDocument, dispid::AssemblyDocument_ComponentDefinition, &definition))) {
    INVENTOR_LOG_AND_THROW("  get_ComponentDefinition failed.");
  }
  writer->OpenStartTag(vocabulary::RootAssembly);
  ExportDocumentAttributes(assemblyDocument);
  writer->CloseStartTag();
  writer->WriteContent(vocabulary::RootAssembly, [&] {
    ExportDocumentFile(assemblyDocument);
    ExportInstanceTree(definition, subAssemblyOccurrences);
    ExportConstraints(definition);
    ExportJoints(definition);
  });
}

// A display name A and an internal name B give the key A_B.
CComBSTR ExportAssemblyXML::GetDocumentKey(IDispatch* document) {
  CString displayName;
  CString internalName;
  HostGetText(document, dispid::Document_DisplayName, &displayName);
  HostGetText(document, dispid::Document_InternalName, &internalName);
  CString key = displayName;
  key += u"_";
  key += internalName;
  return CComBSTR(key.GetString());
}

void ExportAssemblyXML::ExportDocumentAttributes(IDispatch* document) {
  CString displayName;
  CString revision;
  HostGetText(document, dispid::Document_DisplayName, &displayName);
  HostGetText(document, dispid::Document_RevisionToken, &revision);
  writer->WriteAttribute("name", narrow(displayName));
  writer->WriteAttribute("uid", narrow(GetDocumentKey(document)));
  writer->WriteAttribute("version", narrow(revision));
}

namespace {

struct DocumentFileKind {
  const char* extension;
  const std::string& element;
  const char* type;
};

}  // namespace

void ExportAssemblyXML::ExportDocumentFile(IDispatch* document) {
  // Only these exact lower- and upper-case spellings match.
  const DocumentFileKind kinds[] = {
      {".iam", vocabulary::AssemblyFile, "Inventor Assembly"},
      {".IAM", vocabulary::AssemblyFile, "Inventor Assembly"},
      {".ipt", vocabulary::PartFile, "Inventor Part"},
      {".IPT", vocabulary::PartFile, "Inventor Part"},
  };
  CString fullName;
  HostGetText(document, dispid::Document_FullFileName, &fullName);
  const PathParts parts = SplitPath(narrow(fullName));
  const DocumentFileKind* kind = nullptr;
  for (const DocumentFileKind& row : kinds) {
    if (parts.extension == row.extension) kind = &row;
  }
  // Any other extension (another letter case, or none for a document never saved): the document's own kind.
  if (!kind) {
    CComPtr<IDispatch> typed;
    // Assembly is tried before part; a null document, or one of neither kind, writes nothing.
    if (document && SUCCEEDED(document->QueryInterface(inventor::IID_AssemblyDocument,
                                                       reinterpret_cast<void**>(&typed)))) {
      kind = &kinds[0];
    } else if (document && SUCCEEDED(document->QueryInterface(inventor::IID_PartDocument,
                                                              reinterpret_cast<void**>(&typed)))) {
      kind = &kinds[2];
    }
  }
  if (!kind) return;
  writer->OpenStartTag(kind->element);
  writer->WriteAttribute("name", parts.fileName + parts.extension);
  writer->WriteAttribute("type", kind->type);
  writer->CloseEmptyTag();
}

// ---------------------------------------------------------------------------------------------------------------
// Report entries

void ExportAssemblyXML::RecordConstraintError(IDispatch* constraint, UINT messageId) {
  // Constraints and joints differ only in which name and occurrence properties are read.
  RecordError(constraint, messageId, true);
}

void ExportAssemblyXML::RecordJointError(IDispatch* joint, UINT messageId) { RecordError(joint, messageId, false); }

void ExportAssemblyXML::RecordError(IDispatch* source, UINT messageId, bool isConstraint) {
  RecordEntry(source, nullptr, messageId, isConstraint);
}

void ExportAssemblyXML::RecordLeftOut(IDispatch* source, const std::string& details, bool isConstraint) {
  // Message id 0 with given details: those details replace the resource text.
  RecordEntry(source, &details, 0, isConstraint);
}

void ExportAssemblyXML::RecordEntry(IDispatch* source, const std::string* givenDetails, UINT messageId,
                                    bool isConstraint) {
  CString name;
  // Read before the try block, so the name survives a failing occurrence read.
  HostGetText(source, isConstraint ? dispid::Constraint_Name : dispid::Joint_Name, &name);
  std::vector<std::string> paths;
  std::string details = givenDetails ? *givenDetails : std::string();
  try {
    CComPtr<IDispatch> first;
    const DISPID firstId =
        isConstraint ? dispid::Constraint_AffectedOccurrenceOne : dispid::Joint_AffectedOccurrenceOne;
    // No occurrence: the entity belongs to the top assembly itself.
    if (FAILED(HostGetOptionalObject(source, firstId, &first))) {
      INVENTOR_LOG_AND_THROW("  get_AffectedOccurrenceOne failed.");
    }
    paths.push_back(GetOccurrencePath(first));
    CComPtr<IDispatch> second;
    const DISPID secondId =
        isConstraint ? dispid::Constraint_AffectedOccurrenceTwo : dispid::Joint_AffectedOccurrenceTwo;
    if (FAILED(HostGetOptionalObject(source, secondId, &second))) {
      INVENTOR_LOG_AND_THROW("  get_AffectedOccurrenceTwo failed.");
    }
    paths.push_back(GetOccurrencePath(second));
    // Looked up only after both paths were read; an earlier throw leaves an error entry with empty
    // details.
    if (!givenDetails) details = narrow(GetResourceString(messageId));
  } catch (...) {
    // A host read that fails only shortens the entry; the entry is still made.
  }
  errorText += FormatTranslationError(paths, narrow(name), details, isConstraint);
}

std::string ExportAssemblyXML::GetOccurrencePath(IDispatch* occurrence) {
  // A null occurrence, meaning the top assembly itself, gives an empty path.
  if (!occurrence) return std::string();
  CComPtr<IDispatch> path;
  if (FAILED(HostGetObject(occurrence, dispid::Occurrence_OccurrencePath, &path))) {
    INVENTOR_LOG_AND_THROW("  get_OccurrencePath failed.");
  }
  LONG count = 0;
  HostGetCount(path, &count);
  std::string text;
  // Host collections count from 1; the names are joined by slashes, so occurrences Frame:1 and
  // Bolt:2 give Frame:1/Bolt:2.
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
  // C:\x.xml\a.xml gives C:\x.xml\a_error.txt, but C:\x.xml\a.dat gives C:\x.xml\a.dat_error.txt,
  // because the folder's match lies before nameStart.
  if (extension != std::string::npos && extension >= nameStart) return xmlPath.substr(0, extension) + "_error.txt";
  return xmlPath + "_error.txt";
}

void ExportAssemblyXML::WriteErrorReport(const std::string& xmlPath) {
  // With no entries there is no report and no throw, and Export returns normally.
  if (errorText.empty()) return;
  const std::string reportPath = GetErrorReportPath(xmlPath);
  FILE* file = _fsopen(reportPath.c_str(), "w", _SH_DENYNO);
  // The whole text, a closing newline and the flush must each succeed; the chain stops at the
  // first failure.
  bool written = file && std::fwrite(errorText.data(), 1, errorText.size(), file) == errorText.size() &&
                 std::fputc('\n', file) != EOF && std::fflush(file) == 0;
  // An opened file is always closed, and a failing close also counts as unwritten.
  if (file && std::fclose(file) != 0) written = false;
  // Message 1033 tells the user the errors are in the file: never say so when they are not.
  if (!written) INVENTOR_LOG_AND_THROW("Could not write the error report file " + reportPath + ".");
  CString message = GetResourceString(IDS_EXPORT_WITH_ERRORS);
  message.Replace(u"%1", CString(xmlPath.c_str()));
  message.Replace(u"%2", CString(reportPath.c_str()));
  // Thrown even when the report was written; the batch export catches it as a CString and records
  // it as the record's failure.
  throw message;
}
