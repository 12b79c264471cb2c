/*
 * Builds a scripted object model of fake COM objects through a Host, so tests can drive code that
 * talks to the Inventor automation interface. Points, vectors and unit vectors keep their three
 * values in shared Xyz storage, registered in coordinates_, and matrices keep their cells in
 * matrices_. Every member closure captures that same storage, so a method called through COM and a
 * test reading the maps see the same numbers. Geometry methods look their object arguments up in
 * these maps and return E_INVALIDARG for anything this Model did not make. madeFailure lets a test
 * arm an HRESULT for a DISPID, on every call or on one chosen call. Documents get the key manager,
 * component definition, material and feature objects, and the model records what was added, closed
 * or base-featured for later checks.
 */
#include <inventor_testing/model.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace inventor_testing {

namespace dispid = inventor::dispid;
namespace objecttype = inventor::objecttype;

namespace {

/// The member name that answers an object's type when DISPID 0x7F000003 does not.
constexpr DISPID typeByNameId = 0x00000100;

using Coordinates = std::shared_ptr<Xyz>;

/// Inverse of a placement: transposed-cofactor inverse of the 3x3 block, translation -R^-1 t.
Cells inverted(const Cells& m) {
  // Cells are a row-major 4x4: the 3x3 block sits at indices 0,1,2 / 4,5,6 / 8,9,10 and the
  // translation at 3, 7 and 11.
  const double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
  const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A singular block gives s = 0, so the result's block and translation are all zeros and no error
  // is reported.
  const double s = det != 0.0 ? 1.0 / det : 0.0;
  // r is the adjugate of the block scaled by 1/det, stored row-major, which for a non-singular
  // block is its inverse.
  const double r[9] = {(e * i - f * h) * s, (c * h - b * i) * s, (b * f - c * e) * s,
                       (f * g - d * i) * s, (a * i - c * g) * s, (c * d - a * f) * s,
                       (d * h - e * g) * s, (b * g - a * h) * s, (a * e - b * d) * s};
  // Starting from identity keeps the bottom row at 0 0 0 1, because only the top three rows are
  // written below.
  Cells out = identityCells();
  for (int row = 0; row < 3; ++row) {
    double t = 0.0;
    for (int col = 0; col < 3; ++col) {
      out[std::size_t(row * 4 + col)] = r[row * 3 + col];
      // The translation becomes -R^-1 t; for an identity block with translation (1,2,3), r is the
      // identity and t ends as (-1,-2,-3).
      t -= r[row * 3 + col] * m[std::size_t(col * 4 + 3)];
    }
    out[std::size_t(row * 4 + 3)] = t;
  }
  return out;
}

/// A SAFEARRAY of the type with the bytes of values, lower bound 0.
SAFEARRAY* makeArray(VARTYPE type, const void* values, ULONG count, std::size_t elementSize) {
  // One-dimensional array of count elements indexed from 0; a null return means creation failed.
  SAFEARRAY* array = SafeArrayCreateVector(type, 0, count);
  if (!array) return nullptr;
  void* data = nullptr;
  // If the data cannot be locked, the array is still returned, but the values are not copied in.
  if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
    std::memcpy(data, values, count * elementSize);
    SafeArrayUnaccessData(array);
  }
  return array;
}

/// Replaces what a by-reference array argument points at.
void handBack(VARIANT& argument, SAFEARRAY* array) {
  // The array already held by the by-reference argument is destroyed first, and the new one, or
  // null if makeArray failed, passes to the caller.
  if (*argument.pparray) SafeArrayDestroy(*argument.pparray);
  *argument.pparray = array;
}

// Stores an interface pointer in a result VARIANT and AddRefs it, because the receiver of an out
// VARIANT owns one reference; a null result is ignored.
void setObject(VARIANT* result, IDispatch* object) {
  if (!result) return;
  result->vt = VT_DISPATCH;
  result->pdispVal = object;
  if (object) object->AddRef();
}

void setDouble(VARIANT* result, double value) {
  if (!result) return;
  result->vt = VT_R8;
  result->dblVal = value;
}

