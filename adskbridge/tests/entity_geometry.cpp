// Constraint-entity geometry: the point, direction and kind of faces, edges,
// vertices and work features, their carriage into an occurrence's frame,
// and constraint offsets.

#include "export_fixture.hpp"

#include <comdef.h>

#include <cmath>
#include <functional>

namespace {

using namespace export_testing;
using inventor_testing::TypeReport;
namespace surfacetype = inventor::surfacetype;
namespace curvetype = inventor::curvetype;

// Flattens a vector so whole points compare with EXPECT_EQ and a failure prints every coordinate.
std::vector<double> values(const Vec3& v) { return {v.x, v.y, v.z}; }

class EntityGeometry : public ExportFixture {
 public:
  // Every test in this suite works against a model whose active document is the Car.iam assembly.
  void SetUp() override {
    ExportFixture::SetUp();
    model_.activeAssembly(u"Car.iam", u"C:\\models\\Car.iam");
  }
};

// Runs GetEntityGeometry over every entity kind: faces and edges by surface or curve type,
// vertices and work features, also when reached through an occurrence proxy or typed by name, plus
// entities it cannot read. A case either yields a point, a direction and a geometry code, or
// throws a text that thrownText reports behind a "failure:" prefix.
TEST_F(EntityGeometry, EachKindAndTypeGivesItsPointDirectionAndCode) {
  using Build = std::function<HostObject*(Model&)>;
  struct Case {
    const char* name;
    Build entity;
    std::vector<double> point;
    std::vector<double> direction;
    int code;
    const char* thrown;
  };
  // One point and one unit-length direction serve every case that reads a root point and a
  // direction, so those cases expect both back unchanged.
  const Xyz p = {1, 2, 3};
  const Xyz d = {0, 0.6, 0.8};
  const Case cases[] = {
      {"planar face", [&](Model& m) { return &m.face(surfacetype::Plane, &m.plane(p, d)); }, {1, 2, 3}, {0, 0.6, 0.8},
       kGeometryPlane, nullptr},
      {"cylindrical face seen through an occurrence",
       [&](Model& m) { return &m.face(surfacetype::Cylinder, &m.cylinder(p, d), TypeReport::Proxy); }, {1, 2, 3},
       {0, 0.6, 0.8}, kGeometryCylinder, nullptr},
      {"conical face", [&](Model& m) { return &m.face(surfacetype::Cone, &m.cone(p, d)); }, {1, 2, 3}, {0, 0.6, 0.8},
       kGeometryCone, nullptr},
      {"toroidal face typed by name",
       [&](Model& m) { return &m.face(surfacetype::Torus, &m.torus(p, d), TypeReport::ByName); }, {1, 2, 3},
       {0, 0.6, 0.8}, kGeometryTorus, nullptr},
      {"spherical face", [&](Model& m) { return &m.face(surfacetype::Sphere, &m.sphere(p)); }, {1, 2, 3}, {0, 0, 0},
       kGeometrySphere, nullptr},
      {"elliptical cylinder",
       [](Model& m) { return &m.face(surfacetype::EllipticalCylinder, &m.otherGeometry("EllipticalCylinder")); }, {},
       {}, 0, "Unuspported geometry type: EllipticalCylinder"},
      {"elliptical cone",
       [](Model& m) { return &m.face(surfacetype::EllipticalCone, &m.otherGeometry("EllipticalCone")); }, {}, {}, 0,
       "Unuspported geometry type: EllipticalCone"},
      {"spline face", [](Model& m) { return &m.face(surfacetype::BSpline, &m.otherGeometry("BSplineSurface")); }, {},
       {}, 0, "Unuspported geometry type: BSpline"},
      {"unknown surface", [](Model& m) { return &m.face(5999, &m.otherGeometry("Surface")); }, {}, {}, 0,
       "Unuspported geometry type: UnknownSurface"},
      {"straight edge", [&](Model& m) { return &m.edge(curvetype::Line, &m.line(p, d)); }, {1, 2, 3}, {0, 0.6, 0.8},
       kGeometryLine, nullptr},
      {"line segment", [](Model& m) { return &m.edge(curvetype::LineSegment, &m.lineSegment({0, 0, 0}, {2, 0, 0})); },
       {0, 0, 0}, {2, 0, 0}, kGeometryLineSegment, nullptr},
      {"offset line segment",
       [](Model& m) {
         // A segment gives its start as the point and its end minus its start as the direction,
         // unnormalised: (1,4,5) minus (1,1,1) is (0,3,4), just as the segment from the origin
         // gives (2,0,0).
         return &m.edge(curvetype::LineSegment, &m.lineSegment({1, 1, 1}, {1, 4, 5}), TypeReport::Proxy);
       },
       {1, 1, 1}, {0, 3, 4}, kGeometryLineSegment, nullptr},
      {"circle", [&](Model& m) { return &m.edge(curvetype::Circle, &m.circle(p, d)); }, {1, 2, 3}, {0, 0.6, 0.8},
       kGeometryCircle, nullptr},
      {"circular arc", [&](Model& m) { return &m.edge(curvetype::CircularArc, &m.circularArc(p, d)); }, {1, 2, 3},
       {0, 0.6, 0.8}, kGeometryCircularArc, nullptr},
      {"full ellipse", [&](Model& m) { return &m.edge(curvetype::Ellipse, &m.ellipse(p, d), TypeReport::ByName); },
       {1, 2, 3}, {0, 0.6, 0.8}, kGeometryEllipse, nullptr},
      {"elliptical arc", [](Model& m) { return &m.edge(curvetype::EllipticalArc, &m.otherGeometry("EllipticalArc")); },
       {}, {}, 0, "Unuspported geometry type: EllipticalArc"},
      {"spline edge", [](Model& m) { return &m.edge(curvetype::BSpline, &m.otherGeometry("BSplineCurve")); }, {}, {},
       0, "Unuspported geometry type: BSpline"},
      {"unknown curve", [](Model& m) { return &m.edge(1, &m.otherGeometry("Curve")); }, {}, {}, 0,
       "Unuspported geometry type: UnknownCurve"},
      {"vertex", [&](Model& m) { return &m.vertex(&m.point(p)); }, {1, 2, 3}, {0, 0, 0}, kGeometryPoint, nullptr},
      {"vertex seen through an occurrence", [&](Model& m) { return &m.vertex(&m.point(p), TypeReport::Proxy); },
       {1, 2, 3}, {0, 0, 0}, kGeometryPoint, nullptr},
      {"work plane", [&](Model& m) { return &m.workPlane(&m.plane(p, d), TypeReport::Proxy); }, {1, 2, 3},
       {0, 0.6, 0.8}, kGeometryPlane, nullptr},
      {"work axis", [&](Model& m) { return &m.workAxis(&m.line(p, d)); }, {1, 2, 3}, {0, 0.6, 0.8}, kGeometryLine,
       nullptr},
      {"work point typed by name", [&](Model& m) { return &m.workPoint(&m.point(p), TypeReport::ByName); }, {1, 2, 3},
       {0, 0, 0}, kGeometryPoint, nullptr},
      {"work point seen through an occurrence", [&](Model& m) { return &m.workPoint(&m.point(p), TypeReport::Proxy); },
       {1, 2, 3}, {0, 0, 0}, kGeometryPoint, nullptr},
      {"another kind of object", [](Model& m) { return &m.entityOfType(inventor::objecttype::AngleConstraint); }, {},
       {}, 0, "Unknown entity type encountered."},
      {"another kind typed by name",
       [](Model& m) { return &m.entityOfType(inventor::objecttype::Face - 1, TypeReport::ByName); }, {}, {}, 0,
       "Unknown entity type encountered."},
      {"object without a type", [](Model& m) { return &m.host().makeObject("Untyped"); }, {}, {}, 0,
       "Unknown entity type encountered."},
      {"no entity", [](Model&) { return static_cast<HostObject*>(nullptr); }, {}, {}, 0,
       "Unknown entity type encountered."},
      // No geometry is no failed read: the surface and curve readers have their own text for it.
      {"face without geometry", [](Model& m) { return &m.face(surfacetype::Plane, nullptr); }, {}, {}, 0,
       "Null geometry dispatch pointer"},
      {"edge without geometry", [](Model& m) { return &m.edge(curvetype::Circle, nullptr); }, {}, {}, 0,
       "Null geometry dispatch pointer"},
  };
  // One exporter serves every case; each case builds its own entity in the shared model.
  ProbeExport exporter(&host_.application());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostObject* entity = c.entity(model_);
    // Sentinel values show whether the call wrote its outputs; a throwing case must leave the code
    // at -1.
    Vec3 point{9, 9, 9};
    Vec3 direction{9, 9, 9};
    int code = -1;
    // Any throw is caught and turned into text here, so one failing case does not stop the loop.
    const std::u16string thrown = thrownText([&] { exporter.GetEntityGeometry(entity, point, direction, code); });
    if (c.thrown) {
      EXPECT_EQ(u"failure:" + win32_testing::toUtf16(c.thrown), thrown);
      EXPECT_EQ(-1, code);
      continue;
    }
    // Spheres, vertices and work points have no direction and report it as all zeros.
    EXPECT_EQ(u"", thrown);
    EXPECT_EQ(c.point, values(point));
    EXPECT_EQ(c.direction, values(direction));
    EXPECT_EQ(c.code, code);
  }
  // Texts of the add-in's own are thrown without a log line.
  EXPECT_TRUE(logLines().empty());
}

