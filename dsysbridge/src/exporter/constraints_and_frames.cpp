/*
 * Writes the mates and coordinate-system frames of a document as XML elements. WriteConstraints
 * walks the top-level features, enters each mate group and passes every unsuppressed mate
 * sub-feature to WriteConstraint. WriteConstraint checks the mate's two entities and their
 * components, then either appends an error entry to m_errorText or writes one constraint element
 * holding two geometry elements. Each geometry's position and axis are moved into its component's
 * frame by the inverse of the component transform. The component check reads m_partDocumentNames,
 * which the instance tree fills, so the instance tree must be written before constraints.
 */
#include <importxml/import_xml_vocabulary.hpp>
#include <importxml/import_xml_writer.hpp>
#include <importxml/translation_error.hpp>

#include <array>
#include <vector>

#include "dsysbridge/resources.hpp"
#include "dsysbridge/sw_export_assembly_xml.hpp"
#include "helpers/host_values.hpp"

namespace vocabulary = ImportXmlVocabulary;

namespace {

/// Element names of the mate type codes 0 to 6; any other code is "UnknownConstraint".
const std::string* const constraintElementNames[] = {
    &vocabulary::Coincident, &vocabulary::Concentric, &vocabulary::Perpendicular, &vocabulary::Parallel,
    &vocabulary::Tangent,    &vocabulary::Distance,   &vocabulary::Angle,
};

/// The geomType of each entity reference type that has one; every other type is "Unknown".
struct GeometryTypeName {
  LONG referenceType;
  const char* name;
};
// Searched linearly. Reference types 2 and 11 both map to "circle", and 6, 8, 9 and 10 have no
// entry, so they become Unknown.
constexpr GeometryTypeName geometryTypeNames[] = {
    {0, "point"}, {1, "line"}, {2, "circle"}, {3, "plane"}, {4, "cylinder"}, {5, "sphere"}, {7, "cone"}, {11, "circle"},
};

/// Values a geometry needs from the entity's parameters: its position, and its direction unless it has none.
std::size_t ValuesNeeded(const std::string& geomType) {
  // Example: "line" needs 6 values, three for position and three for direction, while "point"
  // needs 3. Unknown needs none, so the size check never fails for it.
  if (geomType == vocabulary::Unknown) return 0;
  return geomType == "point" || geomType == "sphere" ? 3 : 6;
}

/// The mate behind a mate feature; null when the feature has no specific object or it is no mate.
CComPtr<IMate2> MateOf(IFeature* feature) {
  CComPtr<IUnknown> specific;
  CComPtr<IMate2> mate;
  // A failed call or a null specific object leaves mate null, and so does an object that does not
  // answer to IMate2.
  if (SUCCEEDED(feature->GetSpecificFeature2(&specific)) && specific) specific.QueryInterface(IID_IMate2, &mate);
  return mate;
}

std::string FeatureName(IFeature* feature) {
  CComBSTR name;
  feature->get_Name(&name);
  return BstrToString(name);
}

/// Both entities of a mate and their components, or nothing when any of them cannot be read.
struct MatedPair {
  std::array<CComPtr<IMateEntity2>, 2> entities;
  std::array<CComPtr<IComponent2>, 2> components;
};

// Reads entity 0, then entity 1, and stops at the first failure, so pair may be half filled when
// this returns false. A null component is not a failure here; the suppression check in
// WriteConstraint catches it.
bool ReadMatedPair(IMate2* mate, MatedPair& pair) {
  for (LONG index = 0; index < 2; ++index) {
    if (FAILED(mate->MateEntity(index, &pair.entities[index])) || !pair.entities[index]) return false;
    if (FAILED(pair.entities[index]->get_ReferenceComponent(&pair.components[index]))) return false;
  }
  return true;
}

/// p times the transform, as the host's math utility computes it; unchanged when a step gives nothing.
void MovePoint(IMathUtility* utility, IMathTransform* transform, double* p) {
  // Works in place: p is the input, and it is overwritten only when every host step gives an
  // object; a failed step keeps the original coordinates.
  CComPtr<IMathPoint> point, moved;
  utility->ICreatePoint(p, &point);
  if (point) point->IMultiplyTransform(transform, &moved);
  if (moved) moved->IGetArrayData(p);
}

void MoveVector(IMathUtility* utility, IMathTransform* transform, double* d) {
  CComPtr<IMathVector> vector, moved;
  utility->ICreateVector(d, &vector);
  if (vector) vector->IMultiplyTransform(transform, &moved);
  if (moved) moved->IGetArrayData(d);
}

}  // namespace

