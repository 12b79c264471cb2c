#pragma once

#include "jointinfer/export.hpp"
#include "jointinfer/math_types.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tavi {
namespace jointinfer {

/// 0.0005 degree in radians: every parallel and perpendicular test of the library uses it.
JOINTINFER_API extern const double angleTolerance;

/// One side of an assembly constraint: a geometric feature on a part instance.
class JOINTINFER_API ConstraintGeometry {
public:
    /// Kind of feature.
    enum Type : int32_t { Point = 0, Line = 1, Plane = 2, Cylinder = 3, Circle = 4, Sphere = 5, Unknown = 6 };

    /// A feature on the instance named by `instUids`, placed in the assembly by `transform`;
    /// position and axis are in the instance's local coordinates.
    ConstraintGeometry(Type type, const std::vector<std::string>& instUids, const Transform3_T& transform,
                       const Vector3_T& position, const Vector3_T& axis);
    /// The same with the axis (0, 0, 1).
    ConstraintGeometry(Type type, const std::vector<std::string>& instUids, const Transform3_T& transform,
                       const Vector3_T& position);
    /// Copies every member.
    ConstraintGeometry(const ConstraintGeometry& other);
    /// Takes over every member.
    ConstraintGeometry(ConstraintGeometry&& other) noexcept;
    /// Copies every member.
    ConstraintGeometry& operator=(const ConstraintGeometry& other);
    /// Takes over every member.
    ConstraintGeometry& operator=(ConstraintGeometry&& other) noexcept;
    /// Frees the uids and the uid path.
    ~ConstraintGeometry();

    /// Current kind, after the holding constraint's normalisation.
    Type getType() const;
    /// Kind given at construction.
    Type getOriginalType() const;
    /// Uid path of the instance, in the caller's order.
    const std::vector<std::string>& getInstUids() const;
    /// The uids joined by "/", or "CAD_Assembly" without uid.
    const std::string& getInstUidPath() const;
    /// Maps the instance's local coordinates to assembly coordinates.
    const Transform3_T& getTransform() const;
    /// A point of the feature in local coordinates.
    const Vector3_T& getPosition() const;
    /// Direction of the feature in local coordinates.
    const Vector3_T& getAxis() const;
    /// 31-hash of the uid path; identifies the instance.
    unsigned getKey() const;

    /// The kind named by `name`, whatever its letter case; Unknown for an unlisted name.
    static Type getType(const std::string& name);
    /// Long name of the current kind.
    std::string typeToString() const;

private:
    friend class Constraint;
    friend class Constraints2Connections;

    std::string typeToShortString() const;
    void setType(Type type);
    bool isEquivalent(const ConstraintGeometry& other) const;
    bool isOnSameInstance(const ConstraintGeometry& other) const;

    static const std::map<std::string, Type> s_zMapEnum;

    Type m_type;
    Type m_originalType;
    std::vector<std::string> m_instUids;
    Transform3_T m_transform;
    Vector3_T m_position;
    Vector3_T m_axis;
    unsigned m_key;
    std::string m_instUidPath;
};

/// Keys of a constraint's two instances: geometry one's, then geometry two's.
struct JOINTINFER_API ConstraintKey {
    unsigned keyOne;
    unsigned keyTwo;
};

/// Group order: by the text of the smaller key followed by the larger, ties on the keys.
JOINTINFER_API bool operator<(const ConstraintKey& left, const ConstraintKey& right);

/// One assembly constraint between features of two part instances, normalised on construction.
class JOINTINFER_API Constraint {
public:
    /// Kind of constraint.
    enum Type : int32_t {
        Coincident = 0,
        Distance = 1,
        Concentric = 2,
        Perpendicular = 3,
        Parallel = 4,
        Angle = 5,
        Tangent = 6,
        Rigid = 7,
        Unknown = 8
    };

    /// Copies the geometries and normalises the constraint and geometry kinds.
    Constraint(Type type, const std::string& name, const ConstraintGeometry& one, const ConstraintGeometry& two);
    /// Copies every member.
    Constraint(const Constraint& other);
    /// Takes over every member.
    Constraint(Constraint&& other) noexcept;
    /// Copies every member.
    Constraint& operator=(const Constraint& other);
    /// Takes over every member.
    Constraint& operator=(Constraint&& other) noexcept;
    /// Frees the name and both sides.
    ~Constraint();

    /// Kind after normalisation.
    Type getType() const;
    /// Kind given at construction.
    Type getOriginalType() const;
    /// The caller's name of the constraint.
    std::string getName() const;
    /// First side.
    const ConstraintGeometry& getGeometryOne() const;
    /// Second side.
    const ConstraintGeometry& getGeometryTwo() const;
    /// The keys of both sides' instances.
    ConstraintKey getKey() const;

    /// Axis of the side whose instance has `key` (geometry one first); throws a std::string
    /// when neither side has it.
    const Vector3_T& getAxis(unsigned key) const;
    /// Position of the side whose instance has `key`; throws as getAxis.
    const Vector3_T& getPosition(unsigned key) const;

    /// Pair code: short names of both geometry kinds and of the constraint kind, as "PlnPlnDt".
    std::string getConstraintType() const;
    /// Long name of the constraint kind.
    std::string typeToString() const;

    /// Same kind, and the sides equivalent in either pairing; a side whose kind needs a
    /// direction and has a zero axis is equivalent to none.
    bool isEquivalent(const Constraint& other) const;
    /// Gives a coincidence of two circles its circle kinds back.
    void revertGeometryTypeIfNeeded();

    /// Whether b is parallel (or opposite) to a within the angle tolerance.
    static bool isParallel(const Vector3_T& a, const Vector3_T& b);
    /// Whether b is perpendicular to a within the angle tolerance.
    static bool isOrthogonal(const Vector3_T& a, const Vector3_T& b);
    /// Whether point lies on the line through linePoint along lineDir.
    static bool isPointOnLine(const Vector3_T& linePoint, const Vector3_T& lineDir, const Vector3_T& point);
    /// Whether point lies on the plane through planePosition with that normal (offset below 1e-8).
    static bool isPointOnPlane(const Vector3_T& planePosition, const Vector3_T& normal, const Vector3_T& point);

    /// The kind named by `name`, whatever its letter case; Unknown for an unlisted name.
    static Type getType(const std::string& name);

private:
    friend class Constraints2Connections;

    std::string typeToShortString() const;
    void normalise();
    void normaliseGeometryKinds();
    void resolveDistance(const Transform3_T& twoInOne);
    const ConstraintGeometry& geometryWithKey(unsigned key) const;
    // The side on the same instance as `reference` (key and uid path); throws as getAxis.
    const ConstraintGeometry& geometryOn(const ConstraintGeometry& reference) const;
    // The other side of this constraint than `side`, which must be one of its two sides.
    const ConstraintGeometry& partnerOf(const ConstraintGeometry& side) const;

    static const std::map<std::string, Type> s_zMapEnum;

    Type m_type;
    Type m_originalType;
    std::string m_name;
    ConstraintGeometry m_one;
    ConstraintGeometry m_two;
};

} // namespace jointinfer
} // namespace tavi
