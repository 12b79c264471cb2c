// A command handler that cannot be made ends the activation with its own log
// line; the handlers made before it keep their buttons until deactivation
// lets go of them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "addin_fixture.hpp"

namespace {

using addin_testing::AddInTest;
using addin_testing::expectLetGo;
using addin_testing::kServerSource;
using addin_testing::LogLine;
using inventor_testing::AddInHost;

using HandlerCreation = AddInTest;

TEST_F(HandlerCreation, EachHandlerThatCannotBeMadeEndsTheActivationWithItsLine) {
  struct Case {
    int creation;  // which handler, in creation order, cannot be made
    const char* logged;
  };
  const Case cases[] = {
      {1, "  SettingsCmdHandler create instance failed."}, {2, "  ExportCmdHandler(2G) create instance failed."},
      {3, "  HelpCmdHandler create instance failed."},     {4, "  DemoCmdHandler create instance failed."},
      {5, "  AboutCmdHandler create instance failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    auto host = std::make_unique<inventor_testing::Host>();
    auto addIn = std::make_unique<AddInHost>(*host);
    CComObject<CInventor2VarnAddInServer>* server = nullptr;
    ASSERT_EQ(S_OK, CComObject<CInventor2VarnAddInServer>::CreateInstance(&server));
    server->AddRef();
    win32_testing::injectFailure("CComObject::CreateInstance", E_OUTOFMEMORY, c.creation);
    EXPECT_EQ(E_OUTOFMEMORY, server->Activate(&addIn->site(), VARIANT_TRUE));
    EXPECT_EQ((std::vector<LogLine>{{kServerSource, c.logged}, {kServerSource, "  BuildUI failed."}}), logLines());
    // The handlers made before keep their buttons; no category, bar or subscription follows.
    EXPECT_EQ(std::size_t(c.creation - 1), addIn->buttonDefinitions().size());
    EXPECT_TRUE(addIn->categories().empty());
    EXPECT_TRUE(addIn->addedCommandBars().empty());
    EXPECT_EQ(S_OK, server->Deactivate());
    server->Release();
    win32_testing::resetFaults();
    expectLetGo(*host, *addIn);
  }
}

TEST_F(HandlerCreation, AnActivationAfterAFailedOneBuildsEveryHandler) {
  win32_testing::injectFailure("CComObject::CreateInstance", E_OUTOFMEMORY, 3);
  EXPECT_EQ(E_OUTOFMEMORY, server_->Activate(&addIn_.site(), VARIANT_TRUE));
  EXPECT_EQ(S_OK, server_->Deactivate());
  win32_testing::resetFaults();
  EXPECT_EQ(S_OK, server_->Activate(&addIn_.site(), VARIANT_TRUE));
  ASSERT_EQ(7u, addIn_.buttonDefinitions().size());  // two from the failed activation, five now
  ASSERT_EQ(1u, addIn_.categories().size());
  EXPECT_EQ(5u, addIn_.categories()[0].definitions.size());
}

}  // namespace
