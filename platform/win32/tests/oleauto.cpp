/*
 * Exercises the OLE automation layer against counters kept by win32_testing: safe arrays (bounds,
 * locks, resizing, element copies), variants that hold an array by value or by reference,
 * conversion to a 32-bit integer, locale-aware string comparison, GUID text and COM error objects.
 * The fixture records the live string and safe-array counts in SetUp and compares them in
 * TearDown. Each test must therefore free every BSTR and array it creates.
 */
#include <comdef.h>
#include <gtest/gtest.h>
#include <win32_testing/controls.hpp>

#include <string>

namespace {

class OleAutomation : public ::testing::Test {
 protected:
  void SetUp() override {
    strings_ = win32_testing::liveStringCount();
    arrays_ = win32_testing::liveSafeArrayCount();
  }
  // Armed faults are cleared first so that one never hit cannot carry into the next test; the
  // counts then catch any string or array a test left alive.
  void TearDown() override {
    win32_testing::resetFaults();
    EXPECT_EQ(strings_, win32_testing::liveStringCount());
    EXPECT_EQ(arrays_, win32_testing::liveSafeArrayCount());
  }
  long strings_ = 0;
  long arrays_ = 0;
};

TEST_F(OleAutomation, DoubleArrayKeepsBoundsLocksAndValues) {
  // Sixteen elements from lower bound 0, so the upper bound reads back as 15; there is no second
  // dimension, hence DISP_E_BADINDEX for dimension 2.
  SAFEARRAYBOUND bound = {16, 0};
  SAFEARRAY* array = SafeArrayCreate(VT_R8, 1, &bound);
  ASSERT_NE(nullptr, array);
  EXPECT_EQ(arrays_ + 1, win32_testing::liveSafeArrayCount());
  EXPECT_EQ(1u, SafeArrayGetDim(array));
  EXPECT_EQ(sizeof(double), SafeArrayGetElemsize(array));
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(S_OK, SafeArrayGetVartype(array, &vt));
  EXPECT_EQ(VT_R8, vt);
  LONG lower = -1, upper = -1;
  EXPECT_EQ(S_OK, SafeArrayGetLBound(array, 1, &lower));
  EXPECT_EQ(S_OK, SafeArrayGetUBound(array, 1, &upper));
  EXPECT_EQ(0, lower);
  EXPECT_EQ(15, upper);
  EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetUBound(array, 2, &upper));

  double* cells = nullptr;
  ASSERT_EQ(S_OK, SafeArrayAccessData(array, reinterpret_cast<void**>(&cells)));
  // Cell i holds i * 0.5, so cell 7 later reads 3.5.
  for (int i = 0; i < 16; ++i) cells[i] = i * 0.5;
  // A locked array can be neither destroyed nor resized.
  EXPECT_EQ(DISP_E_ARRAYISLOCKED, SafeArrayDestroy(array));
  SAFEARRAYBOUND larger = {20, 0};
  EXPECT_EQ(DISP_E_ARRAYISLOCKED, SafeArrayRedim(array, &larger));
  EXPECT_EQ(S_OK, SafeArrayUnaccessData(array));
  // The lock count is already back to zero, so a second unlock returns E_UNEXPECTED.
  EXPECT_EQ(E_UNEXPECTED, SafeArrayUnaccessData(array));

  // Once unlocked the array grows to 20 cells: the first 16 keep their values, cells 16 to 19 read
  // as 0.0 and index 20 lies past the new upper bound 19.
  EXPECT_EQ(S_OK, SafeArrayRedim(array, &larger));
  LONG index = 7;
  double value = 0;
  EXPECT_EQ(S_OK, SafeArrayGetElement(array, &index, &value));
  EXPECT_EQ(3.5, value);
  index = 19;
  EXPECT_EQ(S_OK, SafeArrayGetElement(array, &index, &value));
  EXPECT_EQ(0.0, value);
  index = 20;
  EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetElement(array, &index, &value));
  EXPECT_EQ(S_OK, SafeArrayDestroy(array));
}

