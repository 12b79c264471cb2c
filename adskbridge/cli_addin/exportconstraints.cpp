// Assembly constraints: one element per constraint named after its kind,
// holding the two constrained geometries in their occurrences' frames, and
// the axial companion of a concentric constraint.

#include <inventor/inventor_ids.h>
#include <inventor/inventor_object_types.h>

#include <cmath>

#include "exportassemblyxml.h"
#include "exportassemblyxml_internal.h"
#include "hostcall.h"
#include "resource.h"

namespace dispid = inventor::dispid;
namespace objecttype = inventor::objecttype;
using namespace exportxml;

namespace {

/// Offsets nearer to zero than this make a distance constraint a coincidence.
constexpr double kCoincidentOffset = 1e-12;
/// A concentric offset moves the companion's first point only above this.
constexpr double kCompanionOffset = 1e-5;
/// Squared distance below which the companion's points coincide.
constexpr double kCompanionCoincidence = 1e-24;

enum class ElementRule { Fixed, ByOffset };

struct ConstraintKind {
  LONG objectType;
  const std::string& element;
  ElementRule rule;
};

/// Constraint element per object type; ByOffset rows are Coincident without an offset and Distance with one.
const ConstraintKind constraintKinds[] = {
    {objecttype::AngleConstraint, vocabulary::Angle, ElementRule::Fixed},
    {objecttype::ConcentricConstraint, vocabulary::Concentric, ElementRule::Fixed},
    {objecttype::DistanceConstraint, vocabulary::Coincident, ElementRule::ByOffset},
    {objecttype::SecondDistanceConstraint, vocabulary::Coincident, ElementRule::ByOffset},
};

struct GeometryTypeName {
  int code;
  const char* geomType;
};

/// geomType per entity geometry code; other codes are "Unknown".
const GeometryTypeName geometryTypeNames[] = {
    {kGeometryPlane, "plane"},          {kGeometryCylinder, "cylinder"},   {kGeometryEllipticalCylinder, "cylinder"},
    {kGeometryCone, "cone"},            {kGeometryEllipticalCone, "cone"}, {kGeometryTorus, "line"},
    {kGeometryLine, "line"},            {kGeometryLineSegment, "line"},    {kGeometrySphere, "sphere"},
    {kGeometryCircle, "circle"},        {kGeometryCircularArc, "circle"},  {kGeometryEllipse, "circle"},
    {kGeometryEllipticalArc, "circle"}, {kGeometryPoint, "point"},
};

std::string geometryTypeName(int code) {
  for (const GeometryTypeName& row : geometryTypeNames) {
    if (row.code == code) return row.geomType;
  }
  return vocabulary::Unknown;
}

/// Thrown inside the companion when a point cannot be carried into an occurrence's frame.
const char kCompanionNotCarried[] = "Carrying a concentric constraint's geometry into its occurrence failed.";

}  // namespace

void ExportAssemblyXML::ExportConstraints(IDispatch* definition) {
  CComPtr<IDispatch> constraints;
  if (FAILED(HostGetObject(definition, dispid::AssemblyComponentDefinition_Constraints, &constraints))) return;
  writer->WriteStartTag(vocabulary::Constraints);
  writer->WriteContent(vocabulary::Constraints, [&] {
    LONG count = 0;
    HostGetCount(constraints, &count);
    for (LONG index = 1; index <= count; ++index) {
      CComPtr<IDispatch> constraint;
      if (SUCCEEDED(HostGetItem(constraints, index, &constraint))) ExportConstraint(constraint);
    }
  });
}

