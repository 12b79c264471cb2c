/*
 * Exercises the geometry and constraint value types. It covers how instance uids become a path and
 * a numeric key, how kind names are looked up, and how a constraint normalises its two geometries
 * into a pair code and possibly a different constraint kind. Normalisation runs in the Constraint
 * constructor, uses the shared angle tolerance and small distance thresholds, and keeps the
 * original kinds so that revertGeometryTypeIfNeeded can restore them. Further tests cover
 * equivalence between constraints, the point, line and angle predicates, and the text-based
 * ordering of ConstraintKey.
 */
#include "fixture.hpp"

#include "jointinfer/constraint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace fixture;
using tavi::jointinfer::angleTolerance;
using tavi::jointinfer::ConstraintKey;
using G = ConstraintGeometry;
using C = Constraint;

// Builds a geometry with the identity transform and a zero position, so only kind and uids affect
// the result.
ConstraintGeometry atOrigin(G::Type type, const std::vector<std::string>& uids)
{
    return ConstraintGeometry(type, uids, Transform3_T(), Vector3_T());
}

TEST(ConstraintGeometry, UidPathAndKeyFollowTheUids)
{
    struct Case {
        std::vector<std::string> uids;
        std::string path;
        unsigned key;
    };
    // Keys are fixed numbers derived from the uid text. Joined paths that read the same give the
    // same key whatever the split, and different texts can still share a key, as Aa and BB do.
    const Case cases[] = {
        {{}, "CAD_Assembly", 2819590783u},
        {{"abc"}, "abc", 96354u},
        {{"a", "b"}, "a/b", 94772u},
        {{"a/b"}, "a/b", 94772u}, // equal paths, equal keys
        {{"\xC3"}, "\xC3", 4294967235u}, // bytes count as signed values
        {{"Aa"}, "Aa", 2112u},
        {{"BB"}, "BB", 2112u},
    };
    for (const Case& c : cases) {
        // Labels each failure with the path so the failing row can be told apart inside the loop.
        SCOPED_TRACE(c.path);
        const ConstraintGeometry geometry = atOrigin(G::Point, c.uids);
        EXPECT_EQ(c.path, geometry.getInstUidPath());
        EXPECT_EQ(c.key, geometry.getKey());
        // The uid list is kept as given, even where a single uid holding a slash yields the same
        // path as two uids.
        EXPECT_EQ(c.uids, geometry.getInstUids());
    }
}

TEST(ConstraintGeometry, ConstructionKeepsKindPlacementAndDefaultAxis)
{
    // The fourth argument is the position; this constructor takes no axis, so the axis defaults to
    // the unit z vector, and getPosition returns (1, 2, 3) exactly even though a pose is passed.
    const ConstraintGeometry geometry(G::Circle, uidsA(), poseA(), Vector3_T(1, 2, 3));
    EXPECT_EQ(G::Circle, geometry.getType());
    // A fresh geometry reports the same current and original kind; the two can diverge once a
    // constraint normalises its geometries.
    EXPECT_EQ(G::Circle, geometry.getOriginalType());
    expectNear(Vector3_T::K, geometry.getAxis(), 0);
    expectNear(Vector3_T(1, 2, 3), geometry.getPosition(), 0);
    expectSamePose(poseA(), geometry.getTransform());
    EXPECT_EQ("Circle", geometry.typeToString());
}

