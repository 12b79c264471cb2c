// Geometry files: their names, the translators' options, one write per file
// and export, and what a failed write leaves.

#include "inventor_export_fixture.hpp"
#include "resource.h"

namespace {

using namespace export_testing;

class GeometryFiles : public InventorExportFixture {
 public:
  // Each case in the loops below calls this again, so it gets a new exporter whose cache holds
  // nothing from the previous case.
  void Arrange() override {
    exporter_ = std::make_unique<ProbeExport>(&host_.application());
    exporter_->SetOutputDirectory(u"C:\\out");
  }
  // The exporter is dropped before the fixture's own teardown, so it goes while the application
  // object it was given still exists.
  void TearDown() override {
    exporter_.reset();
    InventorExportFixture::TearDown();
  }

  // Every part made here shares the path C:\models\x.ipt, so the expected file names can only
  // differ by display name, internal name and format.
  HostObject& part(const char16_t* displayName, const char16_t* internalName = u"abc",
                   LONG length = inventor::units::Centimeter) {
    return assembly_.part(displayName, u"C:\\models\\x.ipt", internalName, length);
  }

  // This reads the application's TransientObjects property each time, so failures set on the
  // returned object stay until clearFailures is called on it.
  HostObject& transientObjects() {
    return *static_cast<HostObject*>(host_.application().value(dispid::Application_TransientObjects).pdispVal);
  }

