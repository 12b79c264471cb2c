/*
 * Tests a simulated automation host by driving its objects only through IDispatch::Invoke and
 * QueryInterface, then checking the host's own bookkeeping. A Host builds the application,
 * documents, collections and ad-hoc objects, and it tracks reference counts, over-releases, a
 * journal of calls and the property values it stores. The invoke helper takes arguments in the
 * caller's order and reverses them, because DISPPARAMS holds them last-first. Each test owns its
 * own Host, so no state carries from one test to the next.
 */
#include <gtest/gtest.h>
#include <inventor_testing/host.hpp>
#include <win32_testing/controls.hpp>

namespace {

namespace dispid = inventor::dispid;
using inventor_testing::Access;
using inventor_testing::Arguments;
using inventor_testing::Host;
using inventor_testing::HostObject;

/// Invokes as a caller would: arguments given in the caller's order are passed reversed.
HRESULT invoke(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> arguments, VARIANT* result,
               bool namedPut = false) {
  // DISPPARAMS lists arguments right to left, so a call written as {a, b, c} is sent as rgvarg {c,
  // b, a}. The local vector also keeps that array alive for the whole call.
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  // Kept on the stack so the named-argument array can point at it until Invoke returns.
  DISPID named = DISPID_PROPERTYPUT;
  // An IDispatch property put carries one named argument, DISPID_PROPERTYPUT. With namedPut false
  // it is left out, so a test can show that the host rejects a put without it.
  DISPPARAMS params = {reversed.data(), namedPut ? &named : nullptr, UINT(reversed.size()), namedPut ? 1u : 0u};
  UINT argumentError = 0;
  // No EXCEPINFO is passed, so a failure shows only in the returned HRESULT; argumentError is
  // filled but never read.
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, &argumentError);
}