// Each case makes one host read fail with E_FAIL or one interface be refused, on the entity or on
// its geometry object. The exporter is expected to log the text and then throw it; entity-level
// texts end without a period, geometry-level texts end with one.
TEST_F(EntityGeometry, FailedReadsAndRefusedInterfacesAreLoggedAndThrown) {
  using Arrange = std::function<HostObject*(Model&)>;
  struct Case {
    const char* name;
    Arrange entity;  // builds the entity and arms the failure
    const char* text;
  };
  const Xyz p = {1, 2, 3};
  const Xyz d = {0, 0, 1};
  // Arms a failing property read by its dispatch id and returns the object, so the arming can nest
  // inside the model's builder calls.
  auto failing = [](HostObject& object, DISPID id) -> HostObject& {
    object.fail(id, E_FAIL);
    return object;
  };
  // Makes the object refuse an interface query; the expected texts name the first property read
  // through that interface.
  auto refusing = [](HostObject& object, REFIID iid) -> HostObject& {
    object.refuse(iid);
    return object;
  };
  const Case cases[] = {
      {"face refusing its interface",
       [&](Model& m) { return &refusing(m.face(surfacetype::Plane, &m.plane(p, d)), inventor::IID_Face); },
       "  get_SurfaceType failed"},
      {"proxy face refusing its interface",
       [&](Model& m) {
         // A proxy face is reached through the alternate interface, so refusing it fails the same
         // read as refusing IID_Face on a plain face.
         return &refusing(m.face(surfacetype::Plane, &m.plane(p, d), TypeReport::Proxy), inventor::IID_FaceAlternate);
       },
       "  get_SurfaceType failed"},
      {"face geometry",
       [&](Model& m) { return &failing(m.face(surfacetype::Plane, &m.plane(p, d)), dispid::Face_Geometry); },
       "  get_Geometry failed"},
      {"edge curve type",
       [&](Model& m) { return &failing(m.edge(curvetype::Line, &m.line(p, d)), dispid::Edge_CurveType); },
       "  get_CurveType failed"},
      {"edge geometry",
       [&](Model& m) { return &failing(m.edge(curvetype::Line, &m.line(p, d)), dispid::Edge_Geometry); },
       "  get_Geometry failed"},
      {"vertex point", [&](Model& m) { return &failing(m.vertex(&m.point(p)), dispid::Vertex_Point); },
       "  get_Point failed"},
      {"work plane", [&](Model& m) { return &failing(m.workPlane(&m.plane(p, d)), dispid::WorkPlane_Plane); },
       "  get_Plane failed"},
      {"work axis", [&](Model& m) { return &failing(m.workAxis(&m.line(p, d)), dispid::WorkAxis_Line); },
       "  get_Line failed"},
      {"proxy work point refusing its interface",
       [&](Model& m) {
         return &refusing(m.workPoint(&m.point(p), TypeReport::Proxy), inventor::IID_WorkPointAlternate);
       },
       "  get_Point failed"},
      {"plane refusing its interface",
       [&](Model& m) { return &m.face(surfacetype::Plane, &refusing(m.plane(p, d), inventor::IID_Plane)); },
       "  get_Normal failed."},
      {"plane root point",
       [&](Model& m) { return &m.workPlane(&failing(m.plane(p, d), dispid::Plane_RootPoint)); },
       "  get_RootPoint failed."},
      {"line direction", [&](Model& m) { return &m.workAxis(&failing(m.line(p, d), dispid::Line_Direction)); },
       "  get_Direction failed."},
      {"line root point", [&](Model& m) { return &m.workAxis(&failing(m.line(p, d), dispid::Line_RootPoint)); },
       "  get_RootPoint failed."},
      {"cylinder refusing its interface",
       [&](Model& m) { return &m.face(surfacetype::Cylinder, &refusing(m.cylinder(p, d), inventor::IID_Cylinder)); },
       "  get_AxisVector failed."},
      {"cylinder base point",
       [&](Model& m) {
         return &m.face(surfacetype::Cylinder, &failing(m.cylinder(p, d), dispid::Cylinder_BasePoint));
       },
       "  get_BasePoint failed."},
      {"cone axis",
       [&](Model& m) { return &m.face(surfacetype::Cone, &failing(m.cone(p, d), dispid::Cone_AxisVector)); },
       "  get_AxisVector failed."},
      {"torus center",
       [&](Model& m) { return &m.face(surfacetype::Torus, &failing(m.torus(p, d), dispid::Torus_CenterPoint)); },
       "  get_CenterPoint failed."},
      {"sphere center",
       [&](Model& m) { return &m.face(surfacetype::Sphere, &failing(m.sphere(p), dispid::Sphere_CenterPoint)); },
       "  get_CenterPoint failed."},
      {"segment start",
       [&](Model& m) {
         // The segment's ends play no part here; only the armed read and its text are checked.
         return &m.edge(curvetype::LineSegment, &failing(m.lineSegment(p, p), dispid::LineSegment_StartPoint));
       },
       "  get_StartPoint failed."},
      {"segment end",
       [&](Model& m) {
         return &m.edge(curvetype::LineSegment, &failing(m.lineSegment(p, p), dispid::LineSegment_EndPoint));
       },
       "  get_EndPoint failed."},
      {"circle normal",
       [&](Model& m) { return &m.edge(curvetype::Circle, &failing(m.circle(p, d), dispid::Circle_Normal)); },
       "  get_Normal failed."},
      {"arc center",
       [&](Model& m) {
         return &m.edge(curvetype::CircularArc, &failing(m.circularArc(p, d), dispid::CircularArc_Center));
       },
       "  get_Center failed."},
      {"ellipse refusing its interface",
       [&](Model& m) { return &m.edge(curvetype::Ellipse, &refusing(m.ellipse(p, d), inventor::IID_Ellipse)); },
       "  get_Normal failed."},
  };
  ProbeExport exporter(&host_.application());
  std::vector<std::string> expectedLog;
  // Each case adds exactly one log line, in case order, so the whole list is compared once after
  // the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostObject* entity = c.entity(model_);
    Vec3 point;
    Vec3 direction;
    int code = -1;
    EXPECT_EQ(u"failure:" + win32_testing::toUtf16(c.text),
              thrownText([&] { exporter.GetEntityGeometry(entity, point, direction, code); }));
    // A throw must come before the code is written.
    EXPECT_EQ(-1, code);
    expectedLog.push_back(c.text);
  }
  EXPECT_EQ(expectedLog, logMessages());
  // Every line names the exporter's source file, without extension, as its origin.
  for (const LogLine& line : logLines()) EXPECT_EQ("adskbridge/cli_addin/exportbase", line.source);
}

