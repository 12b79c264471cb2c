/*
 * Tests the math3d vector, matrix, quaternion and transform templates at double precision, plus
 * the two foundutil helpers. Most checks use a tight absolute tolerance of 1e-12. The angle
 * predicates use kTolerance, which is 0.0005 degrees in radians. Cases sit in tables run in loops,
 * with SCOPED_TRACE naming the failing entry. Rotations are built by rotationAbout, so matrix and
 * quaternion results can be checked against each other and against a known rotation.
 */
#include "foundutil/foundutil.hpp"
#include "geomath/math3d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using Numeric = tav_math::comp_trace::Numeric;
using Vector = math3d::Vector3_T<Numeric>;
using Matrix = math3d::Matrix3x3_T<Numeric>;
using Quaternion = math3d::Quaternion_T<Numeric>;
using Transform = math3d::Transform3_T<Numeric>;

constexpr double kTight = 1e-12;
// 0.0005 degrees converted to radians, about 8.7e-6.
const double kTolerance = tavf_get_pi() * 0.0005 / 180.0;

void expectNear(const Vector& expected, const Vector& actual, double within = kTight)
{
    EXPECT_NEAR(expected.x(), actual.x(), within);
    EXPECT_NEAR(expected.y(), actual.y(), within);
    EXPECT_NEAR(expected.z(), actual.z(), within);
}

// Converts axis and angle to a quaternion, with the cosine of the half angle as scalar and the
// sine along the unit axis. The axis must be nonzero, since it is divided by its length. A quarter
// turn about K gives (cos 45°, 0, 0, sin 45°).
Quaternion rotationAbout(const Vector& axis, double angle)
{
    const Vector unit = axis / axis.norm();
    const double s = std::sin(angle / 2);
    return Quaternion(std::cos(angle / 2), unit.x() * s, unit.y() * s, unit.z() * s);
}

// Quaternion offers no length accessor, so normalisation is checked from the four components here.
double quaternionLength(const Quaternion& q)
{
    return std::sqrt(q.w() * q.w() + q.x() * q.x() + q.y() * q.y() + q.z() * q.z());
}

TEST(Math3d, ParallelCountsOppositeDirectionsAndToleratesSmallAngles)
{
    const double halfTolerance = kTolerance / 2;
    struct Case {
        const char* what;
        Vector a;
        Vector b;
        bool parallel;
        bool orthogonal;
    };
    // Each row is checked both ways for parallel, to show the test is symmetric, and once for
    // orthogonal. antiParallel is true, so opposite directions count as parallel.
    const Case cases[] = {
        {"same direction", Vector(0, 0, 2), Vector(0, 0, 5), true, false},
        {"opposite normals of mating planes", Vector(1, 1, 0), Vector(-2, -2, 0), true, false},
        {"within the angle", Vector(1, 0, 0), Vector(std::cos(halfTolerance), std::sin(halfTolerance), 0), true,
         false},
        {"just outside the angle", Vector(1, 0, 0), Vector(1, 3 * kTolerance, 0), false, false},
        {"right angle", Vector(0, 1, 0), Vector(0, 0, -3), false, true},
        {"near right angle", Vector(1, 0, 0), Vector(std::sin(halfTolerance), 1, 0), false, true},
        {"zero vector first", Vector(), Vector(1, 2, 3), true, true},
        {"zero vector second", Vector(1, 2, 3), Vector(), true, true},
        {"oblique", Vector(1, 0, 0), Vector(1, 1, 0), false, false},
        {"not a number", Vector(std::nan(""), 0, 0), Vector(1, 0, 0), false, false},
        {"long parallel vectors", Vector(1e200, 2e200, 0), Vector(-3e200, -6e200, 0), true, false},
        {"long perpendicular vectors", Vector(1e200, 0, 0), Vector(0, 0, 1e300), false, true},
        {"short vectors at half a right angle", Vector(1e-200, 0, 0), Vector(1e-200, 1e-200, 0), false, false},
    };
    // The NaN row expects false from both predicates, because the angle computes to NaN and every
    // comparison with NaN fails. Without scaling to the largest component, the 1e200 and 1e-200
    // rows would overflow or underflow when squared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.parallel, c.a.isParallel(c.b, kTolerance, true));
        EXPECT_EQ(c.parallel, c.b.isParallel(c.a, kTolerance, true));
        EXPECT_EQ(c.orthogonal, c.a.isOrthogonal(c.b, kTolerance));
    }
    // With antiParallel false, opposite directions give an angle of pi and fail, while
    // same-direction vectors of different lengths still pass.
    EXPECT_FALSE(Vector(1, 0, 0).isParallel(Vector(-1, 0, 0), kTolerance, false));
    EXPECT_TRUE(Vector(1, 0, 0).isParallel(Vector(3, 0, 0), kTolerance, false));
}