TEST_F(OleAutomation, ByteArrayTravelsByReferenceInAVariantAndIsCopiedDeeply) {
  // Three bytes from lower bound 0, filled with 7, 8 and 9 through a short data lock.
  SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 3);
  ASSERT_NE(nullptr, bytes);
  BYTE* data = nullptr;
  ASSERT_EQ(S_OK, SafeArrayAccessData(bytes, reinterpret_cast<void**>(&data)));
  data[0] = 7, data[1] = 8, data[2] = 9;
  SafeArrayUnaccessData(bytes);

  // byReference points at the local pointer variable and is never cleared; owned holds the array
  // itself and frees it in the final VariantClear.
  VARIANT byReference;
  VariantInit(&byReference);
  byReference.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
  byReference.pparray = &bytes;
  VARIANT owned;
  VariantInit(&owned);
  owned.vt = VT_ARRAY | VT_UI1;
  owned.parray = bytes;

  VARIANT copy;
  VariantInit(&copy);
  // Copying an owning variant duplicates the array, so the live count rises to two above the
  // baseline and the copy's element 2 still reads 9.
  ASSERT_EQ(S_OK, VariantCopy(&copy, &owned));
  EXPECT_NE(bytes, copy.parray);
  EXPECT_EQ(arrays_ + 2, win32_testing::liveSafeArrayCount());
  LONG index = 2;
  BYTE last = 0;
  EXPECT_EQ(S_OK, SafeArrayGetElement(copy.parray, &index, &last));
  EXPECT_EQ(9, last);

  // A reference is copied as a reference and owns nothing.
  VARIANT reference;
  VariantInit(&reference);
  ASSERT_EQ(S_OK, VariantCopy(&reference, &byReference));
  EXPECT_EQ(&bytes, reference.pparray);
  EXPECT_EQ(S_OK, VariantClear(&reference));
  EXPECT_EQ(arrays_ + 2, win32_testing::liveSafeArrayCount());

  // Each owning variant frees its own array, bringing the count back to the baseline that TearDown
  // checks.
  EXPECT_EQ(S_OK, VariantClear(&copy));
  EXPECT_EQ(S_OK, VariantClear(&owned));
}

TEST_F(OleAutomation, StringArrayOwnsItsStrings) {
  // A BSTR vector with lower bound 1 and two slots; only slot 1 is written and slot 2 stays empty.
  SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 1, 2);
  BSTR first = SysAllocString(u"one");
  LONG index = 1;
  ASSERT_EQ(S_OK, SafeArrayPutElement(texts, &index, first));
  ASSERT_EQ(S_OK, SafeArrayPutElement(texts, &index, first));  // replaces the earlier copy
  // The array keeps its own string, so the caller's string can be freed here and slot 1 still
  // reads "one".
  SysFreeString(first);
  BSTR read = nullptr;
  // GetElement hands back a new string that the caller must free; the string stored in the array
  // goes with SafeArrayDestroy, which the TearDown count confirms.
  ASSERT_EQ(S_OK, SafeArrayGetElement(texts, &index, &read));
  EXPECT_EQ(u"one", std::u16string(read));
  SysFreeString(read);
  EXPECT_EQ(S_OK, SafeArrayDestroy(texts));
}

