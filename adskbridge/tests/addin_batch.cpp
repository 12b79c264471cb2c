// The add-in started in batch mode. The batch file named at activation stays
// for the life of the process, so these tests live in a program of their own.
#include <gtest/gtest.h>

#include "addin_fixture.hpp"
#include "batch_fixture.hpp"
#include "batchexport.h"

namespace {

namespace dispid = inventor::dispid;
using addin_testing::AddInTest;
using batch_testing::ScopedEnvironment;
using batch_testing::ScratchDrives;

class BatchMode : public AddInTest {
 protected:
  void SetUp() override {
    AddInTest::SetUp();
    addIn_.options().property(dispid::Options_BatchOption, LONG(12), true);
    drives_.write("D:\\jobs\\run.txt", "C:\\m\\gone.iam C:\\out\\gone.xml\n");
  }

  ScratchDrives drives_;
  ScopedEnvironment batch_{"INVENTOR2VARN_BATCH_MODE", "D:\\jobs\\run.txt"};
  ScopedEnvironment temp_{"TEMP_FILE_LOC", nullptr};
  ScopedEnvironment root_{"CAD_CALVORAROOT", nullptr};
};

TEST_F(BatchMode, OptionHeldAtItsBatchValueWhileActive) {
  ASSERT_EQ(S_OK, activate(true));
  EXPECT_EQ("D:\\jobs\\run.txt", GetBatchFilePath());
  EXPECT_EQ(70916, addIn_.options().value(dispid::Options_BatchOption).lVal);
  EXPECT_EQ(S_OK, server_->Deactivate());
  EXPECT_EQ(12, addIn_.options().value(dispid::Options_BatchOption).lVal);
}

TEST_F(BatchMode, ReadyEventRunsTheBatchOnlyOnceInventorIsReadyThenClosesInventor) {
  ASSERT_EQ(S_OK, activate(true));
  addIn_.setReady(false);
  EXPECT_EQ(std::vector<HRESULT>{S_OK}, addIn_.fireReady());
  EXPECT_FALSE(drives_.exists("D:\\jobs\\run_error.txt"));
  EXPECT_EQ(0u, host_.callCount(dispid::Application_Close));
  EXPECT_EQ(VARIANT_TRUE, host_.application().value(dispid::Application_BatchRunSwitch).boolVal);

  // A line written before the run shows that the run closes the debug log.
  INVENTOR_DEBUG_LOG("before the batch");
  addIn_.setReady(true);
  host_.clearJournal();
  EXPECT_EQ(std::vector<HRESULT>{S_OK}, addIn_.fireReady());
  EXPECT_EQ(VARIANT_FALSE, host_.application().value(dispid::Application_BatchRunSwitch).boolVal);
  EXPECT_EQ("Model file C:\\m\\gone.iam not found.\r\n", drives_.read("D:\\jobs\\run_error.txt"));
  EXPECT_EQ(1u, host_.callCount(dispid::Application_Close));
  ASSERT_FALSE(host_.journal().empty());
  EXPECT_EQ(dispid::Application_Close, host_.journal().back().id);
  EXPECT_EQ(WORD(DISPATCH_METHOD), host_.journal().back().flags);
  EXPECT_EQ(0u, host_.journal().back().argumentCount);
  INVENTOR_DEBUG_LOG("after the batch");
  const std::vector<addin_testing::LogLine> lines = logLines();
  ASSERT_EQ(1u, lines.size());  // the log was truncated when it reopened
  EXPECT_EQ("after the batch", lines[0].message);

  // Every later ready event runs the batch again.
  drives_.write("D:\\jobs\\run.txt", "\n");
  EXPECT_EQ(std::vector<HRESULT>{S_OK}, addIn_.fireReady());
  EXPECT_EQ("", drives_.read("D:\\jobs\\run_error.txt"));
  EXPECT_EQ(2u, host_.callCount(dispid::Application_Close));
}

TEST_F(BatchMode, FailedOptionsReadLeavesTheOptionAlone) {
  host_.application().fail(dispid::Application_Options, E_FAIL);
  ASSERT_EQ(S_OK, activate(true));
  EXPECT_EQ(12, addIn_.options().value(dispid::Options_BatchOption).lVal);
  EXPECT_EQ(S_OK, server_->Deactivate());
  host_.application().clearFailures();
  EXPECT_EQ(12, addIn_.options().value(dispid::Options_BatchOption).lVal);
}

}  // namespace
