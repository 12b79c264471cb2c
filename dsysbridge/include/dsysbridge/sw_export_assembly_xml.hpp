#pragma once
// The exporter: one export of the active SolidWorks assembly into the import
// XML, with its geometry files. It holds what the element writers share and
// the host preferences it changes for the length of the export.

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dsysbridge/export.hpp"
#include "dsysbridge/host_access.hpp"

class ImportXmlWriter;

/// One part definition: its document and the configurations its instances use.
struct DSYSBRIDGE_API PartRecord {
  CComPtr<IModelDoc2> document;
  /// Each configuration once, in the order the instance tree met them.
  std::vector<CComBSTR> configurations;
  /// The configuration whose "Part" element is being written.
  CComBSTR currentConfiguration;
  /// The document is, or could be made, the host's active document.
  bool activated = false;
};

/// Shows a configuration of a document for one scope and shows the previous one again afterwards.
class DSYSBRIDGE_API ActiveConfigurationGuard {
 public:
  /// Throws the failure texts of IGetActiveConfiguration and ShowConfiguration2.
  ActiveConfigurationGuard(IModelDoc2* document, const BSTR& configuration);
  ~ActiveConfigurationGuard();
  ActiveConfigurationGuard(const ActiveConfigurationGuard&) = delete;
  ActiveConfigurationGuard& operator=(const ActiveConfigurationGuard&) = delete;

 private:
  CComPtr<IModelDoc2> document;
  CComBSTR configuration;
  CComBSTR previousConfiguration;
  VARIANT_BOOL shown = VARIANT_FALSE;
};

/// Makes a document the host's active document for one scope; never throws.
class DSYSBRIDGE_API ActiveDocumentGuard {
 public:
  ActiveDocumentGuard(const CComPtr<ISldWorks>& app, const CComPtr<IModelDoc2>& previousDocument,
                      const CComPtr<IModelDoc2>& targetDocument);
  ~ActiveDocumentGuard();
  ActiveDocumentGuard(const ActiveDocumentGuard&) = delete;
  ActiveDocumentGuard& operator=(const ActiveDocumentGuard&) = delete;

  /// The target is the active document, already or through this guard.
  bool activated = false;

 private:
  VARIANT_BOOL wasVisible = VARIANT_FALSE;
  CComPtr<ISldWorks> app;
  CComPtr<IModelDoc2> previousDocument;
  CComPtr<IModelDoc2> targetDocument;
  CComPtr<IModelDoc2> activatedDocument;
  CComBSTR targetPath;
};

/// The first entry of the array whose short name equals the component's; null when none does.
DSYSBRIDGE_API IComponent2* FindComponentByShortName(IComponent2* component, IComponent2* const* components,
                                                     LONG count);

/// One export of the active assembly. Not copyable; the driver creates it,
/// calls Export once and deletes it, which closes the file and restores the
/// host preferences.
class DSYSBRIDGE_API SwExportAssemblyXML {
 public:
  /// Saves the six host preference toggles and sets the export's values.
  SwExportAssemblyXML(ISldWorks* app, const std::string& xmlPath);
  /// Closes the XML file and restores the toggles; never throws.
  ~SwExportAssemblyXML();
  SwExportAssemblyXML(const SwExportAssemblyXML&) = delete;
  SwExportAssemblyXML& operator=(const SwExportAssemblyXML&) = delete;

  /// Writes the import XML and returns the error-report text. Throws a
  /// message text (std::string) or a HostCallFailure.
  std::string Export();

  // Naming rules shared by the element writers.
  std::string GetDocumentName(IModelDoc2* document);
  std::string GetDefinitionUid(IModelDoc2* document);
  std::string GetComponentShortName(IComponent2* component);
  std::string GetGeometryFileName(PartRecord& record, int format);

  // Element writers, in the order the file holds them.
  void WriteDefinitionAttributes(IModelDoc2* document);
  void WriteUnits();
  void WriteModelUnits(IModelDoc2* document);
  void WriteRootAssembly();
  void WriteFileElement(IModelDoc2* document);
  void WriteInstanceTree(IModelDoc2* document, std::vector<IComponent2*>& list);
  void WriteChildInstances(IComponent2* component, std::vector<IComponent2*>& list, bool topLevel);
  void WriteInstance(IComponent2* component, IComponent2* parent, std::vector<IComponent2*>& list, bool grounded);
  void WriteTransform(IMathTransform* transform);
  void WriteInstancePath(IComponent2* component);
  void WriteConstraints(IModelDoc2* document);
  void WriteConstraint(IFeature* mateFeature);
  std::string GetConstraintElementName(LONG typeCode);
  void WriteConstraintGeometry(IFeature* mateFeature, IMateEntity2* entity, IComponent2* component);
  std::string GetGeometryTypeName(LONG referenceType);
  /// Appends one error-report entry naming the mate, its instances and the string's text.
  void RecordConstraintError(IFeature* mateFeature, UINT stringId);
  void WriteFrames(IModelDoc2* document);
  void WriteFrame(IFeature* feature, IModelDoc2* document);
  void WriteAssemblies();
  void WriteAssembly(IModelDoc2* document);
  void WriteParts();
  void WritePartDefinition(PartRecord& record);
  void WritePart(PartRecord& record, BSTR configuration);
  void WriteMassProperties(IModelDoc2* document);
  void WriteVisualProperties(const double* values);
  void WriteGeometryFile(PartRecord& record);
  std::string SaveStepFile(PartRecord& record);
  std::string SaveStlFile(PartRecord& record);

  /// Settings the driver copies in before Export.
  int m_geometryFormat = 1;
  int m_exportCoordinateSystems = 0;
  std::string m_coordinateSystemPrefix = "VARNLINK_";

 private:
  /// Lets tests drive a single element writer on a writer of their own.
  friend struct SwExportAssemblyXMLTestAccess;

  template <class Content>
  void WriteElementContent(const std::string& name, Content&& content);
  std::string SaveGeometryFile(PartRecord& record, int format);
  std::string ClaimGeometryFileName(PartRecord& record, int format);
  CComPtr<IMathTransform> GetTransform(IComponent2* component);
  /// Maps an entity's position and direction from the assembly's frame into the component's own.
  void MapIntoComponentFrame(IComponent2* component, double* p, double* d);

  std::unique_ptr<ImportXmlWriter> m_writer;
  double m_lengthScale = 1.0;
  double m_massScale = 1.0;
  std::set<std::string> m_writtenAssemblies;
  std::string m_xmlPath;
  std::string m_outputDirectory;
  CComPtr<ISldWorks> m_app;
  CComPtr<IModelDoc2> m_activeDoc;
  CComPtr<IAssemblyDoc> m_assemblyDoc;
  std::vector<IComponent2*> m_subAssemblyComponents;
  std::map<std::string, PartRecord> m_partDefinitions;
  std::set<std::string> m_partDocumentNames;
  std::set<std::string> m_flexibleAssemblies;
  std::map<std::string, std::string> m_geometryFiles;
  /// Which part and configuration each geometry file name belongs to, so two configurations never share a file.
  std::map<std::string, std::string> m_geometryFileOwners;
  CComPtr<IComponent2> m_rootComponent;
  bool m_unitFallback = false;
  std::string m_errorText;
  std::array<VARIANT_BOOL, 6> m_savedToggles{};
  /// Which toggles could be read; only those are restored.
  std::array<bool, 6> m_toggleRead{};
  /// The components the host handed out during the walk, held until the export ends.
  std::vector<CComPtr<IComponent2>> m_heldComponents;
};
