// The exporter is one unit spread over several files: every debug-log line it
// writes names the exporter's source, whichever of its files writes it. The
// host access layer keeps a source of its own.

#include <functional>

#include "inventor_export_fixture.hpp"

namespace {

using namespace export_testing;

const char* const kExporterSource = "adskbridge/cli_addin/exportassemblyxml";
const char* const kHostAccessSource = "adskbridge/cli_addin/exportbase";

/// A root with a part at the top, a sub-assembly holding a part, one constraint and one joint.
class ExporterLogSource : public InventorExportFixture {
 public:
  void Arrange() override {
    onePartAssembly();
    HostObject& arm = assembly_.subAssembly(u"Arm.iam", u"C:\\models\\Arm.iam", u"arm");
    arm_ = &assembly_.place(nullptr, arm, u"Arm:1");
    assembly_.place(arm_, *part_, u"Base:2");
    constraint_ = &assembly_.constrain(topDefinition(), inventor::objecttype::DistanceConstraint, u"Mate:1", placed_,
                                       &planeFace({0, 0, 0}, {0, 0, 1}), placed_, &planeFace({0, 0, 1}, {0, 0, -1}));
    JointEnd base;
    base.occurrence = placed_;
    base.originGeometry = &model_.workAxis(&model_.line({0, 0, 0}, {0, 0, 1}));
    JointEnd follower = base;
    joint_ = &assembly_.join(topDefinition(), 102402, u"J:1", base, follower);
  }

  HostObject* arm_ = nullptr;
  HostObject* constraint_ = nullptr;
  HostObject* joint_ = nullptr;
};

TEST_F(ExporterLogSource, EveryExporterFileWritesTheExportersSource) {
  struct Case {
    const char* file;  // where the failing read is made
    std::function<void(ExporterLogSource&)> fail;
    const char* message;
    const char* source;
  };
  const Case cases[] = {
      {"exportassemblyxml",
       [](ExporterLogSource& t) { t.root_->fail(dispid::Document_UnitsOfMeasure, E_FAIL); },
       "  get_UnitsOfMeasure failed.", kExporterSource},
      {"exportinstancetree",
       [](ExporterLogSource& t) { t.topDefinition().fail(dispid::ComponentDefinition_Occurrences, E_FAIL); },
       "  get_Occurrences failed.", kExporterSource},
      {"exportconstraints",
       [](ExporterLogSource& t) { t.constraint_->fail(dispid::Constraint_EntityTwo, E_FAIL); },
       "  get_EntityTwo failed.", kExporterSource},
      {"exportjoints", [](ExporterLogSource& t) { t.joint_->fail(dispid::Joint_Suppressed, E_FAIL); },
       "Get joint suppressed failed.", kExporterSource},
      // The instance tree reads the definition first; the second read is the sub-assembly definitions'.
      {"exportdefinitions", [](ExporterLogSource& t) { t.arm_->fail(dispid::Occurrence_Definition, E_FAIL, 2); },
       "  get_Definition failed.", kExporterSource},
      {"exportgeometryfiles",
       [](ExporterLogSource& t) { t.host_.application().fail(dispid::Application_ApplicationAddIns, E_FAIL); },
       "  get_ApplicationAddIns failed", kExporterSource},
      {"exportbase",
       [](ExporterLogSource& t) {
         t.model_.failCopies(t.assembly_.placementOf(*t.placed_), dispid::Matrix_GetMatrixData, E_FAIL);
       },
       "  GetMatrixData failed.", kHostAccessSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Arrange();
    c.fail(*this);
    CloseDebugLog();  // the next line starts the log anew
    exportTo();
    bool seen = false;
    for (const LogLine& line : logLines()) {
      if (line.message != c.message) continue;
      seen = true;
      EXPECT_EQ(c.source, line.source);
    }
    EXPECT_TRUE(seen) << "no line \"" << c.message << "\"";
    model_.clearCopyFailures();
  }
}

}  // namespace
