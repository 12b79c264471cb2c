// Assembly joints: one element per joint named after its kind, holding a base
// and a follower frame placed in their occurrences' frames. The frames are the
// one piece of geometry the exporter builds itself: z from the origin
// geometry, x from the alignment, moved by gap, offsets or a mid-plane.

#include <inventor/inventor_ids.h>

#include <cmath>

#include "exportassemblyxml.h"
#include "exportassemblyxml_internal.h"
#include "hostcall.h"
#include "resource.h"

namespace dispid = inventor::dispid;
using namespace exportxml;

namespace {

/// Joints exist from this host major version on.
constexpr int kFirstVersionWithJoints = 20;
/// A gap moves the base origin only above this.
constexpr double kGapTolerance = 1e-5;
/// Two face normals closer than this (sine of their angle) are parallel.
constexpr double kParallelTolerance = 1e-6;
/// A line closer than this to parallel with a plane does not meet it.
constexpr double kIntersectionTolerance = 1e-8;
/// Below this Z and X0 are taken as aligned: their cross product gives no direction.
constexpr double kVanishingCross = 1e-12;

constexpr LONG kOriginBetweenTwoFaces = 106499;
constexpr LONG kOriginByOffsets = 106498;

struct JointKind {
  LONG type;
  const std::string& element;
  /// True for the kinds that carry a gap.
  bool hasGap;
};

const JointKind jointKinds[] = {
    {102401, vocabulary::Weld, true},         {102402, vocabulary::Revolute, true},
    {102403, vocabulary::Prismatic, true},    {102404, vocabulary::Cylindrical, false},
    {102405, vocabulary::Planar, true},       {102406, vocabulary::Spherical, false},
};
constexpr LONG kPrismatic = 102403;

const JointKind* findJointKind(LONG type) {
  for (const JointKind& kind : jointKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

/// The members a frame reads, for the base frame and the follower frame.
struct FrameMembers {
  const std::string& element;
  DISPID occurrence;
  DISPID origin;
  DISPID alignment;
  DISPID originKind;
  DISPID faces;
  DISPID firstOffset;
  DISPID firstReference;
  DISPID secondOffset;
  DISPID secondReference;
};

const FrameMembers baseFrame = {vocabulary::BaseFrame,
                                dispid::Joint_AffectedOccurrenceTwo,
                                dispid::JointDefinition_OriginOne,
                                dispid::JointDefinition_AlignmentOne,
                                dispid::JointDefinition_OriginOneKind,
                                dispid::JointDefinition_OriginOneFaces,
                                dispid::JointDefinition_OriginOneFirstOffset,
                                dispid::JointDefinition_OriginOneFirstReference,
                                dispid::JointDefinition_OriginOneSecondOffset,
                                dispid::JointDefinition_OriginOneSecondReference};
const FrameMembers followerFrame = {vocabulary::FollowerFrame,
                                    dispid::Joint_AffectedOccurrenceOne,
                                    dispid::JointDefinition_OriginTwo,
                                    dispid::JointDefinition_AlignmentTwo,
                                    dispid::JointDefinition_OriginTwoKind,
                                    dispid::JointDefinition_OriginTwoFaces,
                                    dispid::JointDefinition_OriginTwoFirstOffset,
                                    dispid::JointDefinition_OriginTwoFirstReference,
                                    dispid::JointDefinition_OriginTwoSecondOffset,
                                    dispid::JointDefinition_OriginTwoSecondReference};

const FrameMembers& membersOf(int kind) { return kind == 1 ? baseFrame : followerFrame; }

/// A raising boolean read.
bool readFlag(IDispatch* object, DISPID id) {
  CComVariant value;
  HostGetRaising(object, id, &value);
  RaiseOnFailure(value.ChangeType(VT_BOOL));
  return value.boolVal != VARIANT_FALSE;
}

/// A raising 32-bit read.
LONG readLongRaising(IDispatch* object, DISPID id) {
  CComVariant value;
  HostGetRaising(object, id, &value);
  RaiseOnFailure(value.ChangeType(VT_I4));
  return value.lVal;
}

/// Ends a frame early: it is closed without a Transform.
struct FrameCut {
  std::string logged;
};

[[noreturn]] void cutFrame(const char* text) {
  INVENTOR_DEBUG_LOG(text);
  throw FrameCut{text};
}

}  // namespace

void ExportAssemblyXML::ExportJoints(IDispatch* definition) {
  if (hostMajorVersion < kFirstVersionWithJoints) return;
  CComPtr<IDispatch> joints;
  if (FAILED(HostGetObject(definition, dispid::AssemblyComponentDefinition_Joints, &joints)) || !joints) return;
  writer->WriteStartTag(vocabulary::Joints);
  writer->WriteContent(vocabulary::Joints, [&] {
    LONG count = 0;
    HostGetCount(joints, &count);
    for (LONG index = 1; index <= count; ++index) {
      CComPtr<IDispatch> joint;
      if (SUCCEEDED(HostGetItem(joints, index, &joint)) && joint) ExportJoint(joint);
    }
  });
}

void ExportAssemblyXML::ExportJoint(IDispatch* joint) {
  VARIANT_BOOL suppressed = VARIANT_FALSE;
  if (FAILED(HostGetBool(joint, dispid::Joint_Suppressed, &suppressed))) {
    INVENTOR_DEBUG_LOG("Get joint suppressed failed.");
    RecordLeftOut(joint, "Get joint suppressed failed.", false);
    return;
  }
  if (suppressed != VARIANT_FALSE) return;
  CString name;
  CComPtr<IDispatch> definition;
  LONG type = 0;
  const char* failure = nullptr;
  if (FAILED(HostGetText(joint, dispid::Joint_Name, &name))) {
    failure = "Get joint name failed.";
  } else if (FAILED(HostGetObject(joint, dispid::Joint_Definition, &definition)) || !definition) {
    failure = "Get joint definition failed.";
  } else if (FAILED(HostGetLong(definition, dispid::JointDefinition_JointType, &type))) {
    failure = "Get joint type failed.";
  }
  if (failure) {
    INVENTOR_DEBUG_LOG(failure);
    RecordLeftOut(joint, failure, false);
    return;
  }
  const JointKind* kind = findJointKind(type);
  const std::string& element = kind ? kind->element : vocabulary::UnknownJoint;
  if (!kind) RecordJointError(joint, IDS_JOINT_NOT_SUPPORTED);
  writer->OpenStartTag(element);
  writer->WriteAttribute("name", narrow(name));
  writer->CloseStartTag();
  writer->WriteContent(element, [&] {
    SharedDirection shared;
    ExportJointFrame(1, joint, shared);
    ExportJointFrame(2, joint, shared);
  });
}

void ExportAssemblyXML::ExportJointFrame(int kind, IDispatch* joint, SharedDirection& shared) {
  const FrameMembers& members = membersOf(kind);
  CComPtr<IDispatch> definition;
  HostGetObject(joint, dispid::Joint_Definition, &definition);
  CComPtr<IDispatch> occurrence;
  CComPtr<IDispatch> origin;
  if (FAILED(HostGetObject(joint, members.occurrence, &occurrence))) {
    INVENTOR_DEBUG_LOG("Get joint affected occurrence failed.");
    return;
  }
  if (FAILED(HostGetObject(definition, members.origin, &origin))) {
    INVENTOR_DEBUG_LOG("Get joint origin failed.");
    return;
  }
  LONG jointType = 0;
  if (FAILED(HostGetLong(definition, dispid::JointDefinition_JointType, &jointType))) {
    INVENTOR_DEBUG_LOG("Get joint type failed.");
    return;
  }
  double gap = 0.0;
  const JointKind* jointKind = findJointKind(jointType);
  if (jointKind && jointKind->hasGap) {
    CComVariant gapParameter;
    if (FAILED(HostGet(definition, dispid::JointDefinition_Gap, &gapParameter))) {
      INVENTOR_DEBUG_LOG("Get joint gap failed.");
      return;
    }
    if (gapParameter.vt == VT_DISPATCH && gapParameter.pdispVal) gap = GetParameterValue(gapParameter.pdispVal);
  }
  writer->WriteStartTag(members.element);
  writer->WriteContent(members.element, [&] {
    ExportInstancePath(occurrence);
    try {
      ExportJointFrameContent(kind, joint, definition, occurrence, origin, jointType, gap, shared);
    } catch (const FrameCut&) {
      // Logged where it happened; the frame keeps its path and has no placement.
    }
  });
}

void ExportAssemblyXML::ExportJointFrameContent(int kind, IDispatch* joint, IDispatch* definition,
                                                IDispatch* occurrence, IDispatch* origin, LONG jointType,
                                                double gap, SharedDirection& shared) {
  const FrameMembers& members = membersOf(kind);
  CComPtr<IDispatch> originPoint;
  if (FAILED(HostGetObject(origin, dispid::Origin_Point, &originPoint))) cutFrame("Get joint origin point failed.");
  CComPtr<IDispatch> originGeometry;
  if (FAILED(HostGetObject(origin, dispid::Origin_Geometry, &originGeometry))) {
    cutFrame("Get joint origin geometry failed.");
  }
  Vec3 o;
  GetPoint(originPoint, o);

  // Directions of the origin and the alignment, carried into the occurrence's frame.
  auto carried = [&](IDispatch* entity, Vec3& topDirection, Vec3* position) {
    Vec3 point, direction, pointOut, directionOut;
    int code = kGeometryUnknown;
    GetEntityGeometry(entity, point, direction, code);
    if (!ToOccurrenceFrame(occurrence, point, direction, pointOut, directionOut) && occurrence) {
      cutFrame("Get joint occurrence transformation failed.");
    }
    topDirection = direction;
    if (position) *position = pointOut;
    return directionOut;
  };

  Vec3 d;
  Vec3 a = carried(originGeometry, d, nullptr);
  if (isExactly(a, 0, 0, 0)) a = Vec3{0, -1, 0};
  Vec3 r;
  CComPtr<IDispatch> alignment;
  if (HostGetObject(definition, members.alignment, &alignment) == S_OK && alignment) {
    Vec3 unused;
    r = carried(alignment, unused, nullptr);
  } else {
    r = isExactly(a, 0, 0, 1) ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
  }
  Vec3 z = a;
  Vec3 x0 = r;
  if (kind == 1) {
    shared.recorded = true;
    shared.direction = d;
  } else {
    if (readFlag(definition, dispid::JointDefinition_Flip)) {
      z = -z;
      d = -d;
    }
    // Without a base direction there is nothing to agree with.
    if (shared.recorded && dot(d, shared.direction) < 0.0) {
      z = -z;
      x0 = -x0;
    }
  }
  if (!normalize(z)) cutFrame("Normalize Z axis failed.");
  if (kind == 2) {
    if (readFlag(definition, dispid::JointDefinition_SecondFlip)) x0 = -x0;
  } else if (std::fabs(gap) > kGapTolerance) {
    o = o + gap * z;
  }
  Vec3 y = cross(z, x0);
  if (length(y) < kVanishingCross * std::max(1.0, length(x0))) {
    // The reference lies along Z: any perpendicular will do, and a fixed one keeps the file reproducible.
    x0 = std::fabs(std::fabs(z.x) - 1.0) < kVanishingCross ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    y = cross(z, x0);
  }
  Vec3 x = cross(y, z);
  normalize(x);
  normalize(y);
  MoveJointOrigin(kind, joint, definition, occurrence, o, x, y);

  const Vec3 columns[3] = {jointType == kPrismatic ? y : x, jointType == kPrismatic ? z : y,
                           jointType == kPrismatic ? x : z};
  double rotation[9];
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const Vec3& axis = columns[column];
      rotation[row * 3 + column] = row == 0 ? axis.x : row == 1 ? axis.y : axis.z;
    }
  }
  const double translation[3] = {o.x * lengthFactor, o.y * lengthFactor, o.z * lengthFactor};
  WriteTransform(rotation, translation);
}

