#pragma once

#include "jointinfer/constraint.hpp"
#include "jointinfer/export.hpp"
#include "jointinfer/math_types.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tavi {
namespace jointinfer {

/// A pose in the local coordinates of one part instance.
class JOINTINFER_API Frame {
public:
    /// The default transform on no instance.
    Frame();
    /// The pose `transform` on the instance named by `instUids`.
    Frame(const Transform3_T& transform, const std::vector<std::string>& instUids);
    /// Copies the pose and the uid path.
    Frame(const Frame& other);
    /// Takes over the pose and the uid path.
    Frame(Frame&& other) noexcept;
    /// Copies the pose and the uid path.
    Frame& operator=(const Frame& other);
    /// Takes over the pose and the uid path.
    Frame& operator=(Frame&& other) noexcept;
    /// Frees the uid path.
    ~Frame();

    /// Maps the frame's coordinates into its instance's local coordinates.
    const Transform3_T& getTransform() const;
    /// Uid path of the instance.
    const std::vector<std::string>& getInstUids() const;

private:
    Transform3_T m_transform;
    std::vector<std::string> m_instUids;
};

/// One inferred connection between two part instances.
class JOINTINFER_API Connection {
public:
    /// Kind of connection; the names are those of getTypeName.
    enum Type : int32_t {
        SixDof = 0,
        Bearing = 1,
        Bushing = 2,
        Cartesian = 3,
        ConstantVelocity = 4,
        Cylindrical = 5,
        Gimbal = 6,
        LeadScrew = 7,
        PinSlot = 8,
        Planar = 9,
        Prismatic = 10,
        Rectangular = 11,
        Revolute = 12,
        Spherical = 13,
        Telescoping = 14,
        Universal = 15,
        Weld = 16,
        Parallel = 17,
        Distance = 18,
        Perpendicular = 19,
        Unknown = 20,
        Failed = 21
    };

    /// Whether the group of constraints was recognised, and why not.
    enum ConstraintsToConnectionStatus : int32_t {
        Solved = 0,
        Unsolved = 1,
        UnsupportedConstraint = 2,
        UnsupportedGeometry = 3
    };

    /// A solved connection built from constraints.
    Connection(Type type, const Frame& base, const Frame& follower, const std::vector<Constraint>& constraints);
    /// The same with two default frames.
    Connection(Type type, const std::vector<Constraint>& constraints);
    /// A connection of the caller's, without constraints.
    Connection(Type type, const Frame& base, const Frame& follower, const std::u16string& name);
    /// Copies every member.
    Connection(const Connection& other);
    /// Takes over every member.
    Connection(Connection&& other) noexcept;
    /// Copies every member.
    Connection& operator=(const Connection& other);
    /// Takes over every member.
    Connection& operator=(Connection&& other) noexcept;
    /// Frees the constraints, frames and name.
    ~Connection();

    /// Kind of connection.
    Type getType() const;
    /// Name of the kind, as "Revolute".
    std::string getTypeName() const;
    /// Whether the group was solved.
    ConstraintsToConnectionStatus getConstraintsToConnectionStatus() const;
    /// Constraints the connection was built from, after redundancy removal.
    const std::vector<Constraint>& getConstraints() const;
    /// Frame on the base instance.
    const Frame& getBaseFrame() const;
    /// Frame on the follower instance.
    const Frame& getFollowerFrame() const;
    /// True when built from constraints, false when built from a name.
    bool translated() const;
    /// The caller's name; empty for inferred connections.
    const std::u16string& getName() const;

    /// Replaces the status.
    void setConstraintsToConnectionStatus(ConstraintsToConnectionStatus status);

private:
    friend class Constraints2Connections;
    friend class JointinferTestAccess;

    const std::vector<Constraint>& getOriginalConstraints() const;
    void setOriginalConstraints(const std::vector<Constraint>& constraints);

    Type m_type;
    ConstraintsToConnectionStatus m_status;
    std::vector<Constraint> m_constraints;
    std::vector<Constraint> m_originalConstraints;
    Frame m_base;
    Frame m_follower;
    bool m_translated;
    std::u16string m_name;
};

} // namespace jointinfer
} // namespace tavi
