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
  // Placement times its inverse is the identity.
  const Cells& inverse = model.cells(matrix);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += placement[std::size_t(row * 4 + k)] * inverse[std::size_t(k * 4 + col)];
      EXPECT_NEAR(row == col ? 1.0 : 0.0, sum, 1e-12) << row << "," << col;
    }
  }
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
