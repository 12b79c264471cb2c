// Geometry files that cannot be made: a failed translation leaves its part
// without a GeometryFile element in the written file while the export goes
// on; failures of the host around the translator are thrown, raised as COM
// errors where the host raises, and never cached.

#include <functional>
#include <memory>

#include "inventor_export_fixture.hpp"

namespace {

using namespace export_testing;
using inventor_testing::Access;
using inventor_testing::Arguments;

class GeometryFileFailures : public InventorExportFixture {
 public:
  HostObject& transientObjects() {
    return *static_cast<HostObject*>(host_.application().value(dispid::Application_TransientObjects).pdispVal);
  }

  /// Makes the translator's boolean query answer false once, and true after that.
  static void declineOnce(HostObject& translator) {
    auto declined = std::make_shared<bool>(false);
    translator.member(dispid::TranslatorAddIn_CanSave, Access::Get, {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH},
                      [declined](const Arguments&, VARIANT* result) {
                        result->vt = VT_BOOL;
                        result->boolVal = *declined ? VARIANT_TRUE : VARIANT_FALSE;
                        *declined = true;
                        return S_OK;
                      });
  }

  /// The revision a document made here carries (its version attribute).
  static std::string revision(const HostObject& document) {
    const std::u16string text = document.text(dispid::Document_RevisionToken);
    return win32_testing::toUtf8(text.c_str(), text.size());
  }

  /// The Parts element of the last export.
  std::string parts() const { return section(writtenXml(), "<Parts>\n", "</Parts>\n"); }
};

TEST_F(GeometryFileFailures, AFailedTranslationLeavesItsPartWithoutGeometryFileAndTheExportGoesOn) {
  struct Case {
    const char* name;
    int format;
    std::function<void(HostObject& translator)> arrange;
  };
  const Case cases[] = {
      {"STEP write failed", 1, [](HostObject& t) { t.fail(dispid::TranslatorAddIn_SaveAs, E_FAIL, 1); }},
      {"STL write failed", 0, [](HostObject& t) { t.fail(dispid::TranslatorAddIn_SaveAs, E_FAIL, 1); }},
      {"STEP translator declines", 1, [](HostObject& t) { declineOnce(t); }},
  };
  for (const Case& c : cases) {
    onePartAssembly();
    HostObject& wheel = assembly_.part(u"Wheel.ipt", u"C:\\models\\Wheel.ipt", u"wheel");
    assembly_.place(nullptr, wheel, u"Wheel:1");
    HostObject& translator = assembly_.translator(c.format == 1);
    c.arrange(translator);
    CloseDebugLog();
    // Parts go in uid order, so Base's translation is the one that fails.
    EXPECT_EQ(u"", exportTo(c.format)) << c.name;
    const std::string type = c.format == 1 ? "STEP" : "STL";
    EXPECT_EQ("<Parts>\n"
              "<Part name=\"Base.ipt\" uid=\"Base.ipt_base\" version=\"" + revision(*part_) + "\">\n"
              "<PartFile name=\"Base.ipt\" type=\"Inventor Part\"/>\n"
              "</Part>\n"
              "<Part name=\"Wheel.ipt\" uid=\"Wheel.ipt_wheel\" version=\"" + revision(wheel) + "\">\n"
              "<PartFile name=\"Wheel.ipt\" type=\"Inventor Part\"/>\n"
              "<GeometryFile name=\"Wheel_ipt_6bdbb5b." + type + "\" type=\"" + type + "\"/>\n"
              "</Part>\n"
              "</Parts>\n",
              parts())
        << c.name;
    EXPECT_TRUE(wellFormed(writtenXml())) << c.name;
    // The folder of the XML path keeps its closing separator, and the file name is joined with one more.
    EXPECT_EQ(std::vector<std::string>{"  SaveAs failed for: C:\\out\\\\Base_ipt_2e06d1." + type}, logMessages())
        << c.name;
    EXPECT_FALSE(std::filesystem::exists(onDisk("C:\\out\\Base_ipt_2e06d1." + type))) << c.name;
    EXPECT_TRUE(std::filesystem::exists(onDisk("C:\\out\\Wheel_ipt_6bdbb5b." + type))) << c.name;
    translator.clearFailures();
  }
}

TEST_F(GeometryFileFailures, HostFailuresAroundTheTranslatorAreThrownOrRaisedAndNotCached) {
  struct Case {
    const char* name;
    std::u16string thrown;
    std::vector<std::string> logged;
    std::function<void(GeometryFileFailures&)> arrange;
  };
  const Case cases[] = {
      {"file name put", u"failure:  put_FileName failed", {"  put_FileName failed"},
       [](GeometryFileFailures& t) {
         t.assembly_.onTransientObjectMade([](HostObject& made) {
           if (made.typeName() == "DataMedium") made.fail(dispid::DataMedium_FileName, E_FAIL);
         });
       }},
      {"transient-objects object missing", u"com:80004003", {},
       [](GeometryFileFailures& t) {
         t.host_.application().property(dispid::Application_TransientObjects, static_cast<HostObject*>(nullptr));
       }},
      {"transient-objects object unreadable", u"com:80004005", {},
       [](GeometryFileFailures& t) { t.host_.application().fail(dispid::Application_TransientObjects, E_FAIL); }},
      {"transient-objects object unreadable for the data medium", u"com:80004005", {},
       [](GeometryFileFailures& t) { t.host_.application().fail(dispid::Application_TransientObjects, E_FAIL, 3); }},
      {"boolean query", u"com:80004005", {},
       [](GeometryFileFailures& t) { t.assembly_.translator(true).fail(dispid::TranslatorAddIn_CanSave, E_FAIL); }},
  };
  for (const Case& c : cases) {
    ProbeExport exporter(&host_.application());
    exporter.SetOutputDirectory(u"C:\\out");
    HostObject& document = assembly_.part(u"Bracket.ipt", u"C:\\models\\x.ipt", u"abc");
    HostObject& transientObjects = this->transientObjects();
    c.arrange(*this);
    CloseDebugLog();
    std::filesystem::remove(ExportFixture::root_ + "/debug.log");
    const std::size_t translations = assembly_.translations().size();
    EXPECT_EQ(c.thrown, thrownOrRaised([&] { exporter.ExportStepFile(&document); })) << c.name;
    EXPECT_EQ(c.logged, logMessages()) << c.name;
    EXPECT_EQ(translations, assembly_.translations().size()) << c.name;
    // Nothing was cached: the next call asks the host again, and with the host mended it writes the file.
    host_.application().clearFailures();
    host_.application().property(dispid::Application_TransientObjects, &transientObjects);
    assembly_.translator(true).clearFailures();
    assembly_.onTransientObjectMade(nullptr);
    host_.clearJournal();
    EXPECT_EQ("Bracket_ipt_17862.STEP", exporter.ExportStepFile(&document)) << c.name;
    EXPECT_EQ(1u, host_.callCount(dispid::TranslatorAddIn_SaveAs)) << c.name;
  }
}

TEST_F(GeometryFileFailures, ARaisedTranslatorFailureEndsTheExportWithEveryElementClosed) {
  onePartAssembly();
  assembly_.translator(true).fail(dispid::TranslatorAddIn_CanSave, E_FAIL);
  EXPECT_EQ(u"com:80004005", exportEnding());
  const std::string xml = writtenXml();
  EXPECT_TRUE(holds(xml, "<PartFile name=\"Base.ipt\" type=\"Inventor Part\"/>\n</Part>\n</Parts>\n"
                         "</FyrnisImportXML>\n"));
  EXPECT_TRUE(wellFormed(xml));
}

}  // namespace
