/*
 * Builds one fixed assembly on the simulated host and makes it active: a root Robot document, five
 * part documents and two sub-assembly documents, each given a revision token. Occurrences are
 * placed from these documents with varied placements. Then six constraints and two joints are
 * added to the root's definition between those occurrences and geometry made on the model.
 * Documents must exist before they are placed, and occurrences before constraints and joints refer
 * to them. Link and bolt are placed under the Arm and Hand occurrences, not at the top.
 */
#pragma once
// The robot assembly whose export the golden files hold, built on the
// simulated Inventor and made the active document: parts in three length
// units, a sub-assembly placed flexible and one rigid, a part with its own
// geometry, render styles, constraints of every kind and two joints.

#include <inventor/inventor_object_types.h>

#include "inventor_export_fixture.hpp"

namespace export_testing {

/// Builds the robot on the model's host; a is the assembly builder of the same model.
inline void buildGoldenRobot(Assembly& a, Model& model) {
  namespace objecttype = inventor::objecttype;
  // Wraps each builder call: it sets the revision token property on the made document and hands
  // back the same object, so the wrapped call can be used inline.
  const auto document = [](HostObject& made, const char16_t* revision) -> HostObject& {
    made.property(dispid::Document_RevisionToken, revision, true);
    return made;
  };
  const auto at = [](double x, double y, double z) { return InventorExportFixture::at(x, y, z); };
  // A face whose surface type is Plane, backed by a plane object made at the point with the
  // normal.
  const auto planeFace = [&model](const Xyz& point, const Xyz& normal) -> HostObject& {
    return model.face(inventor::surfacetype::Plane, &model.plane(point, normal));
  };
  HostObject& robot = document(a.root(u"Robot.iam", u"C:\\models\\Robot.iam", u"robot"), u"R1");
  HostObject& base =
      document(a.part(u"Base.ipt", u"C:\\models\\Base.ipt", u"base", inventor::units::Millimeter), u"B1");
  HostObject& wheel = document(a.part(u"Wheel.ipt", u"C:\\models\\Wheel.ipt", u"wheel"), u"W1");
  HostObject& bolt = document(a.part(u"bolt.ipt", u"C:\\models\\bolt.ipt", u"b"), u"b1");
  HostObject& link = document(a.part(u"Link.ipt", u"C:\\models\\Link.ipt", u"link"), u"L1");
  HostObject& nut = document(a.part(u"Nut.ipt", u"C:\\models\\Nut.ipt", u"n"), u"N1");
  HostObject& arm = document(a.subAssembly(u"Arm.iam", u"C:\\models\\Arm.iam", u"arm", inventor::units::Inch), u"A1");
  HostObject& hand = document(a.subAssembly(u"Hand.iam", u"C:\\models\\Hand.iam", u"hand"), u"H1");
  // Base gets 4e-16 entries beside ordinary ones, and Wheel a mass of 1e-17 with zero centre and
  // inertia. The golden files hold whatever the export writes for these near-zero values.
  a.setMassProperties(base, 2.5, {1, 4e-16, 0.1}, {1, 2, 3, 4, 5, 4e-16});
  a.setMassProperties(wheel, 1e-17, {0, 0, 0}, {0, 0, 0, 0, 0, 0});

  Placement grounded;
  grounded.grounded = true;
  grounded.style = &a.style({{255, 0, 51}, {102, 153, 204}, {0, 0, 0}, {255, 255, 255}, 0.5, 50});
  HostObject& base1 = a.place(nullptr, base, u"Base:1", grounded);
  Placement wheelOne;
  wheelOne.transformation = at(10, 0, 0);
  HostObject& wheel1 = a.place(nullptr, wheel, u"Wheel:1", wheelOne);
  Placement overridden;
  overridden.transformation = at(-10, 0, 0.1);
  overridden.visible = false;
  overridden.style = &a.style({{51, 51, 51}, {51, 51, 51}, {51, 51, 51}, {51, 51, 51}, 1.0, 100});
  // Wheel:2 carries a hidden flag, its own style and a style source value together.
  overridden.styleSource = 37123;
  HostObject& wheel2 = a.place(nullptr, wheel, u"Wheel:2", overridden);
  Placement flexible;
  flexible.transformation = at(0, 5, 0);
  flexible.flexible = true;
  HostObject& arm1 = a.place(nullptr, arm, u"Arm:1", flexible);
  Placement linkPlacement;
  linkPlacement.transformation = at(0, 5, 1);
  // Placed under the flexible Arm:1, so this occurrence sits one level below the top.
  a.place(&arm1, link, u"Link:1", linkPlacement);
  Placement rigid;
  // Row-major cells, as at() uses them: the upper 3x3 maps x to y and y to -x, a quarter turn
  // about z, with translation (1, 2, 0).
  rigid.transformation = Cells{0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 1};
  HostObject& hand1 = a.place(nullptr, hand, u"Hand:1", rigid);
  Placement boltPlacement;
  // The same quarter turn with translation (1, 5, 0), placed under the rigid Hand:1.
  boltPlacement.transformation = Cells{0, -1, 0, 1, 1, 0, 0, 5, 0, 0, 1, 0, 0, 0, 0, 1};
  a.place(&hand1, bolt, u"bolt:1", boltPlacement);
  Placement ownGeometry;
  ownGeometry.transformation = at(0, 0, -5);
  ownGeometry.ownGeometry = true;
  a.place(nullptr, nut, u"Nut:1", ownGeometry);

  // All constraints and joints below are added to this top definition.
  HostObject& top = a.definition(robot);
  using inventor::curvetype::Circle;
  using inventor::curvetype::LineSegment;
  // Mate:1 pairs two plane faces with opposite normals on Base:1 and Wheel:1.
  a.constrain(top, objecttype::DistanceConstraint, u"Mate:1", &base1, &planeFace({0, 0, 1}, {0, 0, 1}), &wheel1,
              &planeFace({10, 0, 1}, {0, 0, -1}));
  // The distance constraint relates a work plane to a face and is given the extra value 2.5.
  a.constrain(top, objecttype::SecondDistanceConstraint, u"Flush:1", &base1,
              &model.workPlane(&model.plane({0, 0, 0}, {1, 0, 0})), &wheel2, &planeFace({-9, 2, 0.1}, {1, 0, 0}), 2.5);
  a.constrain(top, objecttype::ConcentricConstraint, u"Insert:1", &base1,
              &model.edge(Circle, &model.circle({0, 0, 2}, {0, 0, 1})), &wheel1,
              &model.edge(Circle, &model.circle({10, 0, 2}, {0, 0, 1})), 0.5);
  a.constrain(top, objecttype::AngleConstraint, u"Angle:1", &base1, &model.workAxis(&model.line({0, 0, 0}, {0, 0, 1})),
              &wheel2, &model.vertex(&model.point({-9, 0, 0.1})));
  // The type here is given as a raw number rather than a named objecttype constant; it pairs a
  // sphere face with a cylinder face.
  a.constrain(top, 0x06000900, u"Tangent:1", &base1,
              &model.face(inventor::surfacetype::Sphere, &model.sphere({0, 0, 5})), &wheel1,
              &model.face(inventor::surfacetype::Cylinder, &model.cylinder({10, 0, 0}, {0, 1, 0})));
  // Pairs a face with B-spline surface type, whose geometry is a generic object, with a
  // line-segment edge.
  a.constrain(top, objecttype::DistanceConstraint, u"Mate:2", &base1,
              &model.face(inventor::surfacetype::BSpline, &model.otherGeometry("BSplineSurface")), &wheel2,
              &model.edge(LineSegment, &model.lineSegment({-9, 0, 0.1}, {-7, 0, 0.1})));

  // The base end of Revolute:1 sets every field shown: origin point and circle edge, an origin
  // kind, an offset parameter of 1.5 and a second reference plane.
  JointEnd revoluteBase;
  revoluteBase.occurrence = &base1;
  revoluteBase.originPoint = {0, 0, 3};
  revoluteBase.originGeometry = &model.edge(Circle, &model.circle({0, 0, 3}, {0, 0, 1}));
  revoluteBase.originKind = 106498;
  revoluteBase.firstOffset = &a.parameter(1.5);
  revoluteBase.secondReference = &model.workPlane(&model.plane({0, 2, 0}, {0, 1, 0}));
  JointEnd revoluteFollower;
  revoluteFollower.occurrence = &wheel1;
  revoluteFollower.originPoint = {10, 0, 3};
  revoluteFollower.originGeometry = &model.edge(Circle, &model.circle({10, 0, 3}, {0, 0, 1}));
  revoluteFollower.alignment = &model.workAxis(&model.line({10, 0, 0}, {0, 1, 0}));
  // The follower end adds an alignment axis, and the joint takes one more parameter, 0.5.
  a.join(top, 102402, u"Revolute:1", revoluteBase, revoluteFollower, &a.parameter(0.5));

  // This base end sets no origin point, only a work plane as origin geometry, and the joint below
  // passes no extra parameter.
  JointEnd unknownBase;
  unknownBase.occurrence = &base1;
  unknownBase.originGeometry = &model.workPlane(&model.plane({0, 0, 0}, {0, 0, -1}));
  JointEnd unknownFollower;
  unknownFollower.occurrence = &wheel2;
  unknownFollower.originPoint = {-9, 0, 0.1};
  unknownFollower.originGeometry =
      &model.face(inventor::surfacetype::Cylinder, &model.cylinder({-9, 0, 0.1}, {1, 0, 0}));
  a.join(top, 102407, u"Unknown:1", unknownBase, unknownFollower);
}

}  // namespace export_testing
