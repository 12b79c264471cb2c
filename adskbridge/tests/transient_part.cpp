// Transient part documents: an occurrence's bodies moved into a part
// document of their own, named after the occurrence.

#include "export_fixture.hpp"

#include <comdef.h>

#include <functional>

namespace {

using namespace export_testing;

/// An export into C:\out of a part occurrence Bolt:2 placed by a rotation and a translation.
class TransientPart : public ExportFixture {
 public:
  // Every test starts from Car.iam as the active assembly and one source part, Bolt.ipt, in inches
  // and grams with density 7.85; the made documents are checked against these three values, so
  // changing one here means changing those expectations too.
  void SetUp() override {
    ExportFixture::SetUp();
    model_.activeAssembly(u"Car.iam", u"C:\\models\\Car.iam");
    part_ = &model_.partDocument(u"Bolt.ipt", u"C:\\models\\Bolt.ipt", inventor::units::Inch, inventor::units::Gram,
                                 7.85);
    // One placement matrix and two bodies are shared by every occurrence the fixture makes; the
    // transform test reads this matrix's cells back to check the inverse.
    placement_ = &model_.matrix(inventor_testing::rotationZCells(0.5, {1, 2, 3}));
    bodies_ = {&model_.body(), &model_.body()};
  }

  // Makes a new occurrence on each call from placement_ and bodies_ as they stand at that moment,
  // so a test that changes bodies_ must do so before calling this.
  HostObject& occurrence(const std::u16string& name) { return model_.occurrence(name, placement_, bodies_); }

  /// Runs CreateTransientPart on a fresh exporter; the exporter keeps the made document as the instance tree does.
  HRESULT create(ProbeExport& exporter, HostObject& occurrence, CComPtr<IDispatch>& document,
                 CComPtr<IDispatch>& definition) {
    // The source document and definition are always those of part_, whatever occurrence is passed.
    return exporter.CreateTransientPart(&occurrence, part_, &model_.componentDefinition(*part_), &document,
                                        &definition);
  }

  /// True for the document Documents.Add has just made (not for the source part).
  bool justAdded(const HostObject& made) const {
    // Failure arms run once with the source part and again with the made document, so arms meant
    // only for the made document use this to skip the first run; the emptiness check keeps back()
    // from being read before Add has made anything.
    return !model_.addedDocuments().empty() && &made == model_.addedDocuments().back();
  }

