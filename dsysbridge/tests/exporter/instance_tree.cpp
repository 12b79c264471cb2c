// The instance tree: what each component contributes, how it is placed and
// named, and how the walk ends on a component it cannot read.

#include <importxml/import_xml_writer.hpp>

#include "exporter/export_fixture.hpp"

using sldworks_testing::Fault;
using sldworks_testing::Transform;

/// Drives one element writer on a writer of the test's own.
struct SwExportAssemblyXMLTestAccess {
  // Replaces the exporter's m_writer with a new ImportXmlWriter on path. This lets a single
  // element writer such as WriteInstancePath run without a whole export.
  static void OpenWriter(SwExportAssemblyXML& exporter, const std::string& path) {
    exporter.m_writer = std::make_unique<ImportXmlWriter>(path);
  }
  // Resetting m_writer destroys the writer. The test reads the file only after this, and relies on
  // that destruction to complete it.
  static void CloseWriter(SwExportAssemblyXML& exporter) { exporter.m_writer.reset(); }
};

namespace {

// get_ActiveDoc fills the CComPtr through its address, so the pointer owns the returned reference.
// If nothing is written, the result stays null.
CComPtr<IModelDoc2> ActiveDocument(sldworks_testing::Host& host) {
  CComPtr<IModelDoc2> document;
  host.application()->get_ActiveDoc(&document);
  return document;
}

/// The root component of the document's shown configuration.
CComPtr<IComponent2> RootComponent(IModelDoc2* document) {
  // Goes from the active configuration to its root component as IUnknown, then uses QueryInterface
  // for IComponent2. Each intermediate is a CComPtr, so only the returned component stays held
  // after the function returns.
  CComPtr<IConfiguration> configuration;
  document->IGetActiveConfiguration(&configuration);
  CComPtr<IUnknown> root;
  configuration->GetRootComponent(&root);
  CComPtr<IComponent2> component;
  root.QueryInterface(IID_IComponent2, &component);
  return component;
}

/// The component's children, each held.
std::vector<CComPtr<IComponent2>> Children(IComponent2* parent) {
  // Asks for the count first, so the raw array has exactly one slot per child before IGetChildren
  // fills it. A count of zero gives an empty vector.
  LONG count = 0;
  parent->IGetChildrenCount(&count);
  std::vector<IComponent2*> raw(std::size_t(count), nullptr);
  parent->IGetChildren(raw.data());
  std::vector<CComPtr<IComponent2>> children(raw.size());
  // Attach adopts the reference in each slot without AddRef, so each child is released exactly
  // once when the vector goes. Assigning the raw pointer instead would AddRef and leave one
  // reference per child for the outstandingReferences checks to report.
  for (std::size_t i = 0; i < raw.size(); ++i) children[i].Attach(raw[i]);
  return children;
}

/// The lines of the file between the declaration and the end, one string.
std::string Body(const std::string& xml) { return xml.substr(xml.find('\n') + 1); }

/// Top.SLDASM with one part instance of Plate.SLDPRT beside the given setup.
struct TopAssembly {
  // Each document gets a Default configuration, and Top is activated so it is the document the
  // export starts from. Tests add placements to top's Default afterwards.
  explicit TopAssembly(sldworks_testing::Host& host)
      : plate(host.part("/m/Plate.SLDPRT")), top(host.assembly("/m/Top.SLDASM")) {
    plate.configuration("Default");
    top.configuration("Default");
    host.activate(top);
  }
  // These are references into the host's documents, so a TopAssembly must not outlive the host it
  // was built on.
  sldworks_testing::Document& plate;
  sldworks_testing::Document& top;
};

// suppression(0) on Sub-1 marks it suppressed. Neither the Sub document name nor Hidden-1 may
// appear anywhere, and Sub gets no definition, so Assemblies is empty. Plate-1 beside it is still
// defined.
TEST_F(ExportTest, SuppressedComponentAndEverythingBelowItLeaveNoTrace) {
  TopAssembly model(host);
  auto& hidden = host.part("/m/Hidden.SLDPRT");
  hidden.configuration("Default");
  auto& sub = host.assembly("/m/Sub.SLDASM");
  sub.configuration("Default").add(hidden, "Default", "Hidden-1");
  model.top.configuration("Default").add(sub, "Default", "Sub-1").suppression(0);
  model.top.configuration("Default").add(model.plate, "Default", "Plate-1");

  const ExportOutcome outcome = Run();
  EXPECT_EQ("", outcome.message + outcome.failure);
  EXPECT_EQ(std::string::npos, outcome.xml.find("Sub")) << outcome.xml;
  EXPECT_EQ(std::string::npos, outcome.xml.find("Hidden")) << outcome.xml;
  EXPECT_NE(std::string::npos, outcome.xml.find("<Assemblies>\n</Assemblies>\n"));
  EXPECT_NE(std::string::npos, outcome.xml.find("<Part name=\"Plate\""));
}

// suppression(1) on Plate-1 inside Sub makes the walk meet a component it cannot read. The export
// stops there, yet it still closes Sub-1's Transform and Instance, the tree, the root assembly and
// the document.
TEST_F(ExportTest, LightweightComponentClosesEveryOpenElementOnItsWayOut) {
  TopAssembly model(host);
  auto& sub = host.assembly("/m/Sub.SLDASM");
  sub.configuration("Default").add(model.plate, "Default", "Plate-1").suppression(1);
  model.top.configuration("Default").add(sub, "Default", "Sub-1");

  const ExportOutcome outcome = Run();
  EXPECT_EQ("Resolve all components and try again.", outcome.message);
  EXPECT_TRUE(EndsWith(outcome.xml,
                       "</Transform>\n</Instance>\n</InstanceTree>\n</RootAssembly>\n</FyrnisImportXML>\n"))
      << outcome.xml;
  EXPECT_EQ(std::string::npos, outcome.xml.find("<Assemblies>"));
  EXPECT_EQ(std::string::npos, outcome.xml.find("<Parts>"));
  // The early exit must still release every component reference taken on the way down.
  EXPECT_EQ(0, host.outstandingReferences());
}

// Each row builds its own host and calls RunExport on it, so no document or placement carries over
// between rows. Only flag 1 may produce grounded="true"; -1, 0 and 2 must not.
TEST_F(ExportTest, OnlyAFixedFlagOfExactlyOneGrounds) {
  const struct {
    SHORT flag;
    bool grounded;
  } cases[] = {{1, true}, {-1, false}, {0, false}, {2, false}};
  for (const auto& row : cases) {
    sldworks_testing::Host sim;
    TopAssembly model(sim);
    model.top.configuration("Default").add(model.plate, "Default", "Plate-1").fixedFlag(row.flag);
    const ExportOutcome outcome = RunExport(sim, xmlPath);
    EXPECT_EQ(row.grounded, outcome.xml.find("grounded=\"true\"") != std::string::npos) << row.flag;
  }
}

TEST_F(ExportTest, NestedFixedFlagComesFromTheSubAssemblyDocumentEvenWhenItShowsMoreComponents) {
  // The instance refers to "Short" (one component) but the document cannot
  // show it and stays on "Full" (three): the counterpart is still found by
  // name, and the larger list of the document's own components fits.
  TopAssembly model(host);
  auto& sub = host.assembly("/m/Sub.SLDASM");
  auto& full = sub.configuration("Full");
  full.add(model.plate, "Default", "Spacer-1");
  full.add(model.plate, "Default", "Spacer-2");
  full.add(model.plate, "Default", "Plate-7").fixedFlag(1);
  sub.configuration("Short").add(model.plate, "Default", "Plate-7").fixedFlag(0);
  model.top.configuration("Default").add(sub, "Short", "Sub-1");
  // The fault makes ShowConfiguration2 on Sub.SLDASM give a false result with S_OK. The document
  // therefore stays on Full while the instance refers to Short.
  host.inject("ShowConfiguration2", Fault{Fault::FalseResult, S_OK, "/m/Sub.SLDASM", 0});

  const ExportOutcome outcome = Run();
  EXPECT_EQ("", outcome.message + outcome.failure);
  // Plate-7 must be grounded, which shows its flag came from Full's Plate-7 (flag 1), the
  // document's own component, and not from Short's (flag 0).
  EXPECT_NE(std::string::npos,
            outcome.xml.find("<Instance name=\"Plate-7\" uid=\"Plate-7\" grounded=\"true\" "
                             "entityUid=\"Plate*:*Default\">"))
      << outcome.xml;
  // The failed switch leaves Full shown, and the export leaves it that way.
  EXPECT_EQ("Full", host.shownConfiguration(sub));
  EXPECT_EQ(0, host.outstandingReferences());
}

TEST_F(ExportTest, SubAssemblyWithoutItsOwnDocumentPlacesChildrenWithoutCounterparts) {
  TopAssembly model(host);
  auto& sub = host.assembly("/m/Sub.SLDASM");
  sub.configuration("Default").add(model.plate, "Default", "Plate-1").fixedFlag(1);
  model.top.configuration("Default").add(sub, "Default", "Sub-1");
  // The second document request of Sub-1 is the one for its own components.
  host.inject("IGetModelDoc", Fault{Fault::NullResult, S_OK, "Sub-1", 2});

  const ExportOutcome outcome = Run();
  EXPECT_EQ("", outcome.message + outcome.failure);
  // Plate-1 carries fixed flag 1, but there is no sub-assembly document to find a counterpart in.
  // The expected text therefore goes straight from uid to entityUid, with no grounded attribute.
  EXPECT_NE(std::string::npos, outcome.xml.find("<Instance name=\"Plate-1\" uid=\"Plate-1\" entityUid="));
}

TEST_F(ExportTest, TranslationBelowFiveTimesTenToTheMinusSixteenIsZeroedButRotationIsNot) {
  TopAssembly model(host);
  const double small = 4.4408920985006262e-16;  // 2^-51: above the writer's 1e-16, below 5e-16
  Transform placement = Transform::translation(small, -small, 0.5);
  // data[1] is the second of the nine rotation entries, so it is the second number in the expected
  // Rotation text.
  placement.data[1] = small;
  model.top.configuration("Default").add(model.plate, "Default", "Plate-1").transform(placement);

  const ExportOutcome outcome = Run();
  // Both translation components of size 2^-51 fall below the 5e-16 cutoff and print as 0. The same
  // value as a rotation entry prints in full, and the z translation 0.5 passes unchanged.
  EXPECT_NE(std::string::npos, outcome.xml.find("<Rotation>1 0 0 4.4408920985006262e-16 1 0 0 0 1</Rotation>\n"
                                                "<Translation>0 0 0.5</Translation>"))
      << outcome.xml;
}

TEST_F(ExportTest, NamesKeepTheirDotsCaretsAndMarkup) {
  auto& part = host.part("/m/Housing^Gear.box.SLDPRT");
  part.configuration("A&B");
  auto& top = host.assembly("/m/Top.v2.SLDASM");
  top.configuration("Default").add(part, "A&B", "Gear<1>");
  host.activate(top);

  const ExportOutcome outcome = Run();
  EXPECT_EQ("", outcome.message + outcome.failure);
  // Only the last extension is dropped from names, giving Top.v2 and Housing^Gear.box. The
  // ampersand and angle brackets become entities in attributes. The caret stays in names but
  // becomes '-' in the geometry file name, and the PartFile name is the text after the caret.
  for (const char* expected : {
           "<RootAssembly name=\"Top.v2\" uid=\"Top.v2\" version=\"1\">\n<AssemblyFile name=\"Top.v2.SLDASM\"",
           "<Instance name=\"Gear&lt;1&gt;\" uid=\"Gear&lt;1&gt;\" entityUid=\"Housing^Gear.box*:*A&amp;B\">",
           "<Part name=\"Housing^Gear.box\" uid=\"Housing^Gear.box*:*A&amp;B\" version=\"1\">",
           "<PartFile name=\"Gear.box.SLDPRT\" type=\"SolidWorks Part\"/>",
           "<GeometryFile name=\"Housing-Gear.box_A&amp;B_sldprt.STEP\" type=\"STEP\"/>",
       }) {
    EXPECT_NE(std::string::npos, outcome.xml.find(expected)) << expected << "\n" << outcome.xml;
  }
}

// Windows paths are split at the last backslash, and definition names drop only the final
// extension, so Cover.part keeps its inner dot. The lambda sets m_geometryFormat to 7; no
// GeometryFile name is checked here.
TEST_F(ExportTest, WindowsDocumentPathsNameTheirDefinitions) {
  auto& part = host.part("C:\\parts\\Cover.part.SLDPRT");
  part.configuration("Default");
  auto& top = host.assembly("D:\\work\\Robot.SLDASM");
  top.configuration("Default").add(part, "Default", "Cover-1");
  host.activate(top);
  const ExportOutcome outcome = Run([](SwExportAssemblyXML& e) { e.m_geometryFormat = 7; });
  EXPECT_NE(std::string::npos, outcome.xml.find("<RootAssembly name=\"Robot\" uid=\"Robot\""));
  EXPECT_NE(std::string::npos, outcome.xml.find("<AssemblyFile name=\"Robot.SLDASM\""));
  EXPECT_NE(std::string::npos, outcome.xml.find("entityUid=\"Cover.part*:*Default\""));
  EXPECT_NE(std::string::npos, outcome.xml.find("<PartFile name=\"Cover.part.SLDPRT\""));
}

// Plate is placed in Default directly and in Thick through Sub, so it gets two Part definitions
// with the configuration in each uid. Sub, although placed twice, must be defined only once.
TEST_F(ExportTest, PartInTwoConfigurationsGivesTwoDefinitionsAndSubAssemblyInTwoPlacesOne) {
  TopAssembly model(host);
  model.plate.configuration("Thick");
  auto& sub = host.assembly("/m/Sub.SLDASM");
  sub.configuration("Default").add(model.plate, "Thick", "Plate-1");
  auto& top = model.top.configuration("Default");
  top.add(model.plate, "Default", "Plate-1");
  top.add(sub, "Default", "Sub-1");
  top.add(sub, "Default", "Sub-2").solving(1);

  const ExportOutcome outcome = Run();
  EXPECT_NE(std::string::npos, outcome.xml.find("<Part name=\"Plate\" uid=\"Plate*:*Default\""));
  EXPECT_NE(std::string::npos, outcome.xml.find("<Part name=\"Plate\" uid=\"Plate*:*Thick\""));
  const std::size_t assembly = outcome.xml.find("<Assembly name=\"Sub\"");
  ASSERT_NE(std::string::npos, assembly);
  // Searching again from one past the first match finds any second Assembly element, and there
  // must be none.
  EXPECT_EQ(std::string::npos, outcome.xml.find("<Assembly name=", assembly + 1));
  // Flexible in one placement: its definition carries the constraints.
  EXPECT_NE(std::string::npos, outcome.xml.find("<Constraints>", assembly));
}

/// The names of the "Assembly" elements in file order, each followed by '|'.
std::string AssemblyNames(const std::string& xml) {
  // Each search restarts one past the last match, and the name runs to the next double quote. A
  // text without Assembly elements gives the empty string.
  std::string names;
  const std::string tag = "<Assembly name=\"";
  for (std::size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1)) {
    const std::size_t start = at + tag.size();
    names += xml.substr(start, xml.find('"', start) - start) + "|";
  }
  return names;
}

