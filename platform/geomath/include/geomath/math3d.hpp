#pragma once

#include <cmath>

namespace tav_math {
namespace comp_trace {
/// Scalar of the math templates: one double wide.
using Numeric = double;
} // namespace comp_trace
} // namespace tav_math

namespace math3d {

template <class T> class Quaternion_T;

/// Three scalars: a point or a direction in 3-D space.
template <class T> class Vector3_T {
public:
    /// The zero vector.
    constexpr Vector3_T() : m_x(0), m_y(0), m_z(0) {}
    /// The vector (x, y, z).
    constexpr Vector3_T(T x, T y, T z) : m_x(x), m_y(y), m_z(z) {}

    /// The x component.
    double x() const { return m_x; }
    /// The y component.
    double y() const { return m_y; }
    /// The z component.
    double z() const { return m_z; }

    /// Component-wise sum.
    Vector3_T operator+(const Vector3_T& other) const
    {
        return Vector3_T(m_x + other.m_x, m_y + other.m_y, m_z + other.m_z);
    }
    /// This minus the argument.
    Vector3_T operator-(const Vector3_T& other) const
    {
        return Vector3_T(m_x - other.m_x, m_y - other.m_y, m_z - other.m_z);
    }
    /// Each component divided by the divisor.
    Vector3_T operator/(double divisor) const
    {
        return Vector3_T(m_x / divisor, m_y / divisor, m_z / divisor);
    }

    /// Scalar product.
    T dot(const Vector3_T& other) const { return m_x * other.m_x + m_y * other.m_y + m_z * other.m_z; }
    /// This cross the argument.
    Vector3_T cross(const Vector3_T& other) const
    {
        return Vector3_T(m_y * other.m_z - m_z * other.m_y, m_z * other.m_x - m_x * other.m_z,
                         m_x * other.m_y - m_y * other.m_x);
    }
    /// Length.
    T norm() const { return std::sqrt(norm2()); }
    /// Squared length.
    T norm2() const { return dot(*this); }

    /// Whether the two directions lie within `tolerance` radians of each other. With
    /// `antiParallel` true, opposite directions count as parallel too (mating planes have
    /// opposite normals). A zero vector has no direction and is parallel to everything.
    bool isParallel(const Vector3_T& other, double tolerance, bool antiParallel) const
    {
        if (isZero() || other.isZero())
            return true;
        const Vector3_T a = scaledToLargestComponent();
        const Vector3_T b = other.scaledToLargestComponent();
        const T along = a.dot(b);
        const T across = a.cross(b).norm();
        const T angle = std::atan2(across, antiParallel ? std::fabs(along) : along);
        return angle <= tolerance;
    }

    /// Whether the two directions are perpendicular within `tolerance` radians. A zero vector
    /// is perpendicular to everything.
    bool isOrthogonal(const Vector3_T& other, double tolerance) const
    {
        if (isZero() || other.isZero())
            return true;
        const Vector3_T a = scaledToLargestComponent();
        const Vector3_T b = other.scaledToLargestComponent();
        const T offRightAngle = std::atan2(std::fabs(a.dot(b)), a.cross(b).norm());
        return offRightAngle <= tolerance;
    }

    /// Fills x, y, z with a right-handed set of unit vectors whose z has this vector's
    /// direction. The outputs may alias this vector. A zero or non-finite vector has no
    /// direction and yields the coordinate axes I, J, K.
    void compOrthogonalBasis(Vector3_T& x, Vector3_T& y, Vector3_T& z) const
    {
        // Scaling by the largest component first keeps very small and very large vectors
        // from under- or overflowing in the length.
        const T largest = std::fmax(std::fabs(m_x), std::fmax(std::fabs(m_y), std::fabs(m_z)));
        if (!(largest > 0) || !std::isfinite(largest) || std::isnan(m_x + m_y + m_z)) {
            x = I;
            y = J;
            z = K;
            return;
        }
        const Vector3_T scaled = *this / largest;
        const Vector3_T unitZ = scaled / scaled.norm();
        // The coordinate axis least aligned with z keeps the cross product well conditioned;
        // ties go to the earlier axis so the choice is deterministic.
        const T ax = std::fabs(unitZ.m_x);
        const T ay = std::fabs(unitZ.m_y);
        const T az = std::fabs(unitZ.m_z);
        const Vector3_T& helper = (ax <= ay && ax <= az) ? I : (ay <= az ? J : K);
        const Vector3_T across = unitZ.cross(helper);
        const Vector3_T unitY = across / across.norm();
        const Vector3_T unitX = unitY.cross(unitZ);
        x = unitX;
        y = unitY;
        z = unitZ;
    }

    /// Unit vector along x.
    static const Vector3_T I;
    /// Unit vector along y.
    static const Vector3_T J;
    /// Unit vector along z.
    static const Vector3_T K;

private:
    bool isZero() const { return m_x == 0 && m_y == 0 && m_z == 0; }

    // The same direction with its largest component of magnitude one, so that the products
    // of very long or very short vectors neither overflow nor vanish. A vector with a
    // non-finite component is kept as it is.
    Vector3_T scaledToLargestComponent() const
    {
        const T largest = std::fmax(std::fabs(m_x), std::fmax(std::fabs(m_y), std::fabs(m_z)));
        if (!(largest > 0) || !std::isfinite(largest) || std::isnan(m_x + m_y + m_z))
            return *this;
        return *this / largest;
    }

    T m_x;
    T m_y;
    T m_z;
};

template <class T> const Vector3_T<T> Vector3_T<T>::I(1, 0, 0);
template <class T> const Vector3_T<T> Vector3_T<T>::J(0, 1, 0);
template <class T> const Vector3_T<T> Vector3_T<T>::K(0, 0, 1);

/// Nine scalars of a 3-by-3 matrix, stored row after row.
template <class T> class Matrix3x3_T {
public:
    /// With `asColumns` true, the matrix whose columns are a, b and c (the rotation whose x,
    /// y and z axes they are); otherwise the matrix whose rows they are.
    Matrix3x3_T(const Vector3_T<T>& a, const Vector3_T<T>& b, const Vector3_T<T>& c, bool asColumns)
    {
        const Vector3_T<T>* vectors[3] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            const T values[3] = {vectors[i]->x(), vectors[i]->y(), vectors[i]->z()};
            for (int j = 0; j < 3; ++j) {
                if (asColumns)
                    m_values[j * 3 + i] = values[j];
                else
                    m_values[i * 3 + j] = values[j];
            }
        }
    }

