/*
 * Provides the shared machinery of an export: a wrapper for one-dimensional double SAFEARRAYs, the
 * setup and teardown of an export, transient part documents and the reading of constraint-entity
 * geometry. The constructor switches off an Application export option and the destructor restores
 * it, so the option stays off for exactly one exporter's lifetime. InitFromActiveDocument must run
 * before anything that uses assemblyDocument, keyManager, transientGeometry or hostMajorVersion;
 * it also settles the output folder and XML path. CreateTransientPart builds a part document from
 * one occurrence's bodies, with BuildTransientPart doing the steps and CreateTransientPart owning
 * the cleanup. GetEntityGeometry looks up an entity's kind in a table, then hands faces and edges
 * to table-driven surface and curve readers.
 */
#include "exportbase.h"

#include <inventor/inventor_ids.h>
#include <inventor/inventor_object_types.h>
#include <modelcore/text_util.hpp>
#include <wincrt.h>

#include <algorithm>

#include "hostcall.h"
#include "splitpath.h"
#include "inventor2varndefines.h"
#include "resource.h"

namespace dispid = inventor::dispid;

// ---------------------------------------------------------------------------------------------------------------
// DoubleSafeArray

LONG DoubleSafeArray::Count() const {
  LONG lower = 0;
  LONG upper = -1;
  // Without an array, or when either bound cannot be read, the count is 0; bounds 0..15 give upper
  // - lower + 1 = 16.
  if (!array_ || FAILED(SafeArrayGetLBound(array_, 1, &lower)) || FAILED(SafeArrayGetUBound(array_, 1, &upper))) {
    return 0;
  }
  return upper - lower + 1;
}

// Only a one-dimensional VT_R8 array qualifies; GetTransform checks this before it reads any cell.
bool DoubleSafeArray::HoldsDoubles() const {
  VARTYPE type = VT_EMPTY;
  return array_ && SafeArrayGetDim(array_) == 1 && SUCCEEDED(SafeArrayGetVartype(array_, &type)) && type == VT_R8;
}

// With no array yet, one is created from seed_ and owned; a host-supplied array is only locked, on
// first access. The index is added without a bounds check, so callers keep it below Count().
double* DoubleSafeArray::operator[](LONG index) {
  if (!array_) {
    // The cell count follows the seed: three seeded values give three cells, and an empty seed
    // still gives one cell.
    const ULONG count = ULONG(std::max<std::size_t>(seed_.size(), 1));
    SAFEARRAYBOUND bound = {count, 0};
    array_ = SafeArrayCreate(VT_R8, 1, &bound);
    if (!array_) return nullptr;
    // Marked as owned so that Reset destroys it as well as unlocking it.
    owned_ = true;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array_, &data))) return nullptr;
    data_ = static_cast<double*>(data);
    std::copy(seed_.begin(), seed_.end(), data_);
  } else if (!data_) {
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array_, &data))) return nullptr;
    data_ = static_cast<double*>(data);
  }
  return data_ + index;
}

void DoubleSafeArray::Reset() {
  // Unlocks before it destroys, because SafeArrayDestroy refuses a locked array; an array that is
  // not owned is only unlocked and then forgotten.
  if (data_) SafeArrayUnaccessData(array_);
  if (array_ && owned_) SafeArrayDestroy(array_);
  array_ = nullptr;
  data_ = nullptr;
  // After Reset the wrapper is back to its empty state, so the next operator[] creates a fresh
  // owned array.
  owned_ = true;
  seed_.clear();
}

// ---------------------------------------------------------------------------------------------------------------
// Helpers