// The variant owns nothing, so it needs no VariantClear.
VARIANT longValue(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

TEST(SimulatedInventor, ApplicationServesItsActiveDocumentAndUnits) {
  Host host;
  HostObject& document = host.addDocument(u"Wheel.iam", u"C:\\models\\Wheel.iam", inventor::documenttype::Assembly,
                                          inventor::units::Millimeter);
  host.setActiveDocument(&document);
  VARIANT result;
  ASSERT_EQ(S_OK, invoke(&host.application(), dispid::Application_ActiveDocument, DISPATCH_PROPERTYGET, {}, &result));
  ASSERT_EQ(VT_DISPATCH, result.vt);
  EXPECT_EQ(&document, result.pdispVal);
  // The get handed out exactly one reference, and the returned pointer is the document object
  // itself.
  EXPECT_EQ(1, document.references());
  IDispatch* assembly = nullptr;
  // The document was added as an Assembly, so it answers the assembly interface but not the part
  // one. The failed query also resets the out pointer to null.
  EXPECT_EQ(S_OK, result.pdispVal->QueryInterface(inventor::IID_AssemblyDocument, (void**)&assembly));
  EXPECT_EQ(E_NOINTERFACE, result.pdispVal->QueryInterface(inventor::IID_PartDocument, (void**)&assembly));
  EXPECT_EQ(nullptr, assembly);
  // The successful assembly query added a reference, which this Release returns; VariantClear then
  // returns the one from the get, bringing the count back to zero.
  document.Release();
  VariantClear(&result);

  VARIANT units;
  ASSERT_EQ(S_OK, invoke(&document, dispid::Document_UnitsOfMeasure, DISPATCH_PROPERTYGET, {}, &units));
  VARIANT length;
  ASSERT_EQ(S_OK, invoke(units.pdispVal, dispid::UnitsOfMeasure_LengthUnits, DISPATCH_PROPERTYGET, {}, &length));
  // The value comes from the units given to addDocument.
  EXPECT_EQ(inventor::units::Millimeter, length.lVal);
  // A put needs the named argument.
  EXPECT_EQ(DISP_E_PARAMNOTFOUND,
            invoke(units.pdispVal, dispid::UnitsOfMeasure_LengthUnits, DISPATCH_PROPERTYPUT, {longValue(11270)}, nullptr));
  // With the named argument the put succeeds, and the host's stored value is read directly to
  // confirm the change.
  EXPECT_EQ(S_OK, invoke(units.pdispVal, dispid::UnitsOfMeasure_LengthUnits, DISPATCH_PROPERTYPUT,
                         {longValue(11270)}, nullptr, true));
  EXPECT_EQ(11270, host.unitsOfMeasure(document).value(dispid::UnitsOfMeasure_LengthUnits).lVal);
  // Releases the units object so the closing reference check can reach zero.
  VariantClear(&units);

  VARIANT window;
  ASSERT_EQ(S_OK, invoke(&host.application(), dispid::Application_MainWindowHandle, DISPATCH_PROPERTYGET, {}, &window));
  // The handle arrives as a 32-bit long and is widened through intptr_t back into an HWND.
  EXPECT_EQ(host.mainWindow(), reinterpret_cast<HWND>(std::intptr_t(window.lVal)));
  // Every reference handed out in this test was returned, and no object got more Releases than
  // references.
  EXPECT_EQ(0, host.outstandingReferences());
  EXPECT_EQ(0, host.overReleases());
}

TEST(SimulatedInventor, MembersCheckArgumentsAndSeeThemInTheCallersOrder) {
  Host host;
  HostObject& object = host.makeObject("Sample");
  std::u16string seen;
  // Declares member 0x100 as a method taking a string, a long and any variant. The host checks the
  // count, the types and the access kind before the lambda runs.
  object.member(0x100, Access::Method, {VT_BSTR, VT_I4, VT_VARIANT},
                [&seen](const Arguments& arguments, VARIANT* result) {
                  // Indices follow the caller's order, not DISPPARAMS order: "first" and 7 give
                  // "first/7".
                  seen = arguments.asText(0) + u"/" + std::u16string(1, char16_t(u'0' + arguments.asLong(1)));
                  result->vt = VT_BOOL;
                  result->boolVal = VARIANT_TRUE;
                  return S_OK;
                });
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"first");
  // A VT_I4 fills the VT_VARIANT slot, which accepts any type.
  VARIANT anything = longValue(0);
  VARIANT result;
  struct Case {
    const char* name;
    std::vector<VARIANT> arguments;
    WORD flags;
    HRESULT expected;
  };
  // Only "right" reaches the handler. Too few arguments give a bad count, swapped types give a
  // type mismatch, and a property get on a Method member is reported as not found.
  const Case cases[] = {
      {"right", {text, longValue(7), anything}, DISPATCH_METHOD, S_OK},
      {"too few", {text, longValue(7)}, DISPATCH_METHOD, DISP_E_BADPARAMCOUNT},
      {"swapped", {longValue(7), text, anything}, DISPATCH_METHOD, DISP_E_TYPEMISMATCH},
      {"as a get", {text, longValue(7), anything}, DISPATCH_PROPERTYGET, DISP_E_MEMBERNOTFOUND},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, invoke(&object, 0x100, c.flags, c.arguments, &result)) << c.name;
  }
  EXPECT_EQ(u"first/7", seen);
  // A dispid that was never declared is not found.
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, invoke(&object, 0x101, DISPATCH_METHOD, {}, &result));
  // The cases copied text by value without owning it, so the string is freed once, here.
  SysFreeString(text.bstrVal);

  // Failed calls are journaled too: the four cases plus the unknown dispid make five entries.
  ASSERT_EQ(5u, host.journal().size());
  const inventor_testing::Call& first = host.journal()[0];
  EXPECT_EQ(&object, first.object);
  EXPECT_EQ(0x100, first.id);
  EXPECT_EQ(LCID(LOCALE_USER_DEFAULT), first.lcid);
  EXPECT_EQ(3u, first.argumentCount);
  // Argument types are recorded in the caller's order, with the string first.
  EXPECT_EQ(VT_BSTR, first.types[0]);
  EXPECT_EQ(VT_I4, first.types[1]);
  // The third entry is the "swapped" case.
  EXPECT_EQ(DISP_E_TYPEMISMATCH, host.journal()[2].result);
}

