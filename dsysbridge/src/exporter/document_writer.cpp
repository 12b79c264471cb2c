/*
 * Runs a whole export. It opens the output file, writes the root element with a creation record,
 * then the units, root assembly, sub-assemblies and parts, and returns the collected error text.
 * The order of those writers matters: writing the root assembly's instance tree fills the
 * sub-assembly list, the part definitions and the flexible-assembly set that the later sections
 * read. The name and uid helpers here are shared with the other writers. A part's uid joins its
 * document name and active configuration with "*:*".
 */
#include <importxml/import_xml_vocabulary.hpp>
#include <importxml/import_xml_writer.hpp>

#include <cstdlib>
#include <memory>
#include <wincrt.h>

#include "dsysbridge/resources.hpp"
#include "dsysbridge/sw_export_assembly_xml.hpp"
#include "exporter/element_content.hpp"
#include "helpers/host_values.hpp"
#include "helpers/path_split.hpp"

namespace vocabulary = ImportXmlVocabulary;

namespace {

std::string CannotWriteText(const std::string& path) { return "The file could not be written: " + path; }

}  // namespace

std::string SwExportAssemblyXML::Export() {
  // Each run starts with empty error text, and the entries RecordConstraintError adds are what
  // Export returns.
  m_errorText.clear();
  m_app->get_ActiveDoc(&m_activeDoc);
  m_activeDoc.QueryInterface(IID_IAssemblyDoc, &m_assemblyDoc);
  // If the active document is missing or is not an assembly, the export stops with a message text
  // before any file is opened.
  if (!m_activeDoc || !m_assemblyDoc) throw LoadResourceString(IDS_ONLY_ASSEMBLY);

  const PathParts xmlPathParts = SplitPath(m_xmlPath);
  // Geometry files are saved into this folder, next to the XML file.
  m_outputDirectory = xmlPathParts.drive + xmlPathParts.directory;

  // Through the Windows run time, like the error report, so every file of an export lands in one folder.
  // A file that cannot be opened leaves the stream failed, which the writer takes for not open.
  m_writer = std::make_unique<ImportXmlWriter>(
      std::make_unique<CrtOutputFileStream>(m_xmlPath.c_str(), std::ios::out | std::ios::binary, _SH_DENYNO),
      m_xmlPath);
  if (!m_writer->IsOpen()) throw CannotWriteText(m_xmlPath);

  m_writer->OpenStartTag(vocabulary::FyrnisImportXML);
  m_writer->WriteAttribute("version", vocabulary::FormatVersion);
  m_writer->WriteAttribute("xmlns", vocabulary::Namespace);
  m_writer->WriteAttribute("xmlns:xsi", vocabulary::SchemaInstanceNamespace);
  m_writer->CloseStartTag();

  _tzset();
  char date[9] = {}, time[9] = {};
  _strdate(date);
  _strtime(time);
  // An unset USER variable gives an empty "by" attribute.
  const char* user = std::getenv("USER");
  CComBSTR revision;
  m_app->get_RevisionNumber(&revision);
  m_writer->OpenStartTag("Created");
  m_writer->WriteAttribute("by", user ? user : "");
  m_writer->WriteAttribute("on", std::string(date) + "||" + time);
  m_writer->WriteAttribute("using", vocabulary::LinkVersion);
  m_writer->WriteAttribute("from", "SolidWorks " + BstrToString(revision));
  m_writer->CloseEmptyTag();

  WriteElementContent(vocabulary::FyrnisImportXML, [&] {
    WriteUnits();
    WriteRootAssembly();
    WriteAssemblies();
    WriteParts();
  });
  // A write error anywhere ends in the same message as a file that could not be opened.
  if (!m_writer->Good()) throw CannotWriteText(m_xmlPath);
  return m_errorText;
}

std::string SwExportAssemblyXML::GetDocumentName(IModelDoc2* document) {
  CComBSTR path;
  document->GetPathName(&path);
  return SplitPath(BstrToString(path)).fileName;
}

std::string SwExportAssemblyXML::GetDefinitionUid(IModelDoc2* document) {
  std::string uid = GetDocumentName(document);
  LONG type = -1;
  document->GetType(&type);
  // Assemblies use the bare document name as uid. Parts add the active configuration, so "Bracket"
  // in "Default" gives "Bracket*:*Default" and each configuration becomes its own definition.
  if (type != partDocument) return uid;
  CComPtr<IConfiguration> configuration;
  CheckHostResult(document->IGetActiveConfiguration(&configuration), configuration,
                  "  IGetActiveConfiguration failed");
  CComBSTR name;
  configuration->get_Name(&name);
  return uid + "*:*" + BstrToString(name);
}

void SwExportAssemblyXML::WriteDefinitionAttributes(IModelDoc2* document) {
  if (!document) return;
  m_writer->WriteAttribute("name", GetDocumentName(document));
  m_writer->WriteAttribute("uid", GetDefinitionUid(document));
  // A host that gives no version number leaves it at 0 rather than at whatever the stack held.
  LONG version = 0;
  document->get_VersionNumber(&version);
  m_writer->WriteAttribute("version", std::int32_t(version));
}

void SwExportAssemblyXML::WriteRootAssembly() {
  m_writer->OpenStartTag(vocabulary::RootAssembly);
  WriteElementContent(vocabulary::RootAssembly, [&] {
    WriteDefinitionAttributes(m_activeDoc);
    m_writer->CloseStartTag();
    WriteFileElement(m_activeDoc);
    WriteInstanceTree(m_activeDoc, m_subAssemblyComponents);
    WriteConstraints(m_activeDoc);
    WriteFrames(m_activeDoc);
  });
}

void SwExportAssemblyXML::WriteAssemblies() {
  m_writer->WriteStartTag(vocabulary::Assemblies);
  WriteElementContent(vocabulary::Assemblies, [&] {
    for (IComponent2* component : m_subAssemblyComponents) {
      CComPtr<IModelDoc2> document;
      CheckHostCall(component->IGetModelDoc(&document), "  IGetModelDoc failed");
      WriteAssembly(document);
    }
  });
}

void SwExportAssemblyXML::WriteAssembly(IModelDoc2* document) {
  if (!document) return;
  const std::string name = GetDocumentName(document);
  // An assembly used by several instances is written once, because insert fails for a name already
  // written.
  if (!m_writtenAssemblies.insert(name).second) return;
  m_writer->OpenStartTag(vocabulary::Assembly);
  WriteElementContent(vocabulary::Assembly, [&] {
    WriteDefinitionAttributes(document);
    m_writer->CloseStartTag();
    WriteModelUnits(document);
    WriteFileElement(document);
    // Constraints are written only for sub-assemblies that WriteInstance recorded as flexible.
    if (m_flexibleAssemblies.count(name)) WriteConstraints(document);
    WriteFrames(document);
  });
}
