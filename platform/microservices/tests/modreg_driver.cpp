/*
 * Tests ModuleDriver by wrapping a module that records the calls it receives. The test checks that
 * each call reaches the module, that each answer is written to the driver's journal in call order,
 * and that release() drops the driver's reference. After release, further calls throw
 * std::logic_error, and constructing a driver from a null module throws std::invalid_argument.
 */
#include <modreg_testing/driver.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

/// A module with one entry under "known", recording the calls it gets.
class RecordingModule final : public Orvane::builtin::IBuiltinModule {
 public:
  void initialize() override { calls.push_back("initialize"); }
  void terminate() override { calls.push_back("terminate"); }
  // A null name answers null here instead of being turned into a std::u16string.
  void* lookupEntry(const char16_t* name) override {
    return name && std::u16string(name) == u"known" ? &entry : nullptr;
  }
  void* lookupEntry(const std::string& name) override { return name == "known" ? &entry : nullptr; }

  std::vector<std::string> calls;
  int entry = 0;
};

TEST(ModuleDriver, CallsTheModuleAndJournalsEachAnswer) {
  auto module = std::make_shared<RecordingModule>();
  modreg_testing::ModuleDriver driver(module);
  driver.initialize();
  EXPECT_EQ(driver.lookupEntry(u"known"), &module->entry);
  // The expected journal below shows the non-ASCII character of this name as '?'.
  EXPECT_EQ(driver.lookupEntry(u"unknown\u00e9"), nullptr);
  EXPECT_EQ(driver.lookupEntry(static_cast<const char16_t*>(nullptr)), nullptr);
  EXPECT_EQ(driver.lookupEntry(std::string("known")), &module->entry);
  EXPECT_EQ(driver.lookupEntry(std::string()), nullptr);
  driver.terminate();
  EXPECT_EQ(module->calls, (std::vector<std::string>{"initialize", "terminate"}));
  EXPECT_EQ(driver.journal(), (std::vector<std::string>{
                                  "initialize",
                                  "lookupEntry u\"known\" -> entry",
                                  "lookupEntry u\"unknown?\" -> null",
                                  "lookupEntry u(null) -> null",
                                  "lookupEntry \"known\" -> entry",
                                  "lookupEntry \"\" -> null",
                                  "terminate",
                              }));

  driver.release();
  // Only the test's own pointer remains, so the released driver keeps no copy of the module.
  EXPECT_EQ(module.use_count(), 1);
  EXPECT_THROW(driver.initialize(), std::logic_error);
  EXPECT_THROW(modreg_testing::ModuleDriver(nullptr), std::invalid_argument);
}

}  // namespace
