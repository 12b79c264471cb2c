/*
 * Saves a part configuration's geometry as STEP or STL beside the XML file and writes a
 * GeometryFile element naming it. File names come from the document and configuration names and
 * are kept unique per owner in m_geometryFileOwners. Each save result is cached in
 * m_geometryFiles, so a name is saved only once. For STL, the host's STL unit preference is set to
 * the part's length unit for the save and put back afterwards.
 */
#include <importxml/import_xml_writer.hpp>
#include <modelcore/text_util.hpp>

#include "dsysbridge/resources.hpp"
#include "dsysbridge/sw_export_assembly_xml.hpp"
#include "helpers/host_values.hpp"

namespace {

constexpr int stepFormat = 1;
constexpr int stlFormat = 0;
constexpr LONG stlUnitPreference = 211;
/// The STL unit used when the part's own unit has no name here: meter.
constexpr LONG fallbackStlUnit = 2;

/// Characters a file name cannot hold, each replaced by '-', in this order.
constexpr char replacedInFileNames[] = {'/', '\\', ',', '^'};

const char* ExtensionOf(int format) {
  if (format == stepFormat) return ".STEP";
  if (format == stlFormat) return ".STL";
  return "";
}

}  // namespace

std::string SwExportAssemblyXML::GetGeometryFileName(PartRecord& record, int format) {
  std::string name = GetDocumentName(record.document) + "_" + BstrToString(record.currentConfiguration);
  // Example: document "Bracket" with configuration "A/B" gives "Bracket_A-B_sldprt.STEP".
  for (char replaced : replacedInFileNames) name = modelcore::util::replace_char(name.c_str(), replaced, '-');
  LONG type = -1;
  record.document->GetType(&type);
  return name + (type == assemblyDocument ? "_sldasm" : "_sldprt") + ExtensionOf(format);
}

std::string SwExportAssemblyXML::ClaimGeometryFileName(PartRecord& record, int format) {
  // Configurations whose names differ only in replaced characters (A/B and
  // A-B) would share one file; the later one gets a counter instead.
  const std::string owner = GetDocumentName(record.document) + "*:*" +
                            BstrToString(record.currentConfiguration);
  const std::string name = GetGeometryFileName(record, format);
  // "_sldprt" and "_sldasm" have the same length, so this cuts the suffix for either document
  // type.
  const std::size_t suffixLength = std::string("_sldprt").size() + std::string(ExtensionOf(format)).size();
  const std::string stem = name.substr(0, name.size() - suffixLength), suffix = name.substr(stem.size());
  std::string candidate = name;
  for (int counter = 2;; ++counter) {
    const auto claimed = m_geometryFileOwners.emplace(candidate, owner);
    // The same owner asking again gets its earlier name back. Example: if
    // "Bracket_A-B_sldprt.STEP" belongs to A/B, configuration A-B gets
    // "Bracket_A-B_2_sldprt.STEP".
    if (claimed.second || claimed.first->second == owner) return candidate;
    candidate = stem + "_" + std::to_string(counter) + suffix;
  }
}

std::string SwExportAssemblyXML::SaveStepFile(PartRecord& record) { return SaveGeometryFile(record, stepFormat); }

std::string SwExportAssemblyXML::SaveStlFile(PartRecord& record) { return SaveGeometryFile(record, stlFormat); }

std::string SwExportAssemblyXML::SaveGeometryFile(PartRecord& record, int format) {
  const std::string name = ClaimGeometryFileName(record, format);
  const auto known = m_geometryFiles.find(name);
  // A cached empty name means a save already failed, and it is not tried again.
  if (known != m_geometryFiles.end()) return known->second;

  CComBSTR fullPath;
  fullPath.Attach(StringToBstr(m_outputDirectory + name));
  LONG savedUnit = -1;
  VARIANT_BOOL unitSet = VARIANT_FALSE;
  if (format == stlFormat) {
    LONG unit = fallbackStlUnit;
    // When WriteModelUnits set m_unitFallback, the part's unit had no name, and meter is used
    // instead.
    if (!m_unitFallback) record.document->get_LengthUnit(&unit);
    m_app->GetUserPreferenceIntegerValue(stlUnitPreference, &savedUnit);
    m_app->SetUserPreferenceIntegerValue(stlUnitPreference, unit, &unitSet);
  }
  LONG errors = 0, warnings = 0;
  VARIANT_BOOL saved = VARIANT_FALSE;
  const HRESULT result = record.document->SaveAs(fullPath, 0, 1, &errors, &warnings, &saved);
  // The preference is put back only when it was set and its old value was read.
  if (format == stlFormat && unitSet == VARIANT_TRUE && savedUnit != -1) {
    VARIANT_BOOL restored = VARIANT_FALSE;
    m_app->SetUserPreferenceIntegerValue(stlUnitPreference, savedUnit, &restored);
  }
  // Only a save the host reports as done names a file.
  const std::string written = SUCCEEDED(result) && saved == VARIANT_TRUE ? name : std::string();
  m_geometryFiles[name] = written;
  return written;
}

void SwExportAssemblyXML::WriteGeometryFile(PartRecord& record) {
  // A part whose document could not be activated gets no geometry file.
  if (!record.activated) return;
  std::string name, type;
  if (m_geometryFormat == stepFormat) {
    name = SaveStepFile(record), type = "STEP";
  } else if (m_geometryFormat == stlFormat) {
    name = SaveStlFile(record), type = "STL";
  } else {
    return;
  }
  if (name.empty()) return;
  m_writer->OpenStartTag("GeometryFile");
  m_writer->WriteAttribute("name", name);
  m_writer->WriteAttribute("type", type);
  m_writer->CloseEmptyTag();
}