// ---- constraints

void SwExportAssemblyXML::WriteConstraints(IModelDoc2* document) {
  // The guard makes document active for the walk and activates the previous document again when it
  // goes out of scope.
  ActiveDocumentGuard guard(m_app, m_activeDoc, CComPtr<IModelDoc2>(document));
  m_writer->WriteStartTag(vocabulary::Constraints);
  CComPtr<IFeature> feature;
  HRESULT step = document->IFirstFeature(&feature);
  // The outer walk ends on the first failed step or after the last feature. Sub-features are
  // walked until IGetNextSubFeature gives null, and its result is not checked.
  while (SUCCEEDED(step) && feature) {
    CComBSTR typeName;
    feature->GetTypeName(&typeName);
    if (BstrToString(typeName) == "MateGroup") {
      CComPtr<IFeature> mate;
      feature->IGetFirstSubFeature(&mate);
      while (mate) {
        CComBSTR mateTypeName;
        mate->GetTypeName(&mateTypeName);
        VARIANT_BOOL suppressed = VARIANT_FALSE;
        mate->IsSuppressed(&suppressed);
        // Type names match by substring, so any sub-feature whose type name contains "Mate"
        // counts. suppressed is compared with 0, so only an unsuppressed mate is written.
        if (BstrToString(mateTypeName).find("Mate") != std::string::npos && suppressed == 0) WriteConstraint(mate);
        CComPtr<IFeature> next;
        mate->IGetNextSubFeature(&next);
        mate = next;
      }
    }
    CComPtr<IFeature> next;
    step = feature->IGetNextFeature(&next);
    feature = next;
  }
  // A failure passing out leaves "Constraints" open: the file shows where the export stopped.
  m_writer->WriteEndTag(vocabulary::Constraints);
}

void SwExportAssemblyXML::WriteConstraint(IFeature* mateFeature) {
  const std::string name = FeatureName(mateFeature);
  CComPtr<IMate2> mate = MateOf(mateFeature);
  // Every early return here appends one error entry and writes nothing, so the XML holds only
  // mates that passed every check.
  if (!mate) return RecordConstraintError(mateFeature, IDS_CONSTRAINT_NOT_SUPPORTED);
  // A mate whose entities cannot be read is left out, but never silently.
  LONG count = -1;
  if (FAILED(mate->GetMateEntityCount(&count)) || count != 2) {
    return RecordConstraintError(mateFeature, IDS_CONSTRAINT_NOT_SUPPORTED);
  }
  MatedPair pair;
  if (!ReadMatedPair(mate, pair)) return RecordConstraintError(mateFeature, IDS_CONSTRAINT_NOT_SUPPORTED);

  // Both components must report suppression state 2. A null component keeps 0 and is reported the
  // same way as an unresolved one.
  for (const CComPtr<IComponent2>& component : pair.components) {
    LONG suppression = 0;
    if (component) component->GetSuppression(&suppression);
    if (suppression != 2) return RecordConstraintError(mateFeature, IDS_COMPONENTS_NOT_RESOLVED);
  }
  // A part component whose document name was not seen while the instance tree was written would
  // have no definition in the file, so the mate is rejected. Assembly documents and components
  // without a document pass this check.
  for (const CComPtr<IComponent2>& component : pair.components) {
    CComPtr<IModelDoc2> document;
    CheckHostCall(component->IGetModelDoc(&document), "  IGetModelDoc failed");
    if (!document) continue;
    LONG type = -1;
    document->GetType(&type);
    if (type == partDocument && !m_partDocumentNames.count(GetDocumentName(document))) {
      return RecordConstraintError(mateFeature, IDS_CONSTRAINT_ERROR);
    }
  }

  LONG typeCode = -1;
  mate->get_Type(&typeCode);
  const std::string element = GetConstraintElementName(typeCode);
  // An unknown mate type still gets its element, named UnknownConstraint, after its error entry.
  if (element == vocabulary::UnknownConstraint) RecordConstraintError(mateFeature, IDS_EXPORTED_AS_UNKNOWN);

  m_writer->OpenStartTag(element);
  // Once begun, the element is closed whatever passes out of it.
  m_writer->WriteContent(element, [&] {
    m_writer->WriteAttribute("name", name);
    m_writer->CloseStartTag();
    for (std::size_t side = 0; side < 2; ++side) {
      WriteConstraintGeometry(mateFeature, pair.entities[side], pair.components[side]);
    }
  });
}

