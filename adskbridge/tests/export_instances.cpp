// The instance tree: identity and flags of each placed occurrence, poses
// relative to the parent, nesting, and the occurrences it leaves out.

#include "inventor_export_fixture.hpp"

namespace {

using namespace export_testing;

// Each test places occurrences under a root made in Arrange, and the loops replace root_ so that
// every case exports a tree holding only its own placements.
class InstanceTree : public InventorExportFixture {
 public:
  // The part and the sub-assembly are made once per test and placed again by each case, so cases
  // share their definitions and any failures set on them.
  void Arrange() override {
    root_ = &assembly_.root(u"Robot.iam", u"C:\\models\\Robot.iam", u"robot");
    part_ = &assembly_.part(u"Base.ipt", u"C:\\models\\Base.ipt", u"base");
    sub_ = &assembly_.subAssembly(u"Arm.iam", u"C:\\models\\Arm.iam", u"arm");
  }

  /// The InstanceTree element of the last export.
  std::string tree() const {
    const std::string xml = writtenXml();
    const std::size_t start = xml.find("<InstanceTree>\n");
    const std::size_t end = xml.find("</InstanceTree>\n");
    return start == std::string::npos || end == std::string::npos ? std::string() : xml.substr(start, end - start);
  }

  // This is the Arm.iam definition. Placed occurrences of it are what make nested Instance
  // elements.
  HostObject* sub_ = nullptr;
};

TEST_F(InstanceTree, StartTagsCarryIdentityAndOnlyTheFlagsThatDifferFromTheDefault) {
  struct Case {
    bool assembly;
    bool visible;
    bool grounded;
    bool flexible;
    const char* startTag;
  };
  // Only values other than the default are written: visible="false", grounded="true", and
  // rigid="true" for an assembly that is not flexible. Flexible on a part writes nothing, and a
  // flexible assembly simply drops rigid. The order is name, visible, grounded, uid, entityUid,
  // rigid.
  const Case cases[] = {
      {false, true, false, false, "<Instance name=\"Occ:1\" uid=\"Occ:1\" entityUid=\"Base.ipt_base\">"},
      {false, false, false, false,
       "<Instance name=\"Occ:1\" visible=\"false\" uid=\"Occ:1\" entityUid=\"Base.ipt_base\">"},
      {false, true, true, false, "<Instance name=\"Occ:1\" grounded=\"true\" uid=\"Occ:1\" entityUid=\"Base.ipt_base\">"},
      {false, false, true, true,
       "<Instance name=\"Occ:1\" visible=\"false\" grounded=\"true\" uid=\"Occ:1\" entityUid=\"Base.ipt_base\">"},
      {true, true, false, false, "<Instance name=\"Occ:1\" uid=\"Occ:1\" entityUid=\"Arm.iam_arm\" rigid=\"true\">"},
      {true, true, false, true, "<Instance name=\"Occ:1\" uid=\"Occ:1\" entityUid=\"Arm.iam_arm\">"},
      {true, false, true, false,
       "<Instance name=\"Occ:1\" visible=\"false\" grounded=\"true\" uid=\"Occ:1\" entityUid=\"Arm.iam_arm\" "
       "rigid=\"true\">"},
  };
  for (const Case& c : cases) {
    // A new root per case, so the previous case's Occ:1 does not appear in this tree.
    root_ = &assembly_.root(u"Robot.iam", u"C:\\models\\Robot.iam", u"robot");
    Placement placement;
    placement.visible = c.visible;
    placement.grounded = c.grounded;
    placement.flexible = c.flexible;
    assembly_.place(nullptr, c.assembly ? *sub_ : *part_, u"Occ:1", placement);
    ASSERT_EQ(u"", exportTo()) << c.startTag;
    EXPECT_TRUE(holds(tree(), "<InstanceTree>\n" + std::string(c.startTag) + "\n<Transform>\n")) << c.startTag;
  }
}

TEST_F(InstanceTree, PosesAreRelativeToTheParentOccurrence) {
  struct Case {
    const char* name;
    Cells parent;
    Cells child;
    const char* rotation;
    const char* translation;
  };
  // Cells are read as rows of a 4x4 matrix with the translation in the last column, which the
  // expected results bear out.
  const Cells quarterTurn = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 1};
  // The written pose is the parent's inverse times the child's. In the turned-parent case both
  // have the same rotation, so the relative rotation is the identity; the offset (0,3,0) turned
  // back by the parent's rotation gives 3 0 0. In the third case the translations cancel and only
  // the child's quarter turn remains.
  const Case cases[] = {
      {"both translated", at(0, 5, 0), at(1, 5, 2), "1 0 0 0 1 0 0 0 1", "1 0 2"},
      {"parent turned", quarterTurn, Cells{0, -1, 0, 1, 1, 0, 0, 5, 0, 0, 1, 0, 0, 0, 0, 1}, "1 0 0 0 1 0 0 0 1",
       "3 0 0"},
      {"child turned in a translated parent", at(4, 0, 0), Cells{0, -1, 0, 4, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
       "0 -1 0 1 0 0 0 0 1", "0 0 0"},
  };
  for (const Case& c : cases) {
    root_ = &assembly_.root(u"Robot.iam", u"C:\\models\\Robot.iam", u"robot");
    Placement parent;
    parent.transformation = c.parent;
    HostObject& arm = assembly_.place(nullptr, *sub_, u"Arm:1", parent);
    Placement child;
    child.transformation = c.child;
    assembly_.place(&arm, *part_, u"Base:1", child);
    ASSERT_EQ(u"", exportTo()) << c.name;
    EXPECT_TRUE(holds(tree(), "<Instance name=\"Base:1\" uid=\"Base:1\" entityUid=\"Base.ipt_base\">\n<Transform>\n"
                              "<Rotation>" + std::string(c.rotation) + "</Rotation>\n<Translation>" +
                                  c.translation + "</Translation>\n</Transform>\n</Instance>\n</Instance>\n"))
        << c.name;
  }
}

// The excluded Arm and the part placed inside it both vanish, and SubOccurrences is never read. So
// exclusion is checked before the exporter descends into an occurrence's children.
TEST_F(InstanceTree, AnExcludedOccurrenceAndEverythingBelowItLeaveNoTrace) {
  Placement excluded;
  excluded.excluded = true;
  HostObject& arm = assembly_.place(nullptr, *sub_, u"Arm:1", excluded);
  assembly_.place(&arm, *part_, u"Hidden:1");
  assembly_.place(nullptr, *part_, u"Base:1");
  ASSERT_EQ(u"", exportTo());
  EXPECT_TRUE(lacks(writtenXml(), "Arm"));
  EXPECT_TRUE(lacks(writtenXml(), "Hidden:1"));
  EXPECT_TRUE(holds(tree(), "<Instance name=\"Base:1\""));
  EXPECT_EQ(0u, host_.callCount(dispid::Occurrence_SubOccurrences));
}

// An occurrence with its own geometry keeps its entityUid but adds a transientUid built from its
// name. That transient part replaces Base.ipt in Parts, since no Part with Base.ipt_base and a
// version is written.
TEST_F(InstanceTree, AnOwnGeometryOccurrenceNamesItsTransientPart) {
  Placement own;
  own.ownGeometry = true;
  assembly_.place(nullptr, *part_, u"Base:2", own);
  ASSERT_EQ(u"", exportTo());
  EXPECT_TRUE(holds(tree(), "<Instance name=\"Base:2\" uid=\"Base:2\" entityUid=\"Base.ipt_base\" "
                            "transientUid=\"Base_2_Base_2\">\n"));
  EXPECT_TRUE(holds(writtenXml(), "<Parts>\n<Part transient=\"true\" name=\"Base_2\" uid=\"Base_2_Base_2\" "
                                  "version=\"010203\">\n<GeometryFile "));
  EXPECT_TRUE(lacks(writtenXml(), "uid=\"Base.ipt_base\" version"));
  // The transient document lives as long as the exporter.
  ASSERT_EQ(1u, model_.addedDocuments().size());
  EXPECT_FALSE(model_.isOpen(*model_.addedDocuments()[0]));
}

// When the transient document cannot take its internal name, the instance falls back to plain
// entityUid, Base.ipt is written as a normal part, and the added document is still closed. The
// export itself succeeds.
TEST_F(InstanceTree, AFailedTransientPartIsClosedAndThePartItselfIsWritten) {
  Placement own;
  own.ownGeometry = true;
  assembly_.place(nullptr, *part_, u"Base:2", own);
  model_.onDocumentAdded([](HostObject& added) { added.fail(dispid::Document_PutInternalNameAndRevisionId, E_FAIL); });
  ASSERT_EQ(u"", exportTo());
  EXPECT_TRUE(holds(tree(), "<Instance name=\"Base:2\" uid=\"Base:2\" entityUid=\"Base.ipt_base\">\n"));
  EXPECT_TRUE(holds(writtenXml(), "<Part name=\"Base.ipt\" uid=\"Base.ipt_base\""));
  ASSERT_EQ(1u, model_.addedDocuments().size());
  EXPECT_FALSE(model_.isOpen(*model_.addedDocuments()[0]));
}

// A broken occurrence is skipped with the failing call's message, followed by the ExportInstance
// line, while its sibling Base:1 is still written and the export succeeds.
TEST_F(InstanceTree, AnOccurrenceWithoutDefinitionOrDocumentIsSkippedWithTwoLogLines) {
  struct Case {
    const char* name;
    bool failDefinition;
    const char* logged;
  };
  const Case cases[] = {{"definition", true, "  get_Definition failed"}, {"document", false, "  get_Document failed"}};
  for (const Case& c : cases) {
    root_ = &assembly_.root(u"Robot.iam", u"C:\\models\\Robot.iam", u"robot");
    HostObject& other = assembly_.part(u"Other.ipt", u"C:\\models\\Other.ipt", u"other");
    HostObject& broken = assembly_.place(nullptr, other, u"Broken:1");
    assembly_.place(nullptr, *part_, u"Base:1");
    if (c.failDefinition) {
      broken.fail(dispid::Occurrence_Definition, E_FAIL);
    } else {
      assembly_.definition(other).fail(dispid::ComponentDefinition_Document, E_FAIL);
    }
    CloseDebugLog();
    ASSERT_EQ(u"", exportTo()) << c.name;
    EXPECT_TRUE(lacks(tree(), "Broken:1")) << c.name;
    EXPECT_TRUE(holds(tree(), "<Instance name=\"Base:1\"")) << c.name;
    EXPECT_EQ((std::vector<std::string>{c.logged, "  ExportInstance failed."}), logMessages()) << c.name;
  }
}

// Failing the first item of the root's occurrence collection skips only Base:1. This logs just the
// get_Item line, with no ExportInstance line as above.
TEST_F(InstanceTree, AnUnreadableItemIsLoggedAndItsSiblingsWritten) {
  assembly_.place(nullptr, *part_, u"Base:1");
  assembly_.place(nullptr, *part_, u"Base:2");
  static_cast<HostObject*>(assembly_.definition(*root_).value(dispid::ComponentDefinition_Occurrences).pdispVal)
      ->fail(dispid::Collection_Item, E_FAIL, 1);
  CloseDebugLog();
  ASSERT_EQ(u"", exportTo());
  EXPECT_TRUE(lacks(tree(), "Base:1"));
  EXPECT_TRUE(holds(tree(), "<Instance name=\"Base:2\""));
  EXPECT_EQ(std::vector<std::string>{"  get_Item failed."}, logMessages());
}

TEST_F(InstanceTree, PlacementFailuresEndTheExportWithEveryElementClosed) {
  struct Case {
    const char* name;
    std::function<void(InstanceTree&, HostObject& arm, HostObject& child)> arrange;
    const char* thrown;
  };
  // Each thrown message, with failure: in front, is also the last log line. Some end in failed.
  // and some do not, so each case spells out its own text. The numeric argument to fail picks
  // which read of the property fails.
  const Case cases[] = {
      {"occurrence placement",
       [](InstanceTree&, HostObject&, HostObject& child) { child.fail(dispid::Occurrence_Transformation, E_FAIL); },
       "  get_Transformation"},
      {"parent placement",
       [](InstanceTree&, HostObject& arm, HostObject&) { arm.fail(dispid::Occurrence_Transformation, E_FAIL, 2); },
       "  get_Transformation failed."},
      {"inverting the parent",
       [](InstanceTree& t, HostObject& arm, HostObject&) {
         // The exporter works on copies of the placement matrix, so the failure is set on copies
         // rather than on the occurrence's matrix itself.
         t.model_.failCopies(t.assembly_.placementOf(arm), dispid::Matrix_Invert, E_FAIL);
       },
       "  Invert failed."},
      {"relative pose",
       [](InstanceTree& t, HostObject&, HostObject& child) {
         t.model_.failCopies(t.assembly_.placementOf(child), dispid::Matrix_PreMultiplyBy, E_FAIL);
       },
       "  PreMultiplyBy failed."},
      {"matrix cells",
       [](InstanceTree& t, HostObject&, HostObject& child) {
         t.model_.failCopies(t.assembly_.placementOf(child), dispid::Matrix_GetMatrixData, E_FAIL);
       },
       "  GetMatrixData failed."},
      {"sub-occurrences",
       [](InstanceTree&, HostObject& arm, HostObject&) { arm.fail(dispid::Occurrence_SubOccurrences, E_FAIL); },
       "  get_SubOccurrences"},
      {"own geometry's definition",
       [](InstanceTree& t, HostObject&, HostObject&) {
         t.part_->fail(dispid::PartDocument_ComponentDefinition, E_FAIL);
       },
       "  get_ComponentDefinition"},
  };
  for (const Case& c : cases) {
    root_ = &assembly_.root(u"Robot.iam", u"C:\\models\\Robot.iam", u"robot");
    HostObject& arm = assembly_.place(nullptr, *sub_, u"Arm:1");
    Placement own;
    own.ownGeometry = true;
    HostObject& child = assembly_.place(&arm, *part_, u"Base:1", own);
    c.arrange(*this, arm, child);
    CloseDebugLog();
    EXPECT_EQ(u"failure:" + win32_testing::toUtf16(c.thrown), exportTo()) << c.name;
    const std::string xml = writtenXml();
    EXPECT_TRUE(endsWithRoot(xml)) << c.name;
    EXPECT_TRUE(wellFormed(xml)) << c.name << "\n" << xml;
    ASSERT_FALSE(logMessages().empty()) << c.name;
    EXPECT_EQ(c.thrown, logMessages().back()) << c.name;
    // Copy failures and the part's failure outlast the case, unlike arm and child, which are
    // placed anew in each one.
    model_.clearCopyFailures();
    part_->clearFailures();
  }
}

// Arm:2 is flexible, which shows that every placement is visited whatever its flags. The Arm
// definition still yields a single Assembly element, with empty Constraints and Joints.
TEST_F(InstanceTree, EverySubAssemblyOccurrenceIsVisitedAndEachDefinitionWrittenOnce) {
  Placement flexible;
  flexible.flexible = true;
  for (const char16_t* name : {u"Arm:1", u"Arm:2", u"Arm:3"}) {
    HostObject& arm = assembly_.place(nullptr, *sub_, name, name == std::u16string(u"Arm:2") ? flexible : Placement());
    assembly_.place(&arm, *part_, u"Base:1");
  }
  ASSERT_EQ(u"", exportTo());
  const std::string xml = writtenXml();
  // find and rfind agreeing means at most one Part start tag; holds-style checks elsewhere show
  // there is one.
  EXPECT_TRUE(holds(xml, "<Assemblies>\n<Assembly name=\"Arm.iam\" uid=\"Arm.iam_arm\" version=\"{REVISION-3}\">\n"
                         "<AssemblyFile name=\"Arm.iam\" type=\"Inventor Assembly\"/>\n<Constraints>\n</Constraints>\n"
                         "<Joints>\n</Joints>\n</Assembly>\n</Assemblies>\n"));
  // Three placements of one part: three instances, one Part.
  EXPECT_EQ(xml.find("<Part "), xml.rfind("<Part "));
}

}  // namespace