// The static lookups map surface and curve types to a geometry code and a name; values outside the
// named types fall back to kGeometryUnknown and the Unknown names.
TEST_F(EntityGeometry, SurfaceAndCurveTypesHaveTheirCodesAndNames) {
  EXPECT_EQ(kGeometryTorus, ExportBase::SurfaceTypeCode(surfacetype::Torus));
  EXPECT_STREQ("EllipticalCylinder", ExportBase::SurfaceTypeName(surfacetype::EllipticalCylinder));
  EXPECT_EQ(kGeometryUnknown, ExportBase::SurfaceTypeCode(5889));
  EXPECT_STREQ("UnknownSurface", ExportBase::SurfaceTypeName(5898));
  // Spline curves have a code of their own here, although GetEntityGeometry still throws for
  // spline edges.
  EXPECT_EQ(kGeometrySplineCurve, ExportBase::CurveTypeCode(curvetype::BSpline));
  EXPECT_STREQ("CircularArc", ExportBase::CurveTypeName(curvetype::CircularArc));
  EXPECT_EQ(kGeometryUnknown, ExportBase::CurveTypeCode(5121));
  EXPECT_STREQ("UnknownCurve", ExportBase::CurveTypeName(5129));
}

TEST_F(EntityGeometry, PointsAndDirectionsAreCarriedIntoTheOccurrencesFrame) {
  // The placement turns by 90 degrees about Z and shifts by 10 along X.
  HostObject& placement = model_.matrix(inventor_testing::rotationZCells(M_PI / 2, {10, 0, 0}));
  HostObject& turned = model_.occurrence(u"Arm:1", &placement);
  ProbeExport exporter(&host_.application());
  exporter.InitFromActiveDocument();
  // The factor of 2 makes scaling visible in the carried point.
  exporter.lengthFactor = 2.0;
  const Vec3 point{10, 1, 0};
  const Vec3 direction{0, 1, 0};
  Vec3 pointOut{7, 7, 7};
  Vec3 directionOut{7, 7, 7};
  // The numbers fit carrying by the inverse placement: (10,1,0) less the shift is (0,1,0), turned
  // back by 90 degrees is (1,0,0), and times lengthFactor 2 is (2,0,0). The direction is turned
  // the same way but neither shifted nor scaled, giving (1,0,0).
  EXPECT_TRUE(exporter.ToOccurrenceFrame(&turned, point, direction, pointOut, directionOut));
  EXPECT_NEAR(2.0, pointOut.x, 1e-12);
  EXPECT_NEAR(0.0, pointOut.y, 1e-12);
  EXPECT_NEAR(0.0, pointOut.z, 1e-12);
  EXPECT_NEAR(1.0, directionOut.x, 1e-12);
  EXPECT_NEAR(0.0, directionOut.y, 1e-12);
  EXPECT_NEAR(0.0, directionOut.z, 1e-12);
}

