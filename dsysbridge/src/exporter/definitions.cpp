/*
 * Writes a definition's units, file reference, mass properties and appearance, and drives the
 * Parts section. WriteParts goes through every recorded part definition. WritePartDefinition
 * activates the part's document, and WritePart then activates each of its configurations in turn
 * and writes one Part element for it. WriteModelUnits also sets m_unitFallback, which the geometry
 * file export reads afterwards to choose the STL unit. Mass and inertia are scaled by m_massScale
 * and m_lengthScale before writing.
 */
#include <importxml/import_xml_vocabulary.hpp>
#include <importxml/import_xml_writer.hpp>

#include <cmath>

#include "dsysbridge/resources.hpp"
#include "dsysbridge/sw_export_assembly_xml.hpp"
#include "exporter/element_content.hpp"
#include "helpers/host_values.hpp"
#include "helpers/path_split.hpp"

namespace vocabulary = ImportXmlVocabulary;

namespace {

/// The host's length-unit codes and the "length" text written for each.
struct LengthUnitName {
  LONG code;
  const char* name;
};
// Codes without an entry, such as 5, fall back to "meter".
constexpr LengthUnitName lengthUnitNames[] = {
    {0, "millimeter"}, {1, "centimeter"}, {2, "meter"}, {3, "inch"}, {4, "foot"}, {8, "micrometer"},
};

// Example: 3e-17 becomes 0.0, while 5e-16 itself is kept.
double ZeroBelow5e16(double value) { return std::fabs(value) < 5e-16 ? 0.0 : value; }

/// The reversed sign of an inertia product, without writing "-0".
double Negated(double value) { return value == 0.0 ? 0.0 : -value; }

/// The first nine doubles of a moment-of-inertia result; a message text when it holds fewer or other values.
std::array<double, 9> InertiaValues(const VARIANT& moments) {
  const char* const failure = "  GetMomentOfInertia failed";
  // Each throw is a message string, so WriteElementContent still closes the open elements on the
  // way out.
  if (moments.vt != (VT_ARRAY | VT_R8) || !moments.parray) throw std::string(failure);
  SAFEARRAY* array = moments.parray;
  LONG lower = 0, upper = -1;
  if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(array, 1, &upper)) || upper - lower + 1 < 9) {
    throw std::string(failure);
  }
  double* values = nullptr;
  if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&values)))) throw std::string(failure);
  // Only the first nine values are copied, so a longer array is accepted.
  std::array<double, 9> result;
  std::copy(values, values + 9, result.begin());
  SafeArrayUnaccessData(array);
  return result;
}

}  // namespace

// DataUnits always states kilogram and meter, while ModelUnits follows the active document's
// length unit.
void SwExportAssemblyXML::WriteUnits() {
  WriteModelUnits(m_activeDoc);
  m_writer->OpenStartTag(vocabulary::DataUnits);
  m_writer->WriteAttribute("mass", "kilogram");
  m_writer->WriteAttribute("length", "meter");
  m_writer->CloseEmptyTag();
}

void SwExportAssemblyXML::WriteModelUnits(IModelDoc2* document) {
  LONG code = -1;
  document->get_LengthUnit(&code);
  // The flag stays true only when no table entry matches. Each call overwrites it, and WritePart
  // calls this before WriteGeometryFile, so the STL save sees the flag for the same part.
  m_unitFallback = true;
  const char* length = "meter";
  for (const LengthUnitName& unit : lengthUnitNames) {
    if (unit.code == code) {
      length = unit.name;
      m_unitFallback = false;
    }
  }
  m_writer->OpenStartTag(vocabulary::ModelUnits);
  m_writer->WriteAttribute("mass", "kilogram");
  m_writer->WriteAttribute("length", length);
  m_writer->CloseEmptyTag();
}

void SwExportAssemblyXML::WriteFileElement(IModelDoc2* document) {
  LONG type = -1;
  document->GetType(&type);
  CComBSTR path;
  document->GetPathName(&path);
  const PathParts parts = SplitPath(BstrToString(path));
  std::string name = parts.fileName + parts.extension;
  // Only the text after the last '^' is kept: "top^Bracket.SLDPRT" gives "Bracket.SLDPRT".
  const std::size_t caret = name.rfind('^');
  if (caret != std::string::npos) name = name.substr(caret + 1);
  const bool assembly = type == assemblyDocument;
  m_writer->OpenStartTag(assembly ? vocabulary::AssemblyFile : vocabulary::PartFile);
  m_writer->WriteAttribute("name", name);
  m_writer->WriteAttribute("type", assembly ? "SolidWorks Assembly" : "SolidWorks Part");
  m_writer->CloseEmptyTag();
}

void SwExportAssemblyXML::WriteParts() {
  m_writer->WriteStartTag(vocabulary::Parts);
  WriteElementContent(vocabulary::Parts, [&] {
    // m_partDefinitions is filled while the instance tree is written, so Parts must come after it.
    for (auto& entry : m_partDefinitions) WritePartDefinition(entry.second);
  });
}

