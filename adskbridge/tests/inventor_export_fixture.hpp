#pragma once
// What the tests of whole exports share: an assembly builder on the simulated
// Inventor, a fixed clock and user, the files an export leaves, and a check
// that a file is well-formed XML.

#include <inventor_testing/assembly.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <ctime>

#include "export_fixture.hpp"

namespace export_testing {

using inventor_testing::Assembly;
using inventor_testing::JointEnd;
using inventor_testing::Placement;
using inventor_testing::StyleValues;

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// True when the text parses as well-formed XML with namespaces.
inline bool wellFormed(const std::string& text) {
  xercesc::XMLPlatformUtils::Initialize();
  bool ok = false;
  {
    xercesc::XercesDOMParser parser;
    parser.setDoNamespaces(true);
    parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
    xercesc::HandlerBase errors;
    parser.setErrorHandler(&errors);
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "export");
    try {
      parser.parse(source);
      ok = parser.getErrorCount() == 0;
    } catch (...) {
      ok = false;
    }
  }
  xercesc::XMLPlatformUtils::Terminate();
  return ok;
}

class InventorExportFixture : public ExportFixture {
 public:
  void SetUp() override {
    ExportFixture::SetUp();
    std::tm local = {};
    local.tm_year = 126;
    local.tm_mon = 6;
    local.tm_mday = 4;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 3;
    win32_testing::setLocalTime(local);
    assembly_.setUser(u"Ada & Co");
  }

  /// Runs an export to C:\out\Robot.xml; what it threw, as thrownText gives it.
  std::u16string exportTo(int format = 1, const char16_t* xmlPath = u"C:\\out\\Robot.xml") {
    ProbeExport exporter(&host_.application());
    exporter.SetOutputXmlPath(xmlPath);
    exporter.SetGeometryFormat(format);
    return thrownText([&] { exporter.Export(); });
  }

  std::string writtenXml() const { return fileBytes(onDisk("C:\\out\\Robot.xml")); }

  /// A plane face at a point with a normal.
  HostObject& planeFace(const Xyz& at, const Xyz& normal) {
    return model_.face(inventor::surfacetype::Plane, &model_.plane(at, normal));
  }

  /// A translation.
  static Cells at(double x, double y, double z) {
    Cells cells = inventor_testing::identityCells();
    cells[3] = x;
    cells[7] = y;
    cells[11] = z;
    return cells;
  }

  Assembly assembly_{model_};
};

}  // namespace export_testing