// Each case makes ToOccurrenceFrame return false with the inputs copied to the outputs; only a
// failed transformation read or a failed inversion adds a log line.
TEST_F(EntityGeometry, OccurrenceFrameKeepsTheInputsWhenNothingCanBeCarried) {
  struct Case {
    const char* name;
    std::function<HostObject*(EntityGeometry&)> occurrence;
    const char* logged;
  };
  const Case cases[] = {
      {"no occurrence", [](EntityGeometry&) { return static_cast<HostObject*>(nullptr); }, nullptr},
      {"transformation",
       [](EntityGeometry& t) {
         HostObject& occurrence = t.model_.occurrence(u"Arm:1", &t.model_.matrix(inventor_testing::identityCells()));
         // The occurrence exists but its transformation cannot be read, which is logged.
         occurrence.fail(dispid::Occurrence_Transformation, E_FAIL);
         return &occurrence;
       },
       "  get_Transformation failed."},
      {"invert",
       [](EntityGeometry& t) {
         HostObject& matrix = t.model_.matrix(inventor_testing::identityCells());
         // The Invert failure is armed through failCopies on the matrix and is expected as a
         // logged get_Invert failure.
         t.model_.failCopies(matrix, dispid::Matrix_Invert, E_FAIL);
         return &t.model_.occurrence(u"Arm:1", &matrix);
       },
       "  get_Invert failed."},
      {"transient point",
       [](EntityGeometry& t) {
         // A failing MakePoint stops the carriage without a log line.
         t.model_.transientGeometry().fail(dispid::TransientGeometry_MakePoint, E_FAIL);
         return &t.model_.occurrence(u"Arm:1", &t.model_.matrix(inventor_testing::rotationZCells(1, {1, 1, 1})));
       },
       nullptr},
      {"point transform",
       [](EntityGeometry& t) {
         // The model is shared by all cases, so the MakePoint failure armed in the case before is
         // cleared here.
         t.model_.transientGeometry().clearFailures();
         // The transformation is a bare object whose only member is an Invert that succeeds;
         // transforming a point by it then fails, again without a log line.
         HostObject& occurrence =
             t.model_.occurrence(u"Arm:1", &t.model_.matrix(inventor_testing::rotationZCells(1, {1, 1, 1})));
         // A transform by an object that is no matrix fails.
         occurrence.property(dispid::Occurrence_Transformation, &t.host_.makeObject("Matrix").member(
             dispid::Matrix_Invert, inventor_testing::Access::Method, {},
             [](const inventor_testing::Arguments&, VARIANT*) { return S_OK; }));
         return &occurrence;
       },
       nullptr},
  };
  ProbeExport exporter(&host_.application());
  exporter.InitFromActiveDocument();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log count before the case, so each case checks only the lines it adds.
    const std::size_t logged = logLines().size();
    HostObject* occurrence = c.occurrence(*this);
    const Vec3 point{1, 2, 3};
    const Vec3 direction{4, 5, 6};
    Vec3 pointOut{7, 7, 7};
    Vec3 directionOut{7, 7, 7};
    // The outputs must equal the inputs, not stay at the sentinel 7s.
    EXPECT_FALSE(exporter.ToOccurrenceFrame(occurrence, point, direction, pointOut, directionOut));
    EXPECT_EQ(values(point), values(pointOut));
    EXPECT_EQ(values(direction), values(directionOut));
    const std::vector<std::string> messages = logMessages();
    if (c.logged) {
      ASSERT_EQ(logged + 1, messages.size());
      EXPECT_EQ(c.logged, messages.back());
    } else {
      EXPECT_EQ(logged, messages.size());
    }
  }
}