namespace {

std::string narrow(LPCWSTR text) {
  std::string out;
  ToThreadAnsi(text, out);
  return out;
}

/// A string-table message with "%1" replaced by the text.
CString messageWith(UINT id, LPCWSTR text) {
  CString message = GetResourceString(id);
  message.Replace(u"%1", text);
  return message;
}

/// The object a VARIANT holds, with a reference of its own; null for anything else.
CComPtr<IDispatch> objectOf(const VARIANT& value) {
  CComPtr<IDispatch> object;
  if (value.vt == VT_DISPATCH) object = value.pdispVal;
  return object;
}

/// The interface of an object; null when the object is null or does not answer.
CComPtr<IDispatch> queryInterface(IDispatch* object, REFIID iid) {
  CComPtr<IDispatch> typed;
  // A failed QueryInterface leaves typed null, and its HRESULT is not looked at.
  if (object) object->QueryInterface(iid, reinterpret_cast<void**>(&typed));
  return typed;
}

void closeDocument(IDispatch* document) {
  // A null document is skipped, and the result of the close is not checked.
  if (document) HostMethod(document, dispid::Document_Close, nullptr, HostArg::Bool(true));
}

/// The entity's object type, by DISPID or, where that member is missing, by the member named "Type".
bool readObjectType(IDispatch* entity, LONG& type) {
  if (!entity) return false;
  CComVariant value;
  HRESULT hr = HostGet(entity, dispid::Object_Type, &value);
  // Only DISP_E_MEMBERNOTFOUND leads to the lookup by name; any other failure reaches the check
  // below and the function returns false.
  if (hr == DISP_E_MEMBERNOTFOUND) {
    OLECHAR typeName[] = u"Type";
    LPOLESTR names[] = {typeName};
    DISPID id = DISPID_UNKNOWN;
    hr = entity->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (SUCCEEDED(hr)) hr = HostGet(entity, id, &value);
  }
  // ChangeType accepts any value that converts to a 32-bit integer, so a VT_I2 type code is read
  // as well.
  if (FAILED(hr) || FAILED(value.ChangeType(VT_I4))) return false;
  type = value.lVal;
  return true;
}

/// Reads an object property; a failure, no object included, is logged and its text thrown.
#define READ_OBJECT_OR_THROW(object, id, result, failureText)                                   \
  do {                                                                                          \
    if (FAILED(HostGetObject((object), (id), &(result)))) INVENTOR_LOG_AND_THROW(failureText);  \
  } while (0)

// How a surface or curve is read.
enum class Reader {
  Unsupported,
  Plane,              // GetPlaneGeometry
  Line,               // GetLineGeometry
  DirectionAndPoint,  // a unit vector (first), then a point (second)
  PointOnly,          // a point (second); the direction stays (0, 0, 0)
  Segment,            // start point (first) and end point (second); direction = end - start
};

// One row of the surface or curve table: the host type, the name used in messages, the code
// written, the interface to query, how to read it, and the two properties that reader takes, each
// with the text thrown when it cannot be read.
struct GeometryType {
  LONG type;
  const char* name;
  int code;
  const IID* iid;
  Reader reader;
  DISPID first;
  const char* firstFailure;
  DISPID second;
  const char* secondFailure;
};

// Rows marked Unsupported still give a name and code to SurfaceTypeCode and SurfaceTypeName; only
// reading their geometry throws.
const GeometryType surfaceTypes[] = {
    {inventor::surfacetype::Plane, "Plane", kGeometryPlane, &inventor::IID_Plane, Reader::Plane, 0, nullptr, 0,
     nullptr},
    {inventor::surfacetype::Cylinder, "Cylinder", kGeometryCylinder, &inventor::IID_Cylinder,
     Reader::DirectionAndPoint, dispid::Cylinder_AxisVector, "  get_AxisVector failed.", dispid::Cylinder_BasePoint,
     "  get_BasePoint failed."},
    {inventor::surfacetype::EllipticalCylinder, "EllipticalCylinder", kGeometryEllipticalCylinder, nullptr,
     Reader::Unsupported, 0, nullptr, 0, nullptr},
    {inventor::surfacetype::Cone, "Cone", kGeometryCone, &inventor::IID_Cone, Reader::DirectionAndPoint,
     dispid::Cone_AxisVector, "  get_AxisVector failed.", dispid::Cone_BasePoint, "  get_BasePoint failed."},
    {inventor::surfacetype::EllipticalCone, "EllipticalCone", kGeometryEllipticalCone, nullptr, Reader::Unsupported,
     0, nullptr, 0, nullptr},
    {inventor::surfacetype::Torus, "Torus", kGeometryTorus, &inventor::IID_Torus, Reader::DirectionAndPoint,
     dispid::Torus_AxisVector, "  get_AxisVector failed.", dispid::Torus_CenterPoint, "  get_CenterPoint failed."},
    {inventor::surfacetype::Sphere, "Sphere", kGeometrySphere, &inventor::IID_Sphere, Reader::PointOnly, 0, nullptr,
     dispid::Sphere_CenterPoint, "  get_CenterPoint failed."},
    {inventor::surfacetype::BSpline, "BSpline", kGeometrySplineSurface, nullptr, Reader::Unsupported, 0, nullptr, 0,
     nullptr},
};
// Stands in for any surface type missing from the table. Its reader is Unsupported, so reading
// such a surface throws with "UnknownSurface" in the text.
const GeometryType unknownSurface = {0, "UnknownSurface", kGeometryUnknown, nullptr, Reader::Unsupported,
                                     0, nullptr, 0, nullptr};

// LineSegment is the only row that uses Segment; its direction is computed from two points, not
// read from the host.
const GeometryType curveTypes[] = {
    {inventor::curvetype::Line, "Line", kGeometryLine, &inventor::IID_Line, Reader::Line, 0, nullptr, 0, nullptr},
    {inventor::curvetype::LineSegment, "LineSegment", kGeometryLineSegment, &inventor::IID_LineSegment,
     Reader::Segment, dispid::LineSegment_StartPoint, "  get_StartPoint failed.", dispid::LineSegment_EndPoint,
     "  get_EndPoint failed."},
    {inventor::curvetype::Circle, "Circle", kGeometryCircle, &inventor::IID_Circle, Reader::DirectionAndPoint,
     dispid::Circle_Normal, "  get_Normal failed.", dispid::Circle_Center, "  get_Center failed."},
    {inventor::curvetype::CircularArc, "CircularArc", kGeometryCircularArc, &inventor::IID_CircularArc,
     Reader::DirectionAndPoint, dispid::CircularArc_Normal, "  get_Normal failed.", dispid::CircularArc_Center,
     "  get_Center failed."},
    {inventor::curvetype::Ellipse, "Ellipse", kGeometryEllipse, &inventor::IID_Ellipse, Reader::DirectionAndPoint,
     dispid::Ellipse_Normal, "  get_Normal failed.", dispid::Ellipse_Center, "  get_Center failed."},
    {inventor::curvetype::EllipticalArc, "EllipticalArc", kGeometryEllipticalArc, nullptr, Reader::Unsupported, 0,
     nullptr, 0, nullptr},
    {inventor::curvetype::BSpline, "BSpline", kGeometrySplineCurve, nullptr, Reader::Unsupported, 0, nullptr, 0,
     nullptr},
};
const GeometryType unknownCurve = {0, "UnknownCurve", kGeometryUnknown, nullptr, Reader::Unsupported,
                                   0, nullptr, 0, nullptr};

// A linear scan that returns the first row whose type matches, or the supplied unknown row when
// none does.
template <std::size_t N>
const GeometryType& findType(const GeometryType (&table)[N], LONG type, const GeometryType& unknown) {
  for (const GeometryType& row : table) {
    if (row.type == type) return row;
  }
  return unknown;
}

// The kinds of constraint entity, each under two object types with an interface each.
enum class EntityKind { Face, Edge, Vertex, WorkPlane, WorkAxis, WorkPoint };

struct EntityType {
  LONG objectType;
  const IID* iid;
  EntityKind kind;
};

// Each kind appears twice, once for the plain object type and once for its proxy, and each row has
// its own interface.
const EntityType entityTypes[] = {
    {inventor::objecttype::Face, &inventor::IID_Face, EntityKind::Face},
    {inventor::objecttype::FaceProxy, &inventor::IID_FaceAlternate, EntityKind::Face},
    {inventor::objecttype::Edge, &inventor::IID_Edge, EntityKind::Edge},
    {inventor::objecttype::EdgeProxy, &inventor::IID_EdgeAlternate, EntityKind::Edge},
    {inventor::objecttype::Vertex, &inventor::IID_Vertex, EntityKind::Vertex},
    {inventor::objecttype::VertexProxy, &inventor::IID_VertexAlternate, EntityKind::Vertex},
    {inventor::objecttype::WorkPlane, &inventor::IID_WorkPlane, EntityKind::WorkPlane},
    {inventor::objecttype::WorkPlaneProxy, &inventor::IID_WorkPlaneAlternate, EntityKind::WorkPlane},
    {inventor::objecttype::WorkAxis, &inventor::IID_WorkAxis, EntityKind::WorkAxis},
    {inventor::objecttype::WorkAxisProxy, &inventor::IID_WorkAxisAlternate, EntityKind::WorkAxis},
    {inventor::objecttype::WorkPoint, &inventor::IID_WorkPoint, EntityKind::WorkPoint},
    {inventor::objecttype::WorkPointProxy, &inventor::IID_WorkPointAlternate, EntityKind::WorkPoint},
};

// The constraint kinds that carry an offset: two interfaces tried in order, and the offset parameter.
struct OffsetConstraint {
  // The constraint's object type, the interface to try first, the one to try when the first is not
  // answered, and the DISPID of the offset parameter.
  LONG objectType;
  const IID* iid;
  const IID* alternateIid;
  DISPID offsetParameter;
};

const OffsetConstraint offsetConstraints[] = {
    {inventor::objecttype::ConcentricConstraint, &inventor::IID_ConcentricConstraint,
     &inventor::IID_ConcentricConstraintAlternate, dispid::ConcentricConstraint_Offset},
    {inventor::objecttype::DistanceConstraint, &inventor::IID_DistanceConstraint,
     &inventor::IID_DistanceConstraintAlternate, dispid::DistanceConstraint_Offset},
    {inventor::objecttype::SecondDistanceConstraint, &inventor::IID_SecondDistanceConstraint,
     &inventor::IID_SecondDistanceConstraintAlternate, dispid::SecondDistanceConstraint_Offset},
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Life of one export

ExportBase::ExportBase(IDispatch* applicationObject) : application(applicationObject) {
  // A failed read leaves savedOption with its initial value, and the switch is then not touched.
  VARIANT_BOOL option = VARIANT_FALSE;
  if (SUCCEEDED(HostGetBool(application, dispid::Application_ExportSwitch, &option))) savedOption = option;
  // The switch is turned off only when it was found on, and the destructor turns it back on only
  // in that case, so a switch that was already off stays off.
  if (savedOption == VARIANT_TRUE) HostPut(application, dispid::Application_ExportSwitch, HostArg::Bool(false));
}

ExportBase::~ExportBase() {
  // The switch is restored before application is released, because the put goes through
  // application.
  if (savedOption == VARIANT_TRUE) HostPut(application, dispid::Application_ExportSwitch, HostArg::Bool(true));
  assemblyDocument.Release();
  transientGeometry.Release();
  keyManager.Release();
  application.Release();
}

void ExportBase::InitFromActiveDocument() {
  CComPtr<IDispatch> active;
  // No active document is an answer: it is told as "not an assembly" below.
  if (FAILED(HostGetOptionalObject(application, dispid::Application_ActiveDocument, &active))) {
    INVENTOR_LOG_AND_THROW("  get_ActiveDocument failed.");
  }
  CComPtr<IDispatch> assembly = queryInterface(active, inventor::IID_AssemblyDocument);
  if (!assembly) throw GetResourceString(IDS_NOT_AN_ASSEMBLY);

  CString fullFileName;
  // The result of the read is not checked; a name that cannot be read gives empty path parts.
  HostGetText(assembly, dispid::Document_FullFileName, &fullFileName);
  // A folder chosen earlier through SetOutputDirectory or SetOutputXmlPath is kept. The default
  // goes through SetOutputDirectory, which throws when the folder is missing or not writable.
  if (outputDirectory.empty()) {
    // _splitpath's directory begins with its own backslash, so the default folder reads "C:\\dir\".
    const PathParts parts = SplitPath(narrow(fullFileName));
    SetOutputDirectory(CString((parts.drive + "\\" + parts.directory).c_str()));
  }

  assemblyDocument = assembly;
  // CComPtr's address-of requires an empty pointer, so each one is released before it is read
  // again; a failed read leaves it null.
  keyManager.Release();
  HostGetObject(assemblyDocument, dispid::Document_KeyManager, &keyManager);
  transientGeometry.Release();
  HostGetObject(application, dispid::Application_TransientGeometry, &transientGeometry);
  CComPtr<IDispatch> version;
  // When either read fails, hostMajorVersion keeps its previous value.
  LONG major = 0;
  if (SUCCEEDED(HostGetObject(application, dispid::Application_SoftwareVersion, &version)) &&
      SUCCEEDED(HostGetLong(version, dispid::SoftwareVersion_Major, &major))) {
    hostMajorVersion = int(major);
  }
  // Called for its side effect, so that xmlPath is fixed while assemblyDocument is known.
  GetOutputXmlPath();
}

std::string ExportBase::GetOutputXmlPath() {
  // Computed once. A display name "Gear.iam" with output folder "C:\out" gives "C:\out\Gear.xml".
  // Everything from the first ".iam" is cut, and a name without ".iam" is kept whole.
  if (xmlPath.empty()) {
    CString displayed;
    HostGetText(assemblyDocument, dispid::Document_DisplayName, &displayed);
    std::string name = narrow(displayed);
    const std::size_t extension = name.find(".iam");
    if (extension != std::string::npos) name.erase(extension);
    xmlPath = outputDirectory + "\\" + name + ".xml";
  }
  return xmlPath;
}

void ExportBase::SetOutputDirectory(LPCWSTR folder) {
  // A null or empty folder leaves the current folder unchanged. Mode 0 tests that the folder
  // exists and mode 2 that it can be written; each failure throws the string-table message with
  // the folder in place of %1.
  if (!folder || !*folder) return;
  if (_waccess(folder, 0) != 0) throw messageWith(IDS_DIRECTORY_MISSING, folder);
  if (_waccess(folder, 2) != 0) throw messageWith(IDS_NO_WRITE_ACCESS, folder);
  outputDirectory = narrow(folder);
}

void ExportBase::SetOutputXmlPath(LPCWSTR path) {
  if (!path || !*path) return;
  const std::string narrowPath = narrow(path);
  // No backslash is added, because _splitpath's directory already ends with one: "D:\x\out.xml"
  // checks "D:\x\". For a bare file name the folder text is empty, so the folder stays as it was
  // while xmlPath still takes the path.
  const PathParts parts = SplitPath(narrowPath);
  SetOutputDirectory(CString((parts.drive + parts.directory).c_str()));
  xmlPath = narrowPath;
}

void ExportBase::SetUnits(int mass, int length) {
  // The mass code is kept as given; only some length codes are mapped.
  massUnit = mass;
  // Micron becomes Millimeter, Yard and Mile become Centimeter, and every other length code passes
  // through unchanged.
  switch (length) {
    case inventor::units::Micron:
      lengthUnit = inventor::units::Millimeter;
      break;
    case inventor::units::Yard:
    case inventor::units::Mile:
      lengthUnit = inventor::units::Centimeter;
      break;
    default:
      lengthUnit = length;
  }
}

void ExportBase::SetTolerances(double linear, double angular, double relative) {
  linearTolerance = linear;
  angularTolerance = angular;
  relativeTolerance = relative;
}

void ExportBase::GetTransform(IDispatch* matrix, double rotation[9], double translation[3]) {
  // Writes the identity first, with i % 4 == 0 picking cells 0, 4 and 8, so a null matrix and a
  // failed read both leave the identity behind.
  for (int i = 0; i < 9; ++i) rotation[i] = i % 4 == 0 ? 1.0 : 0.0;
  for (int i = 0; i < 3; ++i) translation[i] = 0.0;
  if (!matrix) return;
  DoubleSafeArray cells;
  const HRESULT hr =
      HostMethod(matrix, dispid::Matrix_GetMatrixData, nullptr, HostArg::Reference(cells.Reference(), VT_R8));
  // A host that answers without 16 cells of doubles has handed back nothing to read.
  const double* m = SUCCEEDED(hr) && cells.HoldsDoubles() && cells.Count() >= 16 ? cells[0] : nullptr;
  if (!m) INVENTOR_LOG_AND_THROW("  GetMatrixData failed.");
  // The 16 cells are taken as a 4x4 matrix row by row. The first three cells of each of the first
  // three rows form the rotation, and the fourth cell of each row is the translation.
  const int rotationCells[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
  for (int i = 0; i < 9; ++i) rotation[i] = m[rotationCells[i]];
  // Only the translation is scaled: with m[3] = 2 and a lengthFactor of 10, translation[0] is 20.
  translation[0] = m[3] * lengthFactor;
  translation[1] = m[7] * lengthFactor;
  translation[2] = m[11] * lengthFactor;
}

// ---------------------------------------------------------------------------------------------------------------
// Transient part documents

std::string ExportBase::UniqueTransientName(const std::string& name) {
  // A new name is returned unchanged. Repeats get suffixes from 1 up: "Bolt", then "Bolt_1", then
  // "Bolt_2". A candidate already taken, for example "Bolt_1" used earlier as a name of its own,
  // is skipped.
  if (transientNames.insert(name).second) return name;
  unsigned& next = nextTransientSuffix[name];
  // The counter for each base name is remembered, so later searches start where the last one
  // ended, and never below 1.
  for (next = std::max(next, 1u);; ++next) {
    std::string candidate = name + "_" + std::to_string(next);
    if (transientNames.insert(candidate).second) {
      ++next;
      return candidate;
    }
  }
}

// On success the caller holds a reference to both the document and the definition. On failure
// either both are null and the added document has already been closed, or the document is returned
// and the caller must close it. An exception closes the document and is thrown on.
HRESULT ExportBase::CreateTransientPart(IDispatch* occurrence, IDispatch* partDocument, IDispatch* partDefinition,
                                        IDispatch** newDocument, IDispatch** newDefinition) {
  if (!newDocument || !newDefinition) return E_POINTER;
  *newDocument = nullptr;
  *newDefinition = nullptr;
  CComPtr<IDispatch> documents;
  HRESULT hr = HostGetObject(application, dispid::Application_Documents, &documents);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  get_Documents failed");
    return hr;
  }
  CComVariant added;
  hr = HostMethod(documents, dispid::Documents_Add, &added, HostArg::Long(inventor::documenttype::Part),
                  HostArg::Text(u""), HostArg::Bool(false));
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  Add failed");
    return hr;
  }
  // A result that is not an object gives null here; BuildTransientPart then skips its
  // QueryInterface.
  const CComPtr<IDispatch> addedDocument = objectOf(added);
  // Captures by reference, so it clears whatever BuildTransientPart has written into the out
  // parameters by the time it runs.
  auto giveUp = [&]() {
    // The document is invisible in Inventor: nobody else would close it.
    closeDocument(addedDocument);
    if (*newDocument) (*newDocument)->Release();
    if (*newDefinition) (*newDefinition)->Release();
    *newDocument = nullptr;
    *newDefinition = nullptr;
  };
  try {
    hr = BuildTransientPart(occurrence, partDocument, partDefinition, addedDocument, newDocument, newDefinition);
  } catch (...) {
    giveUp();
    throw;
  }
  // A caller closes a failed part it was given; one it was not given is closed here.
  if (FAILED(hr) && !*newDocument) giveUp();
  return hr;
}

// The steps run in a fixed order: interface and definition, units, density, names and file name,
// then one non-parametric base feature per body of the occurrence. Most host failures are logged
// and returned, while the steps that throw leave cleanup to CreateTransientPart.
HRESULT ExportBase::BuildTransientPart(IDispatch* occurrence, IDispatch* partDocument, IDispatch* partDefinition,
                                       IDispatch* added, IDispatch** newDocument, IDispatch** newDefinition) {
  // newDocument takes a reference to the part-document interface, or stays null when the added
  // document does not answer it.
  if (added) added->QueryInterface(inventor::IID_PartDocument, reinterpret_cast<void**>(newDocument));
  HRESULT hr = HostGetObject(*newDocument, dispid::PartDocument_ComponentDefinition, newDefinition);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  get_ComponentDefinition failed");
    return hr;
  }
  hr = CopyUnitsOfMeasure(partDocument, *newDocument);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  CopyUnitsOfMeasure failed");
    return hr;
  }
  hr = CopyMaterials(partDefinition, *newDefinition);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  CopyMaterials failed");
    return hr;
  }

  CString occurrenceName;
  HostGetText(occurrence, dispid::Occurrence_Name, &occurrenceName);
  // Colons become underscores before the name is made unique: "Bolt:1" becomes "Bolt_1", or
  // "Bolt_1_1" if that name is already taken.
  const std::string nameToken =
      UniqueTransientName(modelcore::util::replace_char(narrow(occurrenceName).c_str(), ':', '_'));
  const CString wideNameToken(nameToken.c_str());

  CString revisionToken;
  DoubleSafeArray referenceKey;
  // The occurrence's reference key, turned into text by the key manager, is the preferred revision
  // token. The document's own revision token is used only when the key cannot be read.
  if (SUCCEEDED(HostMethod(occurrence, dispid::Occurrence_GetReferenceKey, nullptr,
                           HostArg::Reference(referenceKey.Reference(), VT_UI1), HostArg::Long(0)))) {
    CComVariant keyText;
    HostMethod(keyManager, dispid::KeyManager_KeyToText, &keyText,
               HostArg::Reference(referenceKey.Reference(), VT_UI1));
    // The result of KeyToText is not checked; an answer that is not a BSTR leaves the token empty.
    if (keyText.vt == VT_BSTR) revisionToken = CString(keyText.bstrVal, int(SysStringLen(keyText.bstrVal)));
  } else {
    HostGetText(partDocument, dispid::Document_RevisionToken, &revisionToken);
  }

  CComBSTR internalName;
  CComBSTR revisionId;
  hr = HostMethod(*newDocument, dispid::Document_PutInternalNameAndRevisionId, nullptr, HostArg::Text(wideNameToken),
                  HostArg::Text(revisionToken), HostArg::Reference(&internalName),
                  HostArg::Reference(&revisionId));
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  PutInternalNameAndRevisionId failed");
    return hr;
  }
  // With output folder "C:\out" and token "Bolt_1" the path is "C:\out\Bolt_1.ipt". Neither put
  // below is checked.
  const CString fullFileName((outputDirectory + "\\" + nameToken + ".ipt").c_str());
  HostPut(*newDocument, dispid::Document_FullFileName, HostArg::Text(fullFileName));
  HostPut(*newDocument, dispid::Document_DisplayName, HostArg::Text(wideNameToken));

  CComPtr<IDispatch> features;
  hr = HostGetObject(*newDefinition, dispid::PartComponentDefinition_Features, &features);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  get_Features failed");
    return hr;
  }
  CComPtr<IDispatch> baseFeatures;
  hr = HostGetObject(features, dispid::Features_NonParametricBasicFeatures, &baseFeatures);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  get_NonParametricBasicFeatures failed");
    return hr;
  }

  CComPtr<IDispatch> transformation;
  hr = HostGetObject(occurrence, dispid::Occurrence_Transformation, &transformation);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  get_Transformation failed");
    return hr;
  }
  // Unlike the steps around it, a failed Invert throws instead of returning; CreateTransientPart's
  // catch then closes the added document.
  if (FAILED(HostMethod(transformation, dispid::Matrix_Invert, nullptr))) INVENTOR_LOG_AND_THROW("  Invert failed.");

  CComPtr<IDispatch> bodies;
  hr = HostGetObject(occurrence, dispid::Occurrence_SurfaceBodies, &bodies);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  get_SurfaceBodies failed");
    return hr;
  }
  LONG count = 0;
  // Host collections count from 1. An unread count stays 0, which skips the loop and returns the
  // success of get_SurfaceBodies.
  HostGetCount(bodies, &count);
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> body;
    hr = HostGetItem(bodies, i, &body);
    if (FAILED(hr)) {
      INVENTOR_DEBUG_LOG("  get_Item failed");
      return hr;
    }
    CComVariant feature;
    hr = HostMethod(baseFeatures, dispid::NonParametricBasicFeatures_Add, &feature, HostArg::Object(body),
                    HostArg::Object(transformation));
    if (FAILED(hr)) {
      INVENTOR_DEBUG_LOG("  Add failed");
      // A failed Add stops the loop and its HRESULT is returned. Features already added stay in
      // the document.
      break;
    }
  }
  return hr;
}

