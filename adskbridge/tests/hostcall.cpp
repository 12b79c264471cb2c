/*
 * Runs the add-in's IDispatch call helpers against the simulated Inventor host, which records each
 * call in a journal. Each test gives host objects member handlers or failures, calls them through
 * HostMethod, HostPut, the typed HostGet forms or the raising forms, and then checks returned
 * values and HRESULTs. It also checks the journal's flags, locale, named arguments and argument
 * types. The fixture compares live string and array counts and the host's reference counts at
 * teardown, so any result or argument left unfreed fails the test.
 */
#include <gtest/gtest.h>
#include <inventor_testing/host.hpp>
#include <win32_testing/controls.hpp>

#include "hostcall.h"

namespace {

namespace dispid = inventor::dispid;
using inventor_testing::Access;
using inventor_testing::Arguments;
using inventor_testing::Host;
using inventor_testing::HostObject;

/// A host, and a check that the add-in left no string, array or reference behind.
class HostCall : public ::testing::Test {
 protected:
  // Arrays are counted in SetUp, before any test makes one.
  void SetUp() override { arrays_ = win32_testing::liveSafeArrayCount(); }
  // Reference checks come first, while the host still exists to report them.
  void TearDown() override {
    EXPECT_EQ(0, host_.outstandingReferences());
    EXPECT_EQ(0, host_.overReleases());
    // Destroying the host frees its own property strings, which would otherwise show up as leaked
    // strings in the count below.
    hostOwner_.reset();  // the host's own property texts go with it
    EXPECT_EQ(strings_, win32_testing::liveStringCount());
    EXPECT_EQ(arrays_, win32_testing::liveSafeArrayCount());
  }
  // Declared before hostOwner_, so this count is taken before the host and its strings exist.
  long strings_ = win32_testing::liveStringCount();
  std::unique_ptr<Host> hostOwner_ = std::make_unique<Host>();
  Host& host_ = *hostOwner_;
  long arrays_ = 0;
};

// IDispatch takes arguments last-first in rgvarg. The handler reads them by declared position, so
// the helper must reverse them. The call must also carry the user's default locale and no named
// arguments.
TEST_F(HostCall, MethodArgumentsArriveReversedWithTheUserLocale) {
  HostObject& documents = host_.makeObject("Documents");
  HostObject& created = host_.makeObject("PartDocument");
  std::u16string seen;
  documents.member(dispid::Documents_Add, Access::Method, {VT_I4, VT_BSTR, VT_BOOL},
                   [&](const Arguments& arguments, VARIANT* result) {
                     // 12290 % 10 is 0, the empty text adds nothing between the bars, and true
                     // must arrive as VARIANT_TRUE (-1), giving "0||true".
                     seen = std::u16string(1, char16_t(u'0' + arguments.asLong(0) % 10)) + u"|" +
                            arguments.asText(1) + u"|" + (arguments[2].boolVal == -1 ? u"true" : u"other");
                     result->vt = VT_DISPATCH;
                     result->pdispVal = &created;
                     // The result is handed to the caller's CComVariant, which releases it.
                     // Without this AddRef, teardown's over-release check fails.
                     created.AddRef();
                     return S_OK;
                   });
  CComVariant result;
  ASSERT_EQ(S_OK, HostMethod(&documents, dispid::Documents_Add, &result, HostArg::Long(12290), HostArg::Text(u""),
                             HostArg::Bool(true)));
  EXPECT_EQ(u"0||true", seen);
  EXPECT_EQ(&created, result.pdispVal);
  const inventor_testing::Call& call = host_.journal().back();
  EXPECT_EQ(WORD(DISPATCH_METHOD), call.flags);
  EXPECT_EQ(LCID(0x400), call.lcid);
  EXPECT_EQ(0u, call.namedCount);
  EXPECT_EQ(VT_I4, call.types[0]);
  EXPECT_EQ(VT_BSTR, call.types[1]);
  EXPECT_EQ(VT_BOOL, call.types[2]);
}

// A put must name its single value with DISPID_PROPERTYPUT. For an indexed put the index comes
// first and the value last, so the handler sees "Resolution" then 2.
TEST_F(HostCall, PutNamesItsValueAndIndexedPutKeepsTheValueLast) {
  HostObject& application = host_.application();
  ASSERT_EQ(S_OK, HostPut(&application, dispid::Application_ExportSwitch, HostArg::Bool(false)));
  EXPECT_EQ(VARIANT_FALSE, application.value(dispid::Application_ExportSwitch).boolVal);
  const inventor_testing::Call& put = host_.journal().back();
  EXPECT_EQ(WORD(DISPATCH_PROPERTYPUT), put.flags);
  EXPECT_EQ(1u, put.namedCount);
  EXPECT_EQ(DISPID(DISPID_PROPERTYPUT), put.namedArgument);

  HostObject& options = host_.makeObject("NameValueMap");
  std::u16string seen;
  options.member(dispid::NameValueMap_Value, Access::Put, {VT_BSTR, VT_I4},
                 [&](const Arguments& arguments, VARIANT*) {
                   seen = arguments.asText(0) + u"=" + std::u16string(1, char16_t(u'0' + arguments.asLong(1)));
                   return S_OK;
                 });
  ASSERT_EQ(S_OK, HostPut(&options, dispid::NameValueMap_Value, HostArg::Text(u"Resolution"), HostArg::Long(2)));
  EXPECT_EQ(u"Resolution=2", seen);
}

// Typed reads return objects, text, longs and bools from the simulated documents. Collections are
// counted and indexed through the same helpers.
TEST_F(HostCall, TypedReadsAndCollections) {
  HostObject& document = host_.addDocument(u"Wheel.iam", u"C:\\m\\Wheel.iam", inventor::documenttype::Assembly,
                                           inventor::units::Inch);
  host_.setActiveDocument(&document);
  {
    CComPtr<IDispatch> active;
    ASSERT_EQ(S_OK, HostGetObject(&host_.application(), dispid::Application_ActiveDocument, &active));
    EXPECT_EQ(&document, active.p);
    CString name;
    ASSERT_EQ(S_OK, HostGetText(active, dispid::Document_DisplayName, &name));
    EXPECT_EQ(u"Wheel.iam", name.str());
    CComPtr<IDispatch> units;
    ASSERT_EQ(S_OK, HostGetObject(active, dispid::Document_UnitsOfMeasure, &units));
    LONG length = 0;
    ASSERT_EQ(S_OK, HostGetLong(units, dispid::UnitsOfMeasure_LengthUnits, &length));
    EXPECT_EQ(inventor::units::Inch, length);
    VARIANT_BOOL on = VARIANT_FALSE;
    ASSERT_EQ(S_OK, HostGetBool(&host_.application(), dispid::Application_ExportSwitch, &on));
    EXPECT_EQ(VARIANT_TRUE, on);
    double asDouble = 0;
    // The long property converts to a double on read.
    EXPECT_EQ(S_OK, HostGetDouble(units, dispid::UnitsOfMeasure_LengthUnits, &asDouble));
    EXPECT_EQ(double(inventor::units::Inch), asDouble);
    // A text property read as a long fails with DISP_E_TYPEMISMATCH rather than being coerced.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, HostGetLong(active, dispid::Document_DisplayName, &length));
  }
  HostObject& first = host_.makeObject("Occurrence");
  HostObject& second = host_.makeObject("Occurrence");
  HostObject& occurrences = host_.makeCollection("Occurrences", {&first, &second});
  LONG count = 0;
  ASSERT_EQ(S_OK, HostGetCount(&occurrences, &count));
  EXPECT_EQ(2, count);
  CComPtr<IDispatch> item;
  // Item is one-based here: index 2 is the second occurrence.
  ASSERT_EQ(S_OK, HostGetItem(&occurrences, 2, &item));
  EXPECT_EQ(&second, item.p);
  // An index of 0 is refused, and the output pointer is left null.
  EXPECT_EQ(E_INVALIDARG, HostGetItem(&occurrences, 0, &item));
  EXPECT_EQ(nullptr, item.p);
  // The refused call still reached the host with a VT_I4 index, so the refusal comes from the
  // host, not from the helper.
  const inventor_testing::Call& read = host_.journal().back();
  EXPECT_EQ(dispid::Collection_Item, read.id);
  EXPECT_EQ(VT_I4, read.types[0]);
}

TEST_F(HostCall, FailuresClearResultsAndArgumentsAndNullObjectsAreRefused) {
  HostObject& documents = host_.makeObject("Documents");
  documents.member(dispid::Documents_OpenWithOptions, Access::Method, {VT_BSTR, VT_DISPATCH, VT_BOOL},
                   [](const Arguments&, VARIANT* result) {
                     // Answers, then fails: the half-made answer must not leak.
                     result->vt = VT_BSTR;
                     // The handler allocates a string and then fails. The helper must clear the
                     // result, and the string count check at teardown shows the string was freed.
                     result->bstrVal = SysAllocString(u"partial");
                     return E_FAIL;
                   });
  HostObject& options = host_.makeObject("NameValueMap");
  // Starts with a value, to show that a failed call empties the result instead of leaving the old
  // content.
  CComVariant result(u"earlier");
  EXPECT_EQ(E_FAIL, HostMethod(&documents, dispid::Documents_OpenWithOptions, &result, HostArg::Text(u"C:\\a.iam"),
                               HostArg::Object(&options), HostArg::Bool(false)));
  EXPECT_EQ(VT_EMPTY, result.vt);

  // The injected HRESULT is returned unchanged by the helper.
  documents.fail(dispid::Documents_OpenWithOptions, RPC_E_DISCONNECTED, 1);
  EXPECT_EQ(RPC_E_DISCONNECTED, HostMethod(&documents, dispid::Documents_OpenWithOptions, &result, HostArg::Text(u"x"),
                                           HostArg::Object(&options), HostArg::Bool(true)));
  // One argument to a three-argument member is refused with DISP_E_BADPARAMCOUNT.
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, HostMethod(&documents, dispid::Documents_OpenWithOptions, &result, HostArg::Text(u"x")));

