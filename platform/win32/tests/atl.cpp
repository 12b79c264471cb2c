#include <atlbase.h>
#include <gtest/gtest.h>
#include <win32_testing/controls.hpp>

namespace {

/// Counts references and never deletes itself, so the test can read the count after the owners are gone.
struct Counted : IUnknown {
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ULONG(++references); }
  ULONG Release() override { return ULONG(--references); }
  long references = 0;
};

TEST(TemplateLibraryOwners, ReleaseWhatTheyHoldOnEveryWayOut) {
  Counted object;
  // Read before the scope, so every string the wrappers make must be freed by its end for the
  // final check to pass.
  const long strings = win32_testing::liveStringCount();
  {
    CComPtr<IUnknown> first(&object);
    CComPtr<IUnknown> second = first;
    EXPECT_EQ(2, object.references);
    CComPtr<IUnknown> moved(std::move(second));
    EXPECT_EQ(2, object.references);
    IUnknown** out = &first;  // an out-argument releases what was held
    EXPECT_EQ(nullptr, *out);
    EXPECT_EQ(1, object.references);
    CComPtr<IUnknown> queried;
    // Success adds a reference, bringing the count to 2. The failed query below first releases it
    // through &queried and leaves null, so the count is back at 1.
    EXPECT_EQ(S_OK, moved.QueryInterface(IID_IUnknown, &queried));
    EXPECT_EQ(E_NOINTERFACE, moved.QueryInterface(IID_IDispatch, &queried));
    EXPECT_EQ(nullptr, queried.p);
    CComPtr<IUnknown> assigned;
    assigned = std::move(moved);  // a move-assignment takes the reference over
    EXPECT_EQ(nullptr, moved.p);
    CComPtr<IUnknown>& same = assigned;
    assigned = std::move(same);  // and keeps it when moved onto itself
    EXPECT_EQ(static_cast<IUnknown*>(&object), assigned.p);
    EXPECT_EQ(1, object.references);
    CComBSTR text(u"text");
    CComBSTR copy = text;
    EXPECT_EQ(4u, copy.Length());
    CComBSTR movedText;
    movedText = std::move(copy);
    EXPECT_EQ(4u, movedText.Length());
    CComVariant value(u"variant");
    CComVariant number(LONG(5));
    EXPECT_EQ(S_OK, number.ChangeType(VT_BSTR));
    EXPECT_EQ(u"5", std::u16string(number.bstrVal));
    VARIANT taken;
    VariantInit(&taken);
    EXPECT_EQ(S_OK, value.Detach(&taken));
    EXPECT_EQ(VT_EMPTY, value.vt);
    // taken owns the BSTR that Detach moved out of value, so it must be cleared here for the
    // string count to balance.
    VariantClear(&taken);
  }
  EXPECT_EQ(0, object.references);
  EXPECT_EQ(strings, win32_testing::liveStringCount());
}

}  // namespace