TEST(Math3d, OrthogonalBasisIsRightHandedUnitAndAlongTheVector)
{
    // The inputs cover each axis, both signs, oblique directions, and magnitudes near 1e200 and
    // 1e-200, where an unscaled squared length leaves the range of double.
    const Vector inputs[] = {Vector(0, 0, 1),   Vector(0, 0, -4),       Vector(1, 0, 0),
                             Vector(0, -1, 0),  Vector(1, 2, 3),        Vector(-0.3, 0.2, -7),
                             Vector(1, 1, 1),   Vector(1e-200, 0, 1e-200), Vector(1e200, -1e200, 0)};
    for (const Vector& input : inputs) {
        // Gives a single-number label for the trace, and it is distinct for each of these inputs.
        SCOPED_TRACE(input.x() + 10 * input.y() + 100 * input.z());
        Vector x, y, z;
        input.compOrthogonalBasis(x, y, z);
        EXPECT_NEAR(1.0, x.norm(), kTight);
        EXPECT_NEAR(1.0, y.norm(), kTight);
        // The expected z is computed the way the code computes it, scaled by the largest component
        // before normalising, so it matches within 1e-12 even at extreme magnitudes.
        const Vector scaled = input / std::fmax(std::fabs(input.x()), std::fmax(std::fabs(input.y()), std::fabs(input.z())));
        expectNear(scaled / scaled.norm(), z);
        EXPECT_NEAR(0.0, x.dot(y), kTight);
        // x cross y equal to z shows that the basis is right-handed.
        expectNear(z, x.cross(y));
    }
}

TEST(Math3d, OrthogonalBasisOfTheUnitZIsTheCoordinateAxes)
{
    Vector x, y, z;
    // For K the helper axis is I, since ties go to the earlier axis. Then K×I = J and J×K = I, so
    // the result is exact and is checked with zero tolerance.
    Vector::K.compOrthogonalBasis(x, y, z);
    expectNear(Vector::I, x, 0);
    expectNear(Vector::J, y, 0);
    expectNear(Vector::K, z, 0);
}

TEST(Math3d, OrthogonalBasisOfAVectorWithoutDirectionFallsBackToTheAxes)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // Zero, NaN and infinite inputs. The outputs start at 9s so the test can see that they were
    // overwritten.
    const Vector inputs[] = {Vector(), Vector(std::nan(""), 1, 0), Vector(infinity, 0, 0)};
    for (const Vector& input : inputs) {
        Vector x(9, 9, 9), y(9, 9, 9), z(9, 9, 9);
        input.compOrthogonalBasis(x, y, z);
        expectNear(Vector::I, x, 0);
        expectNear(Vector::J, y, 0);
        expectNear(Vector::K, z, 0);
    }
}

TEST(Math3d, OrthogonalBasisIsSafeWhenOutputsAliasTheInput)
{
    const Vector input(2, -1, 0.5);
    Vector expectedX, expectedY, expectedZ;
    input.compOrthogonalBasis(expectedX, expectedY, expectedZ);

    // Here z is both the object and the last output, and below x is both the object and the first
    // output. Results must equal the unaliased call exactly, which holds because every output is
    // assigned only after all three are computed.
    Vector x, y, z = input;
    z.compOrthogonalBasis(x, y, z);
    expectNear(expectedX, x, 0);
    expectNear(expectedY, y, 0);
    expectNear(expectedZ, z, 0);

    Vector aliasX = input, otherY, otherZ;
    aliasX.compOrthogonalBasis(aliasX, otherY, otherZ);
    expectNear(expectedX, aliasX, 0);
    expectNear(expectedZ, otherZ, 0);
}

TEST(Math3d, MatrixFromAxesTakesThemAsColumns)
{
    // With asColumns, argument i fills column i, so m(0,1) is the x of the second vector, 4.
    // Without it, that vector is row 1, and rows(0,1) is 2.
    const Matrix m(Vector(1, 2, 3), Vector(4, 5, 6), Vector(7, 8, 9), true);
    EXPECT_EQ(1, m(0, 0));
    EXPECT_EQ(4, m(0, 1));
    EXPECT_EQ(7, m(0, 2));
    EXPECT_EQ(2, m(1, 0));
    EXPECT_EQ(9, m(2, 2));
    const Matrix rows(Vector(1, 2, 3), Vector(4, 5, 6), Vector(7, 8, 9), false);
    EXPECT_EQ(2, rows(0, 1));
}