TEST(ConstraintGeometry, NamesLookUpWhateverTheirCase)
{
    struct Case {
        const char* name;
        G::Type type;
    };
    // Lookup ignores case but not spaces. Cone and EllipticalCylinder fold into Cylinder and
    // Ellipse into Circle, while torus, the empty name and a name with a trailing space give
    // Unknown.
    const Case cases[] = {
        {"point", G::Point},       {"LINE", G::Line},          {"Plane", G::Plane},
        {"cylinder", G::Cylinder}, {"CONE", G::Cylinder},      {"EllipticalCylinder", G::Cylinder},
        {"circle", G::Circle},     {"Ellipse", G::Circle},     {"sphere", G::Sphere},
        {"torus", G::Unknown},     {"", G::Unknown},           {"cone ", G::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, G::getType(c.name)) << c.name;
    EXPECT_EQ("Unknown", atOrigin(G::Unknown, {}).typeToString());
    // An out-of-range kind value passed to the constructor is stored as Unknown.
    EXPECT_EQ(G::Unknown, atOrigin(static_cast<G::Type>(42), {}).getType());
}

TEST(Constraint, NamesLookUpWhateverTheirCase)
{
    // The names are listed in enum order, so the loop index is the expected type value, Coincident
    // 0 through Rigid 7, each spelled in a different case.
    const char* const names[] = {"coincident", "Distance", "CONCENTRIC", "perpendicular",
                                 "Parallel",   "angle",    "Tangent",    "RIGID"};
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(type, C::getType(names[type])) << names[type];
    EXPECT_EQ(C::Unknown, C::getType("glue"));
}

TEST(Constraint, AngleToleranceIsFiveTenThousandthsOfADegree)
{
    // 0.0005 degree times pi over 180 is about 8.7266e-6 radians; the plane cases below sit at
    // 0.0004 and 0.0006 degree, one on each side of it.
    EXPECT_NEAR(8.7266e-6, angleTolerance, 1e-10);
}

// Geometry kinds in, pair code and kinds out; every feature is given in assembly coordinates
// on the two rotated instances.
TEST(Constraint, NormalisationGivesThePairCode)
{
    const Vector3_T p(0.5, 1, -2);
    // Unit normal. The dot product of (1, -1, 2) and (1, 1, 0) is 0, so inPlane is perpendicular
    // to it and p + inPlane lies in the plane through p.
    const Vector3_T n = Vector3_T(1, -1, 2) / std::sqrt(6.0);
    const Vector3_T inPlane = Vector3_T(1, 1, 0) / std::sqrt(2.0);
    // Not a unit vector; its cosine with n is 3 / sqrt(12), about 0.866, so the angle is 30
    // degrees, far from parallel and from perpendicular.
    const Vector3_T oblique = Vector3_T(1, 0, 1);
    // Crosses n at p, so it gives two lines a shared point but different directions.
    const Vector3_T side = Vector3_T(0, 0, 1);
    // One degree in radians, taking acos(-1) as pi.
    const double degree = std::acos(-1.0) / 180;
    // n turned towards inPlane by the given angle; both are unit and perpendicular.
    const auto turned = [&](const Vector3_T& from, const Vector3_T& towards, double angle) {
        // Since both inputs are unit and perpendicular, the cosine and sine weights keep the
        // result unit at exactly the given angle from the first vector.
        return times(from, std::cos(angle)) + times(towards, std::sin(angle));
    };
    struct Case {
        const char* what;
        C::Type type;
        ConstraintGeometry one;
        ConstraintGeometry two;
        const char* code;
        C::Type resultType;
        const char* revertedCode;
    };
    // Each code reads geometry one, geometry two, then the constraint kind. Points settle into
    // Coincident somewhere between 1e-9 and 1e-7 apart, and plane angles into Parallel or
    // Perpendicular within the 0.0005 degree tolerance, for either sign of the normal. Plane
    // offsets are measured along the normal: positions of equal length 5 apart stay Distance,
    // while positions of different lengths at one height coincide. A not-a-number point never
    // coincides, and a negative kind becomes Unknown.
    const Case cases[] = {
        {"points 1e-9 apart coincide", C::Distance, onA(G::Point, p), onB(G::Point, p + Vector3_T(1e-9, 0, 0)),
         "PntPntCn", C::Coincident, "PntPntCn"},
        {"points 1e-7 apart stay apart", C::Distance, onA(G::Point, p), onB(G::Point, p + Vector3_T(0, 1e-7, 0)),
         "PntPntDt", C::Distance, "PntPntDt"},
        {"angle of parallel planes", C::Angle, onA(G::Plane, p, n), onB(G::Plane, p + inPlane, n + Vector3_T(0, 0, 1e-7)),
         "PlnPlnPl", C::Parallel, "PlnPlnPl"},
        {"angle of opposite planes", C::Angle, onA(G::Plane, p, n), onB(G::Plane, p, Vector3_T() - n), "PlnPlnPl",
         C::Parallel, "PlnPlnPl"},
        {"angle of perpendicular planes", C::Angle, onA(G::Plane, p, n), onB(G::Plane, p, inPlane), "PlnPlnPp",
         C::Perpendicular, "PlnPlnPp"},
        {"angle of planes 0.0004 degree apart", C::Angle, onA(G::Plane, p, n),
         onB(G::Plane, p, turned(n, inPlane, 0.0004 * degree)), "PlnPlnPl", C::Parallel, "PlnPlnPl"},
        {"angle of planes 0.0006 degree apart", C::Angle, onA(G::Plane, p, n),
         onB(G::Plane, p, turned(n, inPlane, 0.0006 * degree)), "PlnPlnAn", C::Angle, "PlnPlnAn"},
        {"angle of planes 0.0004 degree off a right angle", C::Angle, onA(G::Plane, p, n),
         onB(G::Plane, p, turned(inPlane, n, 0.0004 * degree)), "PlnPlnPp", C::Perpendicular, "PlnPlnPp"},
        {"angle of planes 0.0006 degree off a right angle", C::Angle, onA(G::Plane, p, n),
         onB(G::Plane, p, turned(inPlane, n, 0.0006 * degree)), "PlnPlnAn", C::Angle, "PlnPlnAn"},
        {"oblique angle", C::Angle, onA(G::Plane, p, n), onB(G::Plane, p, oblique), "PlnPlnAn", C::Angle,
         "PlnPlnAn"},
        {"angle of a cylinder and a circle", C::Angle, onA(G::Cylinder, p, n), onB(G::Circle, p, oblique),
         "LinLinAn", C::Angle, "LinLinAn"},
        {"concentric spheres", C::Concentric, onA(G::Sphere, p), onB(G::Sphere, p), "PntPntCn", C::Coincident,
         "PntPntCn"},
        {"concentric circle and cylinder", C::Concentric, onA(G::Circle, p, n), onB(G::Cylinder, p, n), "CylCylCc",
         C::Concentric, "CylCylCc"},
        {"plane on circle", C::Coincident, onA(G::Plane, p, n), onB(G::Circle, p, n), "PlnPlnCn", C::Coincident,
         "PlnPlnCn"},
        {"circle on plane", C::Distance, onA(G::Circle, p, n), onB(G::Plane, p + n, n), "PlnPlnDt", C::Distance,
         "PlnPlnDt"},
        {"two circles", C::Coincident, onA(G::Circle, p, n), onB(G::Circle, p, n), "LinLinCn", C::Coincident,
         "CirCirCn"},
        {"spheres coincident", C::Coincident, onA(G::Sphere, p), onB(G::Sphere, p), "PntPntCn", C::Coincident,
         "PntPntCn"},
        {"parallel cylinder and line", C::Parallel, onA(G::Cylinder, p, n), onB(G::Line, p, n), "LinLinPl",
         C::Parallel, "LinLinPl"},
        {"tangent keeps its kinds", C::Tangent, onA(G::Sphere, p), onB(G::Circle, p), "SphCirTn", C::Tangent,
         "SphCirTn"},
        {"rigid keeps its kinds", C::Rigid, onA(G::Cylinder, p), onB(G::Circle, p), "CylCirRg", C::Rigid,
         "CylCirRg"},
        {"unknown constraint keeps its kinds", C::Unknown, onA(G::Cylinder, p), onB(G::Sphere, p), "CylSphUn",
         C::Unknown, "CylSphUn"},
        {"unknown geometry stays unknown", C::Coincident, onA(G::Unknown, p), onB(G::Sphere, p), "UnkPntCn",
         C::Coincident, "UnkPntCn"},
        {"line at distance zero", C::Distance, onA(G::Line, p, n), onB(G::Line, p + n, n), "LinLinCn",
         C::Coincident, "LinLinCn"},
        {"line at a distance", C::Distance, onA(G::Line, p, n), onB(G::Line, p + inPlane, n), "LinLinDt",
         C::Distance, "LinLinDt"},
        {"lines through one point test a zero offset",
         C::Distance,
         ConstraintGeometry(G::Line, uidsA(), Transform3_T(), p, n),
         ConstraintGeometry(G::Line, uidsB(), Transform3_T(), p, side),
         "LinLinCn",
         C::Coincident,
         "LinLinCn"},
        {"planes through different points of one plane", C::Distance, onA(G::Plane, p, n),
         onB(G::Plane, p + inPlane, Vector3_T() - n), "PlnPlnCn", C::Coincident, "PlnPlnCn"},
        {"planes 5 apart", C::Distance, onA(G::Plane, p, n), onB(G::Plane, p + Vector3_T(n.x() * 5, n.y() * 5, n.z() * 5), n),
         "PlnPlnDt", C::Distance, "PlnPlnDt"},
        {"planes 5 apart whose positions are 5 long",
         C::Distance,
         ConstraintGeometry(G::Plane, uidsA(), Transform3_T(), Vector3_T(3, 4, 0), Vector3_T::K),
         ConstraintGeometry(G::Plane, uidsB(), Transform3_T(), Vector3_T(0, 0, 5), Vector3_T::K),
         "PlnPlnDt",
         C::Distance,
         "PlnPlnDt"},
        {"coincident planes whose positions differ in length",
         C::Distance,
         ConstraintGeometry(G::Plane, uidsA(), Transform3_T(), Vector3_T(3, 4, 2), Vector3_T::K),
         ConstraintGeometry(G::Plane, uidsB(), Transform3_T(), Vector3_T(0, 0, 2), Vector3_T::K),
         "PlnPlnCn",
         C::Coincident,
         "PlnPlnCn"},
        {"distance of not-a-number points",
         C::Distance,
         onA(G::Point, p),
         ConstraintGeometry(G::Point, uidsB(), Transform3_T(), Vector3_T(std::nan(""), 0, 0)),
         "PntPntDt",
         C::Distance,
         "PntPntDt"},
        {"out-of-range kind reads as unknown", static_cast<C::Type>(-3), onA(G::Plane, p), onB(G::Plane, p),
         "PlnPlnUn", C::Unknown, "PlnPlnUn"},
    };
    // Spheres are read as points, circles beside planes as planes and circles beside cylinders as
    // cylinders, while a cylinder and a circle at an angle become lines. Tangent, Rigid and
    // Unknown keep the kinds as given. Among these cases only two coincident circles change code
    // when reverted, from LinLinCn back to CirCirCn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Normalisation happens here in the constructor; the code and the kinds are read right
        // after.
        Constraint constraint(c.type, "Mate1", c.one, c.two);
        EXPECT_EQ(c.code, constraint.getConstraintType());
        EXPECT_EQ(c.resultType, constraint.getType());
        // The original kind is kept as given unless it is negative, in which case Unknown is
        // stored.
        EXPECT_EQ(c.type < 0 ? C::Unknown : c.type, constraint.getOriginalType());
        // Each geometry still reports its original kind after being read as a plane, line or
        // point, which is what reverting restores.
        EXPECT_EQ(c.one.getOriginalType(), constraint.getGeometryOne().getOriginalType());
        EXPECT_EQ(c.two.getOriginalType(), constraint.getGeometryTwo().getOriginalType());
        // Called on every case; where normalisation changed nothing, the code stays as it was.
        constraint.revertGeometryTypeIfNeeded();
        EXPECT_EQ(c.revertedCode, constraint.getConstraintType());
    }
}