void SwExportAssemblyXML::WritePartDefinition(PartRecord& record) {
  ActiveDocumentGuard guard(m_app, m_activeDoc, record.document);
  // Kept so that WriteGeometryFile saves files only for a part whose document could be activated.
  record.activated = guard.activated;
  for (const CComBSTR& configuration : record.configurations) WritePart(record, configuration);
}

void SwExportAssemblyXML::WritePart(PartRecord& record, BSTR configuration) {
  ActiveConfigurationGuard guard(record.document, configuration);
  // Stored before any writing, so the uid and the geometry file name use this configuration.
  record.currentConfiguration = CComBSTR(configuration);
  IModelDoc2* document = record.document;
  m_writer->OpenStartTag(vocabulary::Part);
  WriteElementContent(vocabulary::Part, [&] {
    WriteDefinitionAttributes(document);
    m_writer->CloseStartTag();
    WriteModelUnits(document);
    WriteFileElement(document);
    WriteMassProperties(document);
    WriteGeometryFile(record);
    double appearance[9] = {};
    // Visual properties are written only when this call returns 0.
    if (document->IGetMaterialPropertyValues(appearance) == 0) WriteVisualProperties(appearance);
    WriteFrames(document);
  });
}

void SwExportAssemblyXML::WriteMassProperties(IModelDoc2* document) {
  CComPtr<IModelDocExtension> extension;
  CheckHostResult(document->get_Extension(&extension), extension, "  get_Extension failed");
  CComPtr<IMassProperty> massProperty;
  CheckHostResult(extension->CreateMassProperty(&massProperty), massProperty, "  CreateMassProperty failed");
  double mass = -1.0;
  CheckHostCall(massProperty->get_Mass(&mass), "  get_Mass failed");
  double center[3] = {};
  CheckHostCall(massProperty->IGetCenterOfMass(center), "  IGetCenterOfMass failed");
  CComVariant moments;
  CheckHostCall(massProperty->GetMomentOfInertia(0, &moments), "  GetMomentOfInertia failed");
  const std::array<double, 9> m = InertiaValues(moments);

  m_writer->WriteStartTag(vocabulary::MassProperties);
  m_writer->WriteDoubleElement(vocabulary::Mass, mass * m_massScale);
  m_writer->WriteTripleElement(vocabulary::CenterOfMass, ZeroBelow5e16(center[0]) * m_lengthScale,
                               ZeroBelow5e16(center[1]) * m_lengthScale, ZeroBelow5e16(center[2]) * m_lengthScale);
  // Inertia carries two lengths and one mass, so it scales by length scale squared times mass
  // scale. With a length scale of 0.001 and a mass scale of 1, f is 1e-6.
  const double f = m_lengthScale * m_massScale * m_lengthScale;
  const double ixx = ZeroBelow5e16(m[0] * f), iyy = ZeroBelow5e16(m[4] * f), izz = ZeroBelow5e16(m[8] * f);
  // The diagonal comes from m[0], m[4] and m[8]; the products come from m[5], m[6] and m[1] and
  // are written with their sign reversed.
  const double iyz = ZeroBelow5e16(m[5] * f), izx = ZeroBelow5e16(m[6] * f), ixy = ZeroBelow5e16(m[1] * f);
  m_writer->WriteVectorElement(vocabulary::Inertia, {ixx, iyy, izz, Negated(iyz), Negated(izx), Negated(ixy)});
  m_writer->WriteEndTag(vocabulary::MassProperties);
}

void SwExportAssemblyXML::WriteVisualProperties(const double* v) {
  m_writer->WriteStartTag(vocabulary::VisualProperties);
  // Example: a v[7] of 0.25 gives alpha 0.75 on every colour element.
  const double alpha = 1.0 - v[7];
  // Each colour is the base colour v[0..2] scaled by its own factor. With v[0] at 0.8 and a
  // diffuse factor of 0.5, diffuse r is 0.4.
  const struct {
    const std::string& element;
    double factor;
  } colours[] = {
      {vocabulary::Ambient, v[3]},
      {vocabulary::Diffuse, v[4]},
      {vocabulary::Specular, v[5]},
      {vocabulary::Emissive, v[8]},
  };
  for (const auto& colour : colours) {
    m_writer->OpenStartTag(colour.element);
    m_writer->WriteAttribute("r", v[0] * colour.factor);
    m_writer->WriteAttribute("g", v[1] * colour.factor);
    m_writer->WriteAttribute("b", v[2] * colour.factor);
    m_writer->WriteAttribute("a", alpha);
    m_writer->CloseEmptyTag();
  }
  m_writer->WriteDoubleElement(vocabulary::Shininess, v[6]);
  m_writer->WriteEndTag(vocabulary::VisualProperties);
}