HRESULT ExportBase::CopyUnitsOfMeasure(IDispatch* source, IDispatch* destination) {
  CComPtr<IDispatch> sourceUnits;
  HRESULT hr = HostGetObject(source, dispid::Document_UnitsOfMeasure, &sourceUnits);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  get_UnitsOfMeasure failed.");
    return hr;
  }
  LONG mass = 0;
  // A failed mass read throws, but a failed length read leaves 0, which is then written to the new
  // document.
  if (FAILED(HostGetLong(sourceUnits, dispid::UnitsOfMeasure_MassUnits, &mass))) {
    INVENTOR_LOG_AND_THROW("  get_MassUnits failed.");
  }
  LONG length = 0;
  HostGetLong(sourceUnits, dispid::UnitsOfMeasure_LengthUnits, &length);
  CComPtr<IDispatch> destinationUnits;
  hr = HostGetObject(destination, dispid::Document_UnitsOfMeasure, &destinationUnits);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  get_UnitsOfMeasure failed.");
    return hr;
  }
  hr = HostPut(destinationUnits, dispid::UnitsOfMeasure_MassUnits, HostArg::Long(mass));
  if (FAILED(hr)) INVENTOR_LOG_AND_THROW("  put_MassUnits failed.");
  hr = HostPut(destinationUnits, dispid::UnitsOfMeasure_LengthUnits, HostArg::Long(length));
  if (FAILED(hr)) INVENTOR_LOG_AND_THROW("  put_LengthUnits failed.");
  return hr;
}

