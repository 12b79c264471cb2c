#include <gtest/gtest.h>
#include <inventor_testing/model.hpp>
#include <win32_testing/controls.hpp>

#include <cmath>

namespace {

namespace dispid = inventor::dispid;
using inventor_testing::Cells;
using inventor_testing::Host;
using inventor_testing::HostObject;
using inventor_testing::Model;

HRESULT call(IDispatch* object, DISPID id, WORD flags, VARIANT* arguments, UINT count, VARIANT* result) {
  DISPPARAMS params = {arguments, nullptr, count, 0};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
}

TEST(SimulatedInventorModel, MatrixHandsBackItsCellsAndInvertsAPlacement) {
  Host host;
  Model model(host);
  const Cells placement = inventor_testing::rotationZCells(0.3, {1, -2, 5});
  HostObject& matrix = model.matrix(placement);
  SAFEARRAY* cells = nullptr;
  VARIANT argument;
  argument.vt = VT_BYREF | VT_ARRAY | VT_R8;
  argument.pparray = &cells;
  ASSERT_EQ(S_OK, call(&matrix, dispid::Matrix_GetMatrixData, DISPATCH_METHOD, &argument, 1, nullptr));
  ASSERT_NE(nullptr, cells);
  double* data = nullptr;
  ASSERT_EQ(S_OK, SafeArrayAccessData(cells, reinterpret_cast<void**>(&data)));
  EXPECT_EQ(placement[3], data[3]);
  EXPECT_EQ(placement[7], data[7]);
  SafeArrayUnaccessData(cells);
  SafeArrayDestroy(cells);

  ASSERT_EQ(S_OK, call(&matrix, dispid::Matrix_Invert, DISPATCH_METHOD, nullptr, 0, nullptr));
  // The placement pre-multiplied by its inverse is the identity.
  HostObject& placed = model.matrix(placement);
  VARIANT inverse;
  inverse.vt = VT_DISPATCH;
  inverse.pdispVal = &matrix;
  ASSERT_EQ(S_OK, call(&placed, dispid::Matrix_PreMultiplyBy, DISPATCH_METHOD, &inverse, 1, nullptr));
  const Cells& product = model.cells(placed);
  for (std::size_t cell = 0; cell < 16; ++cell) {
    EXPECT_NEAR(cell % 5 == 0 ? 1.0 : 0.0, product[cell], 1e-12) << cell;
  }
  // Pre-multiplying by a shift moves the placement without turning the shift.
  HostObject& turned = model.matrix(inventor_testing::rotationZCells(M_PI / 2, {0, 0, 0}));
  VARIANT shift;
  shift.vt = VT_DISPATCH;
  shift.pdispVal = &model.matrix(inventor_testing::rotationZCells(0, {1, 0, 0}));
  ASSERT_EQ(S_OK, call(&turned, dispid::Matrix_PreMultiplyBy, DISPATCH_METHOD, &shift, 1, nullptr));
  EXPECT_NEAR(1.0, model.cells(turned)[3], 1e-12);
  EXPECT_NEAR(0.0, model.cells(turned)[7], 1e-12);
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
  ASSERT_NE(first.pdispVal, second.pdispVal);
  ASSERT_EQ(S_OK, call(first.pdispVal, dispid::Matrix_Invert, DISPATCH_METHOD, nullptr, 0, nullptr));
  const HostObject& untouched = *static_cast<HostObject*>(second.pdispVal);
  EXPECT_EQ(model.cells(placement), model.cells(untouched));
  EXPECT_NE(model.cells(placement), model.cells(*static_cast<HostObject*>(first.pdispVal)));
  VARIANT other;
  other.vt = VT_DISPATCH;
  other.pdispVal = &placement;
  EXPECT_EQ(E_ACCESSDENIED, call(second.pdispVal, dispid::Matrix_PreMultiplyBy, DISPATCH_METHOD, &other, 1, nullptr));
  first.pdispVal->Release();
  second.pdispVal->Release();
}

TEST(SimulatedInventorModel, EntityTypedByNameAnswersOnlyThroughGetIDsOfNames) {
  Host host;
  Model model(host);
  HostObject& vertex = model.vertex(&model.point({1, 2, 3}), inventor_testing::TypeReport::ByName);
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, call(&vertex, dispid::Object_Type, DISPATCH_PROPERTYGET, nullptr, 0, &result));
  OLECHAR typeName[] = u"Type";
  OLECHAR otherName[] = u"Kind";
  LPOLESTR names[] = {typeName, otherName};
  DISPID ids[2] = {};
  EXPECT_EQ(DISP_E_UNKNOWNNAME, vertex.GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids));
  EXPECT_EQ(DISPID_UNKNOWN, ids[1]);
  ASSERT_EQ(S_OK, call(&vertex, ids[0], DISPATCH_PROPERTYGET, nullptr, 0, &result));
  EXPECT_EQ(VT_R8, result.vt);
  EXPECT_EQ(double(inventor::objecttype::Vertex), result.dblVal);
}

TEST(SimulatedInventorModel, DocumentsAddMakesPartDocumentsThatCloseAndTakeTheirNames) {
  Host host;
  Model model(host);
  VARIANT arguments[3];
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
  EXPECT_EQ(static_cast<IDispatch*>(&document), added.pdispVal);

  BSTR internalOut = nullptr;
  BSTR revisionOut = nullptr;
  VARIANT names[4];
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
  EXPECT_EQ(u"Bolt_2", std::u16string(internalOut));
  for (BSTR text : {names[3].bstrVal, names[2].bstrVal, internalOut, revisionOut}) SysFreeString(text);

  EXPECT_TRUE(model.isOpen(document));
  VARIANT skipSave;
  skipSave.vt = VT_BOOL;
  skipSave.boolVal = VARIANT_TRUE;
  ASSERT_EQ(S_OK, call(&document, dispid::Document_Close, DISPATCH_METHOD, &skipSave, 1, nullptr));
  EXPECT_FALSE(model.isOpen(document));
  added.pdispVal->Release();
}

}  // namespace