TEST_F(ExportTest, SubAssemblyAtTwoDepthsIsPlacedAtEachAndDefinedOnceWhereFirstMet) {
  // Sub holds Plate; Mid holds Sub, flexible; Top holds Mid and Sub, rigid, in either order.
  const struct {
    const char* what;
    bool midFirst;
    std::string assemblies;
  } cases[] = {
      {"deeper one first", true, "Mid|Sub|"},
      {"shallower one first", false, "Sub|Mid|"},
  };
  // Definitions follow first encounter in a depth-first walk. With Mid-1 first, Mid is met before
  // the Sub-1 inside it, giving Mid|Sub|; with Sub-2 first, Sub comes first. Each row uses a fresh
  // host.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    sldworks_testing::Host sim;
    TopAssembly model(sim);
    auto& sub = sim.assembly("/m/Sub.SLDASM");
    sub.configuration("Default").add(model.plate, "Default", "Plate-1").transform(Transform::translation(1, 0, 0));
    auto& mid = sim.assembly("/m/Mid.SLDASM");
    // Sub-1 inside Mid gets solving(1), so its instance carries no rigid attribute, while both
    // top-level placements are written as rigid.
    mid.configuration("Default").add(sub, "Default", "Sub-1").transform(Transform::translation(0, 0, 3)).solving(1);
    auto& top = model.top.configuration("Default");
    const auto addMid = [&] { top.add(mid, "Default", "Mid-1").transform(Transform::translation(0, 1, 0)); };
    const auto addSub = [&] { top.add(sub, "Default", "Sub-2").transform(Transform::translation(2, 0, 0)); };
    // The two lambdas let one row add Mid-1 before Sub-2 and the other after it, with the
    // placements otherwise identical.
    if (row.midFirst) addMid();
    addSub();
    if (!row.midFirst) addMid();

    const ExportOutcome outcome = RunExport(sim, xmlPath);
    EXPECT_EQ("", outcome.message + outcome.failure);
    EXPECT_EQ(row.assemblies, AssemblyNames(outcome.xml));
    // Each placement relative to its own parent, with Sub's content below both.
    const auto instance = [](const std::string& head, const char* translation, const std::string& content) {
      // Builds the expected text of one instance: identity rotation, the given translation, then
      // the nested content before the closing tag.
      return head + "\n<Transform>\n<Rotation>1 0 0 0 1 0 0 0 1</Rotation>\n<Translation>" + translation +
             "</Translation>\n</Transform>\n" + content + "</Instance>\n";
    };
    const std::string plate =
        instance("<Instance name=\"Plate-1\" uid=\"Plate-1\" entityUid=\"Plate*:*Default\">", "1 0 0", "");
    // Translations stay relative to the parent. Plate-1 reads 1 0 0 under Sub-1 at 0 0 3 inside
    // Mid-1 at 0 1 0, and reads the same under Sub-2 at 2 0 0.
    const std::string deep = instance(
        "<Instance name=\"Mid-1\" uid=\"Mid-1\" entityUid=\"Mid\" rigid=\"true\">", "0 1 0",
        instance("<Instance name=\"Sub-1\" uid=\"Sub-1\" entityUid=\"Sub\">", "0 0 3", plate));
    const std::string shallow =
        instance("<Instance name=\"Sub-2\" uid=\"Sub-2\" entityUid=\"Sub\" rigid=\"true\">", "2 0 0", plate);
    EXPECT_NE(std::string::npos,
              outcome.xml.find("<InstanceTree>\n" + (row.midFirst ? deep + shallow : shallow + deep) +
                               "</InstanceTree>\n"))
        << outcome.xml;
    // Flexible at one depth is enough for Sub's definition to carry its constraints; Mid is rigid everywhere.
    const std::size_t subAt = outcome.xml.find("<Assembly name=\"Sub\"");
    const std::size_t midAt = outcome.xml.find("<Assembly name=\"Mid\"");
    ASSERT_NE(std::string::npos, subAt);
    ASSERT_NE(std::string::npos, midAt);
    // The slice from an Assembly element to the next closing Assembly tag is that whole
    // definition, because definitions here do not nest.
    const auto body = [&](std::size_t at) { return outcome.xml.substr(at, outcome.xml.find("</Assembly>", at) - at); };
    EXPECT_NE(std::string::npos, body(subAt).find("<Constraints>"));
    EXPECT_EQ(std::string::npos, body(midAt).find("<Constraints>"));
    // Checked per row, since each row's host is separate.
    EXPECT_EQ(0, sim.outstandingReferences());
  }
}