// Only the density is carried over from the source material to the destination's material; any
// failed read or write throws.
HRESULT ExportBase::CopyMaterials(IDispatch* source, IDispatch* destination) {
  CComPtr<IDispatch> sourceMaterial;
  CComPtr<IDispatch> destinationMaterial;
  READ_OBJECT_OR_THROW(source, dispid::PartComponentDefinition_Material, sourceMaterial, "  get_Material failed.");
  READ_OBJECT_OR_THROW(destination, dispid::PartComponentDefinition_Material, destinationMaterial,
                       "  get_Material failed.");
  double density = 0.0;
  if (FAILED(HostGetDouble(sourceMaterial, dispid::Material_Density, &density))) {
    INVENTOR_LOG_AND_THROW("  get_Density failed.");
  }
  const HRESULT hr = HostPut(destinationMaterial, dispid::Material_Density, HostArg::Double(density));
  if (FAILED(hr)) INVENTOR_LOG_AND_THROW("  put_Density failed.");
  return hr;
}

// ---------------------------------------------------------------------------------------------------------------
// Constraint-entity geometry

int ExportBase::SurfaceTypeCode(LONG surfaceType) { return findType(surfaceTypes, surfaceType, unknownSurface).code; }

const char* ExportBase::SurfaceTypeName(LONG surfaceType) {
  return findType(surfaceTypes, surfaceType, unknownSurface).name;
}

