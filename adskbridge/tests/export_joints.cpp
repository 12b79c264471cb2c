// Joints: the element of each kind and the placement of its base and
// follower frames, built from origin, alignment, flips, gap, offsets and
// faces; what is left out, cut short or reported.

#include "joint_fixture.hpp"

namespace {

using namespace export_testing;
namespace surfacetype = inventor::surfacetype;

// Closes each entry of the report text, followed by a blank line, as the expected reports in
// EachKindGetsItsElementWithBothFrames and JointsThatCannotBeReadAreLeftOutAndReported build it.
const std::string rule(81, '-');
constexpr LONG kWeld = 102401;
constexpr LONG kPrismatic = 102403;
// Of the joint types tested, only kUnknown draws a report, and it still gets an element of its
// own, UnknownJoint, rather than Weld.
constexpr LONG kUnknown = 102407;

// Every test here makes a single joint named J:1 in the top definition, so each expected string
// holds one joint element.
class Joints : public JointFixture {
 public:
  // The gap, when given, is a parameter object whose value moves the base origin; flip and
  // secondFlip each turn the follower's x and y axes, as FollowerAxesAgreeWithTheBaseAndFlip
  // shows.
  HostObject& join(LONG type, const JointEnd& base, const JointEnd& follower, HostObject* gap = nullptr,
                   bool flip = false, bool secondFlip = false) {
    return assembly_.join(topDefinition(), type, u"J:1", base, follower, gap, flip, secondFlip);
  }
};

// The same joint is exported twice: at major version 19 no Joints element is written at all, while
// at 20 the Joints element follows the closing Constraints tag directly.
TEST_F(Joints, OnlyHostsFromVersion20HaveJoints) {
  join(kRevolute, baseEnd(), followerEnd());
  assembly_.setMajorVersion(19);
  ASSERT_EQ(u"", exportTo());
  EXPECT_TRUE(lacks(writtenXml(), "Joints"));
  assembly_.setMajorVersion(20);
  ASSERT_EQ(u"", exportTo());
  EXPECT_TRUE(holds(writtenXml(), "</Constraints>\n<Joints>\n<Revolute name=\"J:1\">\n"));
}

TEST_F(Joints, EachKindGetsItsElementWithBothFrames) {
  struct Case {
    LONG type;
    const char* element;
  };
  // The table maps 102404 to Cylindrical, 102405 to Planar and 102406 to Spherical; each case
  // expects the same two identity frames, so only the element name changes.
  const Case cases[] = {{kWeld, "Weld"},           {kRevolute, "Revolute"}, {102404, "Cylindrical"},
                        {102405, "Planar"},        {102406, "Spherical"},   {kUnknown, "UnknownJoint"}};
  for (const Case& c : cases) {
    Arrange();
    join(c.type, baseEnd(), followerEnd());
    exportTo();
    EXPECT_EQ("<Joints>\n<" + std::string(c.element) + " name=\"J:1\">\n" +
                  frame("BaseFrame", "Base:1", identity, "1 2 3") + frame("FollowerFrame", "Base:2", identity, "10 0 0") +
                  "</" + c.element + ">\n</Joints>\n",
              joints())
        << c.element;
    // The report names the follower's instance, Base:2, before the base's, Base:1.
    EXPECT_EQ(c.type == kUnknown ? "Jointed Instances: 'Base:2', 'Base:1'\r\nJoint Name: J:1\r\nError Details: Joint "
                                   "is not supported. The joint has been exported as weld joint.\r\n" +
                                       rule + "\r\n\r\n"
                                 : std::string(),
              report())
        << c.element;
    // Clears the report so each case's expectation sees only its own entry.
    forgetReport();
  }
}

// Only the base end's origin geometry and alignment change; its origin point stays at 1 2 3, so
// each case checks the rotation alone.
TEST_F(Joints, FrameAxesFromOriginAndAlignment) {
  struct Case {
    const char* name;
    LONG type;
    Xyz origin;
    bool sphere;     // an origin geometry without direction
    bool aligned;
    Xyz alignment;
    const char* rotation;
  };
  // The slanted alignment 2 0 2 about a z axis expects the same identity rotation as z with no
  // alignment, so neither the alignment's length nor its part along the axis changes the result
  // here. A sphere face, which has no direction, still gets a full rotation.
  const Case cases[] = {
      {"z up, no alignment", kRevolute, {0, 0, 1}, false, false, {}, identity},
      {"z down, no alignment", kRevolute, {0, 0, -1}, false, false, {}, "1 0 0 0 -1 0 0 0 -1"},
      {"y, no alignment", kRevolute, {0, 1, 0}, false, false, {}, "0 1 0 0 0 1 1 0 0"},
      {"no direction", kRevolute, {}, true, false, {}, "0 -1 0 0 0 -1 1 0 0"},
      {"alignment along the axis", kRevolute, {1, 0, 0}, false, true, {1, 0, 0}, "0 0 1 1 0 0 0 1 0"},
      {"slanted, long alignment", kRevolute, {0, 0, 1}, false, true, {2, 0, 2}, identity},
      {"prismatic", kPrismatic, {0, 0, 1}, false, false, {}, "0 0 1 1 0 0 0 1 0"},
  };
  for (const Case& c : cases) {
    Arrange();
    JointEnd base = baseEnd();
    // A sphere face gives an origin with a point but no axis; every other case uses an axis
    // through the origin pointing along c.origin.
    base.originGeometry = c.sphere ? &model_.face(surfacetype::Sphere, &model_.sphere({0, 0, 0}))
                                   : &axis({0, 0, 0}, c.origin);
    if (c.aligned) base.alignment = &axis({0, 0, 0}, c.alignment);
    join(c.type, base, followerEnd());
    ASSERT_EQ(u"", exportTo()) << c.name;
    EXPECT_TRUE(holds(joints(), frame("BaseFrame", "Base:1", c.rotation, "1 2 3"))) << c.name;
  }
}

// Every expected follower rotation keeps z as 1 and either keeps or negates x and y together: an
// axis opposed to the base gives -1 -1 1 on the diagonal, and one flip turns that back to identity
// or turns identity into it.
TEST_F(Joints, FollowerAxesAgreeWithTheBaseAndFlip) {
  struct Case {
    const char* name;
    Xyz origin;
    bool flip;
    bool secondFlip;
    const char* rotation;
  };
  const Case cases[] = {
      {"agreeing", {0, 0, 1}, false, false, identity},
      {"opposed", {0, 0, -1}, false, false, "-1 0 0 0 -1 0 0 0 1"},
      {"opposed and flipped", {0, 0, -1}, true, false, identity},
      {"agreeing and flipped", {0, 0, 1}, true, false, "-1 0 0 0 -1 0 0 0 1"},
      {"second flip", {0, 0, 1}, false, true, "-1 0 0 0 -1 0 0 0 1"},
  };
  for (const Case& c : cases) {
    Arrange();
    JointEnd follower = followerEnd();
    follower.originGeometry = &axis({10, 0, 0}, c.origin);
    join(kRevolute, baseEnd(), follower, nullptr, c.flip, c.secondFlip);
    ASSERT_EQ(u"", exportTo()) << c.name;
    EXPECT_TRUE(holds(joints(), frame("FollowerFrame", "Base:2", c.rotation, "10 0 0"))) << c.name;
  }
}

// Only the base origin's z moves, by the gap's value: 0.5 takes 3 to 3.5 and a weld's -0.5 takes
// it to 2.5. A gap of 0.00001 is below the tolerance and 102404 ignores a gap, so both leave 1 2
// 3.
TEST_F(Joints, AGapMovesTheBaseOriginAlongZOnlyAboveTheTolerance) {
  struct Case {
    LONG type;
    double gap;
    const char* base;
  };
  const Case cases[] = {{kRevolute, 0.00001, "1 2 3"}, {kRevolute, 0.5, "1 2 3.5"}, {kWeld, -0.5, "1 2 2.5"},
                        {102404, 0.5, "1 2 3"}};
  for (const Case& c : cases) {
    Arrange();
    join(c.type, baseEnd(), followerEnd(), &assembly_.parameter(c.gap));
    exportTo();
    EXPECT_TRUE(holds(joints(), frame("BaseFrame", "Base:1", identity, c.base) +
                                    frame("FollowerFrame", "Base:2", identity, "10 0 0")))
        << c.gap;
  }
}

// Faces at z 0 and z 4 put the mid-plane at z 2, so the base origin 1 2 3 becomes 1 2 2, whether
// the second normal agrees with the first or opposes it. A second normal along x is not parallel:
// the origin stays and the face pair is reported.
TEST_F(Joints, OriginsMoveOntoTheMidPlaneBetweenParallelFaces) {
  struct Case {
    Xyz secondNormal;
    const char* origin;
    bool reported;
  };
  const Case cases[] = {{{0, 0, 1}, "1 2 2", false}, {{0, 0, -1}, "1 2 2", false}, {{1, 0, 0}, "1 2 3", true}};
  for (const Case& c : cases) {
    Arrange();
    JointEnd base = baseEnd();
    base.originKind = kBetweenTwoFaces;
    base.faces = {&planeFace({0, 0, 0}, {0, 0, 1}), &planeFace({0, 0, 4}, c.secondNormal)};
    join(kRevolute, base, followerEnd());
    exportTo();
    EXPECT_TRUE(holds(joints(), frame("BaseFrame", "Base:1", identity, c.origin))) << c.origin;
    EXPECT_EQ(c.reported, report().find("\"Between Two Faces\"") != std::string::npos) << c.origin;
    forgetReport();
  }
}

// The base origin starts at 1 2 3. The two values add 1.5 to x and -2 to y, giving 2.5 0 3.
// References set x and y to the planes' positions, 4 and 7, even though the work plane's normal 0
// 2 0 is not of unit length. z is left alone in every case.
TEST_F(Joints, OffsetsMoveTheOriginOrAreReported) {
  struct Case {
    const char* name;
    std::function<void(Joints&, JointEnd&)> arrange;
    const char* origin;
    std::size_t reports;
  };
  const Case cases[] = {
      {"two values",
       [](Joints& t, JointEnd& end) {
         end.firstOffset = &t.assembly_.parameter(1.5);
         end.secondOffset = &t.assembly_.parameter(-2);
       },
       "2.5 0 3", 0},
      {"two references",
       [](Joints& t, JointEnd& end) {
         end.firstReference = &t.planeFace({4, 0, 0}, {1, 0, 0});
         end.secondReference = &t.model_.workPlane(&t.model_.plane({0, 7, 0}, {0, 2, 0}));
       },
       "4 7 3", 0},
      {"nothing to go by", [](Joints&, JointEnd&) {}, "1 2 3", 2},
      {"a reference the line does not meet",
       [](Joints& t, JointEnd& end) {
         end.firstOffset = &t.assembly_.parameter(0);
         end.secondReference = &t.planeFace({0, 0, 9}, {0, 0, 1});
       },
       "1 2 3", 1},
  };
  for (const Case& c : cases) {
    Arrange();
    JointEnd base = baseEnd();
    base.originKind = kOffsets;
    c.arrange(*this, base);
    join(kRevolute, base, followerEnd());
    exportTo();
    EXPECT_TRUE(holds(joints(), frame("BaseFrame", "Base:1", identity, c.origin))) << c.name;
    EXPECT_EQ(c.reports, reported("Cannot process joint origin offset")) << c.name;
    forgetReport();
  }
}

// A failure in any of these joint-level reads drops the whole joint, leaving an empty Joints
// element. The log's first message is the same text that the report gives as its error details.
TEST_F(Joints, JointsThatCannotBeReadAreLeftOutAndReported) {
  struct Case {
    const char* logged;
    std::function<void(HostObject& joint)> arrange;
  };
  const Case cases[] = {
      {"Get joint suppressed failed.", [](HostObject& joint) { joint.fail(dispid::Joint_Suppressed, E_FAIL); }},
      {"Get joint name failed.", [](HostObject& joint) { joint.fail(dispid::Joint_Name, E_FAIL); }},
      {"Get joint definition failed.", [](HostObject& joint) { joint.fail(dispid::Joint_Definition, E_FAIL); }},
      {"Get joint type failed.",
       [](HostObject& joint) {
         static_cast<HostObject*>(joint.value(dispid::Joint_Definition).pdispVal)
             ->fail(dispid::JointDefinition_JointType, E_FAIL);
       }},
  };
  for (const Case& c : cases) {
    Arrange();
    c.arrange(join(kRevolute, baseEnd(), followerEnd()));
    CloseDebugLog();
    exportTo();
    EXPECT_EQ("<Joints>\n</Joints>\n", joints()) << c.logged;
    EXPECT_EQ(c.logged, logMessages().front()) << c.logged;
    // Once the name read fails, the report has no name to give, so Joint Name is left empty.
    const bool named = std::string(c.logged) != "Get joint name failed.";
    EXPECT_EQ("Jointed Instances: 'Base:2', 'Base:1'\r\nJoint Name: " + std::string(named ? "J:1" : "") +
                  "\r\nError Details: " + c.logged + "\r\n" + rule + "\r\n\r\n",
              report())
        << c.logged;
    forgetReport();
  }
  // A suppressed joint is left out as well, but the export still succeeds.
  Arrange();
  join(kRevolute, baseEnd(), followerEnd()).property(dispid::Joint_Suppressed, true);
  ASSERT_EQ(u"", exportTo());
  EXPECT_EQ("<Joints>\n</Joints>\n", joints());
}

// Each case fails one read in the base frame. When written is false the BaseFrame element is
// missing; when true it keeps its instance path but has no rotation or translation. A failed gap
// read also drops the follower frame.
TEST_F(Joints, FramesThatCannotBeReadAreLeftOutOrCutShort) {
  struct Case {
    const char* logged;
    std::function<void(Joints&, JointEnd& base)> arrange;
    std::function<void(Joints&, HostObject& definition)> fail;
    bool written;  // the frame's element with its path
  };
  // The affected-occurrence case fails its read on the joint itself, at the check below, so its
  // fail step does nothing.
  const Case cases[] = {
      {"Get joint affected occurrence failed.", nullptr,
       [](Joints&, HostObject&) {}, false},
      {"Get joint origin failed.", nullptr,
       [](Joints&, HostObject& definition) { definition.fail(dispid::JointDefinition_OriginOne, E_FAIL); }, false},
      {"Get joint gap failed.", nullptr,
       [](Joints&, HostObject& definition) { definition.fail(dispid::JointDefinition_Gap, E_FAIL); }, false},
      {"Get joint origin point failed.", nullptr,
       [](Joints&, HostObject& definition) {
         static_cast<HostObject*>(definition.value(dispid::JointDefinition_OriginOne).pdispVal)
             ->fail(dispid::Origin_Point, E_FAIL);
       },
       true},
      {"Get joint origin geometry failed.", nullptr,
       [](Joints&, HostObject& definition) {
         static_cast<HostObject*>(definition.value(dispid::JointDefinition_OriginOne).pdispVal)
             ->fail(dispid::Origin_Geometry, E_FAIL);
       },
       true},
      {"Get joint origin referenced faces failed.",
       [](Joints&, JointEnd& base) { base.originKind = kBetweenTwoFaces; },
       [](Joints&, HostObject&) {}, true},
      {"Get joint face collection 2 failed.",
       [](Joints& t, JointEnd& base) {
         // A single face makes the read of the second face collection fail.
         base.originKind = kBetweenTwoFaces;
         base.faces = {&t.planeFace({0, 0, 0}, {0, 0, 1})};
       },
       [](Joints&, HostObject&) {}, true},
      {"Get joint occurrence transformation failed.", nullptr,
       [](Joints& t, HostObject&) {
         // Makes inverting any copy of Base:1's placement fail, so the base frame cannot be
         // carried into its occurrence's frame.
         t.model_.failCopies(t.assembly_.placementOf(*t.placed_), dispid::Matrix_Invert, E_FAIL);
       },
       true},
  };
  for (const Case& c : cases) {
    Arrange();
    JointEnd base = baseEnd();
    if (c.arrange) c.arrange(*this, base);
    HostObject& joint = join(kRevolute, base, followerEnd());
    if (std::string(c.logged) == "Get joint affected occurrence failed.") {
      joint.fail(dispid::Joint_AffectedOccurrenceTwo, E_FAIL);
    }
    c.fail(*this, *static_cast<HostObject*>(joint.value(dispid::Joint_Definition).pdispVal));
    CloseDebugLog();
    exportTo();
    const std::string follower = std::string(c.logged) == "Get joint gap failed."
                                     ? std::string()
                                     : frame("FollowerFrame", "Base:2", identity, "10 0 0");
    const std::string base_ = c.written ? frame("BaseFrame", "Base:1", nullptr, nullptr) : std::string();
    EXPECT_EQ("<Joints>\n<Revolute name=\"J:1\">\n" + base_ + follower + "</Revolute>\n</Joints>\n", joints())
        << c.logged;
    const std::vector<std::string> messages = logMessages();
    // Only checks that the message appears somewhere in the log, since other lines may be written
    // too.
    EXPECT_NE(messages.end(), std::find(messages.begin(), messages.end(), c.logged)) << c.logged;
    // Clears the copy failures set in the transformation case so they do not reach the cases after
    // it.
    model_.clearCopyFailures();
  }
}

// c.onCall picks which call to the failing method fails. For example, the Z, X and Y normalize
// cases fail the first, second and third Vector_Normalize, so the base frame normalizes its axes
// in that order.
TEST_F(Joints, AFailedHostGeometryCallCutsItsFrameShortWithItsText) {
  enum class Origin { Plain, Gap, Faces, Reference };
  struct Case {
    const char* logged;
    Origin origin;
    // Factory calls are failed on transientGeometry() itself; the others are failed on the objects
    // it has made.
    bool onFactory;  // made by the transient-geometry object rather than by one of its products
    DISPID id;
    int onCall;
  };
  const Case cases[] = {
      // The first point and vector made carry the origin geometry into the occurrence's frame.
      {"Make joint vector failed.", Origin::Plain, true, dispid::TransientGeometry_MakeVector, 2},
      {"Make joint point failed.", Origin::Gap, true, dispid::TransientGeometry_MakePoint, 2},
      {"Normalize Z axis failed.", Origin::Plain, false, dispid::Vector_Normalize, 1},
      {"Normalize X axis failed.", Origin::Plain, false, dispid::Vector_Normalize, 2},
      {"Normalize Y axis failed.", Origin::Plain, false, dispid::Vector_Normalize, 3},
      {"Joint cross product failed.", Origin::Plain, false, dispid::Vector_CrossProduct, 2},
      {"Joint dot product failed.", Origin::Plain, false, dispid::Vector_DotProduct, 1},
      {"Make joint matrix failed.", Origin::Plain, true, dispid::TransientGeometry_MakeMatrix, 1},
      {"Set joint coordinate system failed.", Origin::Plain, false, dispid::Matrix_SetCoordinateSystem, 1},
      // The first read of a vector's x is the one that carries the origin axis into the occurrence's frame.
      {"Get joint coordinates failed.", Origin::Plain, false, dispid::Vector_X, 2},
      {"Copy joint vector failed.", Origin::Gap, false, dispid::Vector_Copy, 1},
      {"Scale joint vector failed.", Origin::Gap, false, dispid::Vector_ScaleBy, 1},
      {"Translate joint point failed.", Origin::Gap, false, dispid::Point_TranslateBy, 1},
      {"Joint parallel test failed.", Origin::Faces, false, dispid::Vector_IsParallelTo, 1},
      {"Joint vector between points failed.", Origin::Faces, false, dispid::Point_VectorTo, 1},
      {"Make joint plane failed.", Origin::Faces, true, dispid::TransientGeometry_MakePlane, 1},
      {"Joint plane distance failed.", Origin::Faces, false, dispid::Plane_DistanceTo, 1},
      {"Make joint line failed.", Origin::Reference, true, dispid::TransientGeometry_MakeLine, 1},
      {"Joint plane and line intersection failed.", Origin::Reference, false, dispid::Plane_IntersectWithLine, 1},
  };
  for (const Case& c : cases) {
    Arrange();
    JointEnd base = baseEnd();
    HostObject* gap = nullptr;
    // A gap of 0.5 brings in the copy, scale and translate steps that move the origin along z.
    if (c.origin == Origin::Gap) gap = &assembly_.parameter(0.5);
    // Two parallel faces at z 0 and z 4 bring in the parallel test, the plane and the distance
    // reads.
    if (c.origin == Origin::Faces) {
      base.originKind = kBetweenTwoFaces;
      base.faces = {&planeFace({0, 0, 0}, {0, 0, 1}), &planeFace({0, 0, 4}, {0, 0, 1})};
    }
    // A reference plane at x 4 brings in the line that is intersected with it.
    if (c.origin == Origin::Reference) {
      base.originKind = kOffsets;
      base.firstReference = &planeFace({4, 0, 0}, {1, 0, 0});
    }
    // A weld takes the gap into account, as AGapMovesTheBaseOriginAlongZOnlyAboveTheTolerance
    // shows with -0.5.
    join(kWeld, base, followerEnd(), gap);
    if (c.onFactory) {
      model_.transientGeometry().fail(c.id, E_FAIL, c.onCall);
    } else {
      model_.failMade(c.id, E_FAIL, c.onCall);
    }
    CloseDebugLog();
    ASSERT_EQ(u"", exportTo()) << c.logged;
    // Only the base frame's call fails: it keeps its path and loses its placement, the follower is whole.
    EXPECT_EQ("<Joints>\n<Weld name=\"J:1\">\n" + frame("BaseFrame", "Base:1", nullptr, nullptr) +
                  frame("FollowerFrame", "Base:2", identity, "10 0 0") + "</Weld>\n</Joints>\n",
              joints())
        << c.logged;
    const std::vector<std::string> messages = logMessages();
    // Exactly one log line has the text, and the report stays empty, so a failed geometry call is
    // logged but never reported.
    EXPECT_EQ(1, std::count(messages.begin(), messages.end(), c.logged)) << c.logged;
    EXPECT_EQ("", report()) << c.logged;
  }
}

// The base origin geometry is of an entity type the exporter does not know. The export ends with
// that failure, yet the written XML still closes InstancePath, BaseFrame, Revolute, Joints,
// RootAssembly and the document root in order, and it stays well formed.
TEST_F(Joints, AnEntityThatCannotBeReadEndsTheExportWithEveryElementClosed) {
  JointEnd base = baseEnd();
  base.originGeometry = &model_.entityOfType(0x12345678);
  join(kRevolute, base, followerEnd());
  EXPECT_EQ(u"failure:Unknown entity type encountered.", exportTo());
  const std::string xml = writtenXml();
  EXPECT_TRUE(holds(xml, "</InstancePath>\n</BaseFrame>\n</Revolute>\n</Joints>\n</RootAssembly>\n</FyrnisImportXML>\n"));
  EXPECT_TRUE(wellFormed(xml));
}

}  // namespace