std::string SwExportAssemblyXML::GetConstraintElementName(LONG typeCode) {
  // Example: the table holds 7 names, so code 6 gives Angle, while 7 or -1 give UnknownConstraint.
  const LONG count = LONG(sizeof constraintElementNames / sizeof constraintElementNames[0]);
  return typeCode >= 0 && typeCode < count ? *constraintElementNames[typeCode] : vocabulary::UnknownConstraint;
}

std::string SwExportAssemblyXML::GetGeometryTypeName(LONG referenceType) {
  for (const GeometryTypeName& entry : geometryTypeNames) {
    if (entry.referenceType == referenceType) return entry.name;
  }
  return vocabulary::Unknown;
}

void SwExportAssemblyXML::WriteConstraintGeometry(IFeature* mateFeature, IMateEntity2* entity,
                                                  IComponent2* component) {
  LONG referenceType = -1;
  CheckHostCall(entity->get_ReferenceType(&referenceType), "  get_ReferenceType failed");
  std::string geomType = GetGeometryTypeName(referenceType);

  // The host reports how many values it gives; only what it gives is read.
  LONG size = -1;
  CheckHostCall(entity->GetEntityParamsSize(&size), "  GetEntityParamsSize failed");
  // A size of zero or less gives an empty vector, and IGetEntityParams is then not called.
  std::vector<double> params(size > 0 ? std::size_t(size) : 0);
  if (!params.empty()) CheckHostCall(entity->IGetEntityParams(params.data()), "  IGetEntityParams failed");
  // Example: a "line" entity that gives only 3 values falls back to Unknown, gets an error entry,
  // and is written with neither Position nor Axis.
  if (params.size() < ValuesNeeded(geomType)) geomType = vocabulary::Unknown;
  if (geomType == vocabulary::Unknown) RecordConstraintError(mateFeature, IDS_GEOMETRY_NOT_SUPPORTED);

  // Values the host did not give stay 0; a point's d stays all zero but still goes through the
  // transform.
  double p[3] = {}, d[3] = {};
  for (std::size_t i = 0; i < 3 && i < params.size(); ++i) p[i] = params[i];
  for (std::size_t i = 3; i < 6 && i < params.size(); ++i) d[i - 3] = params[i];
  MapIntoComponentFrame(component, p, d);

  m_writer->OpenStartTag(vocabulary::ConstraintGeometry);
  m_writer->WriteAttribute("geomType", geomType);
  m_writer->CloseStartTag();
  WriteInstancePath(component);
  if (geomType != vocabulary::Unknown) m_writer->WriteTripleElement(vocabulary::Position, p[0], p[1], p[2]);
  // Axis is written only for six-value types, so a point or sphere gets Position alone.
  if (ValuesNeeded(geomType) == 6) m_writer->WriteTripleElement(vocabulary::Axis, d[0], d[1], d[2]);
  m_writer->WriteEndTag(vocabulary::ConstraintGeometry);
}