int ExportBase::CurveTypeCode(LONG curveType) { return findType(curveTypes, curveType, unknownCurve).code; }

const char* ExportBase::CurveTypeName(LONG curveType) { return findType(curveTypes, curveType, unknownCurve).name; }

void ExportBase::GetEntityGeometry(IDispatch* entity, Vec3& point, Vec3& direction, int& code) {
  // The direction is cleared first, so the point-like kinds, vertex and work point, report (0, 0,
  // 0). The point is not cleared and keeps the caller's value for any component that cannot be
  // read.
  direction = Vec3();
  LONG objectType = 0;
  const EntityType* found = nullptr;
  if (readObjectType(entity, objectType)) {
    // The scan has no break, so the last matching row wins. An object type that cannot be read, or
    // one missing from the table, throws the text below.
    for (const EntityType& row : entityTypes) {
      if (row.objectType == objectType) found = &row;
    }
  }
  if (!found) throw std::string("Unknown entity type encountered.");
  const CComPtr<IDispatch> typed = queryInterface(entity, *found->iid);
  CComPtr<IDispatch> geometry;
  switch (found->kind) {
    case EntityKind::Face: {
      LONG surfaceType = 0;
      if (FAILED(HostGetLong(typed, dispid::Face_SurfaceType, &surfaceType))) {
        INVENTOR_LOG_AND_THROW("  get_SurfaceType failed");
      }
      // No geometry is an answer: the surface reader throws its own text for it, without a log line.
      if (FAILED(HostGetOptionalObject(typed, dispid::Face_Geometry, &geometry))) {
        INVENTOR_LOG_AND_THROW("  get_Geometry failed");
      }
      GetSurfaceGeometry(geometry, surfaceType, point, direction);
      code = SurfaceTypeCode(surfaceType);
      break;
    }
    case EntityKind::Edge: {
      LONG curveType = 0;
      if (FAILED(HostGetLong(typed, dispid::Edge_CurveType, &curveType))) {
        INVENTOR_LOG_AND_THROW("  get_CurveType failed");
      }
      // No geometry is an answer: the curve reader throws its own text for it, without a log line.
      if (FAILED(HostGetOptionalObject(typed, dispid::Edge_Geometry, &geometry))) {
        INVENTOR_LOG_AND_THROW("  get_Geometry failed");
      }
      GetCurveGeometry(geometry, curveType, point, direction);
      code = CurveTypeCode(curveType);
      break;
    }
    // No point, plane or line is a failed read: there would be no position to write.
    case EntityKind::Vertex:
      READ_OBJECT_OR_THROW(typed, dispid::Vertex_Point, geometry, "  get_Point failed");
      GetPoint(geometry, point);
      code = kGeometryPoint;
      break;
    case EntityKind::WorkPlane:
      READ_OBJECT_OR_THROW(typed, dispid::WorkPlane_Plane, geometry, "  get_Plane failed");
      GetPlaneGeometry(geometry, point, direction);
      code = kGeometryPlane;
      break;
    case EntityKind::WorkAxis:
      READ_OBJECT_OR_THROW(typed, dispid::WorkAxis_Line, geometry, "  get_Line failed");
      GetLineGeometry(geometry, point, direction);
      code = kGeometryLine;
      break;
    case EntityKind::WorkPoint:
      READ_OBJECT_OR_THROW(typed, dispid::WorkPoint_Point, geometry, "  get_Point failed");
      GetPoint(geometry, point);
      code = kGeometryPoint;
      break;
  }
}

