// Sub-assembly and part definitions: each distinct definition the instance
// tree placed, with units, file, mass properties, geometry file and colours.

#include <inventor/inventor_ids.h>

#include <cmath>

#include "exportassemblyxml.h"
#include "exportassemblyxml_internal.h"
#include "hostcall.h"

namespace dispid = inventor::dispid;
using exportxml::narrow;

namespace {

/// Magnitudes below this are written as 0 in the centre of mass and the moments of inertia.
constexpr double kSmallMassProperty = 5e-16;

// Magnitudes strictly below 5e-16 become exactly 0.0 and all others pass through unchanged. For
// example, -3e-16 gives 0.0 and 5e-16 is kept.
double zeroIfTiny(double value) { return std::fabs(value) < kSmallMassProperty ? 0.0 : value; }

/// The colours of a render style, in the order they are written.
struct ColourComponent {
  // A reference to a vocabulary string, so each row of the table is only valid while that string
  // exists.
  const std::string& element;
  DISPID method;
};

/// The host's moments of inertia in the order written (Ixx Iyy Izz Iyz Izx Ixy): out-arguments 1, 2, 3, 5, 6, 4.
constexpr int kInertiaOrder[6] = {0, 1, 2, 4, 5, 3};

}  // namespace

// Walks the sub-assembly occurrences gathered by the instance tree. For each one it resolves the
// definition and its document, then hands them to ExportAssembly. A failed step skips only that
// occurrence. Only an unreadable root definition aborts the section.
void ExportAssemblyXML::ExportAssemblies() {
  CComPtr<IDispatch> rootDefinition;
  if (FAILED(HostGetObject(assemblyDocument, dispid::AssemblyDocument_ComponentDefinition, &rootDefinition))) {
    INVENTOR_LOG_AND_THROW("  get_ComponentDefinition failed.");
  }
  writer->WriteStartTag(vocabulary::Assemblies);
  writer->WriteContent(vocabulary::Assemblies, [&] {
    for (const CComPtr<IDispatch>& occurrence : subAssemblyOccurrences) {
      CComPtr<IDispatch> definition;
      if (FAILED(HostGetObject(occurrence, dispid::Occurrence_Definition, &definition))) {
        INVENTOR_DEBUG_LOG("  get_Definition failed.");
        continue;
      }
      CComPtr<IDispatch> assemblyDefinition;
      // The result of QueryInterface is not checked; a null assemblyDefinition is what marks a
      // definition that is not an assembly.
      definition->QueryInterface(inventor::IID_AssemblyComponentDefinition,
                                 reinterpret_cast<void**>(&assemblyDefinition));
      if (!assemblyDefinition) {
        INVENTOR_DEBUG_LOG(GetOccurrenceName(occurrence) + "  is not a AssemblyComponentDefinition");
        continue;
      }
      CComPtr<IDispatch> document;
      if (FAILED(HostGetObject(assemblyDefinition, dispid::ComponentDefinition_Document, &document))) {
        INVENTOR_DEBUG_LOG("  get_Document failed.");
        continue;
      }
      CComPtr<IDispatch> assemblyDocumentOfDefinition;
      // When the document is not an assembly document the pointer stays null, and ExportAssembly
      // returns without writing anything.
      document->QueryInterface(inventor::IID_AssemblyDocument, reinterpret_cast<void**>(&assemblyDocumentOfDefinition));
      ExportAssembly(assemblyDocumentOfDefinition, assemblyDefinition);
    }
  });
}

void ExportAssemblyXML::ExportAssembly(IDispatch* document, IDispatch* definition) {
  if (!document || !definition) return;
  const CComBSTR key = GetDocumentKey(document);
  // A sub-assembly placed several times yields a single Assembly element, the first time its
  // document key is seen.
  if (!exportedAssemblies.insert(key).second) return;
  writer->OpenStartTag(vocabulary::Assembly);
  ExportDocumentAttributes(document);
  writer->CloseStartTag();
  writer->WriteContent(vocabulary::Assembly, [&] {
    ExportModelUnits(document, false);
    ExportDocumentFile(document);
    // Constraints and joints are written only for keys that ExportInstance recorded as flexible.
    // The instance tree must therefore be exported before this section.
    if (flexibleAssemblies.count(key) == 0) return;
    ExportConstraints(definition);
    ExportJoints(definition);
  });
}

void ExportAssemblyXML::ExportParts() {
  writer->WriteStartTag(vocabulary::Parts);
  writer->WriteContent(vocabulary::Parts, [&] {
    // Each entry is a distinct part document, or a transient copy under its own key, added by
    // AddPartEntry.
    for (const auto& entry : partDefinitions) ExportPart(entry.second);
  });
}

void ExportAssemblyXML::ExportPart(const PartEntry& entry) {
  CComPtr<IDispatch> definition;
  // The result is not checked. If the read fails, definition stays null, and the mass-property
  // read in ExportPartContent then decides whether MassProperties is written.
  HostGetObject(entry.document, dispid::PartDocument_ComponentDefinition, &definition);
  writer->OpenStartTag(vocabulary::Part);
  // The transient attribute is written only when it is true, ahead of the document attributes.
  if (entry.transient) writer->WriteAttribute("transient", true);
  ExportDocumentAttributes(entry.document);
  writer->CloseStartTag();
  writer->WriteContent(vocabulary::Part, [&] { ExportPartContent(entry, definition); });
}

