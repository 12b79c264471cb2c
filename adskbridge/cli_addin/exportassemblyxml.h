#pragma once
// The exporter: one object per export of the active assembly. It holds what
// the walk of the assembly collects (definitions met, transient documents,
// geometry files, report entries) and writes the error report at the end.

#include <importxml/import_xml_writer.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "exportbase.h"

/// Orders host texts as the user's locale does, case-sensitively.
struct HostTextLess {
  bool operator()(const CComBSTR& left, const CComBSTR& right) const {
    return VarBstrCmp(left, right, LOCALE_USER_DEFAULT, 0) == VARCMP_LT;
  }
};

/// A part definition met in the instance tree.
struct PartEntry {
  CComPtr<IDispatch> document;
  /// The render style found for it, or null.
  CComPtr<IDispatch> renderStyle;
  /// True when the document is a transient document made for one occurrence.
  bool transient = false;
};

/// The exporter of one export of the active assembly.
class ExportAssemblyXML : public ExportBase {
 public:
  /// Holds the Application (see ExportBase); everything else starts empty.
  explicit ExportAssemblyXML(IDispatch* application);
  /// Closes the XML file and every transient document, then restores what ExportBase switched off.
  ~ExportAssemblyXML() override;

  /// Writes the export; throws a message or a failure text.
  void Export() override;

  /// Appends a constraint entry with the reason of the string-table id to the error text; host failures only
  /// make the entry shorter.
  void RecordConstraintError(IDispatch* constraint, UINT messageId);
  /// Appends a joint entry likewise.
  void RecordJointError(IDispatch* joint, UINT messageId);
  /// Names of the occurrence's path joined by "/"; empty for a null occurrence. Throws a failure text.
  std::string GetOccurrencePath(IDispatch* occurrence);
  /// The occurrence's name.
  std::string GetOccurrenceName(IDispatch* occurrence);

  /// The report file of an XML path: cut before the last ".xml" of its file name, then "_error.txt".
  static std::string GetErrorReportPath(const std::string& xmlPath);
  /// When the error text holds entries, writes the report next to the XML file and throws message 1033; a
  /// report that cannot be written throws a failure text instead.
  void WriteErrorReport(const std::string& xmlPath);

  /// 1: STEP, any other value: STL.
  void SetGeometryFormat(int format) { geometryFormat = format; }

 protected:
  std::unique_ptr<ImportXmlWriter> writer;
  std::set<CComBSTR, HostTextLess> exportedAssemblies;
  std::vector<CComPtr<IDispatch>> transientDocuments;
  std::map<CComBSTR, PartEntry, HostTextLess> partDefinitions;
  std::set<CComBSTR, HostTextLess> flexibleAssemblies;
  std::vector<CComPtr<IDispatch>> subAssemblyOccurrences;
  std::map<std::string, std::string> geometryFiles;
  std::string errorText;
  int geometryFormat = 1;

 private:
  void RecordError(IDispatch* source, UINT messageId, bool isConstraint);
};