namespace {

/// Reads a surface or curve by its row of the type tables.
void readGeometry(ExportBase& reader, IDispatch* geometry, const GeometryType& type, Vec3& point, Vec3& direction) {
  // For example, a BSpline face throws with "BSpline" in the text, and a type missing from the
  // table throws with "UnknownSurface" or "UnknownCurve". Every other row has an interface.
  if (type.reader == Reader::Unsupported) throw std::string("Unuspported geometry type: ") + type.name;
  const CComPtr<IDispatch> typed = queryInterface(geometry, *type.iid);
  CComPtr<IDispatch> first;
  CComPtr<IDispatch> second;
  switch (type.reader) {
    case Reader::Plane:
      reader.GetPlaneGeometry(typed, point, direction);
      return;
    case Reader::Line:
      reader.GetLineGeometry(typed, point, direction);
      return;
    case Reader::DirectionAndPoint:
      READ_OBJECT_OR_THROW(typed, type.first, first, type.firstFailure);
      READ_OBJECT_OR_THROW(typed, type.second, second, type.secondFailure);
      // The first property holds the direction and the second the point, so for a cylinder the
      // axis vector becomes the direction and the base point the position.
      reader.GetUnitVector(first, direction);
      reader.GetPoint(second, point);
      return;
    case Reader::PointOnly:
      READ_OBJECT_OR_THROW(typed, type.second, second, type.secondFailure);
      reader.GetPoint(second, point);
      return;
    case Reader::Segment: {
      READ_OBJECT_OR_THROW(typed, type.first, first, type.firstFailure);
      READ_OBJECT_OR_THROW(typed, type.second, second, type.secondFailure);
      Vec3 end;
      reader.GetPoint(first, point);
      reader.GetPoint(second, end);
      // The direction is not normalised: a segment from (0, 0, 0) to (3, 4, 0) gives (3, 4, 0), of
      // length 5.
      direction = Vec3{end.x - point.x, end.y - point.y, end.z - point.z};
      return;
    }
    // Already handled by the throw at the top; the case only keeps the switch complete.
    case Reader::Unsupported:
      return;
  }
}

}  // namespace

