/*
 * Small vector and matrix helpers on raw double arrays: 3-vectors; 3x3 matrices of nine values,
 * where mulMat3Vec3 reads m[3c+r] as row r of column c; and 4x4 transforms of sixteen values laid
 * out by buildTransform with the translation in m[12..14]. buildTransform, mulMat4 and
 * splitTransform together let composeTransforms combine two rotation-translation-scale triples.
 */
#include "modelcore/vector_util.hpp"

#include <algorithm>
#include <cmath>

namespace modelcore {
namespace util {
namespace {

/// Below this length a vector is never divided by its length.
constexpr double kMinLength = 1e-12;

} // namespace

void addVec3(const double *a, const double *b, double *out) {
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + b[i];
}

void subVec3(const double *a, const double *b, double *out) {
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

void crossVec3(const double *a, const double *b, double *out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double dotVec3(const double *a, const double *b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void dotVec3(const double *a, const double *b, double &out) { out = dotVec3(a, b); }

double normVec3(const double *v) { return std::sqrt(dotVec3(v, v)); }

// Returns the length before scaling; a vector shorter than kMinLength, zero included, is left as
// it was.
double normalizeVec3(double v[3]) {
    const double length = normVec3(v);
    if (length > kMinLength)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
    return length;
}

// The cross product of the unit vectors has the sine of their angle as its length, so opposite
// directions also count as parallel, and a zero vector counts as parallel to anything.
bool isParallelVec3(const double *a, const double *b, double tol) {
    double unitA[3] = {a[0], a[1], a[2]};
    double unitB[3] = {b[0], b[1], b[2]};
    normalizeVec3(unitA);
    normalizeVec3(unitB);
    double cross[3];
    crossVec3(unitA, unitB, cross);
    return normVec3(cross) < tol;
}

// The axis is copied first, so out may be the axis array itself.
void perpendicularVec3(const double *axis, double *out, double tol) {
    double unit[3] = {axis[0], axis[1], axis[2]};
    normalizeVec3(unit);
    const double x = unit[0], y = unit[1], z = unit[2];
    // Distances of the unit axis from the z, y and x coordinate axes.
    const double dz = std::sqrt(x * x + y * y);
    const double dy = std::sqrt(x * x + z * z);
    const double dx = std::sqrt(y * y + z * z);

    // Example: unit axis (0.6, 0, 0.8) has distances 0.6, 1 and 0.8, product 0.48; z is largest,
    // so out is (1, 1, -0.75) scaled to about (0.625, 0.625, -0.469), whose dot product with the
    // axis is 0.
    if (dz * dy * dx > tol) {
        // Divide by the largest component; exact ties prefer z, then y.
        const double largest = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
        if (std::fabs(z) == largest) {
            out[0] = 1;
            out[1] = 1;
            out[2] = -(x + y) / z;
        } else if (std::fabs(y) == largest) {
            out[0] = 1;
            out[1] = -(x + z) / y;
            out[2] = 1;
        } else {
            out[0] = -(y + z) / x;
            out[1] = 1;
            out[2] = 1;
        }
        const double length = normVec3(out);
        for (int i = 0; i < 3; ++i)
            out[i] /= length;
        return;
    }

    // Near a coordinate axis: turn the axis a quarter turn about z, or about y
    // when it lies along z.
    const double quarterTurn = 1.5707963267948966;
    // The cosine here is about 6e-17 rather than exactly 0; an axis along x gives about (0, 1, 0),
    // and one along z about (-1, 0, 0).
    const double c = std::cos(quarterTurn);
    const double s = std::sin(quarterTurn);
    if (dz > tol) {
        out[0] = x * c - y * s;
        out[1] = x * s + y * c;
        out[2] = z;
    } else if (dy > tol) {
        out[0] = x * c - z * s;
        out[1] = y;
        out[2] = x * s + z * c;
    } else {
        // A zero axis has no perpendicular; yield zeros rather than leave the
        // output unwritten.
        out[0] = out[1] = out[2] = 0.0;
    }
}

void setIdentityMat3(double m[9]) {
    for (int i = 0; i < 9; ++i)
        m[i] = (i % 4 == 0) ? 1.0 : 0.0;
}

void mulMat3Vec3(const double *m, const double *v, double *out) {
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * v[0] + m[3 + r] * v[1] + m[6 + r] * v[2];
}

void transformPoint(const double *p, const double *rot, const double *trans, double scale,
                    double *out) {
    double rotated[3];
    mulMat3Vec3(rot, p, rotated);
    for (int i = 0; i < 3; ++i)
        out[i] = rotated[i] * scale + trans[i];
}

// The upper 3x3 holds scale times rot, with m[4c+r] taking rot[3c+r].
void buildTransform(const double *rot, const double *trans, double scale, double *m) {
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            m[4 * c + r] = scale * rot[3 * c + r];
        m[4 * c + 3] = 0.0;
    }
    for (int r = 0; r < 3; ++r)
        m[12 + r] = trans[r];
    m[15] = 1.0;
}

// Read row by row, with m[4i+j] in row i, out is a times b.
void mulMat4(const double *a, const double *b, double *out) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * c + k] * b[4 * k + r];
            out[4 * c + r] = sum;
        }
}

void splitTransform(const double *m, double *rot, double *trans, double &scale) {
    const double firstRow[3] = {m[0], m[4], m[8]};
    // For a rotation, rot[0], rot[3] and rot[6] have length 1, so scale 2 comes back as 2, while a
    // negative scale comes back positive with the rotation negated.
    scale = normVec3(firstRow);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            rot[3 * c + r] = m[4 * c + r] / scale;
    for (int r = 0; r < 3; ++r)
        trans[r] = m[12 + r];
}

void composeTransforms(const double *rot1, const double *trans1, double scale1,
                       const double *rot2, const double *trans2, double scale2, double *rot,
                       double *trans, double &scale) {
    double first[16], second[16], combined[16];
    buildTransform(rot1, trans1, scale1, first);
    buildTransform(rot2, trans2, scale2, second);
    mulMat4(first, second, combined);
    splitTransform(combined, rot, trans, scale);
}

} // namespace util
} // namespace modelcore