TEST_F(OleAutomation, ArmedFailuresHitTheirCallOnly) {
  // The third argument picks which matching call fails: with 2, the first creation succeeds, the
  // second returns null and the third succeeds again, so vector creation counts under the
  // SafeArrayCreate name.
  win32_testing::injectFailure("SafeArrayCreate", E_OUTOFMEMORY, 2);
  SAFEARRAY* first = SafeArrayCreateVector(VT_R8, 0, 1);
  SAFEARRAY* second = SafeArrayCreateVector(VT_R8, 0, 1);
  SAFEARRAY* third = SafeArrayCreateVector(VT_R8, 0, 1);
  EXPECT_NE(nullptr, first);
  EXPECT_EQ(nullptr, second);
  EXPECT_NE(nullptr, third);
  win32_testing::injectFailure("SafeArrayAccessData", E_UNEXPECTED);
  // data starts non-null so the checks below show that the failing call clears the out pointer and
  // takes no lock.
  void* data = &data;
  EXPECT_EQ(E_UNEXPECTED, SafeArrayAccessData(first, &data));
  EXPECT_EQ(nullptr, data);
  EXPECT_EQ(0u, first->cLocks);
  SafeArrayDestroy(first);
  SafeArrayDestroy(third);
}

TEST_F(OleAutomation, ChangeTypeToLongReadsThroughReferencesAndRoundsToEven) {
  // Each case copies its source VARIANT by value, sharing the BSTRs of text and word, which are
  // freed further down.
  struct Case {
    const char* name;
    VARIANT source;
    HRESULT expected;
    LONG value;
  };
  LONG referenced = 42;
  auto make = [](VARTYPE vt) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
  };
  // 2.5 and -3.5 sit exactly on halves and round to the even neighbours 2 and -4; 3e9 exceeds the
  // largest LONG, 2147483647, so it overflows.
  VARIANT r8half = make(VT_R8);
  r8half.dblVal = 2.5;
  VARIANT r8neg = make(VT_R8);
  r8neg.dblVal = -3.5;
  VARIANT r8big = make(VT_R8);
  r8big.dblVal = 3e9;
  VARIANT boolean = make(VT_BOOL);
  boolean.boolVal = VARIANT_TRUE;
  // The by-reference variant converts from the LONG it points to, 42.
  VARIANT byref = make(VT_I4 | VT_BYREF);
  byref.plVal = &referenced;
  VARIANT text = make(VT_BSTR);
  // Surrounding spaces are accepted when the text is parsed as a number, giving 17.
  text.bstrVal = SysAllocString(u" 17 ");
  VARIANT word = make(VT_BSTR);
  word.bstrVal = SysAllocString(u"seven");
  VARIANT null = make(VT_NULL);
  const Case cases[] = {
      {"half rounds to even", r8half, S_OK, 2},       {"negative half", r8neg, S_OK, -4},
      {"too large", r8big, DISP_E_OVERFLOW, 0},        {"true is -1", boolean, S_OK, -1},
      {"by reference", byref, S_OK, 42},               {"numeric text", text, S_OK, 17},
      {"other text", word, DISP_E_TYPEMISMATCH, 0},    {"null", null, DISP_E_TYPEMISMATCH, 0},
  };
  for (const Case& c : cases) {
    VARIANT result;
    VariantInit(&result);
    // The result is inspected only on success; after a failed conversion it is left unchecked.
    EXPECT_EQ(c.expected, VariantChangeType(&result, &c.source, 0, VT_I4)) << c.name;
    if (c.expected == S_OK) {
      EXPECT_EQ(VT_I4, result.vt) << c.name;
      EXPECT_EQ(c.value, result.lVal) << c.name;
    }
  }
  // In place: the string is freed and replaced by the number.
  EXPECT_EQ(S_OK, VariantChangeType(&text, &text, 0, VT_I4));
  EXPECT_EQ(17, text.lVal);
  // word is freed here; text no longer holds a string, because the in-place conversion freed it
  // and left a LONG.
  VariantClear(&word);
  // The armed fault makes this conversion fail even though the same conversion of VARIANT_TRUE
  // succeeded above.
  win32_testing::injectFailure("VariantChangeType", E_FAIL);
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(E_FAIL, VariantChangeType(&result, &boolean, 0, VT_I4));
}