void ExportBase::GetSurfaceGeometry(IDispatch* geometry, LONG surfaceType, Vec3& point, Vec3& direction) {
  // A null geometry throws before the direction is cleared. After it is cleared, a sphere, which
  // reads only a point, reports a zero direction.
  if (!geometry) throw std::string("Null geometry dispatch pointer");
  direction = Vec3();
  readGeometry(*this, geometry, findType(surfaceTypes, surfaceType, unknownSurface), point, direction);
}

void ExportBase::GetCurveGeometry(IDispatch* geometry, LONG curveType, Vec3& point, Vec3& direction) {
  if (!geometry) throw std::string("Null geometry dispatch pointer");
  direction = Vec3();
  readGeometry(*this, geometry, findType(curveTypes, curveType, unknownCurve), point, direction);
}

void ExportBase::GetPlaneGeometry(IDispatch* plane, Vec3& rootPoint, Vec3& normal) {
  CComPtr<IDispatch> normalVector;
  CComPtr<IDispatch> root;
  READ_OBJECT_OR_THROW(plane, dispid::Plane_Normal, normalVector, "  get_Normal failed.");
  READ_OBJECT_OR_THROW(plane, dispid::Plane_RootPoint, root, "  get_RootPoint failed.");
  GetUnitVector(normalVector, normal);
  GetPoint(root, rootPoint);
}

