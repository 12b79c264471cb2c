#include <importxml/import_xml_vocabulary.hpp>
#include <importxml/import_xml_writer.hpp>

#include "dsysbridge/sw_export_assembly_xml.hpp"

namespace vocabulary = ImportXmlVocabulary;

// Mates and coordinate systems are not read yet: each definition gets its
// element, with the document active while it is written, but no content.

void SwExportAssemblyXML::WriteConstraints(IModelDoc2* document) {
  ActiveDocumentGuard guard(m_app, m_activeDoc, CComPtr<IModelDoc2>(document));
  m_writer->WriteStartTag(vocabulary::Constraints);
  m_writer->WriteEndTag(vocabulary::Constraints);
}

void SwExportAssemblyXML::WriteFrames(IModelDoc2* document) {
  if (m_exportCoordinateSystems == 0) return;
  ActiveDocumentGuard guard(m_app, m_activeDoc, CComPtr<IModelDoc2>(document));
  m_writer->WriteStartTag(vocabulary::Frames);
  m_writer->WriteEndTag(vocabulary::Frames);
}