TEST_F(OleAutomation, StringComparisonFollowsTheUserLocaleCollation) {
  struct Case {
    const char16_t* left;
    const char16_t* right;
    ULONG flags;
    HRESULT expected;
  };
  const Case cases[] = {
      {u"arm", u"Base", 0, VARCMP_LT},  // not by code unit, where 'B' < 'a'
      {u"Base", u"arm", 0, VARCMP_GT},   {u"arm", u"Arm", 0, VARCMP_LT},
      {u"arm", u"Arm", NORM_IGNORECASE, VARCMP_EQ}, {u"", u"a", 0, VARCMP_LT},
      {u"same", u"same", 0, VARCMP_EQ},  {u"\u00e4b", u"az", 0, VARCMP_LT},
  };
  for (const Case& c : cases) {
    // Both strings are allocated per case and freed after the comparison, keeping the TearDown
    // string count level.
    BSTR left = SysAllocString(c.left);
    BSTR right = SysAllocString(c.right);
    EXPECT_EQ(c.expected, VarBstrCmp(left, right, LOCALE_USER_DEFAULT, c.flags))
        << win32_testing::toUtf8(left) << " vs " << win32_testing::toUtf8(right);
    SysFreeString(left);
    SysFreeString(right);
  }
  BSTR empty = SysAllocString(u"");
  // A null BSTR compares equal to an empty one.
  EXPECT_EQ(VARCMP_EQ, VarBstrCmp(nullptr, empty, LOCALE_USER_DEFAULT, 0));
  // Swedish sorts "ä" after "z".
  ASSERT_TRUE(win32_testing::setUserDefaultLocale(0x041D));
  BSTR umlaut = SysAllocString(u"\u00e4b");
  BSTR z = SysAllocString(u"az");
  BSTR zed = SysAllocString(u"zz");
  EXPECT_EQ(VARCMP_GT, VarBstrCmp(umlaut, zed, LOCALE_USER_DEFAULT, 0));
  EXPECT_EQ(VARCMP_LT, VarBstrCmp(umlaut, zed, 0x0409, 0));
  // An unknown identifier is refused and leaves the Swedish default in place; passed straight to
  // VarBstrCmp it yields E_INVALIDARG.
  EXPECT_FALSE(win32_testing::setUserDefaultLocale(0x7777));
  EXPECT_EQ(0x041Du, GetUserDefaultLCID());
  EXPECT_EQ(E_INVALIDARG, VarBstrCmp(umlaut, z, 0x7777, 0));
  for (BSTR text : {empty, umlaut, z, zed}) SysFreeString(text);
}

TEST_F(OleAutomation, GuidTextHasBracesAndUpperCaseDigits) {
  const GUID guid = {0xD98A091D, 0x3A0F, 0x4C3E, {0xB3, 0x6E, 0x61, 0xF6, 0x20, 0x68, 0xD4, 0x88}};
  OLECHAR text[39];
  // Braces, hex digits and dashes make 38 characters, so with the terminator exactly 39 slots are
  // needed and the returned count includes the terminator; one slot fewer returns 0.
  EXPECT_EQ(39, StringFromGUID2(guid, text, 39));
  EXPECT_EQ(u"{D98A091D-3A0F-4C3E-B36E-61F62068D488}", std::u16string(text));
  EXPECT_EQ(0, StringFromGUID2(guid, text, 38));
}

TEST_F(OleAutomation, ComErrorCarriesItsResult) {
  try {
    // _com_raise_error throws a _com_error, so the FAIL line runs only if nothing is thrown.
    _com_raise_error(DISP_E_MEMBERNOTFOUND);
    FAIL() << "no exception";
  } catch (const _com_error& error) {
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, error.Error());
    EXPECT_EQ(u"Member not found.", std::u16string(error.ErrorMessage()));
  }
  // A code with no known message is formatted as "Unknown error 0x" followed by eight upper-case
  // hex digits.
  EXPECT_EQ(u"Unknown error 0x80041234", std::u16string(_com_error(HRESULT(0x80041234)).ErrorMessage()));
}

}  // namespace