  // Taken so the check at the end shows that none of the null-object calls reached the host.
  const std::size_t calls = host_.journal().size();
  EXPECT_EQ(E_POINTER, HostMethod(nullptr, dispid::Documents_OpenWithOptions, &result, HostArg::Text(u"x"),
                                  HostArg::Object(&options), HostArg::Bool(true)));
  CComPtr<IDispatch> object;
  EXPECT_EQ(E_POINTER, HostGetObject(nullptr, dispid::Document_UnitsOfMeasure, &object));
  LONG count = 7;
  EXPECT_EQ(E_POINTER, HostGetCount(nullptr, &count));
  EXPECT_EQ(E_POINTER, HostPut(nullptr, dispid::Document_DisplayName, HostArg::Text(u"lost")));
  EXPECT_EQ(calls, host_.journal().size());
}

// The raising forms throw _com_error carrying the failed HRESULT and clear the caller's output.
// Once failures are cleared, they return the property's object.
TEST_F(HostCall, RaisingFormThrowsTheComErrorWithItsResult) {
  HostObject& application = host_.application();
  application.fail(dispid::Application_TransientObjects, DISP_E_EXCEPTION);
  try {
    HostGetObjectRaising(&application, dispid::Application_TransientObjects);
    FAIL() << "no exception";
  } catch (const _com_error& error) {
    EXPECT_EQ(DISP_E_EXCEPTION, error.Error());
  }
  CComVariant unread(u"kept until the failure");
  // The variant is emptied even though the call throws.
  EXPECT_THROW(HostGetRaising(&application, dispid::Application_TransientObjects, &unread), _com_error);
  EXPECT_EQ(VT_EMPTY, unread.vt);
  HostObject& options = host_.makeObject("Options");
  // The failure set above has no call count, so clearing it is what lets this read succeed.
  application.property(dispid::Application_TransientObjects, &options);
  application.clearFailures();
  EXPECT_EQ(&options, HostGetObjectRaising(&application, dispid::Application_TransientObjects).p);
}

