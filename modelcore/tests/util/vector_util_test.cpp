/*
 * Checks the vector, 3x3 and 4x4 transform helpers against hand-worked values. The shared constant
 * matrices are only read. 3x3 matrices are laid out column after column, and a 4x4 transform keeps
 * its scaled rotation in the first three columns and its translation in entries 12 to 14.
 * expectVec compares a result component by component within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "modelcore/vector_util.hpp"

using namespace modelcore::util;

namespace {

// Stored column after column, so the first column (0, 1, 0) is where x goes: mulMat3Vec3 turns (1,
// 0, 0) into (0, 1, 0).
const double kQuarterTurnZ[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}; // x -> y, y -> -x
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// A tolerance of 0 demands exact equality, used where a vector must be left untouched.
void expectVec(const double *actual, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(actual[0], x, tol);
    EXPECT_NEAR(actual[1], y, tol);
    EXPECT_NEAR(actual[2], z, tol);
}

TEST(VectorUtil, BasicArithmetic) {
    const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    double out[3];
    addVec3(a, b, out);
    expectVec(out, 5, 7, 9);
    subVec3(a, b, out);
    expectVec(out, -3, -3, -3);
    // (1, 2, 3) x (4, 5, 6) = (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
    crossVec3(a, b, out);
    expectVec(out, -3, 6, -3);
    double dot = 0;
    dotVec3(a, b, dot);
    EXPECT_DOUBLE_EQ(dot, 32);
    EXPECT_DOUBLE_EQ(dotVec3(a, b), 32);
    const double v[3] = {3, 0, 4};
    EXPECT_DOUBLE_EQ(normVec3(v), 5);
}

TEST(VectorUtil, NormalizeLeavesTinyVectorsAlone) {
    double v[3] = {3, 0, 4};
    EXPECT_DOUBLE_EQ(normalizeVec3(v), 5);
    expectVec(v, 0.6, 0, 0.8);
    double zero[3] = {0, 0, 0};
    // The zero vector and a vector as short as 1e-13 stay unchanged, and their length is still
    // returned.
    EXPECT_EQ(normalizeVec3(zero), 0);
    expectVec(zero, 0, 0, 0, 0);
    double tiny[3] = {1e-13, 0, 0};
    EXPECT_DOUBLE_EQ(normalizeVec3(tiny), 1e-13);
    EXPECT_EQ(tiny[0], 1e-13);
}

TEST(VectorUtil, ParallelTestCountsAntiParallelAndZero) {
    const double x[3] = {1, 0, 0}, minusTwoX[3] = {-2, 0, 0}, y[3] = {0, 1, 0}, zero[3] = {0, 0, 0};
    // Off x by about 1e-7, so it passes the 1e-5 tolerance and fails 1e-8.
    const double nearlyX[3] = {1, 1e-7, 0};
    EXPECT_TRUE(isParallelVec3(x, minusTwoX, 1e-5));
    EXPECT_FALSE(isParallelVec3(x, y, 1e-5));
    // A zero vector counts as parallel to another vector in either argument position.
    EXPECT_TRUE(isParallelVec3(y, zero, 1e-5));
    EXPECT_TRUE(isParallelVec3(zero, x, 1e-5));
    EXPECT_TRUE(isParallelVec3(x, nearlyX, 1e-5));
    EXPECT_FALSE(isParallelVec3(x, nearlyX, 1e-8));
}

TEST(VectorUtil, PerpendicularOfGeneralAndCoordinateAxes) {
    // A quarter turn's cosine in doubles is about 6e-17 rather than 0; under the 1e-12 tolerance
    // it compares as zero.
    const double c = std::cos(1.5707963267948966);
    struct Case {
        double axis[3];
        double expected[3];
    } cases[] = {
        {{1, 1, 1}, {1 / std::sqrt(6.0), 1 / std::sqrt(6.0), -2 / std::sqrt(6.0)}},
        {{0, 0, 1}, {-1, 0, c}},
        {{1, 0, 0}, {c, 1, 0}},
        {{0, 1, 0}, {-1, c, 0}},
        {{0, 0, -3}, {1, 0, -c}},
        {{0, 0, 0}, {0, 0, 0}}, // no perpendicular: zeros rather than garbage
    };
    for (const auto &testCase : cases) {
        // Prefilled with 7s so a case that leaves out unwritten fails, which matters for the zero
        // axis.
        double out[3] = {7, 7, 7};
        perpendicularVec3(testCase.axis, out, 1e-5);
        SCOPED_TRACE(testing::Message() << testCase.axis[0] << "," << testCase.axis[1] << ","
                                        << testCase.axis[2]);
        expectVec(out, testCase.expected[0], testCase.expected[1], testCase.expected[2]);
    }
    // Dividing by the largest component (z here) gives a unit perpendicular.
    const double axis[3] = {0.1, 0.2, 0.97};
    double out[3];
    perpendicularVec3(axis, out, 1e-5);
    EXPECT_NEAR(dotVec3(axis, out), 0, 1e-12);
    EXPECT_NEAR(normVec3(out), 1, 1e-12);
    EXPECT_DOUBLE_EQ(out[0], out[1]);
}

TEST(VectorUtil, TransformPointRotatesScalesThenTranslates) {
    const double p[3] = {1, 0, 0}, t[3] = {0, 0, 1};
    double out[3];
    // (1, 0, 0) turns to (0, 1, 0), scales by 2 to (0, 2, 0), then moves by t to (0, 2, 1).
    transformPoint(p, kQuarterTurnZ, t, 2, out);
    expectVec(out, 0, 2, 1);
    double m[9];
    setIdentityMat3(m);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], kIdentity[i]);
    mulMat3Vec3(kQuarterTurnZ, p, out);
    expectVec(out, 0, 1, 0);
}

TEST(VectorUtil, BuildAndSplitTransformRoundTrip) {
    const double t[3] = {4, 5, 6};
    double m[16];
    buildTransform(kQuarterTurnZ, t, 3, m);
    // m[1] holds 3 times the rotation's entry 1, m[3] pads the first column with 0, and m[12]
    // starts the translation.
    EXPECT_EQ(m[1], 3);
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[12], 4);
    EXPECT_EQ(m[15], 1);
    double rot[9], trans[3], scale = 0;
    splitTransform(m, rot, trans, scale);
    EXPECT_DOUBLE_EQ(scale, 3);
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(rot[i], kQuarterTurnZ[i]);
    expectVec(trans, 4, 5, 6);
}

TEST(VectorUtil, ComposeAppliesFirstThenSecond) {
    const double shift[3] = {1, 0, 0}, none[3] = {0, 0, 0};
    double rot[9], trans[3], scale = 0;
    // Shift first, then turn: the shift (1, 0, 0) is itself turned, giving translation (0, 1, 0).
    composeTransforms(kIdentity, shift, 1, kQuarterTurnZ, none, 1, rot, trans, scale);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(rot[i], kQuarterTurnZ[i], 1e-15);
    expectVec(trans, 0, 1, 0);
    EXPECT_DOUBLE_EQ(scale, 1);

    composeTransforms(kQuarterTurnZ, none, 1, kIdentity, shift, 1, rot, trans, scale);
    expectVec(trans, 1, 0, 0);

    const double t1[3] = {1, 2, 3}, t2[3] = {0, 0, 1};
    // Scales multiply to 2*3 = 6; R2 t1 = (-2, 1, 3), times 3 gives (-6, 3, 9), and adding t2
    // gives (-6, 3, 10).
    composeTransforms(kIdentity, t1, 2, kQuarterTurnZ, t2, 3, rot, trans, scale);
    EXPECT_DOUBLE_EQ(scale, 6);
    // t = s2 R2 t1 + t2
    expectVec(trans, -6, 3, 10);
}

TEST(VectorUtil, MulMat4OrderIsSecondTimesFirst) {
    double a[16], b[16], out[16];
    const double none[3] = {0, 0, 0}, shift[3] = {1, 0, 0};
    buildTransform(kIdentity, shift, 1, a);
    buildTransform(kQuarterTurnZ, none, 1, b);
    mulMat4(a, b, out); // b * a: shift then turn
    // The translation sits in entries 12 to 14; the shift turned onto y puts 1 in entry 13.
    EXPECT_NEAR(out[12], 0, 1e-15);
    EXPECT_NEAR(out[13], 1, 1e-15);
}

} // namespace