TEST_F(ExportTest, InstancePathHasOneUidPerLevel) {
  // A full name is split at each '/'. An empty segment between two slashes still gives an empty
  // Uid, a trailing slash adds none, and an empty name writes no InstancePath at all.
  const struct {
    const char* fullName;
    const char* expected;
  } cases[] = {
      {"Bracket-1", "<InstancePath>\n<Uid>Bracket-1</Uid>\n</InstancePath>\n"},
      {"Sub-1/Inner-2/Bracket-3",
       "<InstancePath>\n<Uid>Sub-1</Uid>\n<Uid>Inner-2</Uid>\n<Uid>Bracket-3</Uid>\n</InstancePath>\n"},
      {"Sub-1//Bracket-3", "<InstancePath>\n<Uid>Sub-1</Uid>\n<Uid></Uid>\n<Uid>Bracket-3</Uid>\n</InstancePath>\n"},
      {"Sub-1/Bracket-3/", "<InstancePath>\n<Uid>Sub-1</Uid>\n<Uid>Bracket-3</Uid>\n</InstancePath>\n"},
      {"", ""},
  };
  for (const auto& row : cases) {
    // A top-level component's full name is its placement's name as it stands.
    sldworks_testing::Host sim;
    TopAssembly model(sim);
    model.top.configuration("Default").add(model.plate, "Default", row.fullName);
    {
      // The braces destroy the exporter and the held children before the reference check below.
      // That check then sees only references that WriteInstancePath left held.
      SwExportAssemblyXML exporter(sim.application(), xmlPath);
      SwExportAssemblyXMLTestAccess::OpenWriter(exporter, xmlPath);
      const auto children = Children(RootComponent(ActiveDocument(sim)));
      // children.at(0) is the single placement just added, whose full name is row.fullName.
      exporter.WriteInstancePath(children.at(0));
      SwExportAssemblyXMLTestAccess::CloseWriter(exporter);
    }
    // Body drops the first line, so what remains is everything WriteInstancePath added. For the
    // empty name, nothing may follow that line.
    EXPECT_EQ(row.expected, Body(ReadFile(xmlPath))) << row.fullName;
    EXPECT_EQ(0, sim.outstandingReferences());
  }
}

