// Assembly joints: one element per joint named after its kind, holding a base
// and a follower frame placed in their occurrences' frames. The frames are the
// one piece of geometry the exporter builds itself: z from the origin
// geometry, x from the alignment, moved by gap, offsets or a mid-plane. The
// vector work is done by the host's transient points, vectors, planes, lines
// and matrices, so a frame is what the host computes.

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

// Origin-kind values that MoveJointOrigin acts on. The first puts the origin on the mid-plane of
// two faces, the second moves it by two offsets, and any other kind leaves the origin where it is.
constexpr LONG kOriginBetweenTwoFaces = 106499;
constexpr LONG kOriginByOffsets = 106498;

// Pairs a host joint type with the element name written for it. The element is held by reference,
// so the referenced vocabulary string must live as long as the table.
struct JointKind {
  LONG type;
  const std::string& element;
  /// True for the kinds that carry a gap.
  bool hasGap;
};

// Scanned linearly by findJointKind. A type not listed is exported under the unknown-joint element
// with an error recorded. The cylindrical and spherical entries carry no gap, so ExportJointFrame
// reads no gap for them.
const JointKind jointKinds[] = {
    {102401, vocabulary::Weld, true},         {102402, vocabulary::Revolute, true},
    {102403, vocabulary::Prismatic, true},    {102404, vocabulary::Cylindrical, false},
    {102405, vocabulary::Planar, true},       {102406, vocabulary::Spherical, false},
};
// The prismatic type, whose axes are permuted when its matrix is set.
constexpr LONG kPrismatic = 102403;