double dotOf(const Xyz& a, const Xyz& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Xyz crossOf(const Xyz& a, const Xyz& b) {
  return Xyz{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Euclidean length; dotOf and crossOf are the usual 3D dot and cross products.
double lengthOf(const Xyz& a) { return std::sqrt(dotOf(a, a)); }
/// Scales to length 1; false (and unchanged) for a zero or non-finite vector.
bool normalized(Xyz& a) {
  const double size = lengthOf(a);
  // Written as !(size > 0.0) so that a NaN length is also refused, while isfinite refuses an
  // infinite one.
  if (!(size > 0.0) || !std::isfinite(size)) return false;
  const double s = 1.0 / size;
  // Example: (3,4,0) has length 5, so it becomes (0.6,0.8,0).
  a = Xyz{s * a[0], s * a[1], s * a[2]};
  return true;
}

void setText(VARIANT* result, const std::u16string& text) {
  if (!result) return;
  result->vt = VT_BSTR;
  // The BSTR is newly allocated, and the caller of the member owns it.
  result->bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
}

}  // namespace

// Row-major 4x4 identity in the same layout as inverted.
Cells identityCells() { return Cells{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Cells rotationZCells(double angle, const Xyz& t) {
  const double c = std::cos(angle), s = std::sin(angle);
  // Rotation by angle radians about Z, with t in the translation column; at pi/2, c=0 and s=1, so
  // the x axis (1,0,0) maps to (0,1,0) before t is added.
  return Cells{c, -s, 0, t[0], s, c, 0, t[1], 0, 0, 1, t[2], 0, 0, 0, 1};
}

// Registers the TransientGeometry factory methods on a new host object, publishes it on the
// application, and adds Documents.Add to the application's existing Documents object.
Model::Model(Host& host) : host_(host) {
  transientGeometry_ = &host_.makeObject("TransientGeometry");
  transientGeometry_->member(dispid::TransientGeometry_MakePoint, Access::Method, {VT_R8, VT_R8, VT_R8},
                             [this](const Arguments& arguments, VARIANT* result) {
                               setObject(result, &point({arguments.asDouble(0), arguments.asDouble(1),
                                                         arguments.asDouble(2)}));
                               return S_OK;
                             });
  transientGeometry_->member(dispid::TransientGeometry_MakeVector, Access::Method, {VT_R8, VT_R8, VT_R8},
                             [this](const Arguments& arguments, VARIANT* result) {
                               setObject(result, &vector({arguments.asDouble(0), arguments.asDouble(1),
                                                          arguments.asDouble(2)}));
                               return S_OK;
                             });
  // Reads two consecutive object arguments as a point and a vector; false if either was not made
  // by this Model's coordinates, which includes unit vectors.
  auto pointAndVector = [this](const Arguments& arguments, UINT first, Xyz& at, Xyz& along) {
    const auto p = valuesOf(arguments.asObject(first));
    const auto v = valuesOf(arguments.asObject(first + 1));
    if (!p || !v) return false;
    at = *p;
    along = *v;
    return true;
  };
  transientGeometry_->member(dispid::TransientGeometry_MakePlane, Access::Method, {VT_DISPATCH, VT_DISPATCH},
                             [this, pointAndVector](const Arguments& arguments, VARIANT* result) {
                               Xyz at, normal;
                               if (!pointAndVector(arguments, 0, at, normal)) return E_INVALIDARG;
                               // MakePlane builds a transient plane that answers DistanceTo and
                               // IntersectWithLine, unlike the plain planes from plane().
                               setObject(result, &transientPlane(at, normal));
                               return S_OK;
                             });
  transientGeometry_->member(dispid::TransientGeometry_MakeLine, Access::Method, {VT_DISPATCH, VT_DISPATCH},
                             [this, pointAndVector](const Arguments& arguments, VARIANT* result) {
                               Xyz at, direction;
                               if (!pointAndVector(arguments, 0, at, direction)) return E_INVALIDARG;
                               // MakeLine registers the line in lines_, which is what lets
                               // IntersectWithLine accept it.
                               setObject(result, &transientLine(at, direction));
                               return S_OK;
                             });
  transientGeometry_->member(dispid::TransientGeometry_MakeMatrix, Access::Method, {},
                             [this](const Arguments&, VARIANT* result) {
                               // MakeMatrix always starts from the identity.
                               setObject(result, &matrix(identityCells()));
                               return S_OK;
                             });
  host_.application().property(dispid::Application_TransientGeometry, transientGeometry_);
  // Assumes the application's Documents value holds a HostObject made by this host, since the
  // pointer is cast without a check.
  documents_ = static_cast<HostObject*>(host_.application().value(dispid::Application_Documents).pdispVal);
  documents_->member(dispid::Documents_Add, Access::Method, {VT_I4, VT_BSTR, VT_BOOL},
                     [this](const Arguments& arguments, VARIANT* result) {
                       // Only the document type argument is read; the template text and the
                       // boolean are ignored, and the new document has empty names, centimetres,
                       // kilograms and zero density.
                       const LONG type = arguments.asLong(0);
                       HostObject& added = document(u"", u"", type, inventor::units::Centimeter,
                                                    inventor::units::Kilogram, 0.0);
                       added_.push_back(&added);
                       // The hook runs before the result is set, so it can configure the document
                       // before the caller receives it.
                       if (addHook_) addHook_(added);
                       setObject(result, &added);
                       return S_OK;
                     });
}

// The cells are held in a shared_ptr that matrices_ and every member closure share, so Invert,
// PreMultiplyBy and SetCoordinateSystem change what cells() later returns.
HostObject& Model::matrix(const Cells& initial, MatrixData data) {
  HostObject& object = host_.makeObject("Matrix");
  auto cells = std::make_shared<Cells>(initial);
  matrices_[&object] = cells;
  object.member(dispid::Matrix_GetMatrixData, Access::Method, {VT_BYREF | VT_ARRAY | VT_R8},
                [cells, data](const Arguments& arguments, VARIANT*) {
                  // NoArray leaves the caller's by-reference array as it was.
                  if (data == MatrixData::NoArray) return S_OK;
                  if (data == MatrixData::Bytes) {
                    // Bytes hands back the cells' raw memory as a byte array of sizeof(Cells)
                    // elements instead of doubles.
                    handBack(arguments[0], makeArray(VT_UI1, cells->data(), sizeof(Cells), 1));
                    return S_OK;
                  }
                  // Full hands back all 16 doubles; any other mode hands back only the first cell.
                  const ULONG count = data == MatrixData::Full ? 16 : 1;
                  handBack(arguments[0], makeArray(VT_R8, cells->data(), count, sizeof(double)));
                  return S_OK;
                });
  // Invert replaces the cells in place; a singular block zeroes them, as inverted shows.
  object.member(dispid::Matrix_Invert, Access::Method, {}, [cells](const Arguments&, VARIANT*) {
    *cells = inverted(*cells);
    return S_OK;
  });
  object.member(dispid::Matrix_PreMultiplyBy, Access::Method, {VT_DISPATCH},
                [this, cells](const Arguments& arguments, VARIANT*) {
                  auto found = matrices_.find(arguments.asObject(0));
                  if (found == matrices_.end()) return E_INVALIDARG;
                  // Both operands are copied before writing, so passing this same matrix as the
                  // argument still multiplies the old values.
                  const Cells left = *found->second;
                  const Cells right = *cells;
                  for (std::size_t row = 0; row < 4; ++row) {
                    for (std::size_t col = 0; col < 4; ++col) {
                      double sum = 0.0;
                      // The new value is argument times this matrix, so the argument's transform
                      // is applied after this one.
                      for (std::size_t k = 0; k < 4; ++k) sum += left[row * 4 + k] * right[k * 4 + col];
                      (*cells)[row * 4 + col] = sum;
                    }
                  }
                  return S_OK;
                });
  object.member(dispid::Matrix_SetCoordinateSystem, Access::Method,
                {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH, VT_DISPATCH},
                [this, cells](const Arguments& arguments, VARIANT*) {
                  // An armed failure is returned before any argument is read, and the cells stay
                  // unchanged.
                  if (const HRESULT failed = madeFailure(dispid::Matrix_SetCoordinateSystem)) return failed;
                  std::shared_ptr<Xyz> given[4];
                  // All four arguments are looked up before any cell is written, so a bad argument
                  // leaves the matrix unchanged.
                  for (UINT i = 0; i < 4; ++i) {
                    given[i] = valuesOf(arguments.asObject(i));
                    if (!given[i]) return E_INVALIDARG;
                  }
                  // Columns are the axes, the last column the origin.
                  for (std::size_t row = 0; row < 3; ++row) {
                    // Arguments are the origin followed by the x, y and z axes; the bottom row is
                    // left as it was.
                    for (std::size_t col = 0; col < 3; ++col) (*cells)[row * 4 + col] = (*given[col + 1])[row];
                    (*cells)[row * 4 + 3] = (*given[0])[row];
                  }
                  return S_OK;
                });
  return object;
}

// Throws std::out_of_range when the object is not a matrix made by matrix().
const Cells& Model::cells(const HostObject& matrix) const { return *matrices_.at(&matrix); }

// Each failure is armed on every copy that Occurrence.Transformation makes of this matrix, in the
// order recorded.
void Model::failCopies(const HostObject& matrix, DISPID id, HRESULT failure) {
  copyFailures_[&matrix].emplace_back(id, failure);
}

HostObject& Model::coordinates(std::string typeName, const Xyz& at, DISPID x, DISPID transform, bool translate) {
  // Both checks run before typeName is moved into makeObject, since the move leaves the string
  // unspecified.
  const bool isPoint = typeName == "Point";
  const bool isVector = typeName == "Vector";
  HostObject& object = host_.makeObject(std::move(typeName));
  // Shared storage registered in coordinates_ and captured by every member, so changes made by
  // TranslateBy, Normalize, ScaleBy or Transform show in valuesOf.
  Coordinates values = std::make_shared<Xyz>(at);
  coordinates_[&object] = values;
  if (isPoint) {
    object.member(dispid::Point_TranslateBy, Access::Method, {VT_DISPATCH},
                  [this, values](const Arguments& arguments, VARIANT*) {
                    if (const HRESULT failed = madeFailure(dispid::Point_TranslateBy)) return failed;
                    const auto by = valuesOf(arguments.asObject(0));
                    if (!by) return E_INVALIDARG;
                    // TranslateBy adds the other object's values in place; it accepts any point or
                    // vector made here.
                    for (std::size_t i = 0; i < 3; ++i) (*values)[i] = (*values)[i] + (*by)[i];
                    return S_OK;
                  });
    object.member(dispid::Point_VectorTo, Access::Method, {VT_DISPATCH},
                  [this, values](const Arguments& arguments, VARIANT* result) {
                    if (const HRESULT failed = madeFailure(dispid::Point_VectorTo)) return failed;
                    const auto to = valuesOf(arguments.asObject(0));
                    if (!to) return E_INVALIDARG;
                    // VectorTo returns a new vector equal to the target minus this point.
                    setObject(result, &vector({(*to)[0] - (*values)[0], (*to)[1] - (*values)[1],
                                               (*to)[2] - (*values)[2]}));
                    return S_OK;
                  });
  }
  if (isVector) {
    object.member(dispid::Vector_Normalize, Access::Method, {}, [this, values](const Arguments&, VARIANT*) {
      if (const HRESULT failed = madeFailure(dispid::Vector_Normalize)) return failed;
      // Normalize fails with E_FAIL and leaves the values unchanged for a zero or non-finite
      // vector.
      return normalized(*values) ? S_OK : E_FAIL;
    });
    object.member(dispid::Vector_ScaleBy, Access::Method, {VT_R8}, [this, values](const Arguments& arguments, VARIANT*) {
      if (const HRESULT failed = madeFailure(dispid::Vector_ScaleBy)) return failed;
      const double s = arguments.asDouble(0);
      *values = Xyz{s * (*values)[0], s * (*values)[1], s * (*values)[2]};
      return S_OK;
    });
    // Copy makes a new, independent vector, so later changes to either object do not reach the
    // other.
    object.member(dispid::Vector_Copy, Access::Method, {}, [this, values](const Arguments&, VARIANT* result) {
      if (const HRESULT failed = madeFailure(dispid::Vector_Copy)) return failed;
      setObject(result, &vector(*values));
      return S_OK;
    });
    object.member(dispid::Vector_CrossProduct, Access::Method, {VT_DISPATCH},
                  [this, values](const Arguments& arguments, VARIANT* result) {
                    if (const HRESULT failed = madeFailure(dispid::Vector_CrossProduct)) return failed;
                    const auto other = valuesOf(arguments.asObject(0));
                    if (!other) return E_INVALIDARG;
                    // The cross product is this vector times the argument, in that order.
                    setObject(result, &vector(crossOf(*values, *other)));
                    return S_OK;
                  });
    object.member(dispid::Vector_DotProduct, Access::Method, {VT_DISPATCH},
                  [this, values](const Arguments& arguments, VARIANT* result) {
                    if (const HRESULT failed = madeFailure(dispid::Vector_DotProduct)) return failed;
                    const auto other = valuesOf(arguments.asObject(0));
                    if (!other) return E_INVALIDARG;
                    setDouble(result, dotOf(*values, *other));
                    return S_OK;
                  });
    object.member(dispid::Vector_IsParallelTo, Access::Method, {VT_DISPATCH, VT_R8},
                  [this, values](const Arguments& arguments, VARIANT* result) {
                    if (const HRESULT failed = madeFailure(dispid::Vector_IsParallelTo)) return failed;
                    const auto other = valuesOf(arguments.asObject(0));
                    if (!other) return E_INVALIDARG;
                    // Both are normalized copies, so the cross length is the sine of the angle
                    // between them; opposite directions count as parallel, for example (1,0,0) and
                    // (-2,0,0) give 0, and a zero vector never counts.
                    Xyz a = *values, b = *other;
                    const bool parallel =
                        normalized(a) && normalized(b) && lengthOf(crossOf(a, b)) <= arguments.asDouble(1);
                    if (result) {
                      result->vt = VT_BOOL;
                      result->boolVal = parallel ? VARIANT_TRUE : VARIANT_FALSE;
                    }
                    return S_OK;
                  });
  }
  for (int axis = 0; axis < 3; ++axis) {
    // The three axis getters use DISPIDs x, x+1 and x+2, so those IDs must be consecutive; each
    // one has its own failure slot.
    object.member(x + axis, Access::Get, {}, [this, values, axis, x](const Arguments&, VARIANT* result) {
      if (const HRESULT failed = madeFailure(x + axis)) return failed;
      result->vt = VT_R8;
      result->dblVal = (*values)[std::size_t(axis)];
      return S_OK;
    });
  }
  // A transform DISPID of 0 registers no Transform member, as with unit vectors.
  if (transform) {
    object.member(transform, Access::Method, {VT_DISPATCH},
                  [this, values, translate](const Arguments& arguments, VARIANT*) {
                    auto found = matrices_.find(arguments.asObject(0));
                    if (found == matrices_.end()) return E_INVALIDARG;
                    const Cells& m = *found->second;
                    // The old values are copied because each row reads all three; a point (1,0,0)
                    // under rotationZCells(pi/2, (0,0,5)) becomes (0,1,5), while a vector gives
                    // (0,1,0), since translate is false.
                    const Xyz v = *values;
                    for (std::size_t row = 0; row < 3; ++row) {
                      (*values)[row] = m[row * 4] * v[0] + m[row * 4 + 1] * v[1] + m[row * 4 + 2] * v[2] +
                                       (translate ? m[row * 4 + 3] : 0.0);
                    }
                    return S_OK;
                  });
  }
  return object;
}

HostObject& Model::point(const Xyz& at) {
  // Points take their translation when transformed.
  return coordinates("Point", at, dispid::Point_X, dispid::Point_Transform, true);
}

HostObject& Model::vector(const Xyz& components) {
  return coordinates("Vector", components, dispid::Vector_X, dispid::Vector_Transform, false);
}

HostObject& Model::unitVector(const Xyz& components) {
  // A unit vector keeps the components exactly as given, without normalizing them, and has only
  // its axis getters.
  return coordinates("UnitVector", components, dispid::UnitVector_X, 0, false);
}

HostObject& Model::plane(const Xyz& rootPoint, const Xyz& normal) {
  // Plain planes answer IID_Plane and hold the two properties only, with no methods.
  return host_.makeObject("Plane")
      .answers(inventor::IID_Plane)
      .property(dispid::Plane_RootPoint, &point(rootPoint))
      .property(dispid::Plane_Normal, &unitVector(normal));
}

HostObject& Model::line(const Xyz& rootPoint, const Xyz& direction) {
  return host_.makeObject("Line")
      .answers(inventor::IID_Line)
      .property(dispid::Line_RootPoint, &point(rootPoint))
      .property(dispid::Line_Direction, &unitVector(direction));
}

// Returns the shared storage itself, so writes through it reach the object; null for anything not
// made by coordinates().
std::shared_ptr<Xyz> Model::valuesOf(const IDispatch* object) const {
  auto found = coordinates_.find(object);
  return found == coordinates_.end() ? nullptr : found->second;
}

// Only DISPIDs with an armed failure count calls, and the count is per DISPID across all objects
// that share that member.
HRESULT Model::madeFailure(DISPID id) {
  auto found = madeFailures_.find(id);
  if (found == madeFailures_.end()) return S_OK;
  MadeFailure& armed = found->second;
  ++armed.calls;
  // onCall 0 fails every call; otherwise only the call whose count matches fails, so with onCall 2
  // the first call succeeds, the second fails and the third succeeds.
  return armed.onCall == 0 || armed.calls == armed.onCall ? armed.failure : S_OK;
}

HostObject& Model::transientPlane(const Xyz& rootPoint, const Xyz& normal) {
  // The normal is kept as given: the caller decides whether it is a unit vector.
  HostObject& object = host_.makeObject("Plane")
                           .answers(inventor::IID_Plane)
                           .property(dispid::Plane_RootPoint, &point(rootPoint))
                           .property(dispid::Plane_Normal, &unitVector(normal));
  // rootPoint and normal are captured by value, so a later TranslateBy on the RootPoint object
  // does not move this plane's computations.
  object.member(dispid::Plane_DistanceTo, Access::Method, {VT_DISPATCH},
                [this, rootPoint, normal](const Arguments& arguments, VARIANT* result) {
                  if (const HRESULT failed = madeFailure(dispid::Plane_DistanceTo)) return failed;
                  const auto p = valuesOf(arguments.asObject(0));
                  if (!p) return E_INVALIDARG;
                  const Xyz offset{(*p)[0] - rootPoint[0], (*p)[1] - rootPoint[1], (*p)[2] - rootPoint[2]};
                  // Absolute dot product with the normal as given, so the result is a true
                  // distance only for a unit normal; root (0,0,0), normal (0,0,2) and point
                  // (0,0,3) give 6.
                  setDouble(result, std::fabs(dotOf(offset, normal)));
                  return S_OK;
                });
  object.member(dispid::Plane_IntersectWithLine, Access::Method, {VT_DISPATCH, VT_R8},
                [this, rootPoint, normal](const Arguments& arguments, VARIANT* result) {
                  if (const HRESULT failed = madeFailure(dispid::Plane_IntersectWithLine)) return failed;
                  // Only lines made by transientLine are accepted; lines from line() are rejected.
                  auto found = lines_.find(arguments.asObject(0));
                  if (found == lines_.end()) return E_INVALIDARG;
                  const Xyz& at = found->second.first;
                  const Xyz& direction = found->second.second;
                  // The tolerance is compared with the cosine of the angle between the line and
                  // the normal; the exact zero test catches a parallel line when the tolerance is
                  // negative.
                  const double along = dotOf(direction, normal);
                  // Parallel within the tolerance: the answer holds no point.
                  if (std::fabs(along) <= arguments.asDouble(1) * lengthOf(direction) * lengthOf(normal) ||
                      along == 0.0) {
                    // Returns success with the result left untouched, so no point is returned.
                    return S_OK;
                  }
                  const Xyz offset{rootPoint[0] - at[0], rootPoint[1] - at[1], rootPoint[2] - at[2]};
                  // t solves for the line parameter at the plane; for plane root (0,0,5), normal
                  // (0,0,1) and a line from the origin along (0,0,2), along is 2, t is 2.5 and the
                  // point is (0,0,5).
                  const double t = dotOf(offset, normal) / along;
                  setObject(result, &point({at[0] + t * direction[0], at[1] + t * direction[1],
                                            at[2] + t * direction[2]}));
                  return S_OK;
                });
  return object;
}

HostObject& Model::transientLine(const Xyz& rootPoint, const Xyz& direction) {
  // lines_ keeps a snapshot of the given values, not the shared point storage.
  HostObject& object = line(rootPoint, direction);
  lines_[&object] = {rootPoint, direction};
  return object;
}

HostObject& Model::cylinder(const Xyz& basePoint, const Xyz& axis) {
  // Like the other plain geometry builders, this answers one interface and exposes point and axis
  // objects without methods.
  return host_.makeObject("Cylinder")
      .answers(inventor::IID_Cylinder)
      .property(dispid::Cylinder_BasePoint, &point(basePoint))
      .property(dispid::Cylinder_AxisVector, &unitVector(axis));
}

HostObject& Model::cone(const Xyz& basePoint, const Xyz& axis) {
  return host_.makeObject("Cone")
      .answers(inventor::IID_Cone)
      .property(dispid::Cone_BasePoint, &point(basePoint))
      .property(dispid::Cone_AxisVector, &unitVector(axis));
}

HostObject& Model::torus(const Xyz& center, const Xyz& axis) {
  return host_.makeObject("Torus")
      .answers(inventor::IID_Torus)
      .property(dispid::Torus_CenterPoint, &point(center))
      .property(dispid::Torus_AxisVector, &unitVector(axis));
}

HostObject& Model::sphere(const Xyz& center) {
  return host_.makeObject("Sphere")
      .answers(inventor::IID_Sphere)
      .property(dispid::Sphere_CenterPoint, &point(center));
}

HostObject& Model::lineSegment(const Xyz& start, const Xyz& end) {
  return host_.makeObject("LineSegment")
      .answers(inventor::IID_LineSegment)
      .property(dispid::LineSegment_StartPoint, &point(start))
      .property(dispid::LineSegment_EndPoint, &point(end));
}

HostObject& Model::circle(const Xyz& center, const Xyz& normal) {
  return host_.makeObject("Circle")
      .answers(inventor::IID_Circle)
      .property(dispid::Circle_Center, &point(center))
      .property(dispid::Circle_Normal, &unitVector(normal));
}

HostObject& Model::circularArc(const Xyz& center, const Xyz& normal) {
  return host_.makeObject("CircularArc")
      .answers(inventor::IID_CircularArc)
      .property(dispid::CircularArc_Center, &point(center))
      .property(dispid::CircularArc_Normal, &unitVector(normal));
}

HostObject& Model::ellipse(const Xyz& center, const Xyz& normal) {
  return host_.makeObject("EllipseFull")
      .answers(inventor::IID_Ellipse)
      .property(dispid::Ellipse_Center, &point(center))
      .property(dispid::Ellipse_Normal, &unitVector(normal));
}

// Makes a bare object of the given type name with no interface and no properties.
HostObject& Model::otherGeometry(std::string typeName) { return host_.makeObject(std::move(typeName)); }

HostObject& Model::entity(std::string typeName, LONG objectType, LONG proxyType, REFIID iid, REFIID proxyIid,
                          TypeReport report) {
  HostObject& object = host_.makeObject(std::move(typeName));
  // Proxy switches both the interface answered and the reported object type to the proxy variants.
  const bool proxy = report == TypeReport::Proxy;
  object.answers(proxy ? proxyIid : iid);
  const LONG type = proxy ? proxyType : objectType;
  // ByName still reports the non-proxy type, and exposes it only under the "Type" name instead of
  // through Object_Type.
  if (report == TypeReport::ByName) {
    // Reported as a double, so the reader has to change it to VT_I4.
    object.named(u"Type", typeByNameId)
        .member(typeByNameId, Access::Get, {}, [type](const Arguments&, VARIANT* result) {
          result->vt = VT_R8;
          result->dblVal = double(type);
          return S_OK;
        });
  } else {
    // Every report other than ByName exposes the type through the Object_Type property.
    object.property(dispid::Object_Type, type);
  }
  return object;
}

HostObject& Model::face(LONG surfaceType, HostObject* geometry, TypeReport report) {
  return entity("Face", objecttype::Face, objecttype::FaceProxy, inventor::IID_Face, inventor::IID_FaceAlternate,
                report)
      .property(dispid::Face_SurfaceType, surfaceType)
      .property(dispid::Face_Geometry, geometry);
}

HostObject& Model::edge(LONG curveType, HostObject* geometry, TypeReport report) {
  return entity("Edge", objecttype::Edge, objecttype::EdgeProxy, inventor::IID_Edge, inventor::IID_EdgeAlternate,
                report)
      .property(dispid::Edge_CurveType, curveType)
      .property(dispid::Edge_Geometry, geometry);
}

HostObject& Model::vertex(HostObject* at, TypeReport report) {
  return entity("Vertex", objecttype::Vertex, objecttype::VertexProxy, inventor::IID_Vertex,
                inventor::IID_VertexAlternate, report)
      .property(dispid::Vertex_Point, at);
}

HostObject& Model::workPlane(HostObject* geometry, TypeReport report) {
  return entity("WorkPlane", objecttype::WorkPlane, objecttype::WorkPlaneProxy, inventor::IID_WorkPlane,
                inventor::IID_WorkPlaneAlternate, report)
      .property(dispid::WorkPlane_Plane, geometry);
}

HostObject& Model::workAxis(HostObject* geometry, TypeReport report) {
  return entity("WorkAxis", objecttype::WorkAxis, objecttype::WorkAxisProxy, inventor::IID_WorkAxis,
                inventor::IID_WorkAxisAlternate, report)
      .property(dispid::WorkAxis_Line, geometry);
}

HostObject& Model::workPoint(HostObject* at, TypeReport report) {
  return entity("WorkPoint", objecttype::WorkPoint, objecttype::WorkPointProxy, inventor::IID_WorkPoint,
                inventor::IID_WorkPointAlternate, report)
      .property(dispid::WorkPoint_Point, at);
}

HostObject& Model::entityOfType(LONG objectType, TypeReport report) {
  // The same type and IID_IDispatch are used for both variants, so Proxy changes nothing here.
  return entity("Entity", objectType, objectType, IID_IDispatch, IID_IDispatch, report);
}

HostObject& Model::offsetConstraint(LONG objectType, double offset, bool alternate) {
  struct Kind {
    LONG objectType;
    const IID* iid;
    const IID* alternateIid;
    DISPID offset;
  };
  // Each supported constraint type's interface, alternate interface and Offset DISPID.
  static const Kind kinds[] = {
      {objecttype::ConcentricConstraint, &inventor::IID_ConcentricConstraint,
       &inventor::IID_ConcentricConstraintAlternate, dispid::ConcentricConstraint_Offset},
      {objecttype::DistanceConstraint, &inventor::IID_DistanceConstraint,
       &inventor::IID_DistanceConstraintAlternate, dispid::DistanceConstraint_Offset},
      {objecttype::SecondDistanceConstraint, &inventor::IID_SecondDistanceConstraint,
       &inventor::IID_SecondDistanceConstraintAlternate, dispid::SecondDistanceConstraint_Offset},
  };
  HostObject& constraint = host_.makeObject("Constraint");
  constraint.property(dispid::Object_Type, objectType);
  HostObject& parameter = host_.makeObject("Parameter");
  parameter.property(dispid::Parameter_Value, offset);
  // The parameter is recorded even when no kind matches the type.
  parameters_[&constraint] = &parameter;
  for (const Kind& kind : kinds) {
    // A type outside the table leaves the constraint with only Object_Type: no interface and no
    // offset property.
    if (kind.objectType != objectType) continue;
    constraint.answers(alternate ? *kind.alternateIid : *kind.iid).property(kind.offset, &parameter);
  }
  return constraint;
}

HostObject& Model::document(const std::u16string& displayName, const std::u16string& fullFileName, LONG type,
                            LONG lengthUnit, LONG massUnit, double density) {
  HostObject& made = host_.addDocument(displayName, fullFileName, type, lengthUnit, massUnit);
  // Each document gets a distinct token from a running count: the first is {REVISION-1}, the
  // second {REVISION-2}.
  const int number = ++documentCount_;
  char revision[32];
  std::snprintf(revision, sizeof revision, "{REVISION-%d}", number);
  // The internal name starts empty; the revision text is widened char by char into UTF-16.
  made.property(dispid::Document_InternalName, u"", true)
      .property(dispid::Document_RevisionToken, std::u16string(revision, revision + std::strlen(revision)).c_str(),
                true);
  made.member(dispid::Document_PutInternalNameAndRevisionId, Access::Method,
              {VT_BSTR, VT_BSTR, VT_BYREF | VT_BSTR, VT_BYREF | VT_BSTR},
              [&made](const Arguments& arguments, VARIANT*) {
                // The arguments are copied into strings first, because the same text is used for
                // the properties and for both outputs.
                const std::u16string internalName = arguments.asText(0);
                const std::u16string revisionId = arguments.asText(1);
                made.property(dispid::Document_InternalName, internalName.c_str(), true);
                made.property(dispid::Document_RevisionToken, revisionId.c_str(), true);
                // Arguments 2 and 3 are by-reference BSTRs: the old string is freed and replaced
                // by a new copy of the internal name and revision id in turn.
                for (UINT out = 2; out < 4; ++out) {
                  BSTR* text = arguments[out].pbstrVal;
                  SysFreeString(*text);
                  *text = SysAllocString(out == 2 ? internalName.c_str() : revisionId.c_str());
                }
                return S_OK;
              });
  // Close only records the document in closed_; the document object stays in place.
  made.member(dispid::Document_Close, Access::Method, {VT_BOOL}, [this, &made](const Arguments&, VARIANT*) {
    closed_.insert(&made);
    return S_OK;
  });

  HostObject& keys = host_.makeObject("ReferenceKeyManager");
  keys.member(dispid::KeyManager_KeyToText, Access::Method, {VT_BYREF | VT_ARRAY | VT_UI1},
              [](const Arguments& arguments, VARIANT* result) {
                // KeyToText writes each byte as two uppercase hex digits, high nibble first, so
                // bytes 0x0A,0xFF become "0AFF"; a null array or failed bound query gives an empty
                // string.
                SAFEARRAY* array = *arguments[0].pparray;
                std::u16string text;
                LONG low = 0, high = -1;
                if (array && SUCCEEDED(SafeArrayGetLBound(array, 1, &low)) &&
                    SUCCEEDED(SafeArrayGetUBound(array, 1, &high))) {
                  // Bounds are inclusive; an empty array has high below low, so no digits are
                  // written.
                  for (LONG i = low; i <= high; ++i) {
                    BYTE byte = 0;
                    SafeArrayGetElement(array, &i, &byte);
                    static const char16_t digits[] = u"0123456789ABCDEF";
                    text += digits[byte >> 4];
                    text += digits[byte & 15];
                  }
                }
                setText(result, text);
                return S_OK;
              });
  made.property(dispid::Document_KeyManager, &keys);
  // keyManagers_ lets a test find the manager by its document.
  keyManagers_[&made] = &keys;

  // Assembly documents get an AssemblyComponentDefinition, and all others a
  // PartComponentDefinition.
  HostObject& definition = host_.makeObject(type == inventor::documenttype::Assembly ? "AssemblyComponentDefinition"
                                                                                     : "PartComponentDefinition");
  HostObject& material = host_.makeObject("Material");
  material.property(dispid::Material_Density, density, true);
  HostObject& base = host_.makeObject("NonParametricBaseFeatures");
  base.member(dispid::NonParametricBasicFeatures_Add, Access::Method, {VT_DISPATCH, VT_VARIANT},
              [this, &base](const Arguments& arguments, VARIANT* result) {
                BaseFeatureAdd added;
                added.features = &base;
                added.body = arguments.asObject(0);
                const VARIANT& transform = arguments[1];
                // The transform may come wrapped in a by-reference VARIANT, which is unwrapped
                // first; it must then hold a matrix made by this Model.
                const VARIANT& held = transform.vt == (VT_BYREF | VT_VARIANT) ? *transform.pvarVal : transform;
                if (held.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
                auto found = matrices_.find(held.pdispVal);
                if (found == matrices_.end()) return E_INVALIDARG;
                // The cells are copied at the time of the call, so later changes to the matrix do
                // not alter the recorded add.
                added.matrix = *found->second;
                baseFeatureAdds_.push_back(added);
                setObject(result, &host_.makeObject("NonParametricBaseFeature"));
                return S_OK;
              });
  HostObject& features = host_.makeObject("Features");
  features.property(dispid::Features_NonParametricBasicFeatures, &base);
  // Assembly definitions also receive the material and features properties under the part
  // definition DISPIDs.
  definition.property(dispid::PartComponentDefinition_Material, &material)
      .property(dispid::PartComponentDefinition_Features, &features)
      .property(dispid::ComponentDefinition_Document, &made);
  made.property(type == inventor::documenttype::Assembly ? dispid::AssemblyDocument_ComponentDefinition
                                                         : dispid::PartDocument_ComponentDefinition,
                &definition);
  // These maps let tests reach each document's definition and the definition's material and
  // features.
  definitions_[&made] = &definition;
  materials_[&definition] = &material;
  features_[&definition] = &features;
  baseFeatures_[&definition] = &base;
  return made;
}

HostObject& Model::partDocument(const std::u16string& displayName, const std::u16string& fullFileName,
                                LONG lengthUnit, LONG massUnit, double density) {
  return document(displayName, fullFileName, inventor::documenttype::Part, lengthUnit, massUnit, density);
}

HostObject& Model::activeAssembly(const std::u16string& displayName, const std::u16string& fullFileName,
                                  LONG lengthUnit, LONG massUnit) {
  HostObject& made = assemblyDocument(displayName, fullFileName, lengthUnit, massUnit);
  // Also makes the new assembly the host's active document.
  host_.setActiveDocument(&made);
  return made;
}

HostObject& Model::assemblyDocument(const std::u16string& displayName, const std::u16string& fullFileName,
                                   LONG lengthUnit, LONG massUnit) {
  // Assemblies start with zero density and add the assembly interface to the definition made by
  // document().
  HostObject& made =
      document(displayName, fullFileName, inventor::documenttype::Assembly, lengthUnit, massUnit, 0.0);
  // An assembly holds no occurrences, constraints or joints until a test places some.
  componentDefinition(made)
      .answers(inventor::IID_AssemblyComponentDefinition)
      .property(dispid::ComponentDefinition_Occurrences, &host_.makeCollection("ComponentOccurrences", {}))
      .property(dispid::AssemblyComponentDefinition_Constraints, &host_.makeCollection("AssemblyConstraints", {}))
      .property(dispid::AssemblyComponentDefinition_Joints, &host_.makeCollection("AssemblyJoints", {}));
  return made;
}

HostObject& Model::occurrence(const std::u16string& name, HostObject* transformation, std::vector<HostObject*> bodies,
                              std::vector<BYTE> referenceKey) {
  // Builds an occurrence with a name, its bodies as a collection, a transformation getter, a
  // reference key method and a default path.
  HostObject& made = host_.makeObject("ComponentOccurrence");
  made.property(dispid::Occurrence_Name, name.c_str())
      .property(dispid::Occurrence_SurfaceBodies, &host_.makeCollection("SurfaceBodies", std::move(bodies)));
  if (transformation) {
    made.member(dispid::Occurrence_Transformation, Access::Get, {},
                [this, transformation](const Arguments&, VARIANT* result) {
                  // Each read makes a new Matrix from the source's current cells, so edits to the
                  // copy never reach the source; cells() throws when the source is not a matrix
                  // from this Model.
                  HostObject& copy = matrix(cells(*transformation));
                  // Failures armed through failCopies on the source matrix are applied to every
                  // copy made here.
                  for (const auto& failure : copyFailures_[transformation]) copy.fail(failure.first, failure.second);
                  setObject(result, &copy);
                  return S_OK;
                });
  } else {
    // Without a transformation, the property holds a null object.
    made.property(dispid::Occurrence_Transformation, static_cast<HostObject*>(nullptr));
  }
  made.member(dispid::Occurrence_GetReferenceKey, Access::Method, {VT_BYREF | VT_ARRAY | VT_UI1, VT_I4},
              [referenceKey](const Arguments& arguments, VARIANT*) {
                // The key captured by value is handed back as a byte array; an empty key gives a
                // zero-length array, and the second argument is ignored.
                handBack(arguments[0],
                         makeArray(VT_UI1, referenceKey.data(), ULONG(referenceKey.size()), sizeof(BYTE)));
                return S_OK;
              });
  // By default the path holds only the occurrence itself; setOccurrencePath replaces it.
  setOccurrencePath(made, {&made});
  return made;
}

void Model::setOccurrencePath(HostObject& occurrence, std::vector<HostObject*> path) {
  // Each call publishes a new collection, replacing the previous path property.
  occurrence.property(dispid::Occurrence_OccurrencePath, &host_.makeCollection("ComponentOccurrencesEnumerator",
                                                                               std::move(path)));
}

}  // namespace inventor_testing