  // Set in SetUp from objects handed out by model_; null before SetUp runs.
  HostObject* part_ = nullptr;
  HostObject* placement_ = nullptr;
  std::vector<HostObject*> bodies_;
};

TEST_F(TransientPart, BoltTwoBecomesAPartNamedBolt_2HoldingItsBodiesInThePartsFrame) {
  HostObject& bolt = occurrence(u"Bolt:2");
  // Captured before the export, so the expected transpose and translation come from the placement
  // as given.
  const Cells placed = model_.cells(*placement_);
  {
    ProbeExport exporter(&host_.application());
    exporter.SetOutputDirectory(u"C:\\out");
    exporter.InitFromActiveDocument();
    // Cleared after Init so the journal holds only the calls CreateTransientPart makes, which is
    // where the expected order below begins.
    host_.clearJournal();
    CComPtr<IDispatch> document;
    CComPtr<IDispatch> definition;
    ASSERT_EQ(S_OK, create(exporter, bolt, document, definition));
    ASSERT_EQ(1u, model_.addedDocuments().size());
    HostObject& made = *model_.addedDocuments()[0];
    EXPECT_EQ(static_cast<IDispatch*>(&made), document.p);
    EXPECT_EQ(static_cast<IDispatch*>(&model_.componentDefinition(made)), definition.p);

    EXPECT_EQ(u"Bolt_2", made.text(dispid::Document_DisplayName));
    EXPECT_EQ(u"C:\\out\\Bolt_2.ipt", made.text(dispid::Document_FullFileName));
    EXPECT_EQ(u"Bolt_2", made.text(dispid::Document_InternalName));
    EXPECT_EQ(u"010203", made.text(dispid::Document_RevisionToken));  // the occurrence's key as text
    EXPECT_EQ(inventor::units::Inch, host_.unitsOfMeasure(made).value(dispid::UnitsOfMeasure_LengthUnits).lVal);
    EXPECT_EQ(inventor::units::Gram, host_.unitsOfMeasure(made).value(dispid::UnitsOfMeasure_MassUnits).lVal);
    EXPECT_EQ(7.85, model_.material(model_.componentDefinition(made)).value(dispid::Material_Density).dblVal);

    // Each body enters once, moved by the inverse of the occurrence's placement.
    ASSERT_EQ(2u, model_.baseFeatureAdds().size());
    // The inverse of a rigid placement [R | t] is [Rᵀ | -Rᵀt]; cells are row-major with four per
    // row, so (row, col) sits at row * 4 + col. For a pure shift by (1, 2, 3) with no rotation,
    // the added matrix would end in (-1, -2, -3).
    for (std::size_t i = 0; i < 2; ++i) {
      const inventor_testing::BaseFeatureAdd& added = model_.baseFeatureAdds()[i];
      EXPECT_EQ(&model_.baseFeatures(model_.componentDefinition(made)), added.features);
      EXPECT_EQ(static_cast<IDispatch*>(bodies_[i]), added.body);
      for (int row = 0; row < 3; ++row) {
        double t = 0;
        // t is entry row of Rᵀt, built from the added matrix's own rotation part, whose equality
        // to Rᵀ is checked just after.
        for (int k = 0; k < 3; ++k) t += added.matrix[std::size_t(row * 4 + k)] * placed[std::size_t(k * 4 + 3)];
        EXPECT_NEAR(-t, added.matrix[std::size_t(row * 4 + 3)], 1e-12);
        for (int col = 0; col < 3; ++col) {
          EXPECT_NEAR(placed[std::size_t(col * 4 + row)], added.matrix[std::size_t(row * 4 + col)], 1e-12);
        }
      }
    }

    // The steps in their order, as the host saw them.
    const std::vector<std::pair<std::string, DISPID>> expected = {
        {"Application", dispid::Application_Documents},
        {"Documents", dispid::Documents_Add},
        {"PartDocument", dispid::PartDocument_ComponentDefinition},
        {"PartDocument", dispid::Document_UnitsOfMeasure},
        {"UnitsOfMeasure", dispid::UnitsOfMeasure_MassUnits},
        {"UnitsOfMeasure", dispid::UnitsOfMeasure_LengthUnits},
        {"PartDocument", dispid::Document_UnitsOfMeasure},
        {"UnitsOfMeasure", dispid::UnitsOfMeasure_MassUnits},
        {"UnitsOfMeasure", dispid::UnitsOfMeasure_LengthUnits},
        {"PartComponentDefinition", dispid::PartComponentDefinition_Material},
        {"PartComponentDefinition", dispid::PartComponentDefinition_Material},
        {"Material", dispid::Material_Density},
        {"Material", dispid::Material_Density},
        {"ComponentOccurrence", dispid::Occurrence_Name},
        {"ComponentOccurrence", dispid::Occurrence_GetReferenceKey},
        {"ReferenceKeyManager", dispid::KeyManager_KeyToText},
        {"PartDocument", dispid::Document_PutInternalNameAndRevisionId},
        {"PartDocument", dispid::Document_FullFileName},
        {"PartDocument", dispid::Document_DisplayName},
        {"PartComponentDefinition", dispid::PartComponentDefinition_Features},
        {"Features", dispid::Features_NonParametricBasicFeatures},
        {"ComponentOccurrence", dispid::Occurrence_Transformation},
        {"Matrix", dispid::Matrix_Invert},
        {"ComponentOccurrence", dispid::Occurrence_SurfaceBodies},
        {"SurfaceBodies", dispid::Collection_Count},
        {"SurfaceBodies", dispid::Collection_Item},
        {"NonParametricBaseFeatures", dispid::NonParametricBasicFeatures_Add},
        {"SurfaceBodies", dispid::Collection_Item},
        {"NonParametricBaseFeatures", dispid::NonParametricBasicFeatures_Add},
    };
    // Entries keep only the object's type name and member id, so a read and a write of one member
    // look alike; that is why the units, material and density pairs appear twice, once for each
    // side of the copy.
    std::vector<std::pair<std::string, DISPID>> seen;
    for (const auto& call : host_.journal()) seen.emplace_back(call.object->typeName(), call.id);
    EXPECT_EQ(expected, seen);
    // Entry 1 is Documents.Add; its three arguments must reach the host as a 4-byte integer, a
    // string and a boolean.
    const auto& add = host_.journal()[1];
    EXPECT_EQ(VT_I4, add.types[0]);
    EXPECT_EQ(VT_BSTR, add.types[1]);
    EXPECT_EQ(VT_BOOL, add.types[2]);
  }
  // Checked after the exporter's scope has closed, so anything it logs while being destroyed also
  // counts against a clean run.
  EXPECT_TRUE(logLines().empty());
}

TEST_F(TransientPart, WithoutAReferenceKeyTheRevisionComesFromThePartAndNoBodiesAddNothing) {
  // Cleared before the occurrence is made, since occurrence() takes the body list as it stands.
  bodies_.clear();
  HostObject& bolt = occurrence(u"Bolt:1");
  // Without a reference key the made document takes the source part's revision token, as checked
  // below, and the export still succeeds.
  bolt.fail(dispid::Occurrence_GetReferenceKey, E_FAIL);
  ProbeExport exporter(&host_.application());
  exporter.InitFromActiveDocument();
  CComPtr<IDispatch> document;
  CComPtr<IDispatch> definition;
  EXPECT_EQ(S_OK, create(exporter, bolt, document, definition));
  EXPECT_EQ(part_->text(dispid::Document_RevisionToken),
            model_.addedDocuments()[0]->text(dispid::Document_RevisionToken));
  EXPECT_TRUE(model_.baseFeatureAdds().empty());
}

TEST_F(TransientPart, EachFailingStepIsLoggedAndNoDocumentIsLeftOpen) {
  using Arm = std::function<void(TransientPart&, HostObject& made, HostObject& bolt)>;
  struct Case {
    const char* name;
    Arm arm;
    HRESULT result;  // when nothing is thrown
    // Text of the failure expected to be thrown, or null; it is compared with a "failure:" prefix,
    // and the same text is expected as the last log line.
    const char* thrown;
    std::vector<std::string> logged;  // the last lines of the log
    bool handed;                      // the caller receives the made document, and closes it
  };
  const Case cases[] = {
      {"documents", [](TransientPart& t, HostObject&, HostObject&) {
         // A count as third argument makes only that numbered call fail, so later calls on the
         // same object work; the "second body" case uses 2 to let the first body through.
         t.host_.application().fail(dispid::Application_Documents, E_FAIL, 1);
       }, E_FAIL, nullptr, {"  get_Documents failed"}, false},
      {"add", [](TransientPart& t, HostObject&, HostObject&) {
         t.model_.documents().fail(dispid::Documents_Add, E_FAIL, 1);
       }, E_FAIL, nullptr, {"  Add failed"}, false},
      {"not a part", [](TransientPart&, HostObject& made, HostObject&) { made.refuse(inventor::IID_PartDocument); },
       E_POINTER, nullptr, {"  get_ComponentDefinition failed"}, false},
      {"definition", [](TransientPart&, HostObject& made, HostObject&) {
         // A returned failure after Add hands the made document to the caller to close; in the
         // thrown cases below no document reaches the caller and the made document must end up
         // closed.
         made.fail(dispid::PartDocument_ComponentDefinition, E_FAIL);
       }, E_FAIL, nullptr, {"  get_ComponentDefinition failed"}, true},
      {"source units", [](TransientPart& t, HostObject&, HostObject&) {
         // Count 1 fails only the first UnitsOfMeasure call on the source; the failure is logged
         // by the inner step and again by CopyUnitsOfMeasure, and returned rather than thrown.
         t.part_->fail(dispid::Document_UnitsOfMeasure, E_FAIL, 1);
       }, E_FAIL, nullptr, {"  get_UnitsOfMeasure failed.", "  CopyUnitsOfMeasure failed"}, true},
      {"mass unit", [](TransientPart& t, HostObject&, HostObject&) {
         // Failures of the mass units, the density and the inversion are thrown, not returned; hr
         // stays S_OK because the assignment inside the lambda never runs.
         t.host_.unitsOfMeasure(*t.part_).fail(dispid::UnitsOfMeasure_MassUnits, E_FAIL, 1);
       }, S_OK, "  get_MassUnits failed.", {"  get_MassUnits failed."}, false},
      {"density", [](TransientPart& t, HostObject&, HostObject&) {
         t.model_.material(t.model_.componentDefinition(*t.part_)).fail(dispid::Material_Density, E_FAIL, 1);
       }, S_OK, "  get_Density failed.", {"  get_Density failed."}, false},
      {"names", [](TransientPart&, HostObject& made, HostObject&) {
         made.fail(dispid::Document_PutInternalNameAndRevisionId, E_FAIL);
       }, E_FAIL, nullptr, {"  PutInternalNameAndRevisionId failed"}, true},
      {"features", [](TransientPart& t, HostObject& made, HostObject&) {
         // Returns on the first run, where made is the source part, so only the made document's
         // definition fails.
         if (!t.justAdded(made)) return;
         t.model_.componentDefinition(made).fail(dispid::PartComponentDefinition_Features, E_FAIL);
       }, E_FAIL, nullptr, {"  get_Features failed"}, true},
      {"base features", [](TransientPart& t, HostObject& made, HostObject&) {
         if (!t.justAdded(made)) return;
         HostObject& definition = t.model_.componentDefinition(made);
         t.model_.features(definition).fail(dispid::Features_NonParametricBasicFeatures, E_FAIL);
       }, E_FAIL, nullptr, {"  get_NonParametricBasicFeatures failed"}, true},
      {"transformation", [](TransientPart&, HostObject&, HostObject& bolt) {
         bolt.fail(dispid::Occurrence_Transformation, E_FAIL);
       }, E_FAIL, nullptr, {"  get_Transformation failed"}, true},
      {"invert", [](TransientPart& t, HostObject&, HostObject&) {
         // Armed through failCopies on the placement, so the failure reaches the matrices made
         // from it, including the one the exporter inverts.
         t.model_.failCopies(*t.placement_, dispid::Matrix_Invert, E_FAIL);
       }, S_OK, "  Invert failed.", {"  Invert failed."}, false},
      {"bodies", [](TransientPart&, HostObject&, HostObject& bolt) {
         bolt.fail(dispid::Occurrence_SurfaceBodies, E_FAIL);
       }, E_FAIL, nullptr, {"  get_SurfaceBodies failed"}, true},
      {"second body", [](TransientPart&, HostObject&, HostObject& bolt) {
         // The occurrence's body collection is reached through its SurfaceBodies value; count 2
         // fails the second Item, so one body is added before the failure.
         static_cast<HostObject*>(bolt.value(dispid::Occurrence_SurfaceBodies).pdispVal)
             ->fail(dispid::Collection_Item, E_FAIL, 2);
       }, E_FAIL, nullptr, {"  get_Item failed"}, true},
      {"add body", [](TransientPart& t, HostObject& made, HostObject&) {
         if (!t.justAdded(made)) return;
         HostObject& definition = t.model_.componentDefinition(made);
         t.model_.baseFeatures(definition).fail(dispid::NonParametricBasicFeatures_Add, E_FAIL);
       }, E_FAIL, nullptr, {"  Add failed"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh occurrence per case, so failures armed on bolt never carry over.
    HostObject& bolt = occurrence(u"Bolt:2");
    HostObject* made = nullptr;
    // Failures of the source are armed now; those of the made document once Add has made it.
    c.arm(*this, *part_, bolt);
    // The hook records the made document and arms it as soon as Add makes it, before the
    // exporter's next call reaches it.
    model_.onDocumentAdded([&](HostObject& added) {
      made = &added;
      c.arm(*this, added, bolt);
    });
    CComPtr<IDispatch> document;
    CComPtr<IDispatch> definition;
    HRESULT hr = S_OK;
    {
      ProbeExport exporter(&host_.application());
      exporter.InitFromActiveDocument();
      // The exporter lives only inside this block, so whatever it closes or logs on destruction is
      // in place before the checks below.
      const std::u16string thrown = thrownText([&] { hr = create(exporter, bolt, document, definition); });
      EXPECT_EQ(c.thrown ? u"failure:" + win32_testing::toUtf16(c.thrown) : u"", thrown);
    }
    EXPECT_EQ(c.result, hr);
    const std::vector<std::string> messages = logMessages();
    // Only the tail of the log is compared, since earlier cases and Init add lines before it.
    ASSERT_GE(messages.size(), c.logged.size());
    EXPECT_EQ(c.logged, std::vector<std::string>(messages.end() - std::ptrdiff_t(c.logged.size()), messages.end()));
    // handed must agree three ways: the caller got a document, the made document is still open,
    // and otherwise the definition out-parameter stayed null.
    EXPECT_EQ(c.handed, document.p != nullptr);
    if (made) {
      EXPECT_EQ(c.handed, model_.isOpen(*made));
    }
    if (!c.handed) {
      EXPECT_EQ(nullptr, definition.p);
    }
    // Clears failures on every long-lived object an arm may touch; bolt and the made document are
    // new in each case and need no clearing.
    for (HostObject* object : {&host_.application(), &model_.documents(), part_, &host_.unitsOfMeasure(*part_),
                               &model_.material(model_.componentDefinition(*part_)), placement_}) {
      object->clearFailures();
    }
    model_.clearCopyFailures();
    // Removed because the hook captures made, bolt and c by reference, and these end with this
    // iteration.
    model_.onDocumentAdded(nullptr);
  }
}

// Names replace ':' with '_' and add a numeric suffix on a clash within one exporter: the second
// Bolt:2 gets Bolt_2_1, the literal Bolt_2_1 then clashes and becomes Bolt_2_1_1, and the third
// Bolt:2 skips the taken Bolt_2_1 to land on Bolt_2_2.
TEST_F(TransientPart, NameTokensAreUniqueWithinOneExport) {
  const char16_t* names[] = {u"Bolt:2", u"Bolt:2", u"Bolt_2_1", u"Bolt:2", u"Nut:1"};
  const char16_t* expected[] = {u"Bolt_2", u"Bolt_2_1", u"Bolt_2_1_1", u"Bolt_2_2", u"Nut_1"};
  {
    ProbeExport exporter(&host_.application());
    exporter.SetOutputDirectory(u"C:\\out");
    exporter.InitFromActiveDocument();
    std::vector<CComPtr<IDispatch>> made;
    for (const char16_t* name : names) {
      CComPtr<IDispatch> document;
      CComPtr<IDispatch> definition;
      ASSERT_EQ(S_OK, create(exporter, occurrence(name), document, definition));
      made.push_back(document);
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
      HostObject& document = *model_.addedDocuments()[i];
      EXPECT_EQ(expected[i], document.text(dispid::Document_DisplayName));
      EXPECT_EQ(expected[i], document.text(dispid::Document_InternalName));
      EXPECT_EQ(u"C:\\out\\" + std::u16string(expected[i]) + u".ipt", document.text(dispid::Document_FullFileName));
    }
  }
  // A new export starts afresh.
  ProbeExport next(&host_.application());
  next.InitFromActiveDocument();
  CComPtr<IDispatch> document;
  CComPtr<IDispatch> definition;
  ASSERT_EQ(S_OK, create(next, occurrence(u"Bolt:2"), document, definition));
  EXPECT_EQ(u"Bolt_2", model_.addedDocuments().back()->text(dispid::Document_DisplayName));
}

TEST_F(TransientPart, CopiesOfUnitsAndDensityReturnOrThrowTheirFailures) {
  // A destination with an empty path; only its units and material matter here.
  HostObject& destination = model_.partDocument(u"New", u"");
  HostObject& sourceDefinition = model_.componentDefinition(*part_);
  HostObject& destinationDefinition = model_.componentDefinition(destination);
  struct Case {
    const char* name;
    HostObject* object;
    DISPID member;
    bool units;
    const char* logged;
    bool thrown;
  };
  // Only a failure to get the destination's units is returned; the puts and the material reads
  // throw, with the thrown text equal to the logged line.
  const Case cases[] = {
      {"destination units", &destination, dispid::Document_UnitsOfMeasure, true, "  get_UnitsOfMeasure failed.",
       false},
      {"put mass", &host_.unitsOfMeasure(destination), dispid::UnitsOfMeasure_MassUnits, true,
       "  put_MassUnits failed.", true},
      {"put length", &host_.unitsOfMeasure(destination), dispid::UnitsOfMeasure_LengthUnits, true,
       "  put_LengthUnits failed.", true},
      {"source material", &sourceDefinition, dispid::PartComponentDefinition_Material, false,
       "  get_Material failed.", true},
      {"destination material", &destinationDefinition, dispid::PartComponentDefinition_Material, false,
       "  get_Material failed.", true},
      {"put density", &model_.material(destinationDefinition), dispid::Material_Density, false,
       "  put_Density failed.", true},
  };
  // Not initialised from the active document: the two copy methods are called directly.
  ProbeExport exporter(&host_.application());
  // A first, failure-free pass checks that both copies carry the source's length unit and density.
  EXPECT_EQ(S_OK, exporter.CopyUnitsOfMeasure(part_, &destination));
  EXPECT_EQ(S_OK, exporter.CopyMaterials(&sourceDefinition, &destinationDefinition));
  EXPECT_EQ(inventor::units::Inch, host_.unitsOfMeasure(destination).value(dispid::UnitsOfMeasure_LengthUnits).lVal);
  EXPECT_EQ(7.85, model_.material(destinationDefinition).value(dispid::Material_Density).dblVal);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.object->fail(c.member, E_FAIL);
    // hr keeps S_OK when the call throws, so it is checked only for returned failures.
    HRESULT hr = S_OK;
    const std::u16string thrown = thrownText([&] {
      hr = c.units ? exporter.CopyUnitsOfMeasure(part_, &destination)
                   : exporter.CopyMaterials(&sourceDefinition, &destinationDefinition);
    });
    EXPECT_EQ(c.thrown ? u"failure:" + win32_testing::toUtf16(c.logged) : u"", thrown);
    if (!c.thrown) {
      EXPECT_EQ(E_FAIL, hr);
    }
    EXPECT_EQ(c.logged, logMessages().back());
    // Cleared so each case fails at its own step only; a leftover failure would stop later copies
    // at an earlier step.
    c.object->clearFailures();
  }
}

}  // namespace
