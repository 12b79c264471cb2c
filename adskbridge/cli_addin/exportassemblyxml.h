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

/// The direction a joint's base frame shares with its follower frame.
struct SharedDirection {
  bool recorded = false;
  Vec3 direction;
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

  // Document frame.
  /// ModelUnits of the root document, then DataUnits.
  void ExportUnits();
  /// ModelUnits of a document; a sub-document in the root's units gets none.
  void ExportModelUnits(IDispatch* document, bool isRoot);
  /// The RootAssembly element.
  void ExportRootAssembly();
  /// name, uid and version of a document.
  void ExportDocumentAttributes(IDispatch* document);
  /// AssemblyFile or PartFile of a document; nothing for other extensions.
  void ExportDocumentFile(IDispatch* document);
  /// Display name, "_", internal name.
  CComBSTR GetDocumentKey(IDispatch* document);
  /// Name of a host mass unit, or "Unknown".
  static std::string GetMassUnitName(int code);
  /// Name of a host length unit, or "Unknown".
  static std::string GetLengthUnitName(int code);

  // Instance tree.
  /// The InstanceTree element of the root assembly; sub-assembly occurrences are appended to the list.
  void ExportInstanceTree(IDispatch* definition, std::vector<CComPtr<IDispatch>>& list);
  /// One Instance per item of the collection.
  void ExportInstances(IDispatch* occurrences, IDispatch* parent, std::vector<CComPtr<IDispatch>>& list);
  /// One Instance; negative when it was not written.
  HRESULT ExportInstance(IDispatch* occurrence, IDispatch* parent, std::vector<CComPtr<IDispatch>>& list);
  /// The InstancePath of an occurrence; nothing for none.
  void ExportInstancePath(IDispatch* occurrence);
  /// The Transform of a host matrix; none gives the identity.
  void ExportTransform(IDispatch* matrix);
  /// A Transform of a rotation (row by row) and a translation.
  void WriteTransform(const double rotation[9], const double translation[3]);

  // Constraints.
  /// The Constraints element of a definition; nothing when its constraints cannot be read.
  void ExportConstraints(IDispatch* definition);
  /// One constraint element and, for a concentric one, its companion.
  void ExportConstraint(IDispatch* constraint);
  /// One ConstraintGeometry; the message id of what could not be translated, or 0.
  UINT ExportConstraintGeometry(IDispatch* occurrence, IDispatch* entity);
  /// One ConstraintGeometry element.
  void WriteConstraintGeometry(IDispatch* occurrence, const std::string& type, const Vec3& position,
                               const Vec3& axis);
  /// The element that carries the axial relation of a concentric constraint; failures are logged only.
  void ExportConcentricCompanion(const std::string& name, IDispatch* constraint, IDispatch* occurrenceOne,
                                 IDispatch* entityOne, IDispatch* occurrenceTwo, IDispatch* entityTwo);

  // Joints.
  /// The Joints element of a definition; nothing below host version 20 or when its joints cannot be read.
  void ExportJoints(IDispatch* definition);
  /// One joint element with its two frames.
  void ExportJoint(IDispatch* joint);
  /// BaseFrame (kind 1) or FollowerFrame (kind 2).
  void ExportJointFrame(int kind, IDispatch* joint, SharedDirection& shared);
  /// Moves the origin along the direction onto the entity's plane; false when they do not meet.
  bool ProjectOriginOntoEntityPlane(IDispatch* entity, IDispatch* occurrence, Vec3& origin, const Vec3& direction);

  // Definitions.
  /// The Assemblies element: each sub-assembly definition once.
  void ExportAssemblies();
  /// One Assembly element, or nothing when the definition was written already.
  void ExportAssembly(IDispatch* document, IDispatch* definition);
  /// The Parts element, in uid order.
  void ExportParts();
  /// One Part element.
  void ExportPart(const PartEntry& entry);
  /// The MassProperties element.
  void ExportMassProperties(IDispatch* massProperties);
  /// The GeometryFile element; none when no file was written.
  void ExportGeometryFile(IDispatch* document);
  /// The VisualProperties element of a render style; nothing for none.
  void ExportVisualProperties(IDispatch* style);

  // Geometry files.
  /// Name of the geometry file of a document (format 1: STEP, otherwise STL), without folder.
  std::string GetGeometryFileName(IDispatch* document, int format);
  /// The translators' unit code of the document's length unit.
  int GetExportUnitsCode(IDispatch* document);
  /// Writes the document's STEP file once per export; its name, or "" when it could not be written.
  std::string ExportStepFile(IDispatch* document);
  /// Writes the document's STL file once per export; its name, or "" when it could not be written.
  std::string ExportStlFile(IDispatch* document);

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
  /// The root document's own unit codes, before SetUnits maps them.
  int rootMassCode = 0;
  int rootLengthCode = 0;

 private:
  void RecordError(IDispatch* source, UINT messageId, bool isConstraint);
  /// An entry whose details are a text of the add-in's own, for a constraint or joint that had to be left out.
  void RecordLeftOut(IDispatch* source, const std::string& details, bool isConstraint);
  void RecordEntry(IDispatch* source, const std::string* details, UINT messageId, bool isConstraint);
  /// Opens the XML file through the Windows layer, so that its path is taken as Windows takes it.
  void OpenWriter(const std::string& path);
  void ExportCreated();
  /// Enters the part an occurrence places into the part map, made transient when it takes its own geometry;
  /// the transient document's key, or empty.
  CComBSTR AddPartEntry(IDispatch* occurrence, IDispatch* document, const CComBSTR& key, bool ownGeometry,
                        IDispatch* partStyle);
  std::string ExportGeometryFileWith(IDispatch* document, int format);
  void ExportPartContent(const PartEntry& entry, IDispatch* definition);
  void ExportJointFrameContent(int kind, IDispatch* joint, IDispatch* definition, IDispatch* occurrence,
                               IDispatch* origin, LONG jointType, double gap, SharedDirection& shared);
  /// Moves the origin of a frame as its origin kind says.
  void MoveJointOrigin(int kind, IDispatch* joint, IDispatch* definition, IDispatch* occurrence, Vec3& origin,
                       const Vec3& x, const Vec3& y);
};