    /// The rotation matrix of a quaternion (scaled to unit length first).
    explicit Matrix3x3_T(const Quaternion_T<T>& q)
    {
        const T w = q.w(), x = q.x(), y = q.y(), z = q.z();
        const T length2 = w * w + x * x + y * y + z * z;
        const T s = length2 > 0 ? 2 / length2 : 0;
        m_values[0] = 1 - s * (y * y + z * z);
        m_values[1] = s * (x * y - w * z);
        m_values[2] = s * (x * z + w * y);
        m_values[3] = s * (x * y + w * z);
        m_values[4] = 1 - s * (x * x + z * z);
        m_values[5] = s * (y * z - w * x);
        m_values[6] = s * (x * z - w * y);
        m_values[7] = s * (y * z + w * x);
        m_values[8] = 1 - s * (x * x + y * y);
    }

    /// The element in the given row and column (each 0 to 2).
    T operator()(int row, int column) const { return m_values[row * 3 + column]; }

private:
    T m_values[9];
};

/// Four scalars w, x, y, z: a rotation when of unit length.
template <class T> class Quaternion_T {
public:
    /// The identity rotation.
    constexpr Quaternion_T() : m_w(1), m_x(0), m_y(0), m_z(0) {}
    /// The quaternion w + xi + yj + zk.
    constexpr Quaternion_T(T w, T x, T y, T z) : m_w(w), m_x(x), m_y(y), m_z(z) {}

    /// The unit quaternion of a rotation matrix, with a non-negative w.
    explicit Quaternion_T(const Matrix3x3_T<T>& m)
    {
        const T trace = m(0, 0) + m(1, 1) + m(2, 2);
        if (trace > 0) {
            const T s = std::sqrt(trace + 1) * 2;
            set(s / 4, (m(2, 1) - m(1, 2)) / s, (m(0, 2) - m(2, 0)) / s, (m(1, 0) - m(0, 1)) / s);
        } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
            const T s = std::sqrt(1 + m(0, 0) - m(1, 1) - m(2, 2)) * 2;
            set((m(2, 1) - m(1, 2)) / s, s / 4, (m(0, 1) + m(1, 0)) / s, (m(0, 2) + m(2, 0)) / s);
        } else if (m(1, 1) > m(2, 2)) {
            const T s = std::sqrt(1 + m(1, 1) - m(0, 0) - m(2, 2)) * 2;
            set((m(0, 2) - m(2, 0)) / s, (m(0, 1) + m(1, 0)) / s, s / 4, (m(1, 2) + m(2, 1)) / s);
        } else {
            const T s = std::sqrt(1 + m(2, 2) - m(0, 0) - m(1, 1)) * 2;
            set((m(1, 0) - m(0, 1)) / s, (m(0, 2) + m(2, 0)) / s, (m(1, 2) + m(2, 1)) / s, s / 4);
        }
        normalise();
        if (m_w < 0)
            set(-m_w, -m_x, -m_y, -m_z);
    }

    /// Scalar part.
    T w() const { return m_w; }
    /// First vector component.
    T x() const { return m_x; }
    /// Second vector component.
    T y() const { return m_y; }
    /// Third vector component.
    T z() const { return m_z; }

    /// Hamilton product: the rotation of the argument, then this one.
    Quaternion_T operator*(const Quaternion_T& o) const
    {
        return Quaternion_T(m_w * o.m_w - m_x * o.m_x - m_y * o.m_y - m_z * o.m_z,
                            m_w * o.m_x + m_x * o.m_w + m_y * o.m_z - m_z * o.m_y,
                            m_w * o.m_y - m_x * o.m_z + m_y * o.m_w + m_z * o.m_x,
                            m_w * o.m_z + m_x * o.m_y - m_y * o.m_x + m_z * o.m_w);
    }
    /// The inverse rotation of a unit quaternion.
    Quaternion_T conjugate() const { return Quaternion_T(m_w, -m_x, -m_y, -m_z); }

    /// The vector rotated by this unit quaternion.
    Vector3_T<T> rotate(const Vector3_T<T>& v) const
    {
        const Vector3_T<T> axis(m_x, m_y, m_z);
        const Vector3_T<T> twiceCross = axis.cross(v);
        const Vector3_T<T> t(2 * twiceCross.x(), 2 * twiceCross.y(), 2 * twiceCross.z());
        const Vector3_T<T> axisCrossT = axis.cross(t);
        return Vector3_T<T>(v.x() + m_w * t.x() + axisCrossT.x(), v.y() + m_w * t.y() + axisCrossT.y(),
                            v.z() + m_w * t.z() + axisCrossT.z());
    }

    /// Scales to unit length; the zero quaternion becomes the identity.
    void normalise()
    {
        const T length = std::sqrt(m_w * m_w + m_x * m_x + m_y * m_y + m_z * m_z);
        if (length == 0)
            set(1, 0, 0, 0);
        else
            set(m_w / length, m_x / length, m_y / length, m_z / length);
    }