TEST(Constraint, KeepsNameAndGivesSidesByKey)
{
    const Constraint constraint(C::Coincident, "Mate7", onA(G::Plane, Vector3_T(1, 0, 0), Vector3_T::I),
                                onB(G::Plane, Vector3_T(1, 0, 0), Vector3_T::I));
    EXPECT_EQ("Mate7", constraint.getName());
    EXPECT_EQ("Coincident", constraint.typeToString());
    // The key carries each side's geometry key, and lookups by those keys return the matching
    // side's axis or position.
    const ConstraintKey key = constraint.getKey();
    EXPECT_EQ(constraint.getGeometryOne().getKey(), key.keyOne);
    EXPECT_EQ(constraint.getGeometryTwo().getKey(), key.keyTwo);
    expectNear(constraint.getGeometryTwo().getAxis(), constraint.getAxis(key.keyTwo), 0);
    expectNear(constraint.getGeometryOne().getPosition(), constraint.getPosition(key.keyOne), 0);
    // A key matching neither side throws a std::string rather than a std::exception type, so the
    // handler has to catch std::string.
    try {
        constraint.getAxis(12345u);
        FAIL() << "no exception";
    } catch (const std::string& message) {
        EXPECT_EQ("Given key is not associated with both the geometries in the constraint.", message);
    }
    EXPECT_THROW(constraint.getPosition(12345u), std::string);
}

