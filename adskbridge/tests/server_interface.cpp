// The add-in server's dual interface as Inventor calls it: by name, then by
// the DISPID the name gives, with arguments in VARIANTs.
#include <gtest/gtest.h>
#include <win32_testing/controls.hpp>

#include <string>
#include <vector>

#include "adskbridge_i.h"

namespace {

/// Records the calls that reach the interface's members.
class RecordingServer : public IDispatchImpl<IInventor2VarnAddInServer, &IID_IInventor2VarnAddInServer,
                                             &LIBID_adskbridgeLib> {
 public:
  // Fixed reference counts and no QueryInterface: the object lives on the test's stack, and only
  // IDispatchImpl's GetIDsOfNames and Invoke are exercised, which dispatch through the type
  // library to the members below.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  STDMETHOD(Activate)(IDispatch* pDisp, VARIANT_BOOL FirstTime) override {
    calls.push_back(std::string("Activate ") + (pDisp ? "site " : "null ") + std::to_string(FirstTime));
    return S_OK;
  }
  STDMETHOD(Deactivate)() override {
    calls.push_back("Deactivate");
    return S_OK;
  }
  STDMETHOD(ExecuteCommand)(LONG CommandID) override {
    calls.push_back("ExecuteCommand " + std::to_string(CommandID));
    // Returns a failure HRESULT so the test can see that Invoke passes a member's own result back
    // to the caller.
    return E_NOTIMPL;
  }
  STDMETHOD(get_Automation)(IDispatch** Result) override {
    calls.push_back("Automation");
    *Result = this;
    return S_OK;
  }
  std::vector<std::string> calls;
};

TEST(AddInServerInterface, InventorReachesEachMemberByItsNameAndDispid) {
  struct Case {
    const char16_t* name;
    DISPID dispid;
    WORD flags;
    std::vector<CComVariant> arguments;  // in declaration order
    HRESULT result;
    std::string call;
  };
  RecordingServer server;
  // Each DISPID must be the one the type library assigns to the name. CComVariant(true) stores
  // VARIANT_TRUE, so the recorded FirstTime reads -1.
  const Case cases[] = {
      {u"Activate", 0x03001201, DISPATCH_METHOD, {CComVariant(static_cast<IDispatch*>(&server)), CComVariant(true)},
       S_OK, "Activate site -1"},
      {u"Deactivate", 0x03001202, DISPATCH_METHOD, {}, S_OK, "Deactivate"},
      {u"ExecuteCommand", 0x03001203, DISPATCH_METHOD, {CComVariant(LONG(5))}, E_NOTIMPL, "ExecuteCommand 5"},
      {u"Automation", 0x03001204, DISPATCH_PROPERTYGET, {}, S_OK, "Automation"},
  };
  for (const Case& c : cases) {
    DISPID dispid = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
    ASSERT_EQ(S_OK, server.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid));
    EXPECT_EQ(c.dispid, dispid);
    // DISPPARAMS holds arguments last-first, so the declaration-order list is reversed before
    // Invoke.
    std::vector<VARIANT> reversed(c.arguments.rbegin(), c.arguments.rend());
    // No named arguments; rgvarg is null when a member takes no arguments.
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
    CComVariant result;
    EXPECT_EQ(c.result, server.Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, c.flags, &params, &result, nullptr,
                                      nullptr));
    ASSERT_FALSE(server.calls.empty());
    EXPECT_EQ(c.call, server.calls.back());
  }
  // Exactly one recorded call per case, so no member was reached twice.
  EXPECT_EQ(4u, server.calls.size());
}

}  // namespace
