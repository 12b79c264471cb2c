// A batch field cut at its limit stays cut: what follows in the same field,
// quotes included, is dropped and can never replace what was read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_fixture.hpp"
#include "batchexport.h"

namespace {

using batch_testing::ScopedEnvironment;
using batch_testing::ScratchDrives;

/// Every field of the line, read with a buffer of the size until the line ends.
std::vector<std::string> fields(const std::string& line, std::size_t size) {
  std::vector<std::string> read;
  std::vector<char> buffer(size);
  std::size_t position = 0;
  try {
    for (;;) {
      ReadToken(line, position, buffer.data(), buffer.size());
      read.emplace_back(buffer.data());
    }
  } catch (const std::string& failure) {
    if (failure != "END") read.push_back("<" + failure + ">");
  }
  return read;
}

TEST(BatchFieldLimit, QuoteInTheRestOfAFullFieldStartsNothing) {
  struct Case {
    const char* name;
    std::string line;
    std::size_t size;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"quote well past the limit", "abcdefg\"xy\" h", 4, {"abc", "h"}},
      {"quote right at the limit", "abc\"xy\" h", 4, {"abc", "h"}},
      {"quote one before the limit still starts a quoted part", "ab\"xy\" h", 4, {"xy", "h"}},
      {"quoted part cut at the limit ends at its closing quote", "\"abcdef\"g h", 4, {"abc", "g", "h"}},
      {"dropped quote opens no quoted part across blanks", "abcd\"x y z", 4, {"abc", "y", "z"}},
      {"tab in the dropped part belongs to the field", "abcd\t\"x\" z", 4, {"abc", "z"}},
      {"longest string field", std::string(600, 'm') + "\"evil.iam\" next", 512, {std::string(511, 'm'), "next"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.fields, fields(c.line, c.size)) << c.name;
  }
}

TEST(BatchFieldLimit, NumberFieldFullAtItsLimitKeepsItsDigits) {
  struct Case {
    std::string line;
    double value;
  };
  const Case cases[] = {
      {"1.000000000000000000000000000000000000\"2\"", 1.0},
      {"2." + std::string(28, '0') + "5\"3\" 9", 2.0},  // 31 characters fill the field: the quote is past it
      {"4." + std::string(28, '0') + "\"5\"", 5.0},     // 30 characters: the quote still fits
  };
  for (const Case& c : cases) {
    std::size_t position = 0;
    EXPECT_DOUBLE_EQ(c.value, ReadDouble(c.line, position)) << c.line;
  }
}

TEST(BatchFieldLimit, OverlongToleranceKeepsItsValueAndTheFieldsAfterIt) {
  ScratchDrives drives;
  ScopedEnvironment temp("TEMP_FILE_LOC", nullptr);
  ScopedEnvironment root("CAD_CALVORAROOT", nullptr);
  drives.write("D:\\jobs\\run.txt",
               "C:\\m\\a.iam C:\\out\\a.xml 1." + std::string(36, '0') + "\"2\" 2e-6 3e-12\n");
  BatchExportContext context(nullptr);
  ASSERT_TRUE(ReadBatchFile(context, "D:\\jobs\\run.txt"));
  ASSERT_EQ(1u, context.records.size());
  const BatchExportRecord& record = *context.records[0];
  EXPECT_EQ("C:\\m\\a.iam", record.modelFile);
  EXPECT_EQ("C:\\out\\a.xml", record.xmlFile);
  EXPECT_DOUBLE_EQ(1.0, record.linearTolerance);
  EXPECT_DOUBLE_EQ(2e-6, record.angularTolerance);
  EXPECT_DOUBLE_EQ(3e-12, record.relativeTolerance);
}

}  // namespace