TEST(Constraint, EquivalenceComparesKindsInstancesAndPlacement)
{
    const Vector3_T p(0.5, 1, -2);
    const Vector3_T n = Vector3_T(1, -1, 2) / std::sqrt(6.0);
    // Perpendicular to n, so p + side stays in the plane through p with normal n; used as a
    // normal, it crosses that plane.
    const Vector3_T side = Vector3_T(1, 1, 0) / std::sqrt(2.0);
    const Constraint planes(C::Coincident, "a", onA(G::Plane, p, n), onB(G::Plane, p, n));
    const Constraint lines(C::Coincident, "b", onA(G::Line, p, n), onB(G::Line, p, n));
    const Constraint points(C::Coincident, "c", onA(G::Point, p), onB(G::Point, p));
    // One side has a zero normal, which equivalence cannot use for planes.
    const Constraint noNormal(C::Coincident, "d", onA(G::Plane, p, Vector3_T()), onB(G::Plane, p, n));
    struct Case {
        const char* what;
        const Constraint& left;
        Constraint right;
        bool equivalent;
    };
    // Equivalence ignores names and side order. It accepts a plane moved within itself with its
    // normal flipped, and a line shifted along itself. It rejects another instance uid, another
    // constraint kind, a crossing plane, a parallel line beside the original and a point 1e-7
    // away. A zero direction makes planes and lines fail even against themselves, but points do
    // not need a direction.
    const Case cases[] = {
        {"the same constraint", planes, planes, true},
        {"sides listed the other way round", planes, Constraint(C::Coincident, "x", onB(G::Plane, p, n), onA(G::Plane, p, n)),
         true},
        {"parallel planes elsewhere on the same instances", planes,
         Constraint(C::Coincident, "x", onA(G::Plane, p + side, Vector3_T() - n), onB(G::Plane, p + side, n)), true},
        {"crossing planes", planes, Constraint(C::Coincident, "x", onA(G::Plane, p, side), onB(G::Plane, p, side)),
         false},
        {"a plane on another instance", planes,
         Constraint(C::Coincident, "x", placed(G::Plane, poseA(), {"Other"}, p, n), onB(G::Plane, p, n)), false},
        {"another constraint kind", planes, Constraint(C::Parallel, "x", onA(G::Plane, p, n), onB(G::Plane, p, n)),
         false},
        {"a line shifted along itself", lines,
         Constraint(C::Coincident, "x", onA(G::Line, p + n, n), onB(G::Line, p + n + n, n)), true},
        {"a parallel line beside it", lines,
         Constraint(C::Coincident, "x", onA(G::Line, p + side, n), onB(G::Line, p + side, n)), false},
        {"the same point", points, Constraint(C::Coincident, "x", onB(G::Point, p), onA(G::Point, p)), true},
        {"a point 1e-7 away", points,
         Constraint(C::Coincident, "x", onA(G::Point, p + Vector3_T(1e-7, 0, 0)), onB(G::Point, p)), false},
        {"a plane without normal", planes, noNormal, false},
        {"a plane without normal, not even itself", noNormal, noNormal, false},
        {"a line without direction", lines,
         Constraint(C::Coincident, "x", onA(G::Line, p, n), onB(G::Line, p, Vector3_T())), false},
        {"points need no direction", points,
         Constraint(C::Coincident, "x", onA(G::Point, p, Vector3_T()), onB(G::Point, p, Vector3_T())), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.equivalent, c.left.isEquivalent(c.right));
        // Each pair is checked both ways round, so the relation has to come out symmetric.
        EXPECT_EQ(c.equivalent, c.right.isEquivalent(c.left));
    }
}