void ExportAssemblyXML::ExportConstraint(IDispatch* constraint) {
  VARIANT_BOOL excluded = VARIANT_FALSE;
  if (SUCCEEDED(HostGetBool(constraint, dispid::Constraint_Excluded, &excluded)) && excluded != VARIANT_FALSE) {
    return;
  }
  CString name;
  HostGetText(constraint, dispid::Constraint_Name, &name);
  LONG objectType = 0;
  HostGetLong(constraint, dispid::Object_Type, &objectType);
  std::string element = vocabulary::UnknownConstraint;
  for (const ConstraintKind& kind : constraintKinds) {
    if (kind.objectType != objectType) continue;
    element = kind.element;
    if (kind.rule == ElementRule::ByOffset && std::fabs(GetConstraintOffset(objectType, constraint)) >= kCoincidentOffset) {
      element = vocabulary::Distance;
    }
  }

  // No object is an answer in all four: an entity of the top assembly has no occurrence, and no entity is one of
  // unknown type, written as unknown geometry and reported.
  struct Read {
    DISPID id;
    const char* failure;
    CComPtr<IDispatch> object;
  };
  Read reads[] = {
      {dispid::Constraint_AffectedOccurrenceOne, "  get_AffectedOccurrenceOne failed.", nullptr},
      {dispid::Constraint_AffectedOccurrenceTwo, "  get_AffectedOccurrenceTwo failed.", nullptr},
      {dispid::Constraint_EntityOne, "  get_EntityOne failed.", nullptr},
      {dispid::Constraint_EntityTwo, "  get_EntityTwo failed.", nullptr},
  };
  for (Read& read : reads) {
    if (SUCCEEDED(HostGetOptionalObject(constraint, read.id, &read.object))) continue;
    INVENTOR_DEBUG_LOG(read.failure);
    // Left out of the file: the report says so.
    RecordLeftOut(constraint, read.failure, true);
    return;
  }
  IDispatch* occurrenceOne = reads[0].object;
  IDispatch* occurrenceTwo = reads[1].object;
  IDispatch* entityOne = reads[2].object;
  IDispatch* entityTwo = reads[3].object;

  const std::string constraintName = narrow(name);
  writer->OpenStartTag(element);
  writer->WriteAttribute("name", constraintName);
  writer->CloseStartTag();
  if (element == vocabulary::UnknownConstraint) RecordConstraintError(constraint, IDS_CONSTRAINT_NOT_SUPPORTED);
  writer->WriteContent(element, [&] {
    if (const UINT failure = ExportConstraintGeometry(occurrenceOne, entityOne)) {
      RecordConstraintError(constraint, failure);
    }
    if (const UINT failure = ExportConstraintGeometry(occurrenceTwo, entityTwo)) {
      RecordConstraintError(constraint, failure);
    }
  });
  if (objectType == objecttype::ConcentricConstraint) {
    ExportConcentricCompanion(constraintName, constraint, occurrenceOne, entityOne, occurrenceTwo, entityTwo);
  }
}

UINT ExportAssemblyXML::ExportConstraintGeometry(IDispatch* occurrence, IDispatch* entity) {
  std::string type = vocabulary::Unknown;
  UINT result = 0;
  Vec3 position;
  Vec3 axis;
  try {
    Vec3 point;
    Vec3 direction;
    int code = kGeometryUnknown;
    GetEntityGeometry(entity, point, direction, code);
    // A point left in assembly coordinates would be written as an occurrence's: no geometry rather than a
    // wrong one.
    if (!ToOccurrenceFrame(occurrence, point, direction, position, axis) && occurrence) {
      throw std::string("Carrying a constraint's geometry into its occurrence failed.");
    }
    type = geometryTypeName(code);
  } catch (const std::string&) {
    type = vocabulary::Unknown;
    result = IDS_GEOMETRY_NOT_SUPPORTED;
  }
  WriteConstraintGeometry(occurrence, type, position, axis);
  return result;
}

void ExportAssemblyXML::WriteConstraintGeometry(IDispatch* occurrence, const std::string& type,
                                                const Vec3& position, const Vec3& axis) {
  writer->OpenStartTag(vocabulary::ConstraintGeometry);
  writer->WriteAttribute("geomType", type);
  writer->CloseStartTag();
  writer->WriteContent(vocabulary::ConstraintGeometry, [&] {
    ExportInstancePath(occurrence);
    if (type == vocabulary::Unknown) return;
    writer->WriteTripleElement(vocabulary::Position, position.x, position.y, position.z);
    if (type != "point") writer->WriteTripleElement(vocabulary::Axis, axis.x, axis.y, axis.z);
  });
}

void ExportAssemblyXML::ExportConcentricCompanion(const std::string& name, IDispatch* constraint,
                                                  IDispatch* occurrenceOne, IDispatch* entityOne,
                                                  IDispatch* occurrenceTwo, IDispatch* entityTwo) {
  try {
    Vec3 p1, a1, p2, a2;
    int code = kGeometryUnknown;
    GetEntityGeometry(entityOne, p1, a1, code);
    GetEntityGeometry(entityTwo, p2, a2, code);
    const double offset = GetConstraintOffset(objecttype::ConcentricConstraint, constraint);
    if (std::fabs(offset) > kCompanionOffset) p1 = p1 + offset * a2;
    Vec3 positionOne, axisOne, positionTwo, axisTwo;
    if ((!ToOccurrenceFrame(occurrenceOne, p1, a1, positionOne, axisOne) && occurrenceOne) ||
        (!ToOccurrenceFrame(occurrenceTwo, p2, a2, positionTwo, axisTwo) && occurrenceTwo)) {
      throw std::string(kCompanionNotCarried);
    }
    const Vec3 apart = p1 - p2;
    const bool coincident = dot(apart, apart) < kCompanionCoincidence;
    const std::string& element = coincident ? vocabulary::Coincident : vocabulary::Distance;
    writer->OpenStartTag(element);
    writer->WriteAttribute("name", name + (coincident ? "_Coincident" : "_Distance"));
    writer->CloseStartTag();
    writer->WriteContent(element, [&] {
      WriteConstraintGeometry(occurrenceOne, "plane", positionOne, axisOne);
      WriteConstraintGeometry(occurrenceTwo, "plane", positionTwo, axisTwo);
    });
  } catch (const std::string& failure) {
    // The companion only adds to what the constraint element says: without it the export is still sound.
    INVENTOR_DEBUG_LOG(failure);
  }
}
