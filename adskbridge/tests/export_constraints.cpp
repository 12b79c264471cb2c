// Constraints: the element of each kind, the geometry of each entity in its
// occurrence's frame, the concentric companion, and what is left out or
// reported.

#include <inventor/inventor_object_types.h>

#include "inventor_export_fixture.hpp"
#include "resource.h"

namespace {

using namespace export_testing;
namespace objecttype = inventor::objecttype;
namespace surfacetype = inventor::surfacetype;
namespace curvetype = inventor::curvetype;

// Eighty-one dashes: the separator the error report writes after each entry, followed by a blank
// line.
const std::string rule(81, '-');

// Every constraint here joins placed_, written as Base:1, to other_, written as Base:2. That is
// why the expected InstancePaths and report entries name those two uids.
class Constraints : public TwoOccurrencesFixture {
 public:
  /// The Constraints element of the root assembly.
  std::string constraints() const { return section(writtenXml(), "<Constraints>\n", "</Constraints>\n"); }

  // Adds the constraint to the root definition with placed_ first and other_ second. It returns
  // the constraint's host object, so callers can arm failures or set properties such as Excluded
  // on it.
  HostObject& constrain(LONG type, HostObject* entityOne, HostObject* entityTwo, double offset = 0.0,
                        const char16_t* name = u"C:1") {
    return assembly_.constrain(topDefinition(), type, name, placed_, entityOne, other_, entityTwo, offset);
  }
};

// A null position or axis leaves that element out, as for points, which have no axis, or for
// Unknown geometry, which has neither. For example, geometry("plane", "Base:1", "0 0 1", "0 0 1")
// gives the type line, one Uid, then a Position line and an Axis line.
std::string geometry(const char* type, const char* uid, const char* position, const char* axis) {
  std::string text = std::string("<ConstraintGeometry geomType=\"") + type + "\">\n<InstancePath>\n<Uid>" + uid +
                     "</Uid>\n</InstancePath>\n";
  if (position) text += std::string("<Position>") + position + "</Position>\n";
  if (axis) text += std::string("<Axis>") + axis + "</Axis>\n";
  return text + "</ConstraintGeometry>\n";
}

// Both distance kinds become Coincident when the offset is zero or within a tiny tolerance, and
// Distance otherwise: 1e-13 still counts as zero, -1e-12 does not. A type matching none of the
// named kinds becomes UnknownConstraint.
TEST_F(Constraints, EachKindGetsItsElementAndNoNumberForItsOffset) {
  struct Case {
    LONG type;
    double offset;
    const char* element;
  };
  const Case cases[] = {
      {objecttype::DistanceConstraint, 0.0, "Coincident"},
      {objecttype::DistanceConstraint, 2.5, "Distance"},
      {objecttype::DistanceConstraint, 1e-13, "Coincident"},
      {objecttype::DistanceConstraint, -1e-12, "Distance"},
      {objecttype::SecondDistanceConstraint, 0.0, "Coincident"},
      {objecttype::SecondDistanceConstraint, 0.25, "Distance"},
      {objecttype::AngleConstraint, 0.0, "Angle"},
      {objecttype::ConcentricConstraint, 0.0, "Concentric"},
      {0x06000900, 0.0, "UnknownConstraint"},
  };
  for (const Case& c : cases) {
    Arrange();
    // The second plane sits at x=10 in the assembly but is expected at 0 0 1, because each plane
    // is written in its own occurrence's frame and Base:2 is placed 10 along x.
    constrain(c.type, &planeFace({0, 0, 1}, {0, 0, 1}), &planeFace({10, 0, 1}, {0, 0, 1}), c.offset);
    exportTo();
    const std::string text = constraints();
    EXPECT_TRUE(holds(text, "<Constraints>\n<" + std::string(c.element) + " name=\"C:1\">\n" +
                                geometry("plane", "Base:1", "0 0 1", "0 0 1") +
                                geometry("plane", "Base:2", "0 0 1", "0 0 1") + "</" + c.element + ">\n"))
        << c.element;
    // The offset value itself is not written; the 2.5 case would show it otherwise.
    EXPECT_TRUE(lacks(text, "2.5")) << c.element;
    // Only the unsupported kind adds a report entry: both instance paths, the name, the details,
    // then the rule.
    const bool reported = std::string(c.element) == "UnknownConstraint";
    EXPECT_EQ(reported ? "Constrained Instances: 'Base:1', 'Base:2'\r\nConstraint Name: C:1\r\nError Details: "
                         "Constraint is not supported. The constraint has been exported as unknown constraint.\r\n" +
                             rule + "\r\n\r\n"
                       : "",
              report())
        << c.element;
    forgetReport();
  }
}

// Faces keep their surface type, except a torus, which is written as a line along its axis.
// Straight edges become line, and circles, arcs and ellipses become circle. Work planes, axes and
// points map to plane, line and point. A sphere's axis is 0 0 0, a segment's comes out unscaled as
// 2 0 0, and points have no axis. The vertex shows that 0.1 is written round-trip with 17 digits,
// while 1e-17 is written as 0.
TEST_F(Constraints, GeometryTypesFollowTheEntity) {
  struct Case {
    const char* name;
    std::function<HostObject&(Model&)> entity;
    const char* type;
    const char* position;
    const char* axis;
  };
  const Case cases[] = {
      {"plane face", [](Model& m) -> HostObject& { return m.face(surfacetype::Plane, &m.plane({1, 2, 3}, {0, 1, 0})); },
       "plane", "1 2 3", "0 1 0"},
      {"cylinder", [](Model& m) -> HostObject& { return m.face(surfacetype::Cylinder, &m.cylinder({1, 0, 0}, {0, 0, 1})); },
       "cylinder", "1 0 0", "0 0 1"},
      {"cone", [](Model& m) -> HostObject& { return m.face(surfacetype::Cone, &m.cone({0, 1, 0}, {1, 0, 0})); }, "cone",
       "0 1 0", "1 0 0"},
      {"torus", [](Model& m) -> HostObject& { return m.face(surfacetype::Torus, &m.torus({0, 0, 4}, {0, 0, 1})); },
       "line", "0 0 4", "0 0 1"},
      {"sphere", [](Model& m) -> HostObject& { return m.face(surfacetype::Sphere, &m.sphere({0, 0, 4})); }, "sphere",
       "0 0 4", "0 0 0"},
      {"line edge", [](Model& m) -> HostObject& { return m.edge(curvetype::Line, &m.line({1, 1, 1}, {0, 0, 1})); },
       "line", "1 1 1", "0 0 1"},
      {"segment", [](Model& m) -> HostObject& { return m.edge(curvetype::LineSegment, &m.lineSegment({0, 0, 0}, {2, 0, 0})); },
       "line", "0 0 0", "2 0 0"},
      {"circle", [](Model& m) -> HostObject& { return m.edge(curvetype::Circle, &m.circle({0, 0, 1}, {0, 0, 1})); },
       "circle", "0 0 1", "0 0 1"},
      {"arc", [](Model& m) -> HostObject& { return m.edge(curvetype::CircularArc, &m.circularArc({0, 0, 1}, {0, 1, 0})); },
       "circle", "0 0 1", "0 1 0"},
      {"ellipse", [](Model& m) -> HostObject& { return m.edge(curvetype::Ellipse, &m.ellipse({0, 0, 1}, {1, 0, 0})); },
       "circle", "0 0 1", "1 0 0"},
      {"vertex", [](Model& m) -> HostObject& { return m.vertex(&m.point({0.1, 0, 1e-17})); }, "point",
       "0.10000000000000001 0 0", nullptr},
      {"work plane", [](Model& m) -> HostObject& { return m.workPlane(&m.plane({0, 0, 0}, {0, 0, 1})); }, "plane",
       "0 0 0", "0 0 1"},
      {"work axis", [](Model& m) -> HostObject& { return m.workAxis(&m.line({0, 0, 0}, {1, 0, 0})); }, "line", "0 0 0",
       "1 0 0"},
      {"work point", [](Model& m) -> HostObject& { return m.workPoint(&m.point({3, 0, 0})); }, "point", "3 0 0",
       nullptr},
  };
  for (const Case& c : cases) {
    Arrange();
    // The second entity, a plane on Base:2, is the same in every case; only the first entity's
    // geometry is checked.
    constrain(objecttype::AngleConstraint, &c.entity(model_), &planeFace({10, 0, 0}, {0, 0, 1}));
    ASSERT_EQ(u"", exportTo()) << c.name;
    EXPECT_TRUE(holds(constraints(), "<Angle name=\"C:1\">\n" + geometry(c.type, "Base:1", c.position, c.axis)))
        << c.name;
  }
}

// Unmapped surfaces and curves, entities of an unrecognised type, and a frame that cannot be
// inverted all give Unknown geometry with no Position or Axis. The other side is still written,
// the export returns a message, and the report gains a geometry entry.
TEST_F(Constraints, GeometryThatCannotBeTranslatedIsUnknownAndReported) {
  struct Case {
    const char* name;
    std::function<HostObject&(Constraints&)> entity;
    std::function<void(Constraints&)> arrange;
  };
  const Case cases[] = {
      {"elliptical cone",
       [](Constraints& t) -> HostObject& {
         return t.model_.face(surfacetype::EllipticalCone, &t.model_.otherGeometry("EllipticalCone"));
       },
       nullptr},
      {"spline curve",
       [](Constraints& t) -> HostObject& {
         return t.model_.edge(curvetype::BSpline, &t.model_.otherGeometry("BSplineCurve"));
       },
       nullptr},
      {"entity of another kind",
       [](Constraints& t) -> HostObject& { return t.model_.entityOfType(0x12345678); }, nullptr},
      {"occurrence frame unreachable",
       [](Constraints& t) -> HostObject& { return t.planeFace({0, 0, 1}, {0, 0, 1}); },
       [](Constraints& t) { t.model_.failCopies(t.assembly_.placementOf(*t.placed_), dispid::Matrix_Invert, E_FAIL); }},
  };
  // The frame case fails Invert on copies of Base:1's placement. clearCopyFailures at the end of
  // each pass keeps that failure out of later cases.
  for (const Case& c : cases) {
    Arrange();
    constrain(objecttype::AngleConstraint, &c.entity(*this), &planeFace({10, 0, 0}, {0, 0, 1}));
    if (c.arrange) c.arrange(*this);
    EXPECT_NE(u"", exportTo()) << c.name;
    EXPECT_TRUE(holds(constraints(), "<Angle name=\"C:1\">\n" + geometry("Unknown", "Base:1", nullptr, nullptr) +
                                         geometry("plane", "Base:2", "0 0 0", "0 0 1")))
        << c.name;
    EXPECT_EQ("Constrained Instances: 'Base:1', 'Base:2'\r\nConstraint Name: C:1\r\nError Details: Constraint "
              "geometry is not supported. The constraint geometry has been exported as unknown geometry.\r\n" +
                  rule + "\r\n\r\n",
              report())
        << c.name;
    model_.clearCopyFailures();
  }
}

// After a Concentric element comes a companion of two planes normal to the shared axis, one
// through each entity's centre. Equal heights give Coincident, different heights Distance. The
// constraint's offset moves the first plane, so 0.5 lifts 2 to 2.5 and matches the second. An
// offset of 1e-5 is ignored and counts as level, while 2e-5 is applied and makes a Distance. The
// companion's name is the constraint's name plus an underscore and the element, e.g.
// Insert:1_Distance.
TEST_F(Constraints, ConcentricCompanionCarriesTheAxialRelationAsTwoPlanes) {
  struct Case {
    double offset;
    Xyz secondCentre;  // in the assembly's frame
    const char* element;
    const char* firstPosition;
    const char* secondPosition;  // in Base:2's frame
  };
  const Case cases[] = {
      {0.0, {0, 0, 2}, "Coincident", "0 0 2", "-10 0 2"},
      {0.0, {0, 0, 2.5}, "Distance", "0 0 2", "-10 0 2.5"},
      {0.5, {0, 0, 2.5}, "Coincident", "0 0 2.5", "-10 0 2.5"},
      {1e-5, {0, 0, 2}, "Coincident", "0 0 2", "-10 0 2"},
      {2e-5, {0, 0, 2}, "Distance", "0 0 2.0000200000000001", "-10 0 2"},
  };
  for (const Case& c : cases) {
    Arrange();
    constrain(objecttype::ConcentricConstraint, &model_.face(surfacetype::Cylinder, &model_.cylinder({0, 0, 2}, {0, 0, 1})),
              &model_.edge(curvetype::Circle, &model_.circle(c.secondCentre, {0, 0, 1})), c.offset, u"Insert:1");
    ASSERT_EQ(u"", exportTo()) << c.element << c.offset;
    const std::string suffix = std::string("_") + c.element;
    EXPECT_TRUE(holds(constraints(), "</Concentric>\n<" + std::string(c.element) + " name=\"Insert:1" + suffix +
                                         "\">\n" + geometry("plane", "Base:1", c.firstPosition, "0 0 1") +
                                         geometry("plane", "Base:2", c.secondPosition, "0 0 1") + "</" + c.element +
                                         ">\n"))
        << c.element << " " << c.offset;
  }
}

// When the companion cannot be built, the message is logged, the Concentric element stays, and the
// export still returns a message. Two causes are tested: a second entity of unsupported surface
// type, and Base:2's placement failing to invert.
TEST_F(Constraints, ACompanionThatCannotBeMadeIsLoggedAndLeftOut) {
  struct Case {
    const char* logged;
    std::function<HostObject&(Constraints&)> secondEntity;
    std::function<void(Constraints&)> arrange;
  };
  const Case cases[] = {
      {"Unuspported geometry type: BSpline",
       [](Constraints& t) -> HostObject& {
         return t.model_.face(surfacetype::BSpline, &t.model_.otherGeometry("BSplineSurface"));
       },
       nullptr},
      // Assembly coordinates are never written as an occurrence's.
      {"Carrying a concentric constraint's geometry into its occurrence failed.",
       [](Constraints& t) -> HostObject& {
         return t.model_.edge(curvetype::Circle, &t.model_.circle({10, 0, 2}, {0, 0, 1}));
       },
       [](Constraints& t) {
         t.model_.failCopies(t.assembly_.placementOf(*t.other_), dispid::Matrix_Invert, E_FAIL);
       }},
  };
  for (const Case& c : cases) {
    Arrange();
    constrain(objecttype::ConcentricConstraint,
              &model_.face(surfacetype::Cylinder, &model_.cylinder({0, 0, 2}, {0, 0, 1})), &c.secondEntity(*this),
              0.0, u"Insert:1");
    if (c.arrange) c.arrange(*this);
    CloseDebugLog();
    EXPECT_NE(u"", exportTo()) << c.logged;
    // </Concentric> followed directly by </Constraints> shows that no companion element is
    // written, not even an empty one. This differs from a failure past the companion's start tag,
    // where the element is closed and kept.
    EXPECT_TRUE(holds(constraints(), "</Concentric>\n</Constraints>\n")) << c.logged;
    const std::vector<std::string> messages = logMessages();
    // The message only has to appear somewhere in the log, in exactly this text.
    EXPECT_NE(messages.end(), std::find(messages.begin(), messages.end(), c.logged)) << c.logged;
    model_.clearCopyFailures();
  }
}

// A constraint whose occurrences or entities cannot be read is left out entirely, and the first
// log line names the failed read. The report lists whatever instance paths were read before the
// failure: Unknown when the first occurrence fails, Base:1 when the second fails, both when an
// entity fails.
TEST_F(Constraints, ConstraintsThatCannotBeReadAreLeftOutAndReported) {
  struct Case {
    DISPID failing;
    const char* logged;
    const char* paths;
  };
  const Case cases[] = {
      {dispid::Constraint_AffectedOccurrenceOne, "  get_AffectedOccurrenceOne failed.", "Unknown"},
      {dispid::Constraint_AffectedOccurrenceTwo, "  get_AffectedOccurrenceTwo failed.", "'Base:1'"},
      {dispid::Constraint_EntityOne, "  get_EntityOne failed.", "'Base:1', 'Base:2'"},
      {dispid::Constraint_EntityTwo, "  get_EntityTwo failed.", "'Base:1', 'Base:2'"},
  };
  for (const Case& c : cases) {
    Arrange();
    constrain(objecttype::AngleConstraint, &planeFace({0, 0, 1}, {0, 0, 1}), &planeFace({10, 0, 1}, {0, 0, 1}))
        .fail(c.failing, E_FAIL);
    CloseDebugLog();
    EXPECT_NE(u"", exportTo()) << c.logged;
    // An empty Constraints element remains because the collection itself was readable.
    EXPECT_EQ("<Constraints>\n</Constraints>\n", constraints()) << c.logged;
    EXPECT_EQ(c.logged, logMessages().front()) << c.logged;
    // The entry's details say what could not be read, even when the paths could not be read either.
    EXPECT_EQ(std::string("Constrained Instances: ") + c.paths + "\r\nConstraint Name: C:1\r\nError Details: " +
                  c.logged + "\r\n" + rule + "\r\n\r\n",
              report())
        << c.logged;
  }
}

// An Excluded constraint and one whose collection item cannot be read both drop out, and the
// export still returns an empty message.
TEST_F(Constraints, SuppressedAndUnreadableItemsLeaveNoTrace) {
  constrain(objecttype::AngleConstraint, &planeFace({0, 0, 1}, {0, 0, 1}), &planeFace({10, 0, 1}, {0, 0, 1}))
      .property(dispid::Constraint_Excluded, true);
  constrain(objecttype::AngleConstraint, &planeFace({0, 0, 1}, {0, 0, 1}), &planeFace({10, 0, 1}, {0, 0, 1}),
            0.0, u"C:2");
  constrain(objecttype::AngleConstraint, &planeFace({0, 0, 1}, {0, 0, 1}), &planeFace({10, 0, 1}, {0, 0, 1}),
            0.0, u"C:3");
  HostObject& collection =
      *static_cast<HostObject*>(topDefinition().value(dispid::AssemblyComponentDefinition_Constraints).pdispVal);
  // The second Item read fails; with C:1 read first, that read is C:2's, and C:3 after it is still
  // written.
  collection.fail(dispid::Collection_Item, E_FAIL, 2);
  ASSERT_EQ(u"", exportTo());
  const std::string text = constraints();
  EXPECT_TRUE(lacks(text, "C:1"));
  EXPECT_TRUE(lacks(text, "C:2"));
  EXPECT_TRUE(holds(text, "<Angle name=\"C:3\">"));
  // Without a readable collection there is no element at all.
  topDefinition().fail(dispid::AssemblyComponentDefinition_Constraints, E_FAIL);
  ASSERT_EQ(u"", exportTo());
  EXPECT_TRUE(lacks(writtenXml(), "<Constraints>"));
}

// A constrained occurrence inside a sub-assembly gets one Uid per level, from the root down. Its
// plane is given in the innermost frame: z=6 in the assembly is 1 in Link:1, which sits 5 up
// inside Arm:1. The second entity has no occurrence, so it has no InstancePath and keeps assembly
// coordinates.
TEST_F(Constraints, NestedOccurrencesArePathsOfUids) {
  HostObject& arm = assembly_.subAssembly(u"Arm.iam", u"C:\\models\\Arm.iam", u"arm");
  HostObject& arm1 = assembly_.place(nullptr, arm, u"Arm:1");
  Placement inside;
  inside.transformation = at(0, 0, 5);
  HostObject& link = assembly_.place(&arm1, *part_, u"Link:1", inside);
  assembly_.constrain(topDefinition(), objecttype::AngleConstraint, u"C:1", &link, &planeFace({0, 0, 6}, {0, 0, 1}),
                      nullptr, &planeFace({0, 0, 0}, {0, 0, 1}));
  ASSERT_EQ(u"", exportTo());
  EXPECT_TRUE(holds(constraints(), "<ConstraintGeometry geomType=\"plane\">\n<InstancePath>\n<Uid>Arm:1</Uid>\n"
                                   "<Uid>Link:1</Uid>\n</InstancePath>\n<Position>0 0 1</Position>\n"
                                   "<Axis>0 0 1</Axis>\n</ConstraintGeometry>\n"
                                   "<ConstraintGeometry geomType=\"plane\">\n<Position>0 0 0</Position>\n"));
}

// A path failure outside the companion is not swallowed: the export stops and returns the read's
// message after "failure:". Every open element down to FyrnisImportXML is still closed, and the
// geometry element is left empty.
TEST_F(Constraints, AnUnreadablePathEndsTheExportWithEveryElementClosed) {
  constrain(objecttype::AngleConstraint, &planeFace({0, 0, 1}, {0, 0, 1}), &planeFace({10, 0, 1}, {0, 0, 1}));
  placed_->fail(dispid::Occurrence_OccurrencePath, E_FAIL);
  EXPECT_EQ(u"failure:  get_OccurrencePath failed.", exportTo());
  const std::string xml = writtenXml();
  EXPECT_TRUE(holds(xml, "<ConstraintGeometry geomType=\"plane\">\n</ConstraintGeometry>\n</Angle>\n"
                         "</Constraints>\n</RootAssembly>\n</FyrnisImportXML>\n"));
  EXPECT_TRUE(wellFormed(xml));
}

}  // namespace
