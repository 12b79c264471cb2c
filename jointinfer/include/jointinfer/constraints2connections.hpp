#pragma once

#include "jointinfer/connection.hpp"
#include "jointinfer/constraint.hpp"
#include "jointinfer/export.hpp"
#include "jointinfer/math_types.hpp"

#include <map>
#include <string>
#include <vector>

namespace tavi {
namespace jointinfer {

/// Infers one connection per pair of part instances from the constraints between them.
/// Add every constraint, call computeConnections once, then read getConnections.
class JOINTINFER_API Constraints2Connections {
public:
    /// No constraint, no connection.
    Constraints2Connections();
    /// Copies the groups and the connections.
    Constraints2Connections(const Constraints2Connections& other);
    /// Takes over the groups and the connections.
    Constraints2Connections(Constraints2Connections&& other) noexcept;
    /// Copies the groups and the connections.
    Constraints2Connections& operator=(const Constraints2Connections& other);
    /// Takes over the groups and the connections.
    Constraints2Connections& operator=(Constraints2Connections&& other) noexcept;
    /// Frees the groups and the connections.
    ~Constraints2Connections();

    /// Files a copy of the constraint into the group of its pair of instances.
    void add(const Constraint& constraint);
    /// Appends one connection per group, in group order; throws a std::string when a
    /// constraint has no side on an instance that a decision reads.
    void computeConnections();
    /// The connections computed so far, in order of computation.
    const std::vector<Connection>& getConnections() const;
    /// Writes every connection to standard output, labelled by `names` in connection order.
    void print(const std::vector<std::string>& names) const;

private:
    friend class JointinferTestAccess;

    // One unordered pair of instances. The key text is computed once, when the group is
    // made; numeric keys and uid paths break ties so that distinct pairs never share a group.
    struct GroupKey {
        std::string text;
        unsigned lowKey;
        unsigned highKey;
        std::string lowPath;
        std::string highPath;
        bool operator<(const GroupKey& other) const;
    };
    static GroupKey groupKeyOf(const Constraint& constraint);

    using ConstraintsByCode = std::map<std::string, std::vector<Constraint>>;

    Connection computeConnection(const std::vector<Constraint>& group) const;
    std::vector<Constraint> removeRedundant(const std::vector<Constraint>& group) const;
    bool removeIfParallel(ConstraintsByCode& byCode, const std::string& keepCode, const std::string& dropCode) const;
    // Drops from `code` every constraint whose side on the instance of one of the references
    // has an axis parallel to that reference's axis; a constraint with a side that lacks its
    // direction stays.
    bool removeIfParallel(ConstraintsByCode& byCode, const std::string& code,
                          const std::vector<const ConstraintGeometry*>& references) const;

    Connection processSingle(const std::vector<Constraint>& constraints) const;
    Connection processTwo(const std::vector<Constraint>& constraints) const;
    Connection processThree(const std::vector<Constraint>& constraints) const;
    Connection processGeneral(const std::vector<Constraint>& constraints) const;
    static std::map<std::string, Connection::Type> createSingleConstraintMap();

    Frame computeBase(const Vector3_T& position, const Vector3_T& zAxis, const std::vector<std::string>& uids) const;
    Connection computeConnectionAlongZAxis(Connection::Type type, const Vector3_T& position, const Vector3_T& zAxis,
                                           const ConstraintGeometry& base, const ConstraintGeometry& follower,
                                           const std::vector<Constraint>& constraints) const;
    Connection computeTwoAxisConnection(Connection::Type type, const Vector3_T& origin, const Vector3_T& a,
                                        const Vector3_T& b, const ConstraintGeometry& base,
                                        const ConstraintGeometry& follower,
                                        const std::vector<Constraint>& constraints) const;
    Connection computeThreeAxisConnection(Connection::Type type, const Vector3_T& origin, const Vector3_T& a,
                                          const Vector3_T& b, const Vector3_T& c, const ConstraintGeometry& base,
                                          const ConstraintGeometry& follower,
                                          const std::vector<Constraint>& constraints) const;
    Connection connectionFromBaseTransform(Connection::Type type, const Transform3_T& baseTransform,
                                           const ConstraintGeometry& base, const ConstraintGeometry& follower,
                                           const std::vector<Constraint>& constraints) const;

    Connection createCylindricalJoint(const std::vector<Constraint>& constraints) const;
    Connection createPrismaticJoint(const std::vector<Constraint>& constraints) const;
    Connection createRevoluteJoint(const std::vector<Constraint>& constraints) const;
    Connection createParallelConstraint(const std::vector<Constraint>& constraints) const;
    Connection createPlanarJoint(const std::vector<Constraint>& constraints) const;
    Connection createPerpendicularConstraint(const std::vector<Constraint>& constraints) const;
    Connection createSphericalJoint(const std::vector<Constraint>& constraints) const;
    Connection createDistanceConstraint(const std::vector<Constraint>& constraints) const;
    Connection createWeldJoint(const std::vector<Constraint>& constraints) const;
    Connection createUniversalJoint(const std::vector<Constraint>& constraints) const;
    Connection createAlongReferenceGeometry(Connection::Type type, const std::vector<Constraint>& constraints) const;

    void findCurrentGeom(const std::vector<Constraint>& constraints, const ConstraintGeometry*& found,
                         const ConstraintGeometry*& partner, ConstraintGeometry::Type type) const;
    void findOriginalGeom(const std::vector<Constraint>& constraints, const ConstraintGeometry*& found,
                          const ConstraintGeometry*& partner, ConstraintGeometry::Type type) const;
    void findReferenceGeom(const std::vector<Constraint>& constraints, const ConstraintGeometry*& found,
                           const ConstraintGeometry*& partner) const;

    void printFrameRows(const Frame& frame) const;

    static const std::map<std::string, Connection::Type> s_zMapSingle;

    std::map<GroupKey, std::vector<Constraint>> m_groups;
    std::vector<Connection> m_connections;
};

} // namespace jointinfer
} // namespace tavi
