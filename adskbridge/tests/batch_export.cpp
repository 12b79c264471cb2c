/*
 * Tests the batch export in two parts: reading batch file lines into records, and running a batch
 * against a simulated Inventor host. Each record holds a model path, an XML path and three
 * tolerances. The parsing tests write one line to a scratch drive and set TEMP_FILE_LOC and
 * CAD_CALVORAROOT, which change how fields are read, before checking what ReadBatchFile and the
 * field readers produce. The run fixture swaps in a factory that hands out fake exporters whose
 * outcomes a test queues in order, then restores the previous factory afterwards. The error file
 * each run writes is compared byte for byte, CRLF line ends included.
 */
#include <gtest/gtest.h>
#include <inventor_testing/addin.hpp>
#include <win32_testing/controls.hpp>

#include <memory>

#include "batch_fixture.hpp"
#include "batchexport.h"
#include "inventor2varndefines.h"

namespace {

namespace dispid = inventor::dispid;
using batch_testing::FakeExporter;
using batch_testing::FakeExportRecord;
using batch_testing::FakeOutcome;
using batch_testing::ScopedEnvironment;
using batch_testing::ScratchDrives;
using inventor_testing::AddInHost;
using inventor_testing::Host;

// ---------------------------------------------------------------------------------------------------------------
// Reading the batch file

struct ParseCase {
  // Becomes the test name once every non-alphanumeric character is turned into an underscore, so
  // names in the table must stay distinct after that mapping.
  const char* name;
  // Value for TEMP_FILE_LOC; nullptr leaves the variable unset. When set, the second field is read
  // as the linear tolerance instead of an XML path.
  const char* tempFileLoc;
  // When set, a relative model path is prefixed with this root and a backslash, as in the "model
  // relative to the root" case.
  const char* calvoraRoot;
  const char* line;
  const char* model;
  const char* xml;
  // An absent or unreadable tolerance keeps the defaults 1e-5, 1e-5 and 1e-12.
  double linear;
  double angular;
  double relative;
};

const ParseCase parseCases[] = {
    {"quoted model with a blank", nullptr, nullptr, "\"C:\\my models\\arm.iam\" C:\\out\\arm.xml 1e-6 1e-6 1e-12",
     "C:\\my models\\arm.iam", "C:\\out\\arm.xml", 1e-6, 1e-6, 1e-12},
    {"model only keeps the defaults", nullptr, nullptr, "C:\\m\\arm.iam", "C:\\m\\arm.iam", "", 1e-5, 1e-5, 1e-12},
    {"temp folder: second field is the linear tolerance", "C:\\tmp", nullptr, "C:\\m\\a.iam 0.001 2e-3", "C:\\m\\a.iam",
     "", 0.001, 0.002, 1e-12},
    {"model relative to the root", nullptr, "C:\\root", "sub\\a.iam x.xml", "C:\\root\\sub\\a.iam", "x.xml", 1e-5, 1e-5,
     1e-12},
    {"a bad number keeps every tolerance default", nullptr, nullptr, "a.iam b.xml abc 1 1", "a.iam", "b.xml", 1e-5,
     1e-5, 1e-12},
    {"bad second number keeps the first", nullptr, nullptr, "a.iam b.xml 3 - 1", "a.iam", "b.xml", 3, 1e-5, 1e-12},
    {"blanks and tabs before fields", nullptr, nullptr, " \t a.iam \t\t b.xml  1", "a.iam", "b.xml", 1, 1e-5, 1e-12},
    {"a tab inside a field belongs to it", nullptr, nullptr, "a\tb.iam x.xml", "a\tb.iam", "x.xml", 1e-5, 1e-5, 1e-12},
    {"a quote inside a field starts over", nullptr, nullptr, "ab\"c d\".iam", "c d", ".iam", 1e-5, 1e-5, 1e-12},
    {"unclosed quote runs to the end", nullptr, nullptr, "\"a b", "a b", "", 1e-5, 1e-5, 1e-12},
    {"quoted field followed directly by the next", nullptr, nullptr, "\"a.iam\"b.xml 2", "a.iam", "b.xml", 2, 1e-5,
     1e-12},
    {"number forms", nullptr, nullptr, "a b 7 .5 3e-3", "a", "b", 7, 0.5, 0.003},
    {"text after a leading number is ignored", nullptr, nullptr, "a b 4abc 1e-2x 5", "a", "b", 4, 0.01, 5},
    {"number field cut at 31 characters", nullptr, nullptr, "a b 0.1234567890123456789012345678999999", "a", "b",
     0.123456789012345678901234567899, 1e-5, 1e-12},
    {"blank-only line is a record without model", nullptr, nullptr, "   ", "", "", 1e-5, 1e-5, 1e-12},
    {"empty quoted model", nullptr, nullptr, "\"\" b.xml 1", "", "", 1e-5, 1e-5, 1e-12},
};

class BatchParse : public ::testing::TestWithParam<ParseCase> {};

// A null application is enough here, because reading only fills context.records.
TEST_P(BatchParse, LineBecomesOneRecord) {
  const ParseCase& c = GetParam();
  ScratchDrives drives;
  ScopedEnvironment temp("TEMP_FILE_LOC", c.tempFileLoc);
  ScopedEnvironment root("CAD_CALVORAROOT", c.calvoraRoot);
  drives.write("D:\\jobs\\run.txt", std::string(c.line) + "\n");
  BatchExportContext context(nullptr);
  // ReadBatchFile returns true once the file could be opened, whatever its lines held.
  ASSERT_TRUE(ReadBatchFile(context, "D:\\jobs\\run.txt"));
  ASSERT_EQ(1u, context.records.size());
  const BatchExportRecord& record = *context.records[0];
  EXPECT_EQ(c.model, record.modelFile);
  EXPECT_EQ(c.xml, record.xmlFile);
  EXPECT_DOUBLE_EQ(c.linear, record.linearTolerance);
  EXPECT_DOUBLE_EQ(c.angular, record.angularTolerance);
  EXPECT_DOUBLE_EQ(c.relative, record.relativeTolerance);
}

INSTANTIATE_TEST_SUITE_P(Lines, BatchParse, ::testing::ValuesIn(parseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c) {
                             // The cast to unsigned char keeps std::isalnum defined for characters
                             // with the high bit set.
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

// Lines beginning with '#' and empty lines, including ones holding only a CR, give no record. The
// last line counts even without a line end, and its stray CR does not spoil the number 2.
TEST(BatchFile, CommentsAndEmptyLinesAreSkippedAndAnUnendedLastLineCounts) {
  ScratchDrives drives;
  ScopedEnvironment temp("TEMP_FILE_LOC", nullptr);
  ScopedEnvironment root("CAD_CALVORAROOT", nullptr);
  // CRLF lines as a Windows editor writes them, then a last line without a line end but with a stray CR.
  drives.write("D:\\jobs\\run.txt", "# models\r\n\r\na.iam a.xml\r\n#b.iam b.xml\r\n\nc.iam c.xml 2\r");
  BatchExportContext context(nullptr);
  ASSERT_TRUE(ReadBatchFile(context, "D:\\jobs\\run.txt"));
  ASSERT_EQ(2u, context.records.size());
  EXPECT_EQ("a.iam", context.records[0]->modelFile);
  EXPECT_EQ("a.xml", context.records[0]->xmlFile);
  EXPECT_EQ("c.iam", context.records[1]->modelFile);
  EXPECT_EQ("c.xml", context.records[1]->xmlFile);
  EXPECT_DOUBLE_EQ(2.0, context.records[1]->linearTolerance);
}

// The 700-character line keeps its first 511 characters and drops the rest, so " x.xml" is lost
// and the XML stays empty. The next physical line is still read as its own record rather than as
// the tail of the long one.
TEST(BatchFile, OverlongLineIsCutAndTheNextLineStillRead) {
  ScratchDrives drives;
  ScopedEnvironment temp("TEMP_FILE_LOC", nullptr);
  ScopedEnvironment root("CAD_CALVORAROOT", nullptr);
  const std::string longModel(700, 'm');
  drives.write("D:\\jobs\\run.txt", longModel + " x.xml\nnext.iam next.xml\n");
  BatchExportContext context(nullptr);
  ASSERT_TRUE(ReadBatchFile(context, "D:\\jobs\\run.txt"));
  ASSERT_EQ(2u, context.records.size());
  EXPECT_EQ(std::string(511, 'm'), context.records[0]->modelFile);
  EXPECT_EQ("", context.records[0]->xmlFile);
  EXPECT_EQ("next.iam", context.records[1]->modelFile);
  EXPECT_EQ("next.xml", context.records[1]->xmlFile);
}

TEST(BatchFile, MissingFileGivesNoRecord) {
  ScratchDrives drives;
  BatchExportContext context(nullptr);
  // A file that cannot be opened makes ReadBatchFile return false and adds no record.
  EXPECT_FALSE(ReadBatchFile(context, "D:\\jobs\\none.txt"));
  EXPECT_TRUE(context.records.empty());
}

// ReadToken copies one field into the buffer and moves position past it, treating blanks and an
// embedded NUL as separators. Once the line is used up, it throws the std::string "END".
TEST(BatchFields, TokenEndsAtBlankOrNulAndThrowsAtTheEnd) {
  const std::string line("ab c\0d", 6);
  std::size_t position = 0;
  char buffer[4];
  ReadToken(line, position, buffer, sizeof buffer);
  EXPECT_STREQ("ab", buffer);
  ReadToken(line, position, buffer, sizeof buffer);
  EXPECT_STREQ("c", buffer);
  ReadToken(line, position, buffer, sizeof buffer);
  EXPECT_STREQ("d", buffer);
  // After the last field, position sits exactly at the end of the line, so the next call has
  // nothing left and throws.
  EXPECT_EQ(line.size(), position);
  try {
    ReadToken(line, position, buffer, sizeof buffer);
    FAIL() << "no failure at the end of the line";
  } catch (const std::string& failure) {
    EXPECT_EQ("END", failure);
  }

  const std::string longField("abcdefg h");
  position = 0;
  // A field longer than the buffer keeps sizeof buffer minus one characters and skips the rest of
  // the field, so the next read starts at "h".
  ReadToken(longField, position, buffer, sizeof buffer);
  EXPECT_STREQ("abc", buffer);  // cut at three characters and the terminator
  ReadToken(longField, position, buffer, sizeof buffer);
  EXPECT_STREQ("h", buffer);
}

// ReadString and ReadDouble throw texts that name what went wrong. An empty line throws "END"
// before any field is looked for, while a blank-only line throws the "not found" text of the
// wanted kind.
TEST(BatchFields, EmptyOrUnreadableFieldsThrowTheirTexts) {
  struct Case {
    const char* line;
    bool number;
    const char* failure;
  };
  const Case cases[] = {
      {"   ", false, "String not found"},
      {"   ", true, "Double not found"},
      {"x", true, "Invalid number format"},
      {"", false, "END"},
  };
  for (const Case& c : cases) {
    std::size_t position = 0;
    try {
      if (c.number) {
        ReadDouble(c.line, position);
      } else {
        ReadString(c.line, position);
      }
      // Reached only when the reader returned instead of throwing.
      ADD_FAILURE() << "no failure for '" << c.line << "'";
    } catch (const std::string& failure) {
      EXPECT_EQ(c.failure, failure) << "'" << c.line << "'";
    }
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Running a batch

/// A simulated Inventor with a folder of models, and fake exporters whose ends a test chooses per model.
class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    SetResourceModule(GetAddInModule());
    // Each exporter the code under test asks for gets its own record, which the fixture keeps, and
    // takes the next queued outcome, or Success once the queue is empty. The callback reports how
    // many CloseAll calls have happened so far, which the fake stores when it is destroyed.
    previous_ = SetBatchExporterFactory([this](IDispatch* application, int format) {
      records_.push_back(std::make_unique<FakeExportRecord>());
      const FakeOutcome outcome = outcomes_.empty() ? FakeOutcome::Success : outcomes_.front();
      if (!outcomes_.empty()) outcomes_.erase(outcomes_.begin());
      return std::make_unique<FakeExporter>(application, format, outcome, *records_.back(),
                                            [this] { return long(addIn_.closeAllCalls().size()); });
    });
    // C:\out exists so that output paths there pass the directory check.
    drives_.folder("C:\\out");
  }
  void TearDown() override {
    SetBatchExporterFactory(std::move(previous_));
    // The host must end with no unreleased references and no extra releases, so every COM object
    // the batch took was released exactly once.
    EXPECT_EQ(0, host_.outstandingReferences());
    EXPECT_EQ(0, host_.overReleases());
  }

  /// Runs the batch file with the given text on a fresh context.
  void run(const std::string& batchPath, const std::string& text) {
    drives_.write(batchPath, text);
    BatchExportContext context(&host_.application());
    // The error file is written next to the batch file as its name plus "_error.txt", unless
    // TEMP_FILE_LOC points elsewhere.
    RunBatchExport(context, batchPath);
  }

  ScratchDrives drives_;
  // These members clear the three variables for every test and restore them when the fixture is
  // destroyed.
  ScopedEnvironment temp_{"TEMP_FILE_LOC", nullptr};
  ScopedEnvironment root_{"CAD_CALVORAROOT", nullptr};
  ScopedEnvironment option_{"CADOption", nullptr};
  Host host_;
  // Members are built in declaration order, so host_ exists before addIn_ is bound to it.
  AddInHost addIn_{host_};
  std::vector<FakeOutcome> outcomes_;
  // Owned here so a test can inspect what each exporter did after the exporter itself is gone.
  std::vector<std::unique_ptr<FakeExportRecord>> records_;
  BatchExporterFactory previous_;
};

TEST_F(BatchRun, ErrorFileHoldsOneEntryPerProblemByteForByte) {
  drives_.write("C:\\m\\arm.iam", "");
  drives_.write("C:\\m\\leg.iam", "");
  drives_.write("C:\\m\\bad.iam", "");
  addIn_.failOpening(u"C:\\m\\bad.iam");
  outcomes_ = {FakeOutcome::Success, FakeOutcome::Message, FakeOutcome::FailureText, FakeOutcome::ComError,
               FakeOutcome::Other};
  run("D:\\jobs\\run.txt",
      "   \n"                              // 0: no model
      "C:\\m\\none.iam x.xml\n"            // 1: model missing
      "C:\\m\\arm.iam\n"                   // 2: XML derived, export succeeds
      "C:\\m\\bad.iam C:\\out\\b.xml\n"    // 3: opening fails
      "C:\\m\\leg.iam C:\\out\\l.xml\n"    // 4: message
      "C:\\m\\leg.iam C:\\out\\l.xml\n"    // 5: failure text
      "C:\\m\\leg.iam C:\\out\\l.xml\n"    // 6: raised COM error
      "C:\\m\\leg.iam C:\\out\\l.xml\n");  // 7: anything else
  EXPECT_EQ(
      "Found empty model file at index: 0\r\n"
      "  Skipping this data.\r\n"
      "Model file C:\\m\\none.iam not found.\r\n"
      "Found empty XML file at index: 2\r\n"
      "  Using: C:\\m\\arm.xml\r\n"
      "Opening document C:\\m\\bad.iam failed.\r\n"
      "For data at index: 4\r\n"
      "  Errors occurred: caf\xC3\xA9.\r\n"
      "For data at index: 5\r\n"
      "    get_ComponentDefinition failed.\r\n"
      "For data at index: 6\r\n"
      "  An error occurred while exporting current assembly to the Fyrnis Import XML file.\r\n"
      "For data at index: 7\r\n"
      "  An error occurred while exporting current assembly to the Fyrnis Import XML file.\r\n",
      drives_.read("D:\\jobs\\run_error.txt"));
  // Every record that opened was closed once, with false, and the Application option is back on.
  EXPECT_EQ(std::vector<bool>(5, false), addIn_.closeAllCalls());
  // After the batch, the export switch on the application is set back to true.
  EXPECT_EQ(VARIANT_TRUE, host_.application().value(dispid::Application_ExportSwitch).boolVal);
  ASSERT_EQ(5u, records_.size());
  EXPECT_EQ("C:\\m\\arm.xml", records_[0]->xmlPath);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    EXPECT_TRUE(records_[i]->exported);
    // Exporter i saw i+1 CloseAll calls when destroyed, so each exporter outlives the CloseAll of
    // its own record and dies before the next record closes.
    EXPECT_EQ(long(i + 1), records_[i]->closeAllsAtDestruction) << "exporter " << i << " outlived its CloseAll";
  }
}

TEST_F(BatchRun, ModelOpensWithBothRepresentationsVisibleAndExportsWithItsTolerances) {
  drives_.write("C:\\m\\arm.iam", "");
  run("D:\\jobs\\run.txt", "C:\\m\\arm.iam C:\\out\\arm.xml 1e-6 2e-6 3e-12\n");
  ASSERT_EQ(1u, addIn_.openings().size());
  const inventor_testing::DocumentOpening& opening = addIn_.openings()[0];
  EXPECT_EQ(u"C:\\m\\arm.iam", opening.fullFileName);
  EXPECT_TRUE(opening.visible);
  using Option = std::pair<std::u16string, std::u16string>;
  // The model is opened with these two options in this order, together with the visible flag.
  EXPECT_EQ(
      (std::vector<Option>{{u"LevelOfDetailRepresentation", u"Master"}, {u"DesignViewRepresentation", u"Default"}}),
      opening.options);
  ASSERT_EQ(1u, records_.size());
  EXPECT_EQ("C:\\out\\arm.xml", records_[0]->xmlPath);
  EXPECT_EQ(1e-6, records_[0]->tolerances[0]);
  EXPECT_EQ(2e-6, records_[0]->tolerances[1]);
  EXPECT_EQ(3e-12, records_[0]->tolerances[2]);
  EXPECT_EQ("", drives_.read("D:\\jobs\\run_error.txt"));
}

// Only the exact uppercase "STL" selects format 0. Lowercase, another name, an empty value or an
// unset variable all give 1.
TEST_F(BatchRun, GeometryFormatIsStlOnlyForExactlyStl) {
  drives_.write("C:\\m\\arm.iam", "");
  const struct {
    const char* option;
    int format;
  } cases[] = {{"STL", 0}, {"stl", 1}, {"STEP", 1}, {"", 1}, {nullptr, 1}};
  for (const auto& c : cases) {
    ScopedEnvironment option("CADOption", c.option);
    records_.clear();
    run("D:\\jobs\\run.txt", "C:\\m\\arm.iam C:\\out\\arm.xml\n");
    ASSERT_EQ(1u, records_.size());
    EXPECT_EQ(c.format, records_[0]->geometryFormat) << (c.option ? c.option : "unset");
  }
}

// The match on ".iam" is case-sensitive and uses the last occurrence, even when text follows it.
// So ARM.IAM gets ".xml" appended, and a.iam.bak becomes a.xml.
TEST_F(BatchRun, DerivedXmlCutsAtTheLastExactExtension) {
  const struct {
    const char* model;
    const char* xml;
  } cases[] = {
      {"C:\\m\\arm.iam", "C:\\m\\arm.xml"},
      {"C:\\m\\ARM.IAM", "C:\\m\\ARM.IAM.xml"},
      {"C:\\m.iam\\a.iam.iam", "C:\\m.iam\\a.iam.xml"},
      {"C:\\m\\a.iam.bak", "C:\\m\\a.xml"},
  };
  for (const auto& c : cases) {
    drives_.write(c.model, "");
    records_.clear();
    run("D:\\jobs\\run.txt", std::string(c.model) + "\n");
    ASSERT_EQ(1u, records_.size());
    EXPECT_EQ(c.xml, records_[0]->xmlPath) << c.model;
  }
}

// With the temp folder set, "1e-3" is the linear tolerance and the XML path stays empty. The
// exporter is given the temp folder as its output directory, and the error file goes there instead
// of beside the batch file.
TEST_F(BatchRun, TempFolderTakesTheExportsAndTheErrorFile) {
  ScopedEnvironment temp("TEMP_FILE_LOC", "C:\\tmp");
  drives_.folder("C:\\tmp");
  drives_.write("C:\\m\\arm.iam", "");
  run("D:\\jobs\\run.txt", "C:\\m\\arm.iam 1e-3\nC:\\m\\none.iam\n");
  ASSERT_EQ(1u, records_.size());
  EXPECT_EQ("", records_[0]->xmlPath);
  EXPECT_EQ("C:\\tmp", records_[0]->outputDirectory);
  EXPECT_EQ(1e-3, records_[0]->tolerances[0]);
  EXPECT_EQ("Model file C:\\m\\none.iam not found.\r\n", drives_.read("C:\\tmp\\run_error.txt"));
  EXPECT_FALSE(drives_.exists("D:\\jobs\\run_error.txt"));
}

// A missing output folder is reported under the record's index, and the opened model is still
// closed once.
TEST_F(BatchRun, MissingOutputFolderIsAMessageOfItsRecord) {
  drives_.write("C:\\m\\arm.iam", "");
  run("D:\\jobs\\run.txt", "C:\\m\\arm.iam C:\\nowhere\\arm.xml\n");
  EXPECT_EQ(
      "For data at index: 0\r\n"
      "  Directory C:\\nowhere\\ does not exist.\r\n"
      " Specify an existing directory that has write permission.\r\n",
      drives_.read("D:\\jobs\\run_error.txt"));
  EXPECT_EQ(std::vector<bool>{false}, addIn_.closeAllCalls());
}

TEST_F(BatchRun, FailedDocumentsReadOrCloseAllIsReported) {
  drives_.write("C:\\m\\arm.iam", "");
  const char* batch = "C:\\m\\arm.iam C:\\out\\arm.xml\n";
  // The failed CloseAll is not counted among closeAllCalls, so the exporter saw zero calls when it
  // was destroyed.
  addIn_.documents().fail(dispid::Documents_CloseAll, E_FAIL);
  run("D:\\jobs\\run.txt", batch);
  EXPECT_EQ("CloseAll failed for documentC:\\m\\arm.iam\r\n", drives_.read("D:\\jobs\\run_error.txt"));
  ASSERT_EQ(1u, records_.size());
  EXPECT_EQ(0, records_[0]->closeAllsAtDestruction);

  // records_ is not cleared, so a count still at one shows that no exporter was created once the
  // Documents collection could not be fetched. The error file is rewritten by this run and holds
  // only its message.
  host_.application().fail(dispid::Application_Documents, E_FAIL);
  run("D:\\jobs\\run.txt", batch);
  EXPECT_EQ("get_Documents failed.\r\n", drives_.read("D:\\jobs\\run_error.txt"));
  EXPECT_EQ(1u, records_.size());
}

TEST_F(BatchRun, RealExporterRefusesAPartAndTheBatchGoesOn) {
  // Swaps the fixture's fake factory for the saved previous one, so the batch code asks that
  // factory for its exporters.
  SetBatchExporterFactory(std::move(previous_));
  drives_.write("C:\\m\\p.ipt", "");
  run("D:\\jobs\\run.txt", "C:\\m\\p.ipt C:\\out\\p.xml\nC:\\m\\gone.iam C:\\out\\g.xml\n");
  // Hands the previous factory back into previous_ so that TearDown reinstalls it.
  previous_ = SetBatchExporterFactory(nullptr);
  EXPECT_EQ(
      "For data at index: 0\r\n"
      "  Current model must be an assembly to run this command.\r\n"
      "Model file C:\\m\\gone.iam not found.\r\n",
      drives_.read("D:\\jobs\\run_error.txt"));
  EXPECT_EQ(std::vector<bool>{false}, addIn_.closeAllCalls());
  EXPECT_EQ(VARIANT_TRUE, host_.application().value(dispid::Application_ExportSwitch).boolVal);
}

TEST_F(BatchRun, MissingBatchFileIsNamedInTheErrorFile) {
  drives_.folder("D:\\jobs");
  BatchExportContext context(&host_.application());
  // When the batch file is missing, the error file is still named after it, and no model is
  // opened.
  RunBatchExport(context, "D:\\jobs\\gone.txt");
  EXPECT_EQ("Batch file D:\\jobs\\gone.txt not found.\r\n", drives_.read("D:\\jobs\\gone_error.txt"));
  EXPECT_TRUE(addIn_.openings().empty());
}

TEST_F(BatchRun, ErrorFileThatCannotBeOpenedIsLoggedAndTheBatchStillRuns) {
  ScopedEnvironment temp("TEMP_FILE_LOC", "C:\\tmp");
  // The temp folder is made inaccessible, so the error file cannot be opened there, yet the model
  // line is still processed.
  win32_testing::setPathAccess("C:\\tmp", win32_testing::PathAccess::Missing);
  drives_.write("C:\\m\\arm.iam", "");
  const std::string log = win32_testing::mapPath("C:\\log.txt");
  ScopedEnvironment debug("INVENTOR_DEBUG_FILE", "C:\\log.txt");
  // Closing the debug log before and after the run separates this run's logging and leaves the
  // file complete before it is read.
  CloseDebugLog();
  run("D:\\jobs\\run.txt", "C:\\m\\arm.iam\n");
  CloseDebugLog();
  EXPECT_EQ(1u, addIn_.openings().size());
  const std::string logged = drives_.read("C:\\log.txt");
  // Logged lines carry a source tag followed by a colon ahead of the message text.
  EXPECT_NE(std::string::npos, logged.find("adskbridge/cli_addin/batchexport:")) << logged;
  EXPECT_NE(std::string::npos, logged.find(":   Opening batch error file C:\\tmp\\run_error.txt failed.\r\n"))
      << logged;
}

}  // namespace
