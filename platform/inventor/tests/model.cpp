/*
 * Tests a Model built on a Host that makes geometry and document objects: matrices, vectors,
 * points, planes, lines, occurrences, vertices and documents. Their methods compute in doubles,
 * and the tests read the results back either through Model accessors such as cells or through
 * property gets. The call helper passes arguments exactly as DISPPARAMS wants them, last first.
 * The method helper takes them in the member's order, reverses them and releases any object it
 * returns. Injected failures, set with failMade or failCopies, apply to objects the model makes.
 * Cells are 16 doubles in row-major order, with the translation in cells 3, 7 and 11.
 */
#include <gtest/gtest.h>
#include <inventor_testing/model.hpp>
#include <win32_testing/controls.hpp>

#include <cmath>
#include <vector>

namespace {

namespace dispid = inventor::dispid;
using inventor_testing::Cells;
using inventor_testing::Host;
using inventor_testing::HostObject;
using inventor_testing::Model;

// No named arguments and no argument-error pointer are passed, so a property put can't go through
// here.
HRESULT call(IDispatch* object, DISPID id, WORD flags, VARIANT* arguments, UINT count, VARIANT* result) {
  DISPPARAMS params = {arguments, nullptr, count, 0};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
}

TEST(SimulatedInventorModel, MatrixHandsBackItsCellsAndInvertsAPlacement) {
  Host host;
  Model model(host);
  // A placement that rotates 0.3 rad about Z and then translates by (1, -2, 5).
  const Cells placement = inventor_testing::rotationZCells(0.3, {1, -2, 5});
  HostObject& matrix = model.matrix(placement);
  SAFEARRAY* cells = nullptr;
  VARIANT argument;
  // A by-reference out array: the host allocates the SAFEARRAY and stores its pointer in cells,
  // and the caller destroys it.
  argument.vt = VT_BYREF | VT_ARRAY | VT_R8;
  argument.pparray = &cells;
  ASSERT_EQ(S_OK, call(&matrix, dispid::Matrix_GetMatrixData, DISPATCH_METHOD, &argument, 1, nullptr));
  ASSERT_NE(nullptr, cells);
  double* data = nullptr;
  ASSERT_EQ(S_OK, SafeArrayAccessData(cells, reinterpret_cast<void**>(&data)));
  // Cells 3 and 7 are the x and y translation.
  EXPECT_EQ(placement[3], data[3]);
  EXPECT_EQ(placement[7], data[7]);
  SafeArrayUnaccessData(cells);
  SafeArrayDestroy(cells);

  // Invert works in place, so matrix now holds the inverse.
  ASSERT_EQ(S_OK, call(&matrix, dispid::Matrix_Invert, DISPATCH_METHOD, nullptr, 0, nullptr));
  // The placement pre-multiplied by its inverse is the identity.
  HostObject& placed = model.matrix(placement);
  VARIANT inverse;
  inverse.vt = VT_DISPATCH;
  inverse.pdispVal = &matrix;
  // PreMultiplyBy sets this to argument × this, so placed becomes inverse × placement.
  ASSERT_EQ(S_OK, call(&placed, dispid::Matrix_PreMultiplyBy, DISPATCH_METHOD, &inverse, 1, nullptr));
  const Cells& product = model.cells(placed);
  for (std::size_t cell = 0; cell < 16; ++cell) {
    // In a row-major 4×4 array the diagonal sits at cells 0, 5, 10 and 15, the indices divisible
    // by 5.
    EXPECT_NEAR(cell % 5 == 0 ? 1.0 : 0.0, product[cell], 1e-12) << cell;
  }
  // Pre-multiplying by a shift moves the placement without turning the shift.
  HostObject& turned = model.matrix(inventor_testing::rotationZCells(M_PI / 2, {0, 0, 0}));
  VARIANT shift;
  shift.vt = VT_DISPATCH;
  shift.pdispVal = &model.matrix(inventor_testing::rotationZCells(0, {1, 0, 0}));
  // The result is shift × turn, so the translation stays (1, 0, 0). Multiplying in the other order
  // would rotate it to (0, 1, 0), which the checks on cells 3 and 7 would catch.
  ASSERT_EQ(S_OK, call(&turned, dispid::Matrix_PreMultiplyBy, DISPATCH_METHOD, &shift, 1, nullptr));
  EXPECT_NEAR(1.0, model.cells(turned)[3], 1e-12);
  EXPECT_NEAR(0.0, model.cells(turned)[7], 1e-12);
}

/// Calls a method with the arguments in the member's order; results that are objects are released, as the
/// host keeps every object it made.
HRESULT method(IDispatch* object, DISPID id, std::vector<VARIANT> arguments, VARIANT* result = nullptr) {
  // Puts the arguments into DISPPARAMS order, last first.
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  VARIANT answer;
  VariantInit(&answer);
  const HRESULT hr = call(object, id, DISPATCH_METHOD, reversed.data(), UINT(reversed.size()), &answer);
  if (answer.vt == VT_DISPATCH && answer.pdispVal) answer.pdispVal->Release();
  // The answer is copied out even when the call fails.
  if (result) *result = answer;
  return hr;
}

VARIANT object(IDispatch* value) {
  VARIANT v;
  v.vt = VT_DISPATCH;
  v.pdispVal = value;
  return v;
}

VARIANT number(double value) {
  VARIANT v;
  v.vt = VT_R8;
  v.dblVal = value;
  return v;
}

inventor_testing::Xyz xyzOf(IDispatch* coordinates, DISPID x) {
  inventor_testing::Xyz out{};
  for (int axis = 0; axis < 3; ++axis) {
    VARIANT value;
    VariantInit(&value);
    // Relies on the Y and Z getters having the two dispids right after x; the HRESULT is not
    // checked.
    call(coordinates, x + axis, DISPATCH_PROPERTYGET, nullptr, 0, &value);
    out[std::size_t(axis)] = value.dblVal;
  }
  return out;
}

TEST(SimulatedInventorModel, TransientVectorsPointsPlanesAndMatricesComputeInDoubles) {
  Host host;
  Model model(host);
  IDispatch* factory = &model.transientGeometry();
  VARIANT made;
  ASSERT_EQ(S_OK, method(factory, dispid::TransientGeometry_MakeVector, {number(0), number(0), number(-4)}, &made));
  IDispatch* v = made.pdispVal;
  // Normalizing (0, 0, -4) gives (0, 0, -1).
  ASSERT_EQ(S_OK, method(v, dispid::Vector_Normalize, {}));
  EXPECT_EQ((inventor_testing::Xyz{0, 0, -1}), xyzOf(v, dispid::Vector_X));
  // A zero vector has no direction, so Normalize fails.
  EXPECT_EQ(E_FAIL, method(&model.vector({0, 0, 0}), dispid::Vector_Normalize, {}));

  // A copy is a vector of its own.
  VARIANT copy;
  ASSERT_EQ(S_OK, method(v, dispid::Vector_Copy, {}, &copy));
  // Scaling the copy by -5 gives (0, 0, 5) while the original stays (0, 0, -1).
  ASSERT_EQ(S_OK, method(copy.pdispVal, dispid::Vector_ScaleBy, {number(-5)}));
  EXPECT_EQ((inventor_testing::Xyz{0, 0, 5}), xyzOf(copy.pdispVal, dispid::Vector_X));
  EXPECT_EQ((inventor_testing::Xyz{0, 0, -1}), xyzOf(v, dispid::Vector_X));

  VARIANT result;
  // (1, 0, 0) × (0, 2, 0) = (0, 0, 2).
  ASSERT_EQ(S_OK, method(&model.vector({1, 0, 0}), dispid::Vector_CrossProduct, {object(&model.vector({0, 2, 0}))},
                         &result));
  EXPECT_EQ((inventor_testing::Xyz{0, 0, 2}), xyzOf(result.pdispVal, dispid::Vector_X));
  // (0, 0, -1) · (0, 0, 5) = -5.
  ASSERT_EQ(S_OK, method(v, dispid::Vector_DotProduct, {object(copy.pdispVal)}, &result));
  EXPECT_DOUBLE_EQ(-5.0, result.dblVal);

  struct Parallel {
    inventor_testing::Xyz a, b;
    bool parallel;
  };
  // With a tolerance of 1e-6, opposite directions count as parallel, a y offset of 1e-7 is inside
  // the tolerance and 1e-5 is outside. A zero vector is never parallel.
  const Parallel pairs[] = {{{1, 0, 0}, {-2, 0, 0}, true},
                            {{1, 0, 0}, {1, 1e-7, 0}, true},
                            {{1, 0, 0}, {1, 1e-5, 0}, false},
                            {{0, 0, 0}, {1, 0, 0}, false}};
  for (const Parallel& pair : pairs) {
    ASSERT_EQ(S_OK, method(&model.vector(pair.a), dispid::Vector_IsParallelTo,
                           {object(&model.vector(pair.b)), number(1e-6)}, &result));
    // The y component is printed to tell the failing row apart.
    EXPECT_EQ(pair.parallel, result.boolVal != VARIANT_FALSE) << pair.b[1];
  }

  HostObject& p = model.point({1, 2, 3});
  // (1, 2, 3) moved by (1, 1, 1) gives (2, 3, 4).
  ASSERT_EQ(S_OK, method(&p, dispid::Point_TranslateBy, {object(&model.vector({1, 1, 1}))}));
  EXPECT_EQ((inventor_testing::Xyz{2, 3, 4}), xyzOf(&p, dispid::Point_X));
  // The result runs from this point to the argument: (0, 0, 0) − (2, 3, 4).
  ASSERT_EQ(S_OK, method(&p, dispid::Point_VectorTo, {object(&model.point({0, 0, 0}))}, &result));
  EXPECT_EQ((inventor_testing::Xyz{-2, -3, -4}), xyzOf(result.pdispVal, dispid::Vector_X));

  // The plane z = 2 and lines through (1, 2, 3).
  VARIANT plane;
  ASSERT_EQ(S_OK, method(factory, dispid::TransientGeometry_MakePlane,
                         {object(&model.point({0, 0, 2})), object(&model.vector({0, 0, 1}))}, &plane));
  // The point at z = -1 lies below the plane along its normal, yet the distance comes back as 3,
  // not -3.
  ASSERT_EQ(S_OK, method(plane.pdispVal, dispid::Plane_DistanceTo, {object(&model.point({5, 5, -1}))}, &result));
  EXPECT_DOUBLE_EQ(3.0, result.dblVal);
  struct Meeting {
    inventor_testing::Xyz direction;
    bool meets;
    inventor_testing::Xyz at;
  };
  // From (1, 2, 3), direction (0, 0, -2) meets z = 2 at (1, 2, 2). Direction (1, 0, 1) meets it at
  // t = -1, behind the start, at (0, 2, 2), so lines extend both ways. A z component of 1e-9 is
  // under the 1e-8 tolerance, so that line counts as parallel to the plane.
  const Meeting lines[] = {{{0, 0, -2}, true, {1, 2, 2}}, {{1, 0, 1}, true, {0, 2, 2}}, {{1, 0, 1e-9}, false, {}}};
  for (const Meeting& line : lines) {
    VARIANT made_line;
    ASSERT_EQ(S_OK, method(factory, dispid::TransientGeometry_MakeLine,
                           {object(&model.point({1, 2, 3})), object(&model.vector(line.direction))}, &made_line));
    ASSERT_EQ(S_OK, method(plane.pdispVal, dispid::Plane_IntersectWithLine, {object(made_line.pdispVal), number(1e-8)},
                           &result));
    // When there is no meeting point, the result is not an object.
    ASSERT_EQ(line.meets, result.vt == VT_DISPATCH) << line.direction[0];
    if (line.meets) {
      EXPECT_EQ(line.at, xyzOf(result.pdispVal, dispid::Point_X));
    }
  }

  VARIANT matrix;
  ASSERT_EQ(S_OK, method(factory, dispid::TransientGeometry_MakeMatrix, {}, &matrix));
  // The arguments are origin, x, y and z axes. Each axis becomes a column of the rotation part,
  // and the origin becomes the last column.
  ASSERT_EQ(S_OK, method(matrix.pdispVal, dispid::Matrix_SetCoordinateSystem,
                         {object(&model.point({7, 8, 9})), object(&model.vector({0, 1, 0})),
                          object(&model.vector({0, 0, 1})), object(&model.vector({1, 0, 0}))}));
  EXPECT_EQ((Cells{0, 0, 1, 7, 1, 0, 0, 8, 0, 1, 0, 9, 0, 0, 0, 1}),
            model.cells(*static_cast<HostObject*>(matrix.pdispVal)));
}

TEST(SimulatedInventorModel, FailuresOfMadeObjectsCountOverAllOfThem) {
  Host host;
  Model model(host);
  // The count runs over all vectors the model makes, so the second Normalize overall fails,
  // whichever vector receives it.
  model.failMade(dispid::Vector_Normalize, E_ACCESSDENIED, 2);
  HostObject& first = model.vector({1, 0, 0});
  HostObject& second = model.vector({0, 1, 0});
  EXPECT_EQ(S_OK, method(&first, dispid::Vector_Normalize, {}));
  EXPECT_EQ(E_ACCESSDENIED, method(&second, dispid::Vector_Normalize, {}));
  EXPECT_EQ(S_OK, method(&first, dispid::Vector_Normalize, {}));
  // With no count given, both following calls fail, each on a freshly made point.
  model.failMade(dispid::Point_TranslateBy, E_FAIL);
  for (int time = 0; time < 2; ++time) {
    EXPECT_EQ(E_FAIL, method(&model.point({0, 0, 0}), dispid::Point_TranslateBy, {object(&first)}));
  }
}

TEST(SimulatedInventorModel, OccurrenceHandsOutAFreshCopyOfItsPlacement) {
  Host host;
  Model model(host);
  HostObject& placement = model.matrix(inventor_testing::rotationZCells(0.5, {1, 2, 3}));
  HostObject& occurrence = model.occurrence(u"Bolt:1", &placement);
  model.failCopies(placement, dispid::Matrix_PreMultiplyBy, E_ACCESSDENIED);
  VARIANT first;
  VARIANT second;
  ASSERT_EQ(S_OK, call(&occurrence, dispid::Occurrence_Transformation, DISPATCH_PROPERTYGET, nullptr, 0, &first));
  ASSERT_EQ(S_OK, call(&occurrence, dispid::Occurrence_Transformation, DISPATCH_PROPERTYGET, nullptr, 0, &second));
  // Each get hands out a new matrix.
  ASSERT_NE(first.pdispVal, second.pdispVal);
  ASSERT_EQ(S_OK, call(first.pdispVal, dispid::Matrix_Invert, DISPATCH_METHOD, nullptr, 0, nullptr));
  const HostObject& untouched = *static_cast<HostObject*>(second.pdispVal);
  // Inverting one copy leaves the other copy and the occurrence's placement unchanged.
  EXPECT_EQ(model.cells(placement), model.cells(untouched));
  EXPECT_NE(model.cells(placement), model.cells(*static_cast<HostObject*>(first.pdispVal)));
  VARIANT other;
  other.vt = VT_DISPATCH;
  other.pdispVal = &placement;
  // failCopies makes copies of the placement fail PreMultiplyBy, while the placement itself is not
  // touched.
  EXPECT_EQ(E_ACCESSDENIED, call(second.pdispVal, dispid::Matrix_PreMultiplyBy, DISPATCH_METHOD, &other, 1, nullptr));
  // call does not release results, so the two references from the gets are returned here.
  first.pdispVal->Release();
  second.pdispVal->Release();
}

TEST(SimulatedInventorModel, EntityTypedByNameAnswersOnlyThroughGetIDsOfNames) {
  Host host;
  Model model(host);
  HostObject& vertex = model.vertex(&model.point({1, 2, 3}), inventor_testing::TypeReport::ByName);
  VARIANT result;
  VariantInit(&result);
  // A vertex that reports its type by name doesn't answer the fixed Type dispid.
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, call(&vertex, dispid::Object_Type, DISPATCH_PROPERTYGET, nullptr, 0, &result));
  OLECHAR typeName[] = u"Type";
  OLECHAR otherName[] = u"Kind";
  LPOLESTR names[] = {typeName, otherName};
  DISPID ids[2] = {};
  // One unknown name fails the whole lookup and gets DISPID_UNKNOWN in its slot, yet the known
  // name's id is still filled in.
  EXPECT_EQ(DISP_E_UNKNOWNNAME, vertex.GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids));
  EXPECT_EQ(DISPID_UNKNOWN, ids[1]);
  ASSERT_EQ(S_OK, call(&vertex, ids[0], DISPATCH_PROPERTYGET, nullptr, 0, &result));
  // The type comes back as a double.
  EXPECT_EQ(VT_R8, result.vt);
  EXPECT_EQ(double(inventor::objecttype::Vertex), result.dblVal);
}

