// The concentric companion element when a failure comes after its start tag:
// the element is still closed, the failure is logged and swallowed, and the
// export goes on with the next constraint.

#include <inventor/inventor_object_types.h>

#include <algorithm>
#include <functional>

#include "inventor_export_fixture.hpp"

namespace {

using namespace export_testing;
namespace objecttype = inventor::objecttype;
namespace surfacetype = inventor::surfacetype;
namespace curvetype = inventor::curvetype;

// Each case arms one failure on the two-occurrence assembly, exports, and then checks the
// Constraints section and the debug log that the export wrote.
class ConcentricCompanion : public TwoOccurrencesFixture {
 public:
  // Cuts the written XML from the Constraints start tag through its end tag, so the checks see
  // only constraint elements.
  std::string constraints() const { return section(writtenXml(), "<Constraints>\n", "</Constraints>\n"); }

  // Reads the OccurrencePath property and casts its dispatch pointer back to the test host object,
  // so a case can arm failures on the path collection itself.
  static HostObject& pathOf(HostObject& occurrence) {
    return *static_cast<HostObject*>(occurrence.value(dispid::Occurrence_OccurrencePath).pdispVal);
  }
};

// The companion plane expected for Base:1 is the cylinder's axis point (0,0,2) with its direction.
// Cases that fail on the second occurrence see this plane in full before their broken one.
const std::string firstPlane =
    "<ConstraintGeometry geomType=\"plane\">\n<InstancePath>\n<Uid>Base:1</Uid>\n</InstancePath>\n"
    "<Position>0 0 2</Position>\n<Axis>0 0 1</Axis>\n</ConstraintGeometry>\n";

TEST_F(ConcentricCompanion, AFailurePastItsStartTagClosesItAndTheExportGoesOn) {
  struct Case {
    const char* name;
    std::function<void(ConcentricCompanion&)> arrange;  // the second read of a path fails: the companion's
    const char* logged;
    std::string companion;
  };
  // The count of 2 passed to fail lets the Concentric element read each path once, so that element
  // is written whole and only its companion breaks. The expected text shows how far each failure
  // gets: nothing inside, the first plane only, or an empty InstancePath.
  const Case cases[] = {
      {"first occurrence's path",
       [](ConcentricCompanion& t) { t.placed_->fail(dispid::Occurrence_OccurrencePath, E_FAIL, 2); },
       "  get_OccurrencePath failed.",
       "<ConstraintGeometry geomType=\"plane\">\n</ConstraintGeometry>\n"},
      {"second occurrence's path",
       [](ConcentricCompanion& t) { t.other_->fail(dispid::Occurrence_OccurrencePath, E_FAIL, 2); },
       "  get_OccurrencePath failed.",
       firstPlane + "<ConstraintGeometry geomType=\"plane\">\n</ConstraintGeometry>\n"},
      {"an item of the second occurrence's path",
       [](ConcentricCompanion& t) { pathOf(*t.other_).fail(dispid::Collection_Item, E_FAIL, 2); },
       "  get_Item failed.",
       firstPlane + "<ConstraintGeometry geomType=\"plane\">\n<InstancePath>\n</InstancePath>\n"
                    "</ConstraintGeometry>\n"},
  };
  for (const Case& c : cases) {
    Arrange();
    // A cylinder face on placed_ and a circle edge on other_ share the z axis at height 2, which
    // gives the Insert:1_Coincident companion.
    assembly_.constrain(topDefinition(), objecttype::ConcentricConstraint, u"Insert:1", placed_,
                        &model_.face(surfacetype::Cylinder, &model_.cylinder({0, 0, 2}, {0, 0, 1})), other_,
                        &model_.edge(curvetype::Circle, &model_.circle({0, 0, 2}, {0, 0, 1})));
    // This healthy Angle constraint shows that the export carries on past the swallowed failure
    // and writes C:2 straight after the companion.
    assembly_.constrain(topDefinition(), objecttype::AngleConstraint, u"C:2", placed_,
                        &planeFace({0, 0, 1}, {0, 0, 1}), other_, &planeFace({10, 0, 1}, {0, 0, 1}));
    c.arrange(*this);
    CloseDebugLog();
    // An empty result is success: the failure inside the companion never reaches the caller.
    EXPECT_EQ(u"", exportTo()) << c.name;
    const std::string text = constraints();
    EXPECT_TRUE(holds(text, "</Concentric>\n<Coincident name=\"Insert:1_Coincident\">\n" + c.companion +
                                "</Coincident>\n<Angle name=\"C:2\">\n"))
        << c.name;
    // Checking the whole file proves that no element interrupted by the failure was left open.
    EXPECT_TRUE(wellFormed(writtenXml())) << c.name;
    // Once where it failed and once more by the companion that swallowed it.
    const std::vector<std::string> messages = logMessages();
    EXPECT_EQ(2, std::count(messages.begin(), messages.end(), c.logged)) << c.name;
    // No error file is written, so a swallowed companion failure is never reported to the user.
    EXPECT_FALSE(std::filesystem::exists(onDisk("C:\\out\\Robot_error.txt"))) << c.name;
  }
}

}  // namespace