// GetConstraintOffset reads the offset of concentric, distance and second-distance constraints
// through either of two interfaces; a refused interface or a failed offset read yields 0 rather
// than a throw.
TEST_F(EntityGeometry, OffsetsOfTheThreeOffsetKinds) {
  namespace objecttype = inventor::objecttype;
  struct Case {
    const char* name;
    LONG objectType;
    bool alternate;
    std::function<void(HostObject& constraint, Model&)> arrange;
    double offset;
  };
  auto nothing = [](HostObject&, Model&) {};
  const Case cases[] = {
      {"concentric", objecttype::ConcentricConstraint, false, nothing, 2.5},
      {"concentric, second interface", objecttype::ConcentricConstraint, true, nothing, 2.5},
      {"distance", objecttype::DistanceConstraint, false, nothing, 2.5},
      {"distance, second interface", objecttype::DistanceConstraint, true, nothing, 2.5},
      {"second distance", objecttype::SecondDistanceConstraint, false, nothing, 2.5},
      {"second distance, second interface", objecttype::SecondDistanceConstraint, true, nothing, 2.5},
      {"neither interface", objecttype::DistanceConstraint, false,
       [](HostObject& constraint, Model&) { constraint.refuse(inventor::IID_DistanceConstraint); }, 0.0},
      {"parameter unreadable", objecttype::ConcentricConstraint, true,
       [](HostObject& constraint, Model&) { constraint.fail(dispid::ConcentricConstraint_Offset, E_FAIL); }, 0.0},
  };
  ProbeExport exporter(&host_.application());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each constraint is built with offset 2.5; alternate chooses which of its two interfaces
    // answers.
    HostObject& constraint = model_.offsetConstraint(c.objectType, 2.5, c.alternate);
    c.arrange(constraint, model_);
    // 2.5 is exact in binary, so plain EXPECT_EQ can compare the double.
    EXPECT_EQ(c.offset, exporter.GetConstraintOffset(c.objectType, &constraint));
  }

  // Angle constraints have no offset here and throw a text instead.
  HostObject& angle = model_.offsetConstraint(objecttype::AngleConstraint, 1.0);
  EXPECT_EQ(u"failure:Unsupported constraint type for getting offset.",
            thrownText([&] { exporter.GetConstraintOffset(objecttype::AngleConstraint, &angle); }));

  // The value read raises the host's error rather than a text.
  HostObject& distance = model_.offsetConstraint(objecttype::DistanceConstraint, 1.0);
  // The offset's parameter object fails its Value read with E_ACCESSDENIED; the exporter is
  // expected to let the host's _com_error through with that code rather than turn it into a text
  // or 0.
  model_.offsetParameter(distance).fail(dispid::Parameter_Value, E_ACCESSDENIED);
  HRESULT raised = S_OK;
  try {
    exporter.GetConstraintOffset(objecttype::DistanceConstraint, &distance);
  } catch (const _com_error& error) {
    raised = error.Error();
  }
  EXPECT_EQ(E_ACCESSDENIED, raised);
  // None of the offset paths, whether returned, thrown or raised, writes a log line.
  EXPECT_TRUE(logLines().empty());
}

}  // namespace
