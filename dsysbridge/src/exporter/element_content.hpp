#pragma once

#include <importxml/import_xml_writer.hpp>

#include "dsysbridge/sw_export_assembly_xml.hpp"

/// Writes the content of an element whose start tag is written, then its end
/// tag. A message text passing out still gets the end tag; a failed host
/// call does not, so the file shows where the export stopped.
template <class Content>
void SwExportAssemblyXML::WriteElementContent(const std::string& name, Content&& content) {
  try {
    content();
  } catch (const std::string&) {
    m_writer->WriteEndTag(name);
    throw;
  }
  m_writer->WriteEndTag(name);
}