// Returns the first entry whose type matches, or null for a type not in the table.
const JointKind* findJointKind(LONG type) {
  for (const JointKind& kind : jointKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

/// The members a frame reads, for the base frame and the follower frame.
struct FrameMembers {
  // The element name written for the frame, held by reference to a vocabulary string.
  const std::string& element;
  // The joint member naming the occurrence the frame is placed in; it is read as optional, so a
  // joint without one is accepted.
  DISPID occurrence;
  DISPID origin;
  DISPID alignment;
  // Chooses in MoveJointOrigin whether faces, offsets or neither move the origin.
  DISPID originKind;
  // A collection whose items 1 and 2 are the faces used by the mid-plane kind.
  DISPID faces;
  // The offset parameter, and the reference entity whose plane is tried when the offset does not
  // read. The first pair moves along X and the second along Y.
  DISPID firstOffset;
  DISPID firstReference;
  DISPID secondOffset;
  DISPID secondReference;
};

// The base frame reads the One definition members together with the Two affected occurrence; the
// follower frame reads the Two members with the One occurrence.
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

// Kind 1 selects the base frame and any other value the follower; the callers shown pass only 1
// and 2.
const FrameMembers& membersOf(int kind) { return kind == 1 ? baseFrame : followerFrame; }

/// A raising boolean read.
bool readFlag(IDispatch* object, DISPID id) {
  CComVariant value;
  HostGetRaising(object, id, &value);
  // A failed read or a value that will not convert both throw _com_error. Any nonzero boolVal
  // counts as true, not only VARIANT_TRUE.
  RaiseOnFailure(value.ChangeType(VT_BOOL));
  return value.boolVal != VARIANT_FALSE;
}

/// A raising 32-bit read.
LONG readLongRaising(IDispatch* object, DISPID id) {
  CComVariant value;
  HostGetRaising(object, id, &value);
  // A value that cannot convert to a 32-bit integer raises just like a failed read.
  RaiseOnFailure(value.ChangeType(VT_I4));
  return value.lVal;
}

/// Ends a frame early: it is closed without a Transform.
struct FrameCut {
  std::string logged;
};

// Logs the text before throwing, so each cut is logged once before unwinding to ExportJointFrame.
[[noreturn]] void cutFrame(const char* text) {
  INVENTOR_DEBUG_LOG(text);
  throw FrameCut{text};
}

/// The host geometry calls a frame makes. A failed one closes the frame at once with its text.
enum class GeometryCall {
  // An enumerator's value indexes geometryFailures, so a new call must be added at the same
  // position in both lists.
  MakePoint,
  MakeVector,
  MakePlane,
  MakeLine,
  MakeMatrix,
  ReadCoordinates,
  CopyVector,
  ScaleVector,
  NormalizeZ,
  NormalizeX,
  NormalizeY,
  NormalizeFaceNormal,
  CrossProduct,
  DotProduct,
  ParallelTest,
  TranslatePoint,
  VectorBetweenPoints,
  PlaneDistance,
  PlaneLineIntersection,
  SetCoordinateSystem,
};

/// Failure texts, in the order of GeometryCall.
const char* const geometryFailures[] = {
    "Make joint point failed.",
    "Make joint vector failed.",
    "Make joint plane failed.",
    "Make joint line failed.",
    "Make joint matrix failed.",
    "Get joint coordinates failed.",
    "Copy joint vector failed.",
    "Scale joint vector failed.",
    "Normalize Z axis failed.",
    "Normalize X axis failed.",
    "Normalize Y axis failed.",
    "Normalize joint face normal failed.",
    "Joint cross product failed.",
    "Joint dot product failed.",
    "Joint parallel test failed.",
    "Translate joint point failed.",
    "Joint vector between points failed.",
    "Joint plane distance failed.",
    "Joint plane and line intersection failed.",
    "Set joint coordinate system failed.",
};

// Maps the call to its text by position. For example, CrossProduct is index 12 and gives "Joint
// cross product failed."
[[noreturn]] void cutFrame(GeometryCall call) { cutFrame(geometryFailures[static_cast<int>(call)]); }

/// Points, vectors, planes, lines and matrices made by the host's transient geometry; every operation is a host
/// call, and a failed one cuts the frame.
class HostGeometry {
 public:
  // factory_ is borrowed, not owned: the transient geometry object must outlive this helper, which
  // callers create locally for each frame or step.
  explicit HostGeometry(IDispatch* factory) : factory_(factory) {}

  // Both makers pass the three coordinates as doubles. The frame is cut if the host fails or
  // answers without an object.
  CComPtr<IDispatch> point(const Vec3& at) {
    return made(GeometryCall::MakePoint, dispid::TransientGeometry_MakePoint, at);
  }
  CComPtr<IDispatch> vector(const Vec3& components) {
    return made(GeometryCall::MakeVector, dispid::TransientGeometry_MakeVector, components);
  }
  /// The plane through the point with the normal.
  CComPtr<IDispatch> plane(IDispatch* at, IDispatch* normal) {
    CComVariant result;
    const HRESULT hr = HostMethod(factory_, dispid::TransientGeometry_MakePlane, &result, HostArg::Object(at),
                                  HostArg::Object(normal));
    return object(GeometryCall::MakePlane, hr, result);
  }
  /// The line through the point along the direction.
  CComPtr<IDispatch> line(IDispatch* at, IDispatch* direction) {
    CComVariant result;
    const HRESULT hr = HostMethod(factory_, dispid::TransientGeometry_MakeLine, &result, HostArg::Object(at),
                                  HostArg::Object(direction));
    return object(GeometryCall::MakeLine, hr, result);
  }
  CComPtr<IDispatch> matrix() {
    CComVariant result;
    return object(GeometryCall::MakeMatrix, HostMethod(factory_, dispid::TransientGeometry_MakeMatrix, &result),
                  result);
  }
  CComPtr<IDispatch> copy(IDispatch* vector) {
    CComVariant result;
    return object(GeometryCall::CopyVector, HostMethod(vector, dispid::Vector_Copy, &result), result);
  }
  // Scales in place; a factor of -1 reverses the vector, which is how the flips are applied.
  void scale(IDispatch* vector, double factor) {
    check(GeometryCall::ScaleVector, HostMethod(vector, dispid::Vector_ScaleBy, nullptr, HostArg::Double(factor)));
  }
  // Normalizes in place; which chooses the failure text, so the log tells which vector failed.
  void normalize(IDispatch* vector, GeometryCall which) {
    check(which, HostMethod(vector, dispid::Vector_Normalize, nullptr));
  }
  /// receiver x other.
  CComPtr<IDispatch> cross(IDispatch* receiver, IDispatch* other) {
    return objectFrom(GeometryCall::CrossProduct, receiver, dispid::Vector_CrossProduct, other);
  }
  double dot(IDispatch* receiver, IDispatch* other) {
    return doubleFrom(GeometryCall::DotProduct, receiver, dispid::Vector_DotProduct, other);
  }
  bool parallel(IDispatch* receiver, IDispatch* other, double tolerance) {
    CComVariant result;
    const HRESULT hr = HostMethod(receiver, dispid::Vector_IsParallelTo, &result, HostArg::Object(other),
                                  HostArg::Double(tolerance));
    // The answer is converted to VT_BOOL, and any nonzero value counts as parallel.
    return number(GeometryCall::ParallelTest, hr, result, VT_BOOL).boolVal != VARIANT_FALSE;
  }
  void translate(IDispatch* point, IDispatch* by) {
    check(GeometryCall::TranslatePoint, HostMethod(point, dispid::Point_TranslateBy, nullptr, HostArg::Object(by)));
  }
  /// The vector from the point to the other point.
  CComPtr<IDispatch> vectorTo(IDispatch* from, IDispatch* to) {
    return objectFrom(GeometryCall::VectorBetweenPoints, from, dispid::Point_VectorTo, to);
  }
  double distance(IDispatch* plane, IDispatch* point) {
    return doubleFrom(GeometryCall::PlaneDistance, plane, dispid::Plane_DistanceTo, point);
  }
  /// The point where the line meets the plane; null when they do not meet within the tolerance.
  CComPtr<IDispatch> intersection(IDispatch* plane, IDispatch* line, double tolerance) {
    CComVariant result;
    const HRESULT hr = HostMethod(plane, dispid::Plane_IntersectWithLine, &result, HostArg::Object(line),
                                  HostArg::Double(tolerance));
    // Only the HRESULT cuts here. A successful answer that is not an object means the line and
    // plane do not meet within the tolerance, and it yields a null pointer instead of a cut.
    check(GeometryCall::PlaneLineIntersection, hr);
    // CComPtr takes a reference of its own, while result releases the variant's reference when it
    // goes out of scope.
    return result.vt == VT_DISPATCH ? CComPtr<IDispatch>(result.pdispVal) : CComPtr<IDispatch>();
  }
  // Sets the matrix in place from the origin and the three axes, in the order the frame is
  // written.
  void setCoordinateSystem(IDispatch* matrix, IDispatch* origin, IDispatch* x, IDispatch* y, IDispatch* z) {
    check(GeometryCall::SetCoordinateSystem,
          HostMethod(matrix, dispid::Matrix_SetCoordinateSystem, nullptr, HostArg::Object(origin),
                     HostArg::Object(x), HostArg::Object(y), HostArg::Object(z)));
  }
  // Both read three consecutive DISPIDs starting at X, so the host's Y and Z members must follow X
  // by one and two.
  Vec3 pointAt(IDispatch* point) { return coordinates(point, dispid::Point_X); }
  Vec3 components(IDispatch* vector) { return coordinates(vector, dispid::Vector_X); }

 private:
  // Never returns on failure, so callers need no check after it.
  static void check(GeometryCall call, HRESULT hr) {
    if (FAILED(hr)) cutFrame(call);
  }
  static CComPtr<IDispatch> object(GeometryCall call, HRESULT hr, const CComVariant& result) {
    // A success without an object also cuts, so every object this returns is non-null.
    if (FAILED(hr) || result.vt != VT_DISPATCH || !result.pdispVal) cutFrame(call);
    return CComPtr<IDispatch>(result.pdispVal);
  }
  // Works on a copy, so the caller's result is not altered; a value that will not convert cuts
  // like a failed call.
  static CComVariant number(GeometryCall call, HRESULT hr, const CComVariant& result, VARTYPE type) {
    CComVariant value(result);
    if (FAILED(hr) || FAILED(value.ChangeType(type))) cutFrame(call);
    return value;
  }
  /// A method of one object argument that answers with an object.
  static CComPtr<IDispatch> objectFrom(GeometryCall call, IDispatch* receiver, DISPID id, IDispatch* argument) {
    CComVariant result;
    const HRESULT hr = HostMethod(receiver, id, &result, HostArg::Object(argument));
    return object(call, hr, result);
  }
  /// A method of one object argument that answers with a number.
  static double doubleFrom(GeometryCall call, IDispatch* receiver, DISPID id, IDispatch* argument) {
    CComVariant result;
    const HRESULT hr = HostMethod(receiver, id, &result, HostArg::Object(argument));
    return number(call, hr, result, VT_R8).dblVal;
  }
  CComPtr<IDispatch> made(GeometryCall call, DISPID id, const Vec3& v) {
    CComVariant result;
    const HRESULT hr =
        HostMethod(factory_, id, &result, HostArg::Double(v.x), HostArg::Double(v.y), HostArg::Double(v.z));
    return object(call, hr, result);
  }
  // Stops at the first coordinate read that fails and cuts with the coordinates text.
  static Vec3 coordinates(IDispatch* object, DISPID x) {
    Vec3 out;
    if (FAILED(HostGetDouble(object, x, &out.x)) || FAILED(HostGetDouble(object, x + 1, &out.y)) ||
        FAILED(HostGetDouble(object, x + 2, &out.z))) {
      cutFrame(GeometryCall::ReadCoordinates);
    }
    return out;
  }

  // A borrowed pointer; it is never released here.
  IDispatch* factory_;
};

}  // namespace

// Writes nothing, not even the Joints element, below host version 20 or when the Joints collection
// cannot be read.
void ExportAssemblyXML::ExportJoints(IDispatch* definition) {
  if (hostMajorVersion < kFirstVersionWithJoints) return;
  CComPtr<IDispatch> joints;
  if (FAILED(HostGetObject(definition, dispid::AssemblyComponentDefinition_Joints, &joints))) return;
  writer->WriteStartTag(vocabulary::Joints);
  writer->WriteContent(vocabulary::Joints, [&] {
    LONG count = 0;
    // A failed count leaves count at 0, which gives an empty Joints element.
    HostGetCount(joints, &count);
    // Host collections are 1-based; an item that fails to read is skipped without any record.
    for (LONG index = 1; index <= count; ++index) {
      CComPtr<IDispatch> joint;
      if (SUCCEEDED(HostGetItem(joints, index, &joint))) ExportJoint(joint);
    }
  });
}

void ExportAssemblyXML::ExportJoint(IDispatch* joint) {
  VARIANT_BOOL suppressed = VARIANT_FALSE;
  // A joint whose suppression cannot be read is recorded as left out, while a suppressed joint is
  // skipped without any record.
  if (FAILED(HostGetBool(joint, dispid::Joint_Suppressed, &suppressed))) {
    INVENTOR_DEBUG_LOG("Get joint suppressed failed.");
    RecordLeftOut(joint, "Get joint suppressed failed.", false);
    return;
  }
  if (suppressed != VARIANT_FALSE) return;
  CString name;
  CComPtr<IDispatch> definition;
  LONG type = 0;
  // The first of the name, definition and type reads to fail ends the chain; failure holds its
  // text for both the log and the left-out record.
  const char* failure = nullptr;
  if (FAILED(HostGetText(joint, dispid::Joint_Name, &name))) {
    failure = "Get joint name failed.";
  } else if (FAILED(HostGetObject(joint, dispid::Joint_Definition, &definition))) {
    failure = "Get joint definition failed.";
  } else if (FAILED(HostGetLong(definition, dispid::JointDefinition_JointType, &type))) {
    failure = "Get joint type failed.";
  }
  if (failure) {
    INVENTOR_DEBUG_LOG(failure);
    RecordLeftOut(joint, failure, false);
    return;
  }
  // An unlisted type still gets an element, named as an unknown joint, plus a not-supported error,
  // and its frames are still exported.
  const JointKind* kind = findJointKind(type);
  const std::string& element = kind ? kind->element : vocabulary::UnknownJoint;
  if (!kind) RecordJointError(joint, IDS_JOINT_NOT_SUPPORTED);
  writer->OpenStartTag(element);
  writer->WriteAttribute("name", narrow(name));
  writer->CloseStartTag();
  writer->WriteContent(element, [&] {
    // shared carries the base frame's direction to the follower frame, so the base frame must be
    // exported first for the follower to agree with it.
    SharedDirection shared;
    ExportJointFrame(1, joint, shared);
    ExportJointFrame(2, joint, shared);
  });
}

void ExportAssemblyXML::ExportJointFrame(int kind, IDispatch* joint, SharedDirection& shared) {
  const FrameMembers& members = membersOf(kind);
  CComPtr<IDispatch> definition;
  // This result is not checked. A null definition makes the origin read below fail, because
  // InvokeHost answers E_POINTER for a null object.
  HostGetObject(joint, dispid::Joint_Definition, &definition);
  CComPtr<IDispatch> occurrence;
  CComPtr<IDispatch> origin;
  // No occurrence: the frame lies in the top assembly itself.
  if (FAILED(HostGetOptionalObject(joint, members.occurrence, &occurrence))) {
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
    // A gap answer that is not an object leaves gap at 0, and an unknown joint type reads no gap
    // at all.
    if (gapParameter.vt == VT_DISPATCH && gapParameter.pdispVal) gap = GetParameterValue(gapParameter.pdispVal);
  }
  // Every failure above returns without writing the frame element. From here on the element is
  // always written with its instance path, and a cut drops only the placement.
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
  // A frame cannot be placed without its origin point, so a failed read cuts it.
  if (FAILED(HostGetObject(origin, dispid::Origin_Point, &originPoint))) cutFrame("Get joint origin point failed.");
  CComPtr<IDispatch> originGeometry;
  // No geometry is an entity of unknown type: its text ends the export below, as any unreadable entity's does.
  if (FAILED(HostGetOptionalObject(origin, dispid::Origin_Geometry, &originGeometry))) {
    cutFrame("Get joint origin geometry failed.");
  }
  Vec3 o;
  GetPoint(originPoint, o);

  // Directions of the origin and the alignment, carried into the occurrence's frame.
  auto carried = [&](IDispatch* entity, Vec3& topDirection, Vec3* position) {
    Vec3 point, direction, pointOut, directionOut;
    int code = kGeometryUnknown;
    GetEntityGeometry(entity, point, direction, code);
    // A failed transformation cuts only when there is an occurrence; without one, the outputs of
    // ToOccurrenceFrame are used as they are.
    if (!ToOccurrenceFrame(occurrence, point, direction, pointOut, directionOut) && occurrence) {
      cutFrame("Get joint occurrence transformation failed.");
    }
    // topDirection keeps the direction before the occurrence transform, and the base frame's copy
    // is what the follower compares against.
    topDirection = direction;
    if (position) *position = pointOut;
    return directionOut;
  };

  Vec3 d;
  Vec3 a = carried(originGeometry, d, nullptr);
  // A zero direction from the origin geometry falls back to (0,-1,0) as Z.
  if (isExactly(a, 0, 0, 0)) a = Vec3{0, -1, 0};
  Vec3 r;
  CComPtr<IDispatch> alignment;
  // No alignment is a read that did not succeed: the default reference direction.
  if (HostGetObject(definition, members.alignment, &alignment) == S_OK) {
    Vec3 unused;
    r = carried(alignment, unused, nullptr);
  } else {
    // The default reference avoids Z. For Z exactly (0,0,1) it takes (1,0,0), and otherwise
    // (0,0,1). A Z of (0,0,-1) still gets (0,0,1), which the vanishing-cross check below then
    // replaces.
    r = isExactly(a, 0, 0, 1) ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
  }
  HostGeometry geometry(transientGeometry);
  CComPtr<IDispatch> z = geometry.vector(a);
  CComPtr<IDispatch> x0 = geometry.vector(r);
  if (kind == 1) {
    shared.recorded = true;
    // Recorded before any flip, as the top-level direction of the base origin geometry.
    shared.direction = d;
  } else {
    CComPtr<IDispatch> direction = geometry.vector(d);
    // Flip reverses the follower's Z and its top direction together, so the agreement test below
    // sees the flipped direction.
    if (readFlag(definition, dispid::JointDefinition_Flip)) {
      geometry.scale(z, -1.0);
      geometry.scale(direction, -1.0);
    }
    // Without a base direction there is nothing to agree with.
    if (shared.recorded && geometry.dot(direction, geometry.vector(shared.direction)) < 0.0) {
      // Reversing both Z and X0 leaves Y = Z × X0 unchanged, so the frame turns half a turn about
      // Y.
      geometry.scale(z, -1.0);
      geometry.scale(x0, -1.0);
    }
  }
  // Z is normalized before the gap is applied, so the gap moves the origin by exactly its value.
  geometry.normalize(z, GeometryCall::NormalizeZ);
  if (kind == 2) {
    if (readFlag(definition, dispid::JointDefinition_SecondFlip)) geometry.scale(x0, -1.0);
  } else if (std::fabs(gap) > kGapTolerance) {
    CComPtr<IDispatch> point = geometry.point(o);
    CComPtr<IDispatch> move = geometry.copy(z);
    geometry.scale(move, gap);
    geometry.translate(point, move);
    o = geometry.pointAt(point);
  }
  // When X0 lies nearly along Z, Y's length vanishes relative to |X0| (taken as at least 1), and a
  // fixed perpendicular replaces X0.
  CComPtr<IDispatch> y = geometry.cross(z, x0);
  const double yLength = std::sqrt(geometry.dot(y, y));
  if (yLength < kVanishingCross * std::max(1.0, std::sqrt(geometry.dot(x0, x0)))) {
    // The reference lies along Z: any perpendicular will do, and a fixed one keeps the file reproducible.
    const Vec3 zAxis = geometry.components(z);
    // Uses (1,0,0) unless Z is within the tolerance of ±X, in which case it uses (0,1,0).
    x0 = geometry.vector(std::fabs(std::fabs(zAxis.x) - 1.0) < kVanishingCross ? Vec3{0, 1, 0} : Vec3{1, 0, 0});
    y = geometry.cross(z, x0);
  }
  // X = Y × Z completes the frame, so X is perpendicular to Z even when X0 was not.
  CComPtr<IDispatch> x = geometry.cross(y, z);
  geometry.normalize(x, GeometryCall::NormalizeX);
  geometry.normalize(y, GeometryCall::NormalizeY);
  // The origin moves only after the axes are known, because the offsets move it along the final X
  // and Y.
  MoveJointOrigin(kind, joint, definition, occurrence, o, geometry.components(x), geometry.components(y));

  const bool prismatic = jointType == kPrismatic;
  CComPtr<IDispatch> matrix = geometry.matrix();
  // A prismatic joint writes Y, Z and X as the matrix's x, y and z axes; every other type writes
  // X, Y and Z.
  geometry.setCoordinateSystem(matrix, geometry.point(o), prismatic ? y : x, prismatic ? z : y, prismatic ? x : z);
  double rotation[9];
  double translation[3];
  GetTransform(matrix, rotation, translation);
  WriteTransform(rotation, translation);
}

void ExportAssemblyXML::MoveJointOrigin(int kind, IDispatch* joint, IDispatch* definition, IDispatch* occurrence,
                                        Vec3& origin, const Vec3& x, const Vec3& y) {
  const FrameMembers& members = membersOf(kind);
  // A failed origin-kind read throws _com_error rather than cutting the frame.
  const LONG originKind = readLongRaising(definition, members.originKind);
  if (originKind == kOriginBetweenTwoFaces) {
    CComPtr<IDispatch> faces;
    if (FAILED(HostGetObject(definition, members.faces, &faces))) cutFrame("Get joint origin referenced faces failed.");
    // No face is an entity of unknown type, as for the origin geometry.
    CComPtr<IDispatch> faceOne;
    if (FAILED(HostGetOptionalItem(faces, 1, &faceOne))) cutFrame("Get joint face collection 1 failed.");
    CComPtr<IDispatch> faceTwo;
    if (FAILED(HostGetOptionalItem(faces, 2, &faceTwo))) cutFrame("Get joint face collection 2 failed.");
    Vec3 p[2], n[2];
    // Borrowed from the CComPtrs, which stay alive through the loop; a null face is passed to
    // GetEntityGeometry as it is.
    IDispatch* face[2] = {faceOne, faceTwo};
    for (int i = 0; i < 2; ++i) {
      Vec3 point, direction;
      int code = kGeometryUnknown;
      GetEntityGeometry(face[i], point, direction, code);
      if (!ToOccurrenceFrame(occurrence, point, direction, p[i], n[i]) && occurrence) {
        cutFrame("Get joint occurrence transformation failed.");
      }
    }
    HostGeometry geometry(transientGeometry);
    CComPtr<IDispatch> normal = geometry.vector(n[0]);
    // Faces that are not parallel record an error and leave the origin unmoved; the frame is still
    // written.
    if (!geometry.parallel(normal, geometry.vector(n[1]), kParallelTolerance)) {
      RecordJointError(joint, IDS_JOINT_FACES_NOT_PARALLEL);
      return;
    }
    geometry.normalize(normal, GeometryCall::NormalizeFaceNormal);
    // middle ends halfway from p[0] to p[1]; for example, (0,0,0) and (0,0,4) give (0,0,2).
    CComPtr<IDispatch> middle = geometry.point(p[0]);
    CComPtr<IDispatch> half = geometry.vectorTo(middle, geometry.point(p[1]));
    geometry.scale(half, 0.5);
    geometry.translate(middle, half);
    CComPtr<IDispatch> point = geometry.point(origin);
    const double distance = geometry.distance(geometry.plane(middle, normal), point);
    // The sign of the move comes from whether the middle lies ahead of the origin along the
    // normal. With origin (0,0,5), middle (0,0,2) and normal (0,0,1) the dot is -3, so the origin
    // moves by -distance along the normal.
    const bool towardsMiddle = geometry.dot(geometry.vectorTo(point, middle), normal) > 0.0;
    CComPtr<IDispatch> move = geometry.copy(normal);
    geometry.scale(move, towardsMiddle ? distance : -distance);
    geometry.translate(point, move);
    origin = geometry.pointAt(point);
    return;
  }
  // Every other origin kind leaves the origin unmoved.
  if (originKind != kOriginByOffsets) return;
  struct Offset {
    DISPID value;
    DISPID reference;
    // Refers to x or y, which outlive the loop.
    const Vec3& along;
  };
  const Offset offsets[] = {{members.firstOffset, members.firstReference, x},
                            {members.secondOffset, members.secondReference, y}};
  // The second offset starts from wherever the first one left the origin.
  for (const Offset& offset : offsets) {
    CComVariant parameter;
    // Only exactly S_OK counts. The origin then moves by the offset's value along the axis.
    if (HostGet(definition, offset.value, &parameter) == S_OK) {
      // A parameter that is not an object gives 0, so the origin does not move.
      const double value = parameter.vt == VT_DISPATCH && parameter.pdispVal ? GetParameterValue(parameter.pdispVal) : 0.0;
      HostGeometry geometry(transientGeometry);
      CComPtr<IDispatch> point = geometry.point(origin);
      CComPtr<IDispatch> move = geometry.vector(offset.along);
      geometry.scale(move, value);
      geometry.translate(point, move);
      origin = geometry.pointAt(point);
      continue;
    }
    CComVariant reference;
    // Otherwise the reference's plane is tried. When the reference is missing or the projection
    // fails, an offset-ignored error is recorded and the origin stays where it is.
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
  // The entity's point and direction are read as a plane's point and normal.
  GetEntityGeometry(entity, point, normal, code);
  if (!ToOccurrenceFrame(occurrence, point, normal, planePoint, planeNormal) && occurrence) {
    cutFrame("Get joint occurrence transformation failed.");
  }
  HostGeometry geometry(transientGeometry);
  CComPtr<IDispatch> plane = geometry.plane(geometry.point(planePoint), geometry.vector(planeNormal));
  CComPtr<IDispatch> line = geometry.line(geometry.point(origin), geometry.vector(direction));
  // The origin slides along the direction to where its line meets the plane. A line within the
  // tolerance of parallel to the plane gives false and leaves origin unchanged.
  CComPtr<IDispatch> meeting = geometry.intersection(plane, line, kIntersectionTolerance);
  if (!meeting) return false;
  origin = geometry.pointAt(meeting);
  return true;
}