// Only the text after the last slash of the nested full name is compared, so Sub-1/Bracket-2
// matches the own component Bracket-2.
TEST(FindComponentByShortName, MatchesTheTextAfterTheLastSlashFirstMatchWinning) {
  sldworks_testing::Host sim;
  auto& part = sim.part("/m/P.SLDPRT");
  part.configuration("Default");
  auto& sub = sim.assembly("/m/Sub.SLDASM");
  auto& subDefault = sub.configuration("Default");
  subDefault.add(part, "Default", "Spacer-1");
  subDefault.add(part, "Default", "Bracket-2");
  subDefault.add(part, "Default", "Bracket-2");
  auto& top = sim.assembly("/m/Top.SLDASM");
  top.configuration("Default").add(sub, "Default", "Sub-1");
  sim.activate(top);

  {
    const auto subComponent = Children(RootComponent(ActiveDocument(sim))).at(0);
    const auto nested = Children(subComponent);  // Sub-1/Spacer-1, Sub-1/Bracket-2, Sub-1/Bracket-2
    CComPtr<IModelDoc2> subDocument;
    subComponent->IGetModelDoc(&subDocument);
    const auto ownHeld = Children(RootComponent(subDocument));  // Spacer-1, Bracket-2, Bracket-2
    // These are raw pointers borrowed from ownHeld, which keeps them alive for the calls below.
    IComponent2* own[3] = {ownHeld[0], ownHeld[1], ownHeld[2]};

    // nested[2] is the second Bracket-2, yet the result is own[1], the first Bracket-2 in the
    // list.
    EXPECT_EQ(own[1], FindComponentByShortName(nested[2], own, 3));
    EXPECT_EQ(own[0], FindComponentByShortName(nested[0], own, 3));
    // The count limits the search. With 1, only Spacer-1 is examined, so Bracket-2 is not found;
    // with 0, nothing is examined.
    EXPECT_EQ(nullptr, FindComponentByShortName(nested[1], own, 1));
    EXPECT_EQ(nullptr, FindComponentByShortName(nested[1], own, 0));
  }
  // Outside the block every held component has been released, so any remaining reference would
  // come from the calls under test.
  EXPECT_EQ(0, sim.outstandingReferences());
}

}  // namespace