TEST(SimulatedInventor, FailuresHitTheirObjectAndDispidOnlyOptionallyOnce) {
  Host host;
  HostObject& first = host.addDocument(u"A.ipt", u"C:\\A.ipt", inventor::documenttype::Part);
  HostObject& second = host.addDocument(u"B.ipt", u"C:\\B.ipt", inventor::documenttype::Part);
  // With a count of 2, only the second DisplayName get on first fails; the first and third gets
  // succeed.
  first.fail(dispid::Document_DisplayName, E_FAIL, 2);
  VARIANT result;
  EXPECT_EQ(S_OK, invoke(&first, dispid::Document_DisplayName, DISPATCH_PROPERTYGET, {}, &result));
  VariantClear(&result);
  EXPECT_EQ(E_FAIL, invoke(&first, dispid::Document_DisplayName, DISPATCH_PROPERTYGET, {}, &result));
  EXPECT_EQ(S_OK, invoke(&first, dispid::Document_DisplayName, DISPATCH_PROPERTYGET, {}, &result));
  VariantClear(&result);
  // A failure set on one object does not reach another object of the same kind.
  EXPECT_EQ(S_OK, invoke(&second, dispid::Document_DisplayName, DISPATCH_PROPERTYGET, {}, &result));
  EXPECT_EQ(u"B.ipt", std::u16string(result.bstrVal));
  VariantClear(&result);
  // fail returns the object, so refuse chains on and makes QueryInterface for the part interface
  // fail as well.
  second.fail(dispid::Document_FullFileName, RPC_E_DISCONNECTED).refuse(inventor::IID_PartDocument);
  EXPECT_EQ(RPC_E_DISCONNECTED, invoke(&second, dispid::Document_FullFileName, DISPATCH_PROPERTYGET, {}, &result));
  void* part = nullptr;
  EXPECT_EQ(E_NOINTERFACE, second.QueryInterface(inventor::IID_PartDocument, &part));
  // This lifts the interface refusal along with the dispid failure.
  second.clearFailures();
  EXPECT_EQ(S_OK, second.QueryInterface(inventor::IID_PartDocument, &part));
  second.Release();
  // The successful query took one reference, so the second Release is one too many and is counted
  // as an over-release.
  second.Release();
  EXPECT_EQ(1, host.overReleases());
}

TEST(SimulatedInventor, CollectionsCountAndServeItemsFromOne) {
  Host host;
  HostObject& a = host.makeObject("Item");
  HostObject& b = host.makeObject("Item");
  HostObject& collection = host.makeCollection("Items", {&a, &b});
  VARIANT result;
  ASSERT_EQ(S_OK, invoke(&collection, dispid::Collection_Count, DISPATCH_PROPERTYGET, {}, &result));
  EXPECT_EQ(2, result.lVal);
  // Items are numbered from one, so index 2 is b.
  ASSERT_EQ(S_OK, invoke(&collection, dispid::Collection_Item, DISPATCH_PROPERTYGET, {longValue(2)}, &result));
  EXPECT_EQ(&b, result.pdispVal);
  VariantClear(&result);
  // For two items, 0 and 3 both fall outside 1..2.
  EXPECT_EQ(E_INVALIDARG, invoke(&collection, dispid::Collection_Item, DISPATCH_PROPERTYGET, {longValue(0)}, &result));
  EXPECT_EQ(E_INVALIDARG, invoke(&collection, dispid::Collection_Item, DISPATCH_PROPERTYGET, {longValue(3)}, &result));
  // VariantClear returned the reference that Item handed out.
  EXPECT_EQ(0, host.outstandingReferences());
}

}  // namespace
