#pragma once
// The unattended batch export: a batch file lists the assemblies to export,
// one per line; each is opened, exported and closed again, and every problem
// becomes a line of the batch error file instead of a message box.

#include <afxwin.h>
#include <atlbase.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ExportBase;

/// One line of the batch file.
struct BatchExportRecord {
  std::string modelFile;
  std::string xmlFile;
  double linearTolerance = 1e-5;
  double angularTolerance = 1e-5;
  double relativeTolerance = 1e-12;
};

/// What one batch run works on: the Application, the records in file order and the two folders the
/// environment names.
class BatchExportContext {
 public:
  /// Holds the Application and reads CAD_CALVORAROOT and TEMP_FILE_LOC.
  explicit BatchExportContext(IDispatch* application);
  BatchExportContext(const BatchExportContext&) = delete;
  BatchExportContext& operator=(const BatchExportContext&) = delete;

  CComPtr<IDispatch> application;
  std::vector<std::unique_ptr<BatchExportRecord>> records;
  /// Folder every model field is taken relative to; empty for none.
  std::string calvoraRoot;
  /// Folder every export and the error file go to; empty for none (then each line names its XML file).
  std::string tempFileLoc;
};

/// Makes the exporter of one record for the Application, with its geometry format (0 STL, 1 STEP) set.
using BatchExporterFactory = std::function<std::unique_ptr<ExportBase>(IDispatch* application, int geometryFormat)>;
/// Replaces the factory the batch makes its exporters with (at first one of ExportAssemblyXML); returns the one it
/// replaced.
BatchExporterFactory SetBatchExporterFactory(BatchExporterFactory factory);

/// Longest line of a batch file, and longest string and number field.
constexpr std::size_t kBatchLineLimit = 511;
constexpr std::size_t kBatchStringSize = 512;
constexpr std::size_t kBatchNumberSize = 32;

/// Moves the position past spaces and tabs.
void SkipBlanks(const std::string& line, std::size_t& position);
/// Reads one field into buffer (size characters with its terminator), moving the position past it; throws
/// the failure text "END" when the position is at the end of the line.
void ReadToken(const std::string& line, std::size_t& position, char* buffer, std::size_t size);
/// A string field; throws "String not found" for an empty one.
std::string ReadString(const std::string& line, std::size_t& position);
/// A number field as sscanf's "%lg" reads it; throws "Double not found" or "Invalid number format".
double ReadDouble(const std::string& line, std::size_t& position);

/// Appends one record per line that is not a comment; false when the file cannot be opened.
bool ReadBatchFile(BatchExportContext& context, const std::string& batchPath);
/// Exports every record of the batch file and writes the batch error file.
void RunBatchExport(BatchExportContext& context, const std::string& batchPath);
