// The document frame of an export: root element, Created, units, the
// RootAssembly's identity and file, and how an export ends on failure.

#include <comdef.h>

#include "inventor_export_fixture.hpp"

namespace {

using namespace export_testing;
namespace units = inventor::units;

using DocumentFrame = InventorExportFixture;

// Each export must write ModelUnits right after the element ahead of it, then DataUnits, then the
// RootAssembly start tag. ModelUnits names mass before length, and DataUnits stays kilogram and
// centimeter whatever the model uses.
TEST_F(DocumentFrame, RootUnitsAreNamedBeforeTheDataUnits) {
  struct Case {
    LONG length;
    LONG mass;
    const char* modelUnits;
  };
  // Every length unit appears once, and the mass units are spread across the rows. A wrong name
  // for any unit fails its row on the full three-element sequence.
  const Case cases[] = {
      {units::Centimeter, units::Kilogram, "mass=\"kilogram\" length=\"centimeter\""},
      {units::Millimeter, units::Gram, "mass=\"gram\" length=\"millimeter\""},
      {units::Meter, units::Slug, "mass=\"slug\" length=\"meter\""},
      {units::Micron, units::LbMass, "mass=\"lbmass\" length=\"micron\""},
      {units::Inch, units::Ounce, "mass=\"ounce\" length=\"inch\""},
      {units::Foot, units::Kilogram, "mass=\"kilogram\" length=\"foot\""},
      {units::Yard, units::Kilogram, "mass=\"kilogram\" length=\"yard\""},
      {units::Mile, units::Kilogram, "mass=\"kilogram\" length=\"mile\""},
  };
  // One assembly serves every row; each pass only changes the root's units before exporting again.
  onePartAssembly();
  for (const Case& c : cases) {
    host_.unitsOfMeasure(*root_).property(dispid::UnitsOfMeasure_LengthUnits, c.length, true);
    host_.unitsOfMeasure(*root_).property(dispid::UnitsOfMeasure_MassUnits, c.mass, true);
    // ASSERT stops the whole test at the first row whose export returns a text, so later rows
    // never run on a broken export.
    ASSERT_EQ(u"", exportTo()) << c.modelUnits;
    EXPECT_TRUE(holds(writtenXml(), "/>\n<ModelUnits " + std::string(c.modelUnits) +
                                        "/>\n<DataUnits mass=\"kilogram\" length=\"centimeter\"/>\n<RootAssembly "))
        << c.modelUnits;
  }
}

TEST_F(DocumentFrame, ASubDocumentInheritsOnlyExactlyTheRootsUnits) {
  struct Case {
    LONG rootLength;
    LONG partLength;
    LONG partMass;
    const char* partUnits;  // null: no ModelUnits in the Part
  };
  // A Part's ModelUnits are left out only in the centimeter and millimeter rows, where they equal
  // the root's. The micron row writes them even when root and part agree, and a different mass
  // such as gram writes them too.
  const Case cases[] = {
      {units::Centimeter, units::Centimeter, units::Kilogram, nullptr},
      {units::Millimeter, units::Millimeter, units::Kilogram, nullptr},
      {units::Micron, units::Micron, units::Kilogram, "mass=\"kilogram\" length=\"micron\""},
      {units::Micron, units::Millimeter, units::Kilogram, "mass=\"kilogram\" length=\"millimeter\""},
      {units::Yard, units::Centimeter, units::Kilogram, "mass=\"kilogram\" length=\"centimeter\""},
      {units::Mile, units::Yard, units::Kilogram, "mass=\"kilogram\" length=\"yard\""},
      {units::Centimeter, units::Centimeter, units::Gram, "mass=\"gram\" length=\"centimeter\""},
  };
  for (const Case& c : cases) {
    onePartAssembly(c.rootLength, units::Kilogram, c.partLength, c.partMass);
    ASSERT_EQ(u"", exportTo()) << c.partUnits;
    const std::string xml = writtenXml();
    // Searching only from the first Part start tag keeps the root's own ModelUnits from satisfying
    // the check.
    const std::string part = xml.substr(xml.find("<Part "));
    if (c.partUnits) {
      // The units must sit directly between the Part start tag's closing quote and PartFile.
      EXPECT_TRUE(holds(part, "\">\n<ModelUnits " + std::string(c.partUnits) + "/>\n<PartFile ")) << c.partUnits;
    } else {
      EXPECT_TRUE(lacks(part, "<ModelUnits"));
    }
  }
}

TEST_F(DocumentFrame, CreatedNamesUserTimeToolAndHostVersion) {
  onePartAssembly();
  ASSERT_EQ(u"", exportTo());
  // Whole prologue, namespaces and Created line as the fixture's user, clock and host produce
  // them; the ampersand in the user name must come out escaped as &amp;.
  EXPECT_TRUE(holds(writtenXml(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
                                  "<FyrnisImportXML version=\"2.0\" xmlns=\"urn:orvane:Fyrnis:import\" "
                                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                                  "<Created by=\"Ada &amp; Co\" on=\"07/04/26||09:05:03\" "
                                  "using=\"Fyrnis Link Version 7.2\" from=\"Autodesk Inventor 25.0\"/>\n"));
  // Without the version object there is no "from", and no joints either.
  host_.application().fail(dispid::Application_SoftwareVersion, E_FAIL);
  // The clock is set to tm_year 119 and tm_mon 11, which is 1900+119 in December (months count
  // from zero). The "on" attribute must then read 12/31/19||23:59:59, a two-digit year and month
  // first.
  std::tm late = {};
  late.tm_year = 119;
  late.tm_mon = 11;
  late.tm_mday = 31;
  late.tm_hour = 23;
  late.tm_min = 59;
  late.tm_sec = 59;
  win32_testing::setLocalTime(late);
  ASSERT_EQ(u"", exportTo());
  EXPECT_TRUE(holds(writtenXml(), "<Created by=\"Ada &amp; Co\" on=\"12/31/19||23:59:59\" "
                                  "using=\"Fyrnis Link Version 7.2\"/>\n"));
}

// The element after the document's start tag follows the file extension, compared without regard
// to case. With no extension, as with "Base", or an empty name, the document's own kind decides.
TEST_F(DocumentFrame, DocumentFilesByExtensionOrElseByTheDocumentsKind) {
  struct Case {
    bool root;
    std::u16string fullFileName;
    std::string element;
  };
  // A name longer than the C run time's fixed name buffer is written whole.
  const std::string longName(300, 'n');
  const Case cases[] = {
      {true, u"C:\\models\\Robot.iam", "<AssemblyFile name=\"Robot.iam\" type=\"Inventor Assembly\"/>"},
      {true, u"C:\\models\\Robot.IAM", "<AssemblyFile name=\"Robot.IAM\" type=\"Inventor Assembly\"/>"},
      {true, u"C:\\models\\Robot.ipt", "<PartFile name=\"Robot.ipt\" type=\"Inventor Part\"/>"},
      {true, u"C:\\models\\Robot.IPT", "<PartFile name=\"Robot.IPT\" type=\"Inventor Part\"/>"},
      {true, u"C:\\models\\Robot.Iam", "<AssemblyFile name=\"Robot.Iam\" type=\"Inventor Assembly\"/>"},
      {true, u"", "<AssemblyFile name=\"\" type=\"Inventor Assembly\"/>"},
      {false, u"C:\\models\\Base.Ipt", "<PartFile name=\"Base.Ipt\" type=\"Inventor Part\"/>"},
      {false, u"C:\\models\\Base", "<PartFile name=\"Base\" type=\"Inventor Part\"/>"},
      {true, u"C:\\models\\" + std::u16string(longName.begin(), longName.end()) + u".iam",
       "<AssemblyFile name=\"" + longName + ".iam\" type=\"Inventor Assembly\"/>"},
  };
  for (const Case& c : cases) {
    onePartAssembly();
    (c.root ? root_ : part_)->property(dispid::Document_FullFileName, c.fullFileName.c_str(), true);
    ASSERT_EQ(u"", exportTo());
    // The line after the document's start tag.
    const std::string xml = writtenXml();
    // The Part is found by its name attribute, which stays Base.ipt even when its full file name
    // becomes Base.Ipt or Base.
    const std::size_t tag = xml.find(c.root ? "<RootAssembly " : "<Part name=\"Base.ipt\"");
    ASSERT_NE(std::string::npos, tag);
    // Start of the line after the start tag; adding 1 steps past its newline.
    const std::size_t line = xml.find('\n', tag) + 1;
    // Length is the distance to that line's own newline, so only the single element is compared.
    EXPECT_EQ(c.element, xml.substr(line, xml.find('\n', line) - line));
  }
}

// Each row breaks one host read or feeds an unsupported unit value. The export must return that
// text, leave a file whose open elements are all closed, and write no error report.
TEST_F(DocumentFrame, AFailureTextClosesEveryOpenElementAndEndsTheExport) {
  struct Case {
    const char* name;
    std::function<void(DocumentFrame&)> arrange;
    std::u16string thrown;
    bool logged;
  };
  const Case cases[] = {
      {"units object", [](DocumentFrame& t) { t.root_->fail(dispid::Document_UnitsOfMeasure, E_FAIL); },
       u"failure:  get_UnitsOfMeasure failed.", true},
      {"mass unit",
       [](DocumentFrame& t) { t.host_.unitsOfMeasure(*t.root_).fail(dispid::UnitsOfMeasure_MassUnits, E_FAIL); },
       u"failure:  get_MassUnits failed.", true},
      {"length unit",
       [](DocumentFrame& t) { t.host_.unitsOfMeasure(*t.root_).fail(dispid::UnitsOfMeasure_LengthUnits, E_FAIL); },
       u"failure:  get_LengthUnits failed.", true},
      {"unsupported mass unit",
       [](DocumentFrame& t) {
         // A mass unit value that no supported unit matches. Such unit texts are thrown without a
         // debug-log line, hence logged is false.
         t.host_.unitsOfMeasure(*t.root_).property(dispid::UnitsOfMeasure_MassUnits, LONG(11288), true);
       },
       u"failure:Unsupported mass unit type", false},
      {"unsupported length unit in a part",
       [](DocumentFrame& t) {
         t.host_.unitsOfMeasure(*t.part_).property(dispid::UnitsOfMeasure_LengthUnits, LONG(11276), true);
       },
       u"failure:Unsupported length unit type", false},
      {"root definition",
       [](DocumentFrame& t) { t.root_->fail(dispid::AssemblyDocument_ComponentDefinition, E_FAIL); },
       u"failure:  get_ComponentDefinition failed.", true},
      {"root definition, read again for the definitions",
       [](DocumentFrame& t) { t.root_->fail(dispid::AssemblyDocument_ComponentDefinition, E_FAIL, 2); },
       u"failure:  get_ComponentDefinition failed.", true},
      {"occurrences",
       [](DocumentFrame& t) { t.topDefinition().fail(dispid::ComponentDefinition_Occurrences, E_FAIL); },
       u"failure:  get_Occurrences failed.", true},
  };
  for (const Case& c : cases) {
    onePartAssembly();
    c.arrange(*this);
    // EXPECT rather than ASSERT, so a wrong text still lets the file, log and report checks of the
    // same row run.
    EXPECT_EQ(c.thrown, exportTo()) << c.name;
    const std::string xml = writtenXml();
    EXPECT_TRUE(endsWithRoot(xml)) << c.name;
    EXPECT_TRUE(wellFormed(xml)) << c.name << "\n" << xml;
    // Drops the 8-character "failure:" prefix, leaving the message as the debug log would hold it.
    const std::string text = win32_testing::toUtf8(c.thrown.c_str() + 8, c.thrown.size() - 8);
    const std::vector<std::string> messages = logMessages();
    // A failed host read logs its text before throwing it, and an unsupported unit only throws it;
    // the row's logged flag says which applies.
    EXPECT_EQ(c.logged, std::find(messages.begin(), messages.end(), text) != messages.end()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(onDisk("C:\\out\\Robot_error.txt"))) << c.name;
  }
}

// A COM error raised by a read inside the export is not turned into a failure text; it leaves
// Export as a _com_error.
TEST_F(DocumentFrame, AHostErrorRaisedInsideStillClosesTheFile) {
  onePartAssembly();
  placed_->fail(dispid::Occurrence_DefinitionDocumentType, E_FAIL);
  {
    // The block destroys the exporter before the file is read back, so the checks see what it left
    // on disk after the error.
    ProbeExport exporter(&host_.application());
    exporter.SetOutputXmlPath(u"C:\\out\\Robot.xml");
    EXPECT_THROW(exporter.Export(), _com_error);
  }
  const std::string xml = writtenXml();
  EXPECT_TRUE(endsWithRoot(xml));
  EXPECT_TRUE(wellFormed(xml));
}

TEST_F(DocumentFrame, AnXmlFileThatCannotBeOpenedEndsTheExportWithALoggedFailure) {
  onePartAssembly();
  // A directory at the output path makes opening the XML file fail.
  std::filesystem::create_directories(onDisk("C:\\out\\Robot.xml"));
  EXPECT_EQ(u"failure:Could not open the import XML file C:\\out\\Robot.xml.", exportTo());
  // The same text, without its "failure:" prefix, is the last debug-log line.
  EXPECT_EQ("Could not open the import XML file C:\\out\\Robot.xml.", logMessages().back());
}

TEST_F(DocumentFrame, ADocumentThatIsNotAnAssemblyLeavesNoFile) {
  // The active document is a part, so the export stops with a message before opening any output.
  host_.setActiveDocument(&model_.partDocument(u"Base.ipt", u"C:\\models\\Base.ipt"));
  EXPECT_EQ(u"message:Current model must be an assembly to run this command.", exportTo());
  EXPECT_FALSE(std::filesystem::exists(onDisk("C:\\out\\Robot.xml")));
}

}  // namespace
