// A whole export of a small robot assembly, compared byte for byte with an
// import XML and an error report written by hand.

#include <inventor/inventor_object_types.h>

#include "golden_robot.hpp"
#include "resource.h"

namespace {

using namespace export_testing;
namespace objecttype = inventor::objecttype;

class GoldenExport : public InventorExportFixture {
 public:
  void Arrange() override {
    buildRobot();
  }

  void buildRobot() { buildGoldenRobot(assembly_, model_); }
};

TEST_F(GoldenExport, StepExportWritesTheHandWrittenXmlAndReport) {
  EXPECT_EQ(completedWithErrors, exportTo(1));
  const std::string xml = writtenXml();
  EXPECT_EQ(fileBytes("golden/robot.xml"), xml);
  EXPECT_EQ(fileBytes("golden/robot_error.txt"), fileBytes(onDisk("C:\\out\\Robot_error.txt")));
  EXPECT_TRUE(wellFormed(xml));
  // One file per part definition, each written once, in millimetres for the part drawn in them.
  ASSERT_EQ(5u, assembly_.translations().size());
  for (const auto& translation : assembly_.translations()) {
    EXPECT_EQ(&assembly_.translator(true), translation.translator);
    EXPECT_EQ(13059, translation.contextKind);
    EXPECT_EQ(0u, translation.options.count(u"Resolution"));
    EXPECT_TRUE(std::filesystem::exists(onDisk(win32_testing::toUtf8(translation.fileName.c_str(),
                                                                     translation.fileName.size()))));
  }
  EXPECT_EQ((std::pair<VARTYPE, LONG>{VT_INT, 5}), assembly_.translations()[0].options.at(u"ExportUnits"));
}

TEST_F(GoldenExport, StlExportDiffersOnlyInItsGeometryFiles) {
  EXPECT_EQ(completedWithErrors, exportTo(0));
  std::string expected = fileBytes("golden/robot.xml");
  for (std::size_t at = expected.find(".STEP\" type=\"STEP\""); at != std::string::npos;
       at = expected.find(".STEP\" type=\"STEP\"", at)) {
    expected.replace(at, 18, ".STL\" type=\"STL\"");
  }
  EXPECT_EQ(expected, writtenXml());
  ASSERT_EQ(5u, assembly_.translations().size());
  for (const auto& translation : assembly_.translations()) {
    EXPECT_EQ(&assembly_.translator(false), translation.translator);
    EXPECT_EQ((std::pair<VARTYPE, LONG>{VT_INT, 1}), translation.options.at(u"Resolution"));
  }
}

}  // namespace