TEST(Math3d, MatrixAndQuaternionRoundTripOnEveryBranch)
{
    const double pi = tavf_get_pi();
    struct Case {
        Vector axis;
        double angle;
    };
    // Small, medium and half-turn angles reach every branch of the matrix-to-quaternion step.
    const Case cases[] = {{Vector(0, 0, 1), 0.0},   {Vector(1, 2, 3), 0.7},   {Vector(1, 0, 0), pi},
                          {Vector(0, 1, 0), pi},    {Vector(0, 0, 1), pi},    {Vector(1, 1, 0), pi},
                          {Vector(-2, 1, 5), 2.9},  {Vector(0.3, -1, 0.2), -2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const Quaternion q = rotationAbout(c.axis, c.angle);
        const Matrix m(q);
        // Components are not compared with q, because the constructor flips signs to keep w
        // non-negative. The matrix and a rotated probe give sign-independent checks.
        const Quaternion back(m);
        EXPECT_NEAR(1.0, quaternionLength(back), kTight);
        EXPECT_GE(back.w(), 0.0);
        const Matrix again(back);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(m(i, j), again(i, j), 1e-12);
        const Vector probe(0.4, -1.1, 2.3);
        expectNear(q.rotate(probe), back.rotate(probe));
    }
}

TEST(Math3d, QuaternionOfAScaledMatrixIsNormalised)
{
    // A uniform scale of 2 has trace 6, so s = 2·sqrt(7) and the raw w is about 1.32. normalise
    // then brings the length to 1.
    const Matrix scaled(Vector(2, 0, 0), Vector(0, 2, 0), Vector(0, 0, 2), true);
    const Quaternion q(scaled);
    EXPECT_NEAR(1.0, quaternionLength(q), kTight);
}

TEST(Math3d, MatrixOfAQuaternionMapsLikeTheQuaternion)
{
    const Quaternion q = rotationAbout(Vector(1, -2, 0.5), 1.3);
    const Matrix m(q);
    const Vector v(3, 1, -2);
    const Vector rotated = q.rotate(v);
    // Row i of the matrix dotted with v must give component i of the quaternion rotation.
    EXPECT_NEAR(rotated.x(), m(0, 0) * v.x() + m(0, 1) * v.y() + m(0, 2) * v.z(), kTight);
    EXPECT_NEAR(rotated.y(), m(1, 0) * v.x() + m(1, 1) * v.y() + m(1, 2) * v.z(), kTight);
    EXPECT_NEAR(rotated.z(), m(2, 0) * v.x() + m(2, 1) * v.y() + m(2, 2) * v.z(), kTight);
}

TEST(Math3d, ComposeAndInverseRoundTrip)
{
    const Transform a(rotationAbout(Vector(0, 0, 1), 0.9), Vector(1, 2, 3));
    const Transform b(rotationAbout(Vector(1, 1, 0), -1.7), Vector(-4, 0.5, 2));
    const Vector p(0.3, -2, 5);

    // compose applies b, then a. inverseCompose undoes a, so applying it to a.compose(b) leaves b,
    // and applying it to a itself gives the identity.
    expectNear(a.xformPoint(b.xformPoint(p)), a.compose(b).xformPoint(p));
    expectNear(b.xformPoint(p), a.inverseCompose(a.compose(b)).xformPoint(p));
    expectNear(p, a.inverseXformPoint(a.xformPoint(p)));
    expectNear(a.inverseXformPoint(b.xformPoint(p)), a.inverseCompose(b).xformPoint(p));
    // xformDir differs from xformPoint only by dropping the translation.
    expectNear(a.xformPoint(p) - a.translation(), a.xformDir(p));
    expectNear(p, a.inverseCompose(a).xformPoint(p));
}

TEST(Math3d, DefaultAndTranslationTransforms)
{
    const Transform identity;
    // The default rotation is the identity quaternion (1, 0, 0, 0), and the default translation is
    // zero.
    EXPECT_EQ(1.0, identity.rotation().w());
    const Vector p(1, 2, 3);
    expectNear(p, identity.xformPoint(p), 0);
    const Transform shift(Vector(1, 0, -1));
    // A translation-only transform moves points by (1, 0, -1) but leaves directions unchanged.
    expectNear(Vector(2, 2, 2), shift.xformPoint(p), 0);
    expectNear(p, shift.xformDir(p), 0);
}

TEST(Math3d, RotatingAQuarterTurnAboutZCarriesXToY)
{
    const Transform quarter(rotationAbout(Vector::K, tavf_get_pi() / 2), Vector());
    expectNear(Vector::J, quarter.xformDir(Vector::I));
}

TEST(Foundutil, PrintfWritesToStandardOutput)
{
    testing::internal::CaptureStdout();
    // %+13.6e forces a sign and pads to 13 characters, and each formatted number here is exactly
    // 13 wide.
    tavf_printf("%+13.6e %+13.6e %+13.6e\n", 1.0, 0.0, -2.5);
    EXPECT_EQ("+1.000000e+00 +0.000000e+00 -2.500000e+00\n", testing::internal::GetCapturedStdout());
    // acos(-1) is pi to double precision, so the literal must round to the same double.
    EXPECT_DOUBLE_EQ(std::acos(-1.0), tavf_get_pi());
}

} // namespace