TEST(Constraint, PointOnPlaneMeasuresTheOffsetAlongTheNormal)
{
    struct Case {
        Vector3_T planePosition;
        Vector3_T normal;
        Vector3_T point;
        bool onPlane;
    };
    // The offset is (point minus position) dotted with the normal. (0,0,5) minus (3,4,0) gives 5
    // along z, so that point is off the plane. (-7,1,2) minus (3,4,2) is (-10,-3,0), which is 0
    // along (0,0,2) even though that normal is not unit. (3,0,0) minus (1,1,1) is (2,-1,-1), which
    // is 0 along (1,1,1), but adding 1e-7 to z leaves the plane. A zero normal gives false even
    // for the position itself.
    const Case cases[] = {
        {Vector3_T(3, 4, 0), Vector3_T(0, 0, 1), Vector3_T(0, 0, 5), false},
        {Vector3_T(3, 4, 2), Vector3_T(0, 0, 2), Vector3_T(-7, 1, 2), true},
        {Vector3_T(1, 1, 1), Vector3_T(1, 1, 1), Vector3_T(3, 0, 0), true},
        {Vector3_T(1, 1, 1), Vector3_T(1, 1, 1), Vector3_T(3, 0, 1e-7), false},
        {Vector3_T(0, 0, 0), Vector3_T(0, 0, 0), Vector3_T(0, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.onPlane, C::isPointOnPlane(c.planePosition, c.normal, c.point));
}

TEST(Constraint, LinePredicatesUseTheAngleTolerance)
{
    // The first point lies 5 down the z line through (1, 0, 0); moving it 1e-3 sideways takes it
    // off the line.
    EXPECT_TRUE(C::isPointOnLine(Vector3_T(1, 0, 0), Vector3_T(0, 0, 1), Vector3_T(1, 0, -5)));
    EXPECT_FALSE(C::isPointOnLine(Vector3_T(1, 0, 0), Vector3_T(0, 0, 1), Vector3_T(1, 1e-3, -5)));
    // Opposite directions count as parallel.
    EXPECT_TRUE(C::isParallel(Vector3_T(0, 0, 1), Vector3_T(0, 0, -1)));
    EXPECT_TRUE(C::isOrthogonal(Vector3_T(0, 0, 1), Vector3_T(1, 1, 0)));
    // Lifting z by 1e-3 puts the vectors about 7e-4 radians off a right angle, far above the
    // 8.7e-6 tolerance.
    EXPECT_FALSE(C::isOrthogonal(Vector3_T(0, 0, 1), Vector3_T(1, 1, 1e-3)));
}

TEST(ConstraintKey, OrdersByTheTextOfSmallerThenLargerKey)
{
    // Each pair is written smaller key first and the two decimal texts are joined; the texts are
    // compared, and equal texts are told apart by the keys themselves.
    const auto less = [](unsigned a, unsigned b, unsigned c, unsigned d) {
        return ConstraintKey{a, b} < ConstraintKey{c, d};
    };
    EXPECT_TRUE(less(100, 2, 7, 12));   // "2100" before "712"
    EXPECT_FALSE(less(7, 12, 100, 2));
    EXPECT_FALSE(less(3, 9, 9, 3));     // one unordered pair
    EXPECT_FALSE(less(9, 3, 3, 9));
    EXPECT_TRUE(less(1, 123, 11, 23));  // one text "1123", told apart by the keys
    EXPECT_FALSE(less(23, 11, 123, 1));
    EXPECT_TRUE(less(1, 2, 1, 20));     // "12" is a prefix of "120"
    // The largest unsigned value prints as 4294967295, so the pair's text is 14294967295, which
    // sorts before 23.
    EXPECT_TRUE(less(4294967295u, 1, 2, 3)); // unsigned texts
}

} // namespace