// A by-reference array lets the handler resize and fill the caller's array in place. The array
// still belongs to the caller afterwards and is freed here before teardown counts arrays.
TEST_F(HostCall, ByReferenceArraysComeBackFilledAndStayTheCallersToFree) {
  HostObject& matrix = host_.makeObject("Matrix");
  matrix.member(dispid::Matrix_GetMatrixData, Access::Method, {VT_ARRAY | VT_R8 | VT_BYREF},
                [](const Arguments& arguments, VARIANT*) {
                  SAFEARRAY** cells = arguments[0].pparray;
                  SAFEARRAYBOUND sixteen = {16, 0};
                  // Grows the caller's one-element array to 16 cells, so its upper bound becomes
                  // 15.
                  if (FAILED(SafeArrayRedim(*cells, &sixteen))) return E_FAIL;
                  double* data = nullptr;
                  SafeArrayAccessData(*cells, reinterpret_cast<void**>(&data));
                  for (int i = 0; i < 16; ++i) data[i] = i;
                  SafeArrayUnaccessData(*cells);
                  return S_OK;
                });
  SAFEARRAY* cells = SafeArrayCreateVector(VT_R8, 0, 1);
  ASSERT_EQ(S_OK, HostMethod(&matrix, dispid::Matrix_GetMatrixData, nullptr, HostArg::Reference(&cells, VT_R8)));
  LONG upper = 0;
  SafeArrayGetUBound(cells, 1, &upper);
  EXPECT_EQ(15, upper);
  // The array survives the call as one more live array than at SetUp; the helper does not free it.
  EXPECT_EQ(arrays_ + 1, win32_testing::liveSafeArrayCount());
  SafeArrayDestroy(cells);
}

}  // namespace