private:
    void set(T w, T x, T y, T z)
    {
        m_w = w;
        m_x = x;
        m_y = y;
        m_z = z;
    }

    T m_w;
    T m_x;
    T m_y;
    T m_z;
};

/// Rigid transform: a rotation followed by a translation.
template <class T> class Transform3_T {
public:
    /// The identity transform.
    Transform3_T() = default;
    /// Rotation q (scaled to unit length), then translation t.
    Transform3_T(const Quaternion_T<T>& q, const Vector3_T<T>& t) : m_rotation(q), m_translation(t)
    {
        m_rotation.normalise();
    }
    /// Translation t without rotation.
    explicit Transform3_T(const Vector3_T<T>& t) : m_translation(t) {}

    /// The rotation part.
    const Quaternion_T<T>& rotation() const { return m_rotation; }
    /// The translation part.
    const Vector3_T<T>& translation() const { return m_translation; }

    /// This after other: compose(other).xformPoint(p) == xformPoint(other.xformPoint(p)).
    Transform3_T compose(const Transform3_T& other) const
    {
        return Transform3_T(m_rotation * other.m_rotation, xformPoint(other.m_translation));
    }
    /// The inverse of this, after other.
    Transform3_T inverseCompose(const Transform3_T& other) const
    {
        const Quaternion_T<T> inverse = m_rotation.conjugate();
        return Transform3_T(inverse * other.m_rotation, inverse.rotate(other.m_translation - m_translation));
    }
    /// The point carried by the transform.
    Vector3_T<T> xformPoint(const Vector3_T<T>& p) const { return m_rotation.rotate(p) + m_translation; }
    /// The direction carried by the rotation alone.
    Vector3_T<T> xformDir(const Vector3_T<T>& d) const { return m_rotation.rotate(d); }
    /// The point carried back by the inverse transform.
    Vector3_T<T> inverseXformPoint(const Vector3_T<T>& p) const
    {
        return m_rotation.conjugate().rotate(p - m_translation);
    }

private:
    Quaternion_T<T> m_rotation;
    Vector3_T<T> m_translation;
};

} // namespace math3d