TEST(SimulatedInventorModel, DocumentsAddMakesPartDocumentsThatCloseAndTakeTheirNames) {
  Host host;
  Model model(host);
  VARIANT arguments[3];
  // In DISPPARAMS order, arguments[2] is the first argument (the document type), arguments[1] is
  // an empty string and arguments[0] is a boolean.
  arguments[2].vt = VT_I4;
  arguments[2].lVal = inventor::documenttype::Part;
  arguments[1].vt = VT_BSTR;
  arguments[1].bstrVal = SysAllocString(u"");
  arguments[0].vt = VT_BOOL;
  arguments[0].boolVal = VARIANT_FALSE;
  VARIANT added;
  VariantInit(&added);
  ASSERT_EQ(S_OK, call(&model.documents(), dispid::Documents_Add, DISPATCH_METHOD, arguments, 3, &added));
  SysFreeString(arguments[1].bstrVal);
  ASSERT_EQ(1u, model.addedDocuments().size());
  HostObject& document = *model.addedDocuments()[0];
  // Add returns the same object the model records, holding a reference that is released at the end
  // of the test.
  EXPECT_EQ(static_cast<IDispatch*>(&document), added.pdispVal);

  BSTR internalOut = nullptr;
  BSTR revisionOut = nullptr;
  VARIANT names[4];
  // names[3] is the new internal name and names[2] the revision id. The two by-reference BSTRs are
  // outputs that the host fills and the test frees.
  names[3].vt = VT_BSTR;
  names[3].bstrVal = SysAllocString(u"Bolt_2");
  names[2].vt = VT_BSTR;
  names[2].bstrVal = SysAllocString(u"KEY");
  names[1].vt = VT_BYREF | VT_BSTR;
  names[1].pbstrVal = &internalOut;
  names[0].vt = VT_BYREF | VT_BSTR;
  names[0].pbstrVal = &revisionOut;
  ASSERT_EQ(S_OK, call(&document, dispid::Document_PutInternalNameAndRevisionId, DISPATCH_METHOD, names, 4, nullptr));
  EXPECT_EQ(u"Bolt_2", document.text(dispid::Document_InternalName));
  EXPECT_EQ(u"KEY", document.text(dispid::Document_RevisionToken));
  // The first output receives the internal name that was just set.
  EXPECT_EQ(u"Bolt_2", std::u16string(internalOut));
  for (BSTR text : {names[3].bstrVal, names[2].bstrVal, internalOut, revisionOut}) SysFreeString(text);

  EXPECT_TRUE(model.isOpen(document));
  VARIANT skipSave;
  skipSave.vt = VT_BOOL;
  skipSave.boolVal = VARIANT_TRUE;
  // A single VARIANT_TRUE argument closes the document without saving, and isOpen then reports it
  // closed.
  ASSERT_EQ(S_OK, call(&document, dispid::Document_Close, DISPATCH_METHOD, &skipSave, 1, nullptr));
  EXPECT_FALSE(model.isOpen(document));
  added.pdispVal->Release();
}

}  // namespace
