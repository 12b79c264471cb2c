// The InstancePath that places a constraint geometry or a joint frame: left
// out for an occurrence whose path is empty, and ending the export with every
// element closed when an item of the path cannot be read.

#include <inventor/inventor_object_types.h>

#include <algorithm>

#include "inventor_export_fixture.hpp"

namespace {

using namespace export_testing;
namespace objecttype = inventor::objecttype;

constexpr LONG kRevolute = 102402;

class InstancePaths : public InventorExportFixture {
 public:
  /// Base:1 at the top and Link:1 inside Arm:1, which lies 5 up.
  void Arrange() override {
    onePartAssembly();
    HostObject& arm = assembly_.subAssembly(u"Arm.iam", u"C:\\models\\Arm.iam", u"arm");
    Placement up;
    up.transformation = at(0, 0, 5);
    HostObject& arm1 = assembly_.place(nullptr, arm, u"Arm:1", up);
    link_ = &assembly_.place(&arm1, *part_, u"Link:1", up);
  }

  /// An angle constraint between a plane of Base:1 and a plane of Link:1.
  void constrainBaseToLink() {
    assembly_.constrain(topDefinition(), objecttype::AngleConstraint, u"C:1", placed_,
                        &planeFace({0, 0, 1}, {0, 0, 1}), link_, &planeFace({0, 0, 6}, {0, 0, 1}));
  }

  /// A revolute joint with its base on Base:1 and its follower on Link:1, both along z.
  void joinBaseToLink() {
    JointEnd base;
    base.occurrence = placed_;
    base.originPoint = {1, 2, 3};
    base.originGeometry = &model_.workAxis(&model_.line({0, 0, 0}, {0, 0, 1}));
    JointEnd follower;
    follower.occurrence = link_;
    follower.originPoint = {0, 0, 7};
    follower.originGeometry = &model_.workAxis(&model_.line({0, 0, 7}, {0, 0, 1}));
    follower.alignment = &model_.workAxis(&model_.line({0, 0, 7}, {1, 0, 0}));
    assembly_.join(topDefinition(), kRevolute, u"J:1", base, follower);
  }

  /// The path collection an occurrence hands out.
  static HostObject& pathOf(HostObject& occurrence) {
    return *static_cast<HostObject*>(occurrence.value(dispid::Occurrence_OccurrencePath).pdispVal);
  }

  HostObject* link_ = nullptr;
};

TEST_F(InstancePaths, AnEmptyPathWritesNoInstancePath) {
  struct Case {
    const char* name;
    void (InstancePaths::*arrange)();
    std::string written;
  };
  const Case cases[] = {
      {"constraint geometry", &InstancePaths::constrainBaseToLink,
       "<Angle name=\"C:1\">\n<ConstraintGeometry geomType=\"plane\">\n<Position>0 0 1</Position>\n"
       "<Axis>0 0 1</Axis>\n</ConstraintGeometry>\n<ConstraintGeometry geomType=\"plane\">\n<InstancePath>\n"
       "<Uid>Arm:1</Uid>\n<Uid>Link:1</Uid>\n</InstancePath>\n"},
      {"joint frame", &InstancePaths::joinBaseToLink,
       "<Revolute name=\"J:1\">\n<BaseFrame>\n<Transform>\n<Rotation>1 0 0 0 1 0 0 0 1</Rotation>\n"
       "<Translation>1 2 3</Translation>\n</Transform>\n</BaseFrame>\n<FollowerFrame>\n<InstancePath>\n"
       "<Uid>Arm:1</Uid>\n<Uid>Link:1</Uid>\n</InstancePath>\n"},
  };
  for (const Case& c : cases) {
    Arrange();
    model_.setOccurrencePath(*placed_, {});
    (this->*c.arrange)();
    ASSERT_EQ(u"", exportTo()) << c.name;
    EXPECT_TRUE(holds(writtenXml(), c.written)) << c.name;
  }
}

TEST_F(InstancePaths, AnUnreadablePathItemEndsTheExportWithEveryElementClosed) {
  struct Case {
    const char* name;
    void (InstancePaths::*arrange)();
    int failingItem;
    std::string ending;
  };
  const std::string closed = "</RootAssembly>\n</FyrnisImportXML>\n";
  const Case cases[] = {
      {"first item in a constraint geometry", &InstancePaths::constrainBaseToLink, 1,
       "<ConstraintGeometry geomType=\"plane\">\n<InstancePath>\n</InstancePath>\n</ConstraintGeometry>\n"
       "</Angle>\n</Constraints>\n" + closed},
      {"second item in a constraint geometry", &InstancePaths::constrainBaseToLink, 2,
       "<ConstraintGeometry geomType=\"plane\">\n<InstancePath>\n<Uid>Arm:1</Uid>\n</InstancePath>\n"
       "</ConstraintGeometry>\n</Angle>\n</Constraints>\n" + closed},
      {"second item in a joint frame", &InstancePaths::joinBaseToLink, 2,
       "<FollowerFrame>\n<InstancePath>\n<Uid>Arm:1</Uid>\n</InstancePath>\n</FollowerFrame>\n</Revolute>\n"
       "</Joints>\n" + closed},
  };
  for (const Case& c : cases) {
    Arrange();
    (this->*c.arrange)();
    pathOf(*link_).fail(dispid::Collection_Item, E_FAIL, c.failingItem);
    CloseDebugLog();
    EXPECT_EQ(u"failure:  get_Item failed.", exportTo()) << c.name;
    const std::string xml = writtenXml();
    EXPECT_TRUE(holds(xml, c.ending)) << c.name;
    EXPECT_TRUE(wellFormed(xml)) << c.name;
    const std::vector<std::string> messages = logMessages();
    EXPECT_EQ(1, std::count(messages.begin(), messages.end(), "  get_Item failed.")) << c.name;
  }
}

}  // namespace
