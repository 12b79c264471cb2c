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

/// What an export to C:\out\Robot.xml ends with when it wrote an error report beside the file.
inline const std::u16string completedWithErrors =
    u"message:Errors occurred while translating one or more assembly constraints / joints.\n The Fyrnis Import XML "
    u"file has been saved as: C:\\out\\Robot.xml.\n The Fyrnis model that you generate from this XML file is valid "
    u"but may not reflect the original assembly.\n The errors have been written to the file: "
    u"C:\\out\\Robot_error.txt.";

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
    Arrange();
  }

  /// Builds what each case of a test starts from; a table of cases calls it again per case.
  virtual void Arrange() {}

  /// Runs an export to the path in the geometry format; whatever ends it is thrown on.
  void runExport(int format, const char16_t* xmlPath) {
    ProbeExport exporter(&host_.application());
    exporter.SetOutputXmlPath(xmlPath);
    exporter.SetGeometryFormat(format);
    exporter.Export();
  }

  /// Runs an export to C:\out\Robot.xml; what it threw, as thrownText gives it.
  std::u16string exportTo(int format = 1, const char16_t* xmlPath = u"C:\\out\\Robot.xml") {
    return thrownText([&] { runExport(format, xmlPath); });
  }

  /// Runs an export to C:\out\Robot.xml; what ended it, also a COM error, as thrownOrRaised gives it.
  std::u16string exportEnding(int format = 1) {
    return thrownOrRaised([&] { runExport(format, u"C:\\out\\Robot.xml"); });
  }

  std::string writtenXml() const { return fileBytes(onDisk("C:\\out\\Robot.xml")); }

  /// The error report of the last export; "" when none was written.
  std::string report() const { return fileBytes(onDisk("C:\\out\\Robot_error.txt")); }

  /// Removes the error report, so the next case of a table starts without one.
  void forgetReport() { std::filesystem::remove(onDisk("C:\\out\\Robot_error.txt")); }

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

  /// A root assembly with one part placed at the top.
  void onePartAssembly(LONG rootLength = inventor::units::Centimeter, LONG rootMass = inventor::units::Kilogram,
                       LONG partLength = inventor::units::Centimeter, LONG partMass = inventor::units::Kilogram) {
    root_ = &assembly_.root(u"Robot.iam", u"C:\\models\\Robot.iam", u"robot", rootLength, rootMass);
    part_ = &assembly_.part(u"Base.ipt", u"C:\\models\\Base.ipt", u"base", partLength, partMass);
    placed_ = &assembly_.place(nullptr, *part_, u"Base:1");
  }

  HostObject& topDefinition() { return assembly_.definition(*root_); }

  Assembly assembly_{model_};
  HostObject* root_ = nullptr;
  HostObject* part_ = nullptr;
  HostObject* placed_ = nullptr;
};

/// Base:1 at the origin and Base:2, of the same part, moved 10 along x: two occurrences to relate, the second in a
/// frame that is not the assembly's.
class TwoOccurrencesFixture : public InventorExportFixture {
 public:
  void Arrange() override {
    onePartAssembly();
    Placement moved;
    moved.transformation = at(10, 0, 0);
    other_ = &assembly_.place(nullptr, *part_, u"Base:2", moved);
  }

  HostObject* other_ = nullptr;
};

/// Passes when the text holds the piece; shows the text when not.
inline ::testing::AssertionResult holds(const std::string& text, const std::string& piece) {
  if (text.find(piece) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "missing:\n" << piece << "\nin:\n" << text;
}

/// Passes when the text does not hold the piece.
inline ::testing::AssertionResult lacks(const std::string& text, const std::string& piece) {
  if (text.find(piece) == std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "unexpected:\n" << piece << "\nin:\n" << text;
}

/// The text from the first start through the end that follows it, both included; "" when either is missing.
inline std::string section(const std::string& text, const std::string& start, const std::string& end) {
  const std::size_t from = text.find(start);
  const std::size_t to = from == std::string::npos ? std::string::npos : text.find(end, from);
  return to == std::string::npos ? std::string() : text.substr(from, to + end.size() - from);
}

/// True when the file was closed by the root's end tag.
inline bool endsWithRoot(const std::string& xml) {
  const std::string end = "</FyrnisImportXML>\n";
  return xml.size() >= end.size() && xml.compare(xml.size() - end.size(), end.size(), end) == 0;
}

}  // namespace export_testing
