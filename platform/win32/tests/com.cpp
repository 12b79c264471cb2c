/*
 * Tests the emulated COM layer: ProgID lookup, apartment initialisation and its nesting count,
 * object creation, BSTR layout and accounting, and VARIANT clearing. Counted is a minimal
 * IDispatch whose static live counter rises on construction and falls when its last reference is
 * released, so tests can see leaks. The fixture registers a factory that makes a Counted for
 * sampleClass before each test; afterwards it unregisters the class, resets faults and expects no
 * live Counted and an apartment depth of zero, so every test must release what it creates and
 * balance its initialisations.
 */
#include <gtest/gtest.h>
#include <win32_testing/controls.hpp>

#include <cstring>

namespace {

// Used only as the key under which the fixture registers its factory.
const CLSID sampleClass = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

/// A minimal COM object that counts its references.
class Counted final : public IDispatch {
 public:
  // Objects constructed and not yet deleted; TearDown expects 0.
  static int live;
  // References start at 0, so whoever creates one must AddRef it before handing it out.
  Counted() { ++live; }
  HRESULT QueryInterface(REFIID riid, void** object) override {
    // *object is nulled before the interface check so a failed query leaves the caller holding
    // null.
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDispatch) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // The count is copied into left before delete this, because the member cannot be read
    // afterwards.
    const ULONG left = --references_;
    if (left == 0) {
      --live;
      delete this;
    }
    return left;
  }
  // The dispatch methods are unimplemented; only reference counting is exercised.
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 private:
  ULONG references_ = 0;
};
int Counted::live = 0;

class Com : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory holds its own reference around QueryInterface: on success the count goes 1, 2,
    // then back to 1 for the caller; on failure it goes 1, then 0 and the object is deleted, so an
    // unknown interface leaks nothing.
    win32_testing::registerClass(sampleClass, u"Sample.Server", CLSCTX_LOCAL_SERVER, [](REFIID riid, void** out) {
      Counted* object = new Counted();
      object->AddRef();
      const HRESULT hr = object->QueryInterface(riid, out);
      object->Release();
      return hr;
    });
  }
  void TearDown() override {
    win32_testing::unregisterClass(sampleClass);
    win32_testing::resetFaults();
    // Checked after unregistering and resetting, so a leaked object or an unmatched OleInitialize
    // fails the test that caused it.
    EXPECT_EQ(0, Counted::live);
    EXPECT_EQ(0, win32_testing::apartmentDepth());
  }
};

TEST_F(Com, ProgIdFindsRegisteredClassIgnoringAsciiCase) {
  CLSID found;
  // The ProgID matches with ASCII case ignored, while a suffixed name is not accepted as a prefix
  // match.
  EXPECT_EQ(S_OK, CLSIDFromProgID(u"sample.SERVER", &found));
  EXPECT_TRUE(IsEqualCLSID(sampleClass, found));
  EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"Sample.Server.1", &found));
  win32_testing::unregisterClass(sampleClass);
  EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"Sample.Server", &found));
}

TEST_F(Com, CreationNeedsAnInitialisedApartmentAndAMatchingContext) {
  // Starts as a non-null sentinel so the next check proves a failed creation writes null.
  IUnknown* object = reinterpret_cast<IUnknown*>(&object);
  EXPECT_EQ(CO_E_NOTINITIALIZED, CoCreateInstance(sampleClass, nullptr, CLSCTX_ALL, IID_IUnknown, (void**)&object));
  EXPECT_EQ(nullptr, object);
  ASSERT_EQ(S_OK, OleInitialize(nullptr));
  // A nested call returns S_FALSE and still needs its own OleUninitialize, hence the two calls
  // below.
  EXPECT_EQ(S_FALSE, OleInitialize(nullptr));
  // The class is registered only for CLSCTX_LOCAL_SERVER, so an in-process request finds no class.
  EXPECT_EQ(REGDB_E_CLASSNOTREG,
            CoCreateInstance(sampleClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, (void**)&object));
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_NULL, nullptr, CLSCTX_ALL, IID_IUnknown, (void**)&object));
  ASSERT_EQ(S_OK, CoCreateInstance(sampleClass, nullptr, CLSCTX_ALL, IID_IUnknown, (void**)&object));
  EXPECT_EQ(DWORD(CLSCTX_ALL), win32_testing::lastCreationContext());
  EXPECT_TRUE(IsEqualIID(IID_IUnknown, win32_testing::lastCreationInterface()));
  // The factory dropped its reference, so the caller's Release below deletes the object.
  EXPECT_EQ(1, Counted::live);
  object->Release();
  OleUninitialize();
  OleUninitialize();
  EXPECT_EQ(0, win32_testing::unbalancedUninitializeCount());
}

TEST_F(Com, FailedInitialisationIsNotCountedAndExtraUninitialisationIs) {
  // A failed OleInitialize adds no depth, so the OleUninitialize after it has nothing to balance
  // and is recorded as unbalanced.
  win32_testing::setOleInitializeFailure(RPC_E_CHANGED_MODE);
  EXPECT_EQ(RPC_E_CHANGED_MODE, OleInitialize(nullptr));
  EXPECT_EQ(0, win32_testing::apartmentDepth());
  OleUninitialize();
  EXPECT_EQ(1, win32_testing::unbalancedUninitializeCount());
}

TEST_F(Com, BstrIsLengthPrefixedAndTerminated) {
  const long before = win32_testing::liveStringCount();
  BSTR text = SysAllocStringLen(u"a\0b", 3);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(3u, SysStringLen(text));
  // Byte length is twice the UTF-16 length: 3 units give 6.
  EXPECT_EQ(6u, SysStringByteLen(text));
  // The embedded null survives because the length comes from the argument, and one terminator
  // follows the 3 units.
  EXPECT_EQ(u'b', text[2]);
  EXPECT_EQ(u'\0', text[3]);
  DWORD prefix;
  // The 4 bytes before the pointer hold the byte count; memcpy reads them without assuming
  // alignment.
  std::memcpy(&prefix, reinterpret_cast<char*>(text) - 4, 4);
  EXPECT_EQ(6u, prefix);
  EXPECT_EQ(before + 1, win32_testing::liveStringCount());
  SysFreeString(text);
  // Freeing null must leave the live count unchanged.
  SysFreeString(nullptr);
  EXPECT_EQ(before, win32_testing::liveStringCount());
  win32_testing::setStringAllocationFails(true);
  EXPECT_EQ(nullptr, SysAllocString(u"x"));
}

TEST_F(Com, VariantClearFreesWhatTheVariantOwns) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(u"text");
  // Clearing frees the BSTR and leaves the variant VT_EMPTY, so it can be refilled below.
  EXPECT_EQ(S_OK, VariantClear(&value));
  EXPECT_EQ(VT_EMPTY, value.vt);
  Counted* object = new Counted();
  object->AddRef();
  value.vt = VT_DISPATCH;
  value.pdispVal = object;
  // For VT_DISPATCH the clear releases the one reference added above, which deletes the object.
  EXPECT_EQ(S_OK, VariantClear(&value));
  EXPECT_EQ(0, Counted::live);
}

}  // namespace