void ExportAssemblyXML::MoveJointOrigin(int kind, IDispatch* joint, IDispatch* definition, IDispatch* occurrence,
                                        Vec3& origin, const Vec3& x, const Vec3& y) {
  const FrameMembers& members = membersOf(kind);
  const LONG originKind = readLongRaising(definition, members.originKind);
  if (originKind == kOriginBetweenTwoFaces) {
    CComPtr<IDispatch> faces;
    if (FAILED(HostGetObject(definition, members.faces, &faces))) cutFrame("Get joint origin referenced faces failed.");
    CComPtr<IDispatch> faceOne;
    if (FAILED(HostGetItem(faces, 1, &faceOne))) cutFrame("Get joint face collection 1 failed.");
    CComPtr<IDispatch> faceTwo;
    if (FAILED(HostGetItem(faces, 2, &faceTwo))) cutFrame("Get joint face collection 2 failed.");
    Vec3 p[2], n[2];
    IDispatch* face[2] = {faceOne, faceTwo};
    for (int i = 0; i < 2; ++i) {
      Vec3 point, direction;
      int code = kGeometryUnknown;
      GetEntityGeometry(face[i], point, direction, code);
      if (!ToOccurrenceFrame(occurrence, point, direction, p[i], n[i]) && occurrence) {
        cutFrame("Get joint occurrence transformation failed.");
      }
    }
    Vec3 normal = n[0];
    Vec3 other = n[1];
    const bool parallel = normalize(normal) && normalize(other) && length(cross(normal, other)) <= kParallelTolerance;
    if (!parallel) {
      RecordJointError(joint, IDS_JOINT_FACES_NOT_PARALLEL);
      return;
    }
    const Vec3 middle = 0.5 * (p[0] + p[1]);
    const double distance = std::fabs(dot(origin - middle, normal));
    origin = dot(middle - origin, normal) > 0.0 ? origin + distance * normal : origin - distance * normal;
    return;
  }
  if (originKind != kOriginByOffsets) return;
  struct Offset {
    DISPID value;
    DISPID reference;
    const Vec3& along;
  };
  const Offset offsets[] = {{members.firstOffset, members.firstReference, x},
                            {members.secondOffset, members.secondReference, y}};
  for (const Offset& offset : offsets) {
    CComVariant parameter;
    if (HostGet(definition, offset.value, &parameter) == S_OK) {
      const double value = parameter.vt == VT_DISPATCH && parameter.pdispVal ? GetParameterValue(parameter.pdispVal) : 0.0;
      origin = origin + value * offset.along;
      continue;
    }
    CComVariant reference;
    if (HostGet(definition, offset.reference, &reference) == S_OK && reference.vt == VT_DISPATCH &&
        reference.pdispVal && ProjectOriginOntoEntityPlane(reference.pdispVal, occurrence, origin, offset.along)) {
      continue;
    }
    RecordJointError(joint, IDS_JOINT_OFFSET_IGNORED);
  }
}

bool ExportAssemblyXML::ProjectOriginOntoEntityPlane(IDispatch* entity, IDispatch* occurrence, Vec3& origin,
                                                     const Vec3& direction) {
  Vec3 point, normal, planePoint, planeNormal;
  int code = kGeometryUnknown;
  GetEntityGeometry(entity, point, normal, code);
  if (!ToOccurrenceFrame(occurrence, point, normal, planePoint, planeNormal) && occurrence) {
    cutFrame("Get joint occurrence transformation failed.");
  }
  const double along = dot(direction, planeNormal);
  if (std::fabs(along) <= kIntersectionTolerance * length(direction) * length(planeNormal) || along == 0.0) {
    return false;
  }
  origin = origin + (dot(planePoint - origin, planeNormal) / along) * direction;
  return true;
}