void ExportBase::GetLineGeometry(IDispatch* line, Vec3& rootPoint, Vec3& direction) {
  CComPtr<IDispatch> directionVector;
  CComPtr<IDispatch> root;
  READ_OBJECT_OR_THROW(line, dispid::Line_Direction, directionVector, "  get_Direction failed.");
  READ_OBJECT_OR_THROW(line, dispid::Line_RootPoint, root, "  get_RootPoint failed.");
  GetUnitVector(directionVector, direction);
  GetPoint(root, rootPoint);
}

// None of the reads is checked, so a component that cannot be read keeps its previous value. These
// coordinates are not scaled by lengthFactor, unlike those of ToOccurrenceFrame and GetTransform.
void ExportBase::GetPoint(IDispatch* point, Vec3& coordinates) {
  HostGetDouble(point, dispid::Point_X, &coordinates.x);
  HostGetDouble(point, dispid::Point_Y, &coordinates.y);
  HostGetDouble(point, dispid::Point_Z, &coordinates.z);
}

void ExportBase::GetUnitVector(IDispatch* vector, Vec3& components) {
  HostGetDouble(vector, dispid::UnitVector_X, &components.x);
  HostGetDouble(vector, dispid::UnitVector_Y, &components.y);
  HostGetDouble(vector, dispid::UnitVector_Z, &components.z);
}

// Applies the occurrence's inverted transformation to a point and a direction. Only the point is
// scaled by lengthFactor. On every false return, including a null occurrence, the outputs equal
// the inputs unscaled.
bool ExportBase::ToOccurrenceFrame(IDispatch* occurrence, const Vec3& point, const Vec3& direction, Vec3& pointOut,
                                   Vec3& directionOut) {
  pointOut = point;
  directionOut = direction;
  if (!occurrence) return false;
  CComPtr<IDispatch> transformation;
  if (FAILED(HostGetObject(occurrence, dispid::Occurrence_Transformation, &transformation))) {
    INVENTOR_DEBUG_LOG("  get_Transformation failed.");
    return false;
  }
  if (FAILED(HostMethod(transformation, dispid::Matrix_Invert, nullptr))) {
    INVENTOR_DEBUG_LOG("  get_Invert failed.");
    return false;
  }
  CComVariant hostPoint;
  CComVariant hostVector;
  // The chain stops at the first failure, so no transform is applied to a point or vector the host
  // did not make.
  const bool carried =
      SUCCEEDED(HostMethod(transientGeometry, dispid::TransientGeometry_MakePoint, &hostPoint,
                           HostArg::Double(point.x), HostArg::Double(point.y), HostArg::Double(point.z))) &&
      SUCCEEDED(HostMethod(transientGeometry, dispid::TransientGeometry_MakeVector, &hostVector,
                           HostArg::Double(direction.x), HostArg::Double(direction.y),
                           HostArg::Double(direction.z))) &&
      hostPoint.vt == VT_DISPATCH && hostVector.vt == VT_DISPATCH &&
      SUCCEEDED(HostMethod(hostPoint.pdispVal, dispid::Point_Transform, nullptr, HostArg::Object(transformation))) &&
      SUCCEEDED(HostMethod(hostVector.pdispVal, dispid::Vector_Transform, nullptr, HostArg::Object(transformation)));
  // Without a transformed point and vector there is nothing to carry: the outputs keep the inputs.
  if (!carried) return false;
  HostGetDouble(hostPoint.pdispVal, dispid::Point_X, &pointOut.x);
  HostGetDouble(hostPoint.pdispVal, dispid::Point_Y, &pointOut.y);
  HostGetDouble(hostPoint.pdispVal, dispid::Point_Z, &pointOut.z);
  pointOut = Vec3{pointOut.x * lengthFactor, pointOut.y * lengthFactor, pointOut.z * lengthFactor};
  HostGetDouble(hostVector.pdispVal, dispid::Vector_X, &directionOut.x);
  HostGetDouble(hostVector.pdispVal, dispid::Vector_Y, &directionOut.y);
  HostGetDouble(hostVector.pdispVal, dispid::Vector_Z, &directionOut.z);
  return true;
}

// For a distance constraint, for example, IID_DistanceConstraint is tried and then its alternate.
// A missing interface or parameter gives 0.0, while an object type not in the table throws.
double ExportBase::GetConstraintOffset(int objectType, IDispatch* constraint) {
  for (const OffsetConstraint& row : offsetConstraints) {
    if (row.objectType != objectType) continue;
    const CComPtr<IDispatch> first = queryInterface(constraint, *row.iid);
    const CComPtr<IDispatch> typed = first ? first : queryInterface(constraint, *row.alternateIid);
    CComPtr<IDispatch> parameter;
    if (!typed || FAILED(HostGetObject(typed, row.offsetParameter, &parameter))) return 0.0;
    return GetParameterValue(parameter);
  }
  throw std::string("Unsupported constraint type for getting offset.");
}

double ExportBase::GetParameterValue(IDispatch* parameter) {
  CComVariant value;
  // HostGetRaising and RaiseOnFailure raise on failure instead of returning a code, so the value
  // returned is always a converted double.
  HostGetRaising(parameter, dispid::Parameter_Value, &value);
  RaiseOnFailure(value.ChangeType(VT_R8));
  return value.dblVal;
}