void SwExportAssemblyXML::MapIntoComponentFrame(IComponent2* component, double* p, double* d) {
  CComPtr<IMathTransform> transform;
  const HRESULT result = component->get_Transform2(&transform);
  // A non-failing result other than S_OK also lands here and returns without throwing.
  if (result != S_OK || !transform) {
    // The holding assembly's own root has no name and no placement: its values stay as the host gave them.
    CComBSTR fullName;
    component->get_Name2(&fullName);
    // Example: a failed call on a component named "Part1-1" throws, while the same failure on the
    // unnamed root returns quietly.
    const bool failedCall = FAILED(result) || (result == S_OK && !transform);
    if (failedCall && SysStringLen(fullName) > 0) throw HostCallFailure{"  get_Transform2 failed"};
    return;
  }
  // The inverse maps assembly coordinates into the component's own frame. Without a math utility
  // the values stay in assembly coordinates.
  CComPtr<IMathTransform> inverse;
  CheckHostResult(transform->IInverse(&inverse), inverse, "  IInverse failed");
  CComPtr<IMathUtility> utility;
  m_app->IGetMathUtility(&utility);
  if (!utility) return;
  MovePoint(utility, inverse, p);
  MoveVector(utility, inverse, d);
}

void SwExportAssemblyXML::RecordConstraintError(IFeature* mateFeature, UINT stringId) {
  const std::string name = FeatureName(mateFeature);
  std::vector<std::string> instances;
  // This re-reads the mate with its own calls and keeps any host failure from escaping. A failure
  // cuts the instance list short, but the entry is still appended.
  try {
    // A feature without a mate behind it names no instances.
    CComPtr<IMate2> mate = MateOf(mateFeature);
    LONG count = 0;
    if (mate) CheckHostCall(mate->GetMateEntityCount(&count), "  GetMateEntityCount failed");
    for (LONG index = 0; index < count; ++index) {
      CComPtr<IMateEntity2> entity;
      CheckHostResult(mate->MateEntity(index, &entity), entity, "  MateEntity failed");
      CComPtr<IComponent2> component;
      // A failed component read stops gathering, while a null component only skips that entity.
      if (FAILED(entity->get_ReferenceComponent(&component))) break;
      // An entity on no component names no instance.
      if (!component) continue;
      CComBSTR fullName;
      component->get_Name2(&fullName);
      instances.push_back(BstrToString(fullName));
    }
  } catch (const HostCallFailure&) {
    // The entry names the instances gathered so far.
  }
  // Entries pile up in m_errorText, which Export clears at its start and returns at its end.
  m_errorText += FormatTranslationError(instances, name, LoadResourceString(stringId), true);
}

// ---- frames

void SwExportAssemblyXML::WriteFrames(IModelDoc2* document) {
  // With coordinate-system export off nothing is written, not even an empty Frames element.
  if (m_exportCoordinateSystems == 0) return;
  ActiveDocumentGuard guard(m_app, m_activeDoc, CComPtr<IModelDoc2>(document));
  m_writer->WriteStartTag(vocabulary::Frames);
  CComPtr<IFeature> feature;
  HRESULT step = document->IFirstFeature(&feature);
  while (SUCCEEDED(step) && feature) {
    CComBSTR typeName;
    feature->GetTypeName(&typeName);
    // Only top-level features of type "CoordSys" are considered; features nested under others are
    // not visited.
    if (BstrToString(typeName) == "CoordSys") WriteFrame(feature, document);
    CComPtr<IFeature> next;
    step = feature->IGetNextFeature(&next);
    feature = next;
  }
  m_writer->WriteEndTag(vocabulary::Frames);
}

void SwExportAssemblyXML::WriteFrame(IFeature* feature, IModelDoc2* document) {
  CComBSTR hostName;
  feature->get_Name(&hostName);
  const std::string name = BstrToString(hostName);
  // The prefix may appear anywhere in the name, not only at its start.
  if (name.find(m_coordinateSystemPrefix) == std::string::npos) return;
  CComPtr<IModelDocExtension> extension;
  document->get_Extension(&extension);
  if (!extension) return;
  CComPtr<IMathTransform> transform;
  // A frame whose transform cannot be read is skipped without an error entry.
  if (FAILED(extension->GetCoordinateSystemTransformByName(hostName, &transform)) || !transform) return;
  m_writer->OpenStartTag(vocabulary::Frame);
  m_writer->WriteAttribute("name", name);
  // The feature name serves as the uid too.
  m_writer->WriteAttribute("uid", name);
  m_writer->CloseStartTag();
  WriteTransform(transform);
  m_writer->WriteEndTag(vocabulary::Frame);
}
