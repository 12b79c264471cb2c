// Joint origins read through the follower's own members (its faces and
// offsets, carried into its occurrence's frame), and the frame-level reads
// whose failure leaves one frame out or cuts it short while the other is
// written whole.

#include <algorithm>
#include <functional>

#include "joint_fixture.hpp"

namespace {

using namespace export_testing;

enum class Side { Base, Follower };

class JointOrigins : public JointFixture {
 public:
  /// The definition of a joint made by join.
  static HostObject& definitionOf(HostObject& joint) {
    return *static_cast<HostObject*>(joint.value(dispid::Joint_Definition).pdispVal);
  }
};

std::string revolute(const std::string& frames) {
  return "<Joints>\n<Revolute name=\"J:1\">\n" + frames + "</Revolute>\n</Joints>\n";
}

const std::string wholeBase = frame("BaseFrame", "Base:1", identity, "1 2 3");
const std::string wholeFollower = frame("FollowerFrame", "Base:2", identity, "10 0 0");

TEST_F(JointOrigins, FollowerOriginMovesOntoTheMidPlaneOfItsOwnFaces) {
  struct Case {
    const char* name;
    Xyz firstAt, firstNormal, secondAt, secondNormal;  // in the assembly's frame
    const char* origin;
    std::size_t reports;
  };
  const Case cases[] = {
      {"faces across z", {0, 0, 0}, {0, 0, 1}, {0, 0, 4}, {0, 0, -1}, "10 0 2", 0},
      // In Base:2's frame the faces lie at x 2 and 6: the origin, taken as given, moves back onto x 4.
      {"faces across x", {12, 0, 0}, {1, 0, 0}, {16, 0, 0}, {1, 0, 0}, "4 0 0", 0},
      {"faces not parallel", {0, 0, 0}, {0, 0, 1}, {0, 0, 4}, {1, 0, 0}, "10 0 0", 1},
  };
  for (const Case& c : cases) {
    Arrange();
    JointEnd follower = followerEnd();
    follower.originKind = kBetweenTwoFaces;
    follower.faces = {&planeFace(c.firstAt, c.firstNormal), &planeFace(c.secondAt, c.secondNormal)};
    assembly_.join(topDefinition(), kRevolute, u"J:1", baseEnd(), follower);
    EXPECT_EQ(c.reports > 0, !exportTo().empty()) << c.name;
    EXPECT_EQ(revolute(wholeBase + frame("FollowerFrame", "Base:2", identity, c.origin)), joints()) << c.name;
    EXPECT_EQ(c.reports, reported("\"Between Two Faces\"")) << c.name;
    forgetReport();
  }
}

TEST_F(JointOrigins, FollowerOriginMovesByItsOwnOffsets) {
  struct Case {
    const char* name;
    std::function<void(JointOrigins&, JointEnd&)> arrange;
    const char* origin;
    std::size_t reports;
  };
  const Case cases[] = {
      {"two values along x and y",
       [](JointOrigins& t, JointEnd& end) {
         end.firstOffset = &t.assembly_.parameter(1.5);
         end.secondOffset = &t.assembly_.parameter(-2);
       },
       "11.5 -2 0", 0},
      // The reference planes lie at x 4 and y 7 in Base:2's frame.
      {"two reference planes",
       [](JointOrigins& t, JointEnd& end) {
         end.firstReference = &t.planeFace({14, 0, 0}, {1, 0, 0});
         end.secondReference = &t.model_.workPlane(&t.model_.plane({0, 7, 0}, {0, 2, 0}));
       },
       "4 7 0", 0},
      {"nothing to go by", [](JointOrigins&, JointEnd&) {}, "10 0 0", 2},
  };
  for (const Case& c : cases) {
    Arrange();
    JointEnd follower = followerEnd();
    follower.originKind = kOffsets;
    c.arrange(*this, follower);
    // The base end has offsets of its own, which must not move the follower.
    JointEnd base = baseEnd();
    base.originKind = kOffsets;
    base.firstOffset = &assembly_.parameter(100);
    base.secondOffset = &assembly_.parameter(100);
    assembly_.join(topDefinition(), kRevolute, u"J:1", base, follower);
    exportTo();
    EXPECT_EQ(revolute(frame("BaseFrame", "Base:1", identity, "101 102 3") +
                       frame("FollowerFrame", "Base:2", identity, c.origin)),
              joints())
        << c.name;
    EXPECT_EQ(c.reports, reported("Cannot process joint origin offset")) << c.name;
    forgetReport();
  }
}

TEST_F(JointOrigins, FrameLevelReadsLeaveOutOrCutShortOnlyTheirFrame) {
  struct Case {
    const char* name;
    const char* logged;
    Side side;
    std::string expected;
  };
  const Case cases[] = {
      // The joint reads its type once for itself, then once in each frame.
      {"type in the base frame", "Get joint type failed.", Side::Base, revolute(wholeFollower)},
      {"type in the follower frame", "Get joint type failed.", Side::Follower, revolute(wholeBase)},
      {"first base face", "Get joint face collection 1 failed.", Side::Base,
       revolute(frame("BaseFrame", "Base:1", nullptr, nullptr) + wholeFollower)},
      {"first follower face", "Get joint face collection 1 failed.", Side::Follower,
       revolute(wholeBase + frame("FollowerFrame", "Base:2", nullptr, nullptr))},
  };
  for (const Case& c : cases) {
    Arrange();
    const bool base = c.side == Side::Base;
    JointEnd ends[] = {baseEnd(), followerEnd()};
    const bool faces = std::string(c.logged) == "Get joint face collection 1 failed.";
    if (faces) {
      // Faces around each origin, so a frame whose faces are read keeps its origin.
      for (JointEnd& end : ends) {
        end.originKind = kBetweenTwoFaces;
        end.faces = {&planeFace({0, 0, -1}, {0, 0, 1}), &planeFace({0, 0, 2 * end.originPoint[2] + 1}, {0, 0, 1})};
      }
    }
    HostObject& definition = definitionOf(assembly_.join(topDefinition(), kRevolute, u"J:1", ends[0], ends[1]));
    if (faces) {
      const DISPID collection = base ? dispid::JointDefinition_OriginOneFaces : dispid::JointDefinition_OriginTwoFaces;
      static_cast<HostObject*>(definition.value(collection).pdispVal)->fail(dispid::Collection_Item, E_FAIL, 1);
    } else {
      definition.fail(dispid::JointDefinition_JointType, E_FAIL, base ? 2 : 3);
    }
    CloseDebugLog();
    EXPECT_EQ(u"", exportTo()) << c.name;
    EXPECT_EQ(c.expected, joints()) << c.name;
    const std::vector<std::string> messages = logMessages();
    EXPECT_EQ(1, std::count(messages.begin(), messages.end(), c.logged)) << c.name;
    EXPECT_TRUE(wellFormed(writtenXml())) << c.name;
  }
}

}  // namespace
