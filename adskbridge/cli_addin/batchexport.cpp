#include "batchexport.h"

#include <inventor/inventor_ids.h>
#include <wincrt.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "exportassemblyxml.h"
#include "hostcall.h"
#include "splitpath.h"
#include "inventor2varndefines.h"
#include "resource.h"

namespace dispid = inventor::dispid;

namespace {

std::unique_ptr<ExportBase> makeExporter(IDispatch* application, int geometryFormat) {
  auto exporter = std::make_unique<ExportAssemblyXML>(application);
  exporter->SetGeometryFormat(geometryFormat);
  return exporter;
}

BatchExporterFactory& exporterFactory() {
  static BatchExporterFactory factory = makeExporter;
  return factory;
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }

/// Copies up to the closing quote (consumed) or the end of the line; a full buffer cuts the field, and the
/// rest of the quoted part is skipped so the next field starts after it.
void readQuoted(const std::string& line, std::size_t& position, std::string& field, std::size_t limit) {
  while (position < line.size() && line[position] != '"') {
    if (field.size() < limit) field += line[position];
    ++position;
  }
  if (position < line.size()) ++position;  // the closing quote
}

/// Reads the next line without its line end into line; false at the end of the file. A line longer than the
/// limit is cut there and the rest of it skipped, so the next read starts at the next line.
bool readLine(FILE* file, std::string& line) {
  line.clear();
  int ch = std::fgetc(file);
  if (ch == EOF) return false;
  while (ch != EOF && ch != '\n') {
    if (line.size() < kBatchLineLimit) line += char(ch);
    ch = std::fgetc(file);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

/// One entry line of the error file.
void writeEntry(std::ostream& errors, const std::string& text) { errors << text << std::endl; }

/// The model path with its last exact ".iam" cut off (the whole path when it has none), then ".xml".
std::string derivedXmlPath(const std::string& modelFile) {
  const std::size_t extension = modelFile.rfind(".iam");
  return (extension == std::string::npos ? modelFile : modelFile.substr(0, extension)) + ".xml";
}

/// The error file: the batch file's name without folder and extension, then "_error.txt", in TEMP_FILE_LOC
/// when that is set, else in the batch file's own folder.
std::string errorFilePath(const std::string& batchPath, const std::string& tempFileLoc) {
  const PathParts parts = SplitPath(batchPath);
  const std::string fileName = parts.fileName + "_error.txt";
  if (tempFileLoc.empty()) return parts.drive + parts.directory + fileName;
  const char last = tempFileLoc.back();
  return tempFileLoc + (last == '\\' || last == '/' ? "" : "\\") + fileName;
}

/// Opens the model with the two representation options; the document it returns is not kept.
HRESULT openModel(IDispatch* application, IDispatch* documents, const std::string& modelFile) {
  CComPtr<IDispatch> transientObjects;
  HRESULT hr = HostGetObject(application, dispid::Application_TransientObjects, &transientObjects);
  if (FAILED(hr)) return hr;
  CComVariant map;
  hr = HostMethod(transientObjects, dispid::TransientObjects_CreateNameValueMap, &map);
  if (FAILED(hr)) return hr;
  if (map.vt != VT_DISPATCH || !map.pdispVal) return E_POINTER;
  HostMethod(map.pdispVal, dispid::NameValueMap_Add, nullptr, HostArg::Text(u"LevelOfDetailRepresentation"),
             HostArg::Copy(CComVariant(u"Master")));
  HostMethod(map.pdispVal, dispid::NameValueMap_Add, nullptr, HostArg::Text(u"DesignViewRepresentation"),
             HostArg::Copy(CComVariant(u"Default")));
  CComVariant document;
  return HostMethod(documents, dispid::Documents_OpenWithOptions, &document, HostArg::Text(CString(modelFile.c_str())),
                    HostArg::Object(map.pdispVal), HostArg::Bool(true));
}

/// Exports one opened record; what it throws is written to the error file by the caller. The exporter is
/// handed back through owner so it outlives the closing of the documents.
void exportRecord(const BatchExportContext& context, const BatchExportRecord& record,
                  std::unique_ptr<ExportBase>& owner) {
  const char* option = std::getenv("CADOption");
  const int geometryFormat = option && std::string(option) == "STL" ? 0 : 1;
  owner = exporterFactory()(context.application, geometryFormat);
  if (!record.xmlFile.empty()) {
    owner->SetOutputXmlPath(CString(record.xmlFile.c_str()));
  } else {
    owner->SetOutputDirectory(CString(context.tempFileLoc.c_str()));
  }
  owner->SetTolerances(record.linearTolerance, record.angularTolerance, record.relativeTolerance);
  owner->Export();
}

/// The two "For data at index" lines.
void writeRecordFailure(std::ostream& errors, std::size_t index, const std::string& text) {
  writeEntry(errors, "For data at index: " + std::to_string(index));
  writeEntry(errors, "  " + text);
}

/// Opens, exports and closes the model of one record; each problem becomes an entry of the error file.
void runRecord(BatchExportContext& context, IDispatch* documents, BatchExportRecord& record, std::size_t index,
               std::ostream& errors) {
  if (record.modelFile.empty()) {
    writeEntry(errors, "Found empty model file at index: " + std::to_string(index));
    writeEntry(errors, "  Skipping this data.");
    return;
  }
  if (_access(record.modelFile.c_str(), 0) != 0) {
    writeEntry(errors, "Model file " + record.modelFile + " not found.");
    return;
  }
  if (record.xmlFile.empty() && context.tempFileLoc.empty()) {
    record.xmlFile = derivedXmlPath(record.modelFile);
    writeEntry(errors, "Found empty XML file at index: " + std::to_string(index));
    writeEntry(errors, "  Using: " + record.xmlFile);
  }
  if (FAILED(openModel(context.application, documents, record.modelFile))) {
    writeEntry(errors, "Opening document " + record.modelFile + " failed.");
    return;
  }

  std::unique_ptr<ExportBase> exporter;
  try {
    exportRecord(context, record, exporter);
  } catch (const CString& message) {
    std::string narrow;
    ToThreadAnsi(message, narrow);
    writeRecordFailure(errors, index, narrow);
  } catch (const std::string& failure) {
    writeRecordFailure(errors, index, failure);
  } catch (...) {
    // A raised COM error or anything else ends this record as a failed export; the batch goes on.
    std::string narrow;
    ToThreadAnsi(GetResourceString(IDS_EXPORT_FAILED), narrow);
    writeRecordFailure(errors, index, narrow);
  }
  if (FAILED(HostMethod(documents, dispid::Documents_CloseAll, nullptr, HostArg::Bool(false)))) {
    writeEntry(errors, "CloseAll failed for document" + record.modelFile);
  }
  exporter.reset();  // after the documents are closed, on every path
}

}  // namespace

BatchExportContext::BatchExportContext(IDispatch* applicationObject)
    : application(applicationObject),
      calvoraRoot(environmentValue("CAD_CALVORAROOT")),
      tempFileLoc(environmentValue("TEMP_FILE_LOC")) {}

BatchExporterFactory SetBatchExporterFactory(BatchExporterFactory factory) {
  BatchExporterFactory previous = std::move(exporterFactory());
  exporterFactory() = std::move(factory);
  return previous;
}

void SkipBlanks(const std::string& line, std::size_t& position) {
  while (position < line.size() && isBlank(line[position])) ++position;
}

void ReadToken(const std::string& line, std::size_t& position, char* buffer, std::size_t size) {
  if (position >= line.size()) throw std::string("END");
  SkipBlanks(line, position);
  const std::size_t limit = size ? size - 1 : 0;
  std::string field;
  while (position < line.size()) {
    const char ch = line[position];
    if (ch == ' ' || ch == '\0') {
      ++position;
      break;
    }
    // A full field is cut there: the rest of it is dropped, and a quote in it starts nothing that could
    // replace what was read.
    if (field.size() >= limit) {
      ++position;
      continue;
    }
    if (ch == '"') {
      field.clear();
      ++position;
      readQuoted(line, position, field, limit);
      break;
    }
    field += ch;
    ++position;
  }
  if (size) {
    field.copy(buffer, field.size());
    buffer[field.size()] = '\0';
  }
}

std::string ReadString(const std::string& line, std::size_t& position) {
  char buffer[kBatchStringSize];
  ReadToken(line, position, buffer, sizeof buffer);
  if (!buffer[0]) throw std::string("String not found");
  return buffer;
}

double ReadDouble(const std::string& line, std::size_t& position) {
  char buffer[kBatchNumberSize];
  ReadToken(line, position, buffer, sizeof buffer);
  if (!buffer[0]) throw std::string("Double not found");
  double value = 0.0;
  if (std::sscanf(buffer, "%lg", &value) != 1) throw std::string("Invalid number format");
  return value;
}

bool ReadBatchFile(BatchExportContext& context, const std::string& batchPath) {
  FILE* file = _fsopen(batchPath.c_str(), "rt", _SH_DENYNO);
  if (!file) return false;
  std::string line;
  while (readLine(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    context.records.push_back(std::make_unique<BatchExportRecord>());
    BatchExportRecord& record = *context.records.back();
    try {
      std::size_t position = 0;
      record.modelFile = ReadString(line, position);
      if (!context.calvoraRoot.empty()) record.modelFile = context.calvoraRoot + "\\" + record.modelFile;
      if (context.tempFileLoc.empty()) record.xmlFile = ReadString(line, position);
      record.linearTolerance = ReadDouble(line, position);
      record.angularTolerance = ReadDouble(line, position);
      record.relativeTolerance = ReadDouble(line, position);
    } catch (...) {
      // A short or malformed line keeps what was read and the defaults for the rest.
    }
  }
  std::fclose(file);
  return true;
}

void RunBatchExport(BatchExportContext& context, const std::string& batchPath) {
  const std::string errorPath = errorFilePath(batchPath, context.tempFileLoc);
  CrtOutputFileStream errors(errorPath.c_str(), std::ios::out, _SH_DENYNO);
  if (!errors.is_open()) INVENTOR_DEBUG_LOG("  Opening batch error file " + errorPath + " failed.");

  if (!ReadBatchFile(context, batchPath)) writeEntry(errors, "Batch file " + batchPath + " not found.");

  CComPtr<IDispatch> documents;
  if (FAILED(HostGetObject(context.application, dispid::Application_Documents, &documents))) {
    writeEntry(errors, "get_Documents failed.");
    return;
  }
  for (std::size_t index = 0; index < context.records.size(); ++index) {
    runRecord(context, documents, *context.records[index], index, errors);
  }
}
