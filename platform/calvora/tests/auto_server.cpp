/*
 * Tests an automation server reached through COM. Each test creates it by ProgID and calls its
 * Execute method through IDispatch with a BSTR argument. It then checks the journal and the
 * command list kept by the fixture's server object. The fixture starts OLE before each test and,
 * after shutting OLE down, expects no live servers and no live strings. So every test must release
 * each dispatch pointer and free every string the server hands back.
 */
#include <calvora_testing/auto_server.hpp>
#include <gtest/gtest.h>
#include <win32_testing/controls.hpp>

namespace {

using Journal = std::vector<std::string>;

class AutoServer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
  void TearDown() override {
    OleUninitialize();
    EXPECT_EQ(0, server.liveServers());
    EXPECT_EQ(0, win32_testing::liveStringCount());
  }

  // Returns null if either step fails, the ProgID lookup or the instance creation, so tests can
  // assert on one value. The caller owns the returned reference and must Release it.
  IDispatch* create() {
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(calvora_testing::progId, &clsid))) return nullptr;
    IDispatch* dispatch = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, (void**)&dispatch))) return nullptr;
    return dispatch;
  }

  // Looks up Execute by name on every call, then invokes it as a method with the command as its
  // single BSTR argument. A failed name lookup is returned unchanged before anything is allocated.
  // The argument and the result are cleared here, but strings the server writes into exception
  // belong to the caller.
  HRESULT execute(IDispatch* dispatch, const char16_t* command, EXCEPINFO* exception = nullptr) {
    OLECHAR name[] = u"Execute";
    LPOLESTR names[] = {name};
    DISPID id;
    HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    argument.bstrVal = SysAllocString(command);
    // Points at the one argument, with no named arguments: one positional argument and zero named
    // ones.
    DISPPARAMS params{&argument, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, exception, nullptr);
    VariantClear(&result);
    VariantClear(&argument);
    return hr;
  }

  calvora_testing::AutoServerStandIn server;
};

TEST_F(AutoServer, RecordsAcceptedCommandsAndItsLifetime) {
  IDispatch* dispatch = create();
  ASSERT_NE(nullptr, dispatch);
  EXPECT_EQ(S_OK, execute(dispatch, u"doc Gr\u00F6\u00DFe"));
  dispatch->Release();
  // The journal interleaves lifetime events with accepted commands, while commands() keeps only
  // the commands.
  EXPECT_EQ((Journal{"create", "doc Gr\xC3\xB6\xC3\x9F" "e", "release"}), server.journal());
  EXPECT_EQ((Journal{"doc Gr\xC3\xB6\xC3\x9F" "e"}), server.commands());
}

// Creation failures are injected one at a time, and each is reset before the next. Together the
// three failed creations leave only a single create and release pair in the journal.
TEST_F(AutoServer, EachInjectedFailureShowsAtItsStep) {
  server.setAbsent(true);
  EXPECT_EQ(nullptr, create());
  server.setAbsent(false);
  server.failCreation(CO_E_SERVER_EXEC_FAILURE);
  EXPECT_EQ(nullptr, create());
  server.failCreation(S_OK);
  server.refuseDispatch(true);
  EXPECT_EQ(nullptr, create());
  server.refuseDispatch(false);
  EXPECT_EQ((Journal{"create", "release"}), server.journal());

  IDispatch* dispatch = create();
  ASSERT_NE(nullptr, dispatch);
  server.failGetIDsOfNames(DISP_E_UNKNOWNNAME);
  EXPECT_EQ(DISP_E_UNKNOWNNAME, execute(dispatch, u"a=2"));
  server.failGetIDsOfNames(S_OK);
  server.failInvoke(DISP_E_EXCEPTION, "demo");
  EXCEPINFO exception{};
  EXPECT_EQ(DISP_E_EXCEPTION, execute(dispatch, u"demo", &exception));
  // Both exception strings are freed here, or the live-string count checked in TearDown would not
  // be zero.
  EXPECT_EQ("Calvora", win32_testing::toUtf8(exception.bstrSource));
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  EXPECT_EQ(S_OK, execute(dispatch, u"a=2"));
  // After closeByUser the existing pointer still answers, but with RPC_E_DISCONNECTED, and the
  // journal logs it as no answer.
  server.closeByUser();
  EXPECT_EQ(RPC_E_DISCONNECTED, execute(dispatch, u"a=2"));
  dispatch->Release();
  EXPECT_EQ((Journal{"create", "release", "create", "GetIDsOfNames failed", "demo (refused)", "a=2", "no answer",
                     "release"}),
            server.journal());
}

// Calls the interface directly to show that a locale other than LOCALE_USER_DEFAULT, or a non-BSTR
// argument, is rejected. Each such call is journaled as malformed and never reaches the command
// list.
TEST_F(AutoServer, CallsNotShapedAsTheHostLinkMakesThemAreMalformed) {
  IDispatch* dispatch = create();
  ASSERT_NE(nullptr, dispatch);
  OLECHAR name[] = u"Execute";
  LPOLESTR names[] = {name};
  DISPID id = DISPID_UNKNOWN;
  EXPECT_EQ(E_INVALIDARG, dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id));
  ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_I4;
  argument.lVal = 2;
  DISPPARAMS params{&argument, nullptr, 1, 0};
  EXPECT_EQ(DISP_E_TYPEMISMATCH,
            dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
  dispatch->Release();
  EXPECT_EQ((Journal{"create", "malformed call", "malformed call", "release"}), server.journal());
  EXPECT_TRUE(server.commands().empty());
}

}  // namespace