void ExportAssemblyXML::ExportPartContent(const PartEntry& entry, IDispatch* definition) {
  ExportModelUnits(entry.document, false);
  // A transient document was never saved: it has no file of its own.
  if (!entry.transient) ExportDocumentFile(entry.document);
  CComPtr<IDispatch> massProperties;
  if (SUCCEEDED(HostGetObject(definition, dispid::PartComponentDefinition_MassProperties, &massProperties))) {
    ExportMassProperties(massProperties);
  }
  // ExportGeometryFile writes no element when the translator produced no file.
  ExportGeometryFile(entry.document);
  ExportVisualProperties(entry.renderStyle);
}

void ExportAssemblyXML::ExportMassProperties(IDispatch* massProperties) {
  writer->WriteStartTag(vocabulary::MassProperties);
  writer->WriteContent(vocabulary::MassProperties, [&] {
    double mass = 0.0;
    if (SUCCEEDED(HostGetDouble(massProperties, dispid::MassProperties_Mass, &mass))) {
      // Mass is scaled by massFactor alone.
      writer->WriteDoubleElement(vocabulary::Mass, mass * massFactor);
    }
    CComPtr<IDispatch> centre;
    if (SUCCEEDED(HostGetObject(massProperties, dispid::MassProperties_CenterOfMass, &centre))) {
      Vec3 at;
      GetPoint(centre, at);
      // Here tiny values are zeroed before scaling by lengthFactor, whereas the moments of inertia
      // are zeroed after scaling.
      writer->WriteTripleElement(vocabulary::CenterOfMass, zeroIfTiny(at.x) * lengthFactor,
                                 zeroIfTiny(at.y) * lengthFactor, zeroIfTiny(at.z) * lengthFactor);
    }
    double moments[6] = {};
    // The six moments come back through by-reference out-arguments, in the host's order.
    if (SUCCEEDED(HostMethod(massProperties, dispid::MassProperties_MomentsOfInertia, nullptr,
                             HostArg::Reference(&moments[0]), HostArg::Reference(&moments[1]),
                             HostArg::Reference(&moments[2]), HostArg::Reference(&moments[3]),
                             HostArg::Reference(&moments[4]), HostArg::Reference(&moments[5])))) {
      std::vector<double> inertia;
      // The output takes moments[0], [1], [2], then [4], [5], [3]. This moves the host's fourth
      // value, Ixy, to the end.
      for (int index : kInertiaOrder) {
        // Inertia carries mass times length squared, so it is scaled by massFactor and twice by
        // lengthFactor. For example, with lengthFactor 10 and massFactor 1, a moment of 2 becomes
        // 200.
        inertia.push_back(zeroIfTiny(moments[index] * lengthFactor * massFactor * lengthFactor));
      }
      writer->WriteVectorElement(vocabulary::Inertia, inertia);
    }
  });
}

void ExportAssemblyXML::ExportGeometryFile(IDispatch* document) {
  // A geometryFormat of 1 selects STEP; every other value selects STL.
  const bool step = geometryFormat == 1;
  const std::string name = step ? ExportStepFile(document) : ExportStlFile(document);
  // An empty name means saving failed or the translator refused the document, now or earlier in
  // this export.
  if (name.empty()) return;
  writer->OpenStartTag("GeometryFile");
  writer->WriteAttribute("name", name);
  writer->WriteAttribute("type", step ? "STEP" : "STL");
  writer->CloseEmptyTag();
}

void ExportAssemblyXML::ExportVisualProperties(IDispatch* style) {
  // A null style writes no VisualProperties element at all.
  if (!style) return;
  const ColourComponent components[] = {
      {vocabulary::Ambient, dispid::RenderStyle_AmbientColor},
      {vocabulary::Diffuse, dispid::RenderStyle_DiffuseColor},
      {vocabulary::Specular, dispid::RenderStyle_SpecularColor},
      {vocabulary::Emissive, dispid::RenderStyle_EmissiveColor},
  };
  // Colours, opacity and shininess that cannot be read count as 0.
  double opacity = 0.0;
  double shininess = 0.0;
  HostGetDouble(style, dispid::RenderStyle_Opacity, &opacity);
  HostGetDouble(style, dispid::RenderStyle_Shininess, &shininess);
  writer->WriteStartTag(vocabulary::VisualProperties);
  writer->WriteContent(vocabulary::VisualProperties, [&] {
    for (const ColourComponent& component : components) {
      BYTE red = 0;
      BYTE green = 0;
      BYTE blue = 0;
      // On failure all three channels are reset, so a partly filled colour is never written.
      if (FAILED(HostMethod(style, component.method, nullptr, HostArg::Reference(&red), HostArg::Reference(&green),
                            HostArg::Reference(&blue)))) {
        red = green = blue = 0;
      }
      writer->OpenStartTag(component.element);
      // Bytes are mapped to the range 0..1. For example, 255 gives 1.0 and 51 gives 0.2.
      writer->WriteAttribute("r", red / 255.0);
      writer->WriteAttribute("g", green / 255.0);
      writer->WriteAttribute("b", blue / 255.0);
      // All four colours share the style's opacity as their alpha.
      writer->WriteAttribute("a", opacity);
      writer->CloseEmptyTag();
    }
    // Shininess is divided by 100. For example, 50 is written as 0.5.
    writer->WriteDoubleElement(vocabulary::Shininess, shininess / 100.0);
  });
}
