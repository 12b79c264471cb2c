#pragma once
// Values of Inventor's enumerations that the add-in compares against: the
// object types that host objects report (DISPID 0x7F000003, or the member
// named "Type"), and the surface and curve types of faces and edges. Each
// kind of entity and constraint comes in two object types. Shared by the
// add-in and the simulated Inventor.

#include <windows.h>

namespace inventor {

/// Object types (Inventor's ObjectTypeEnum).
namespace objecttype {
constexpr LONG Face = 0x04002930;
constexpr LONG FaceProxy = 0x040029A0;
constexpr LONG Edge = 0x04002C30;
constexpr LONG EdgeProxy = 0x04002CA0;
constexpr LONG Vertex = 0x04002D30;
constexpr LONG VertexProxy = 0x04002DA0;
constexpr LONG WorkPlane = 0x05000600;
constexpr LONG WorkPlaneProxy = 0x050006A0;
constexpr LONG WorkAxis = 0x05001400;
constexpr LONG WorkAxisProxy = 0x050014A0;
constexpr LONG WorkPoint = 0x05001D00;
constexpr LONG WorkPointProxy = 0x05001DA0;
constexpr LONG AngleConstraint = 0x06000700;
constexpr LONG ConcentricConstraint = 0x06000800;
constexpr LONG DistanceConstraint = 0x06000A00;
constexpr LONG SecondDistanceConstraint = 0x06000C00;
}  // namespace objecttype

/// Surface types of a face's geometry.
namespace surfacetype {
constexpr LONG Plane = 5890;
constexpr LONG Cylinder = 5891;
constexpr LONG EllipticalCylinder = 5892;
constexpr LONG Cone = 5893;
constexpr LONG EllipticalCone = 5894;
constexpr LONG Torus = 5895;
constexpr LONG Sphere = 5896;
constexpr LONG BSpline = 5897;
}  // namespace surfacetype

/// Curve types of an edge's geometry.
namespace curvetype {
constexpr LONG Line = 5122;
constexpr LONG LineSegment = 5123;
constexpr LONG Circle = 5124;
constexpr LONG CircularArc = 5125;
constexpr LONG Ellipse = 5126;
constexpr LONG EllipticalArc = 5127;
constexpr LONG BSpline = 5128;
}  // namespace curvetype

}  // namespace inventor