  // This is null in the test that drives a whole export through exportTo instead.
  std::unique_ptr<ProbeExport> exporter_;
};

TEST_F(GeometryFiles, NamesComeFromDisplayNameAndHashedInternalName) {
  struct Case {
    const char16_t* displayName;
    const char16_t* internalName;
    bool isPart;
    int format;
    const char* name;
  };
  // Characters outside letters, digits and underscore become one underscore each, and the dot
  // before the extension does too. A part with no extension gets _ipt added, but x.ipt.ipt keeps
  // both. The suffix is the hash of the internal name, so an empty name gives 0.
  const Case cases[] = {
      {u"Bracket.ipt", u"abc", true, 1, "Bracket_ipt_17862.STEP"},
      {u"Bracket", u"abc", true, 0, "Bracket_ipt_17862.STL"},
      {u"Shaft.iam", u"abc", false, 1, "Shaft_iam_17862.STEP"},
      {u"a/b,c\\d.ipt", u"abc", true, 1, "a_b_c_d_ipt_17862.STEP"},
      {u"x.ipt.ipt", u"abc", true, 1, "x_ipt_ipt_17862.STEP"},
      {u"a:b*c?\"<>|.ipt", u"abc", true, 1, "a_b_c______ipt_17862.STEP"},
      {u"tab\there.ipt", u"", true, 1, "tab_here_ipt_0.STEP"},
      {u"Bolt_2", u"Bolt_2", true, 0, "Bolt_2_ipt_76eee128.STL"},
  };
  for (const Case& c : cases) {
    HostObject& document = c.isPart ? part(c.displayName, c.internalName)
                                    : assembly_.subAssembly(c.displayName, u"C:\\models\\x.iam", c.internalName);
    EXPECT_EQ(c.name, exporter_->GetGeometryFileName(&document, c.format)) << c.name;
  }
}

// The expected values are hexadecimal. A lone byte 0xE9 read as signed is -23, which as a 32-bit
// value prints as ffffffe9; an unsigned reading would have given e9.
TEST_F(GeometryFiles, NameHashCountsBytesAsSigned) {
  const std::pair<std::string, std::string> cases[] = {{"", "0"}, {"abc", "17862"}, {"\xE9", "ffffffe9"}};
  for (const auto& c : cases) EXPECT_EQ(c.second, ExportBase::NameHash(c.first)) << c.first;
}

TEST_F(GeometryFiles, TranslatorsTakeTheDocumentsLengthUnit) {
  namespace units = inventor::units;
  // Yard, Mile and the value 11276, which has no named unit here, all get 4, the same code as
  // Centimeter.
  const std::pair<LONG, int> cases[] = {{units::Centimeter, 4}, {units::Millimeter, 5}, {units::Meter, 6},
                                        {units::Inch, 2},       {units::Foot, 3},       {units::Micron, 7},
                                        {units::Yard, 4},       {units::Mile, 4},       {11276, 4}};
  for (const auto& c : cases) {
    HostObject& document = part(u"Bracket.ipt", u"abc", c.first);
    EXPECT_EQ(c.second, exporter_->GetExportUnitsCode(&document)) << c.first;
  }
  HostObject& document = part(u"Bracket.ipt");
  // Breaking LengthUnits first and then UnitsOfMeasure itself shows that each read throws its own
  // message.
  host_.unitsOfMeasure(document).fail(dispid::UnitsOfMeasure_LengthUnits, E_FAIL);
  EXPECT_EQ(u"failure:  get_LengthUnits failed.", thrownText([&] { exporter_->GetExportUnitsCode(&document); }));
  document.fail(dispid::Document_UnitsOfMeasure, E_FAIL);
  EXPECT_EQ(u"failure:  get_UnitsOfMeasure failed.", thrownText([&] { exporter_->GetExportUnitsCode(&document); }));
}

TEST_F(GeometryFiles, EachFileIsWrittenOncePerExportWithItsFormatsOptions) {
  HostObject& document = part(u"Bracket.ipt", u"abc", inventor::units::Inch);
  // A document in inches gets ExportUnits 2 in both formats. The second call writes the STL file
  // through the other translator.
  EXPECT_EQ("Bracket_ipt_17862.STEP", exporter_->ExportStepFile(&document));
  EXPECT_EQ("Bracket_ipt_17862.STL", exporter_->ExportStlFile(&document));
  const std::size_t saves = host_.callCount(dispid::TranslatorAddIn_SaveAs);
  host_.clearJournal();
  // A repeated call returns the cached name without looking up the add-ins or saving again, so
  // both counts after clearJournal are zero.
  EXPECT_EQ("Bracket_ipt_17862.STEP", exporter_->ExportStepFile(&document));
  EXPECT_EQ(0u, host_.callCount(dispid::Application_ApplicationAddIns));
  EXPECT_EQ(0u, host_.callCount(dispid::TranslatorAddIn_SaveAs));
  EXPECT_EQ(2u, saves);
  ASSERT_EQ(2u, assembly_.translations().size());
  const inventor_testing::Translation& step = assembly_.translations()[0];
  EXPECT_EQ(&assembly_.translator(true), step.translator);
  EXPECT_EQ(static_cast<IDispatch*>(&document), step.document);
  EXPECT_EQ(13059, step.contextKind);
  // The saved path is the output folder joined with the geometry file name.
  EXPECT_EQ(u"C:\\out\\Bracket_ipt_17862.STEP", step.fileName);
  EXPECT_EQ((std::map<std::u16string, std::pair<VARTYPE, LONG>>{{u"ExportUnits", {VT_INT, 2}}}), step.options);
  const inventor_testing::Translation& stl = assembly_.translations()[1];
  EXPECT_EQ(&assembly_.translator(false), stl.translator);
  // Only STL adds Resolution, here 1, to the option map.
  EXPECT_EQ((std::map<std::u16string, std::pair<VARTYPE, LONG>>{{u"ExportUnits", {VT_INT, 2}},
                                                                 {u"Resolution", {VT_INT, 1}}}),
            stl.options);
  EXPECT_TRUE(std::filesystem::exists(onDisk("C:\\out\\Bracket_ipt_17862.STL")));
}

// Both a SaveAs error and a translator whose CanSave answers false lead to the same log line and
// an empty name. That empty result is cached, so the second call neither looks up add-ins nor
// saves.
TEST_F(GeometryFiles, AFailedWriteIsLoggedCachedAsEmptyAndNotTriedAgain) {
  struct Case {
    const char* name;
    std::function<void(GeometryFiles&)> arrange;
  };
  const Case cases[] = {
      {"write failed", [](GeometryFiles& t) { t.assembly_.translator(true).fail(dispid::TranslatorAddIn_SaveAs, E_FAIL); }},
      {"translator declines",
       [](GeometryFiles& t) {
         t.assembly_.translator(true).member(dispid::TranslatorAddIn_CanSave, inventor_testing::Access::Get,
                                             {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH},
                                             [](const inventor_testing::Arguments&, VARIANT* result) {
                                               result->vt = VT_BOOL;
                                               result->boolVal = VARIANT_FALSE;
                                               return S_OK;
                                             });
       }},
  };
  for (const Case& c : cases) {
    Arrange();
    HostObject& document = part(u"Bracket.ipt");
    c.arrange(*this);
    CloseDebugLog();
    EXPECT_EQ("", exporter_->ExportStepFile(&document)) << c.name;
    EXPECT_EQ(std::vector<std::string>{"  SaveAs failed for: C:\\out\\Bracket_ipt_17862.STEP"}, logMessages()) << c.name;
    host_.clearJournal();
    EXPECT_EQ("", exporter_->ExportStepFile(&document)) << c.name;
    EXPECT_EQ(0u, host_.callCount(dispid::Application_ApplicationAddIns)) << c.name;
    EXPECT_EQ(0u, host_.callCount(dispid::TranslatorAddIn_SaveAs)) << c.name;
    // Failures set on the translator outlast the exporter, so they are cleared before the next
    // case.
    assembly_.translator(true).clearFailures();
  }
}

// Unlike a failed write, each of these throws and leaves nothing in the cache. A removed
// translator and one that refuses IID_TranslatorAddIn give the same message.
TEST_F(GeometryFiles, HostFailuresAreThrownAndNotCached) {
  struct Case {
    std::u16string thrown;
    std::function<void(GeometryFiles&)> arrange;
  };
  const Case cases[] = {
      {u"failure:  get_ApplicationAddIns failed",
       [](GeometryFiles& t) { t.host_.application().fail(dispid::Application_ApplicationAddIns, E_FAIL); }},
      {u"message:Could not find STL translator add-in. Check installed add-ins to make sure STL translator add-in is "
       u"available.",
       [](GeometryFiles& t) { t.assembly_.removeTranslator(true); }},
      {u"message:Could not find STL translator add-in. Check installed add-ins to make sure STL translator add-in is "
       u"available.",
       [](GeometryFiles& t) { t.assembly_.translator(true).refuse(inventor::IID_TranslatorAddIn); }},
      {u"failure:  CreateNameValueMap failed",
       [](GeometryFiles& t) { t.transientObjects().fail(dispid::TransientObjects_CreateNameValueMap, E_FAIL); }},
      {u"failure:  CreateDataMedium failed",
       [](GeometryFiles& t) { t.transientObjects().fail(dispid::TransientObjects_CreateDataMedium, E_FAIL); }},
  };
  for (const Case& c : cases) {
    Arrange();
    HostObject& document = part(u"Bracket.ipt");
    c.arrange(*this);
    EXPECT_EQ(c.thrown, thrownText([&] { exporter_->ExportStepFile(&document); }));
    // Nothing was cached: the next call asks the host again.
    host_.clearJournal();
    // What the second call throws is ignored here; only its new ApplicationAddIns lookup matters.
    thrownText([&] { exporter_->ExportStepFile(&document); });
    EXPECT_EQ(1u, host_.callCount(dispid::Application_ApplicationAddIns));
    host_.application().clearFailures();
    assembly_.translator(true).clearFailures();
    transientObjects().clearFailures();
    // This puts back any translator that a case removed.
    assembly_.restoreTranslators();
  }
}

TEST_F(GeometryFiles, AMissingTranslatorEndsTheExportWithItsMessage) {
  // exportTo makes its own exporter, so the fixture's is not needed.
  exporter_.reset();
  onePartAssembly();
  // translator(false) is the STL translator. With it gone, the STL export stops at the first part:
  // Base's Part element has no GeometryFile, yet Parts and the root element are still closed.
  assembly_.removeTranslator(false);
  EXPECT_EQ(u"message:Could not find STL translator add-in. Check installed add-ins to make sure STL translator "
            u"add-in is available.",
            exportTo(0));
  const std::string xml = writtenXml();
  EXPECT_TRUE(holds(xml, "<Parts>\n<Part name=\"Base.ipt\" uid=\"Base.ipt_base\" version=\"{REVISION-2}\">\n"
                         "<PartFile name=\"Base.ipt\" type=\"Inventor Part\"/>\n</Part>\n</Parts>\n</FyrnisImportXML>\n"));
  EXPECT_TRUE(wellFormed(xml));
}

}  // namespace
