/*
 * Exposes the private steps of Constraints2Connections to tests through static wrappers. Each
 * Builder accessor returns a member-function pointer to one per-joint creation step, and build
 * runs that step on a fresh const engine against a constraint list. The other wrappers also
 * construct a temporary engine per call and forward their arguments, so no engine state carries
 * over from one call to the next. The two- and three-axis wrappers fix the connection type rather
 * than taking it as an argument.
 */
#pragma once

// Narrow seam onto the engine's private steps, for tests only.

#include "jointinfer/constraints2connections.hpp"

namespace tavi {
namespace jointinfer {

class JointinferTestAccess {
public:
    using Builder = Connection (Constraints2Connections::*)(const std::vector<Constraint>&) const;

    static Builder cylindrical() { return &Constraints2Connections::createCylindricalJoint; }
    static Builder prismatic() { return &Constraints2Connections::createPrismaticJoint; }
    static Builder revolute() { return &Constraints2Connections::createRevoluteJoint; }
    static Builder parallel() { return &Constraints2Connections::createParallelConstraint; }
    static Builder planar() { return &Constraints2Connections::createPlanarJoint; }
    static Builder perpendicular() { return &Constraints2Connections::createPerpendicularConstraint; }
    static Builder spherical() { return &Constraints2Connections::createSphericalJoint; }
    static Builder distance() { return &Constraints2Connections::createDistanceConstraint; }
    static Builder weld() { return &Constraints2Connections::createWeldJoint; }
    static Builder universal() { return &Constraints2Connections::createUniversalJoint; }

    // Calls the chosen step on a default-constructed const engine, which compiles only because
    // Builder's type already requires a const member.
    static Connection build(Builder builder, const std::vector<Constraint>& constraints)
    {
        const Constraints2Connections engine;
        return (engine.*builder)(constraints);
    }

    // A new engine per call, so the frame computed cannot depend on earlier wrapper calls.
    static Frame computeBase(const Vector3_T& position, const Vector3_T& zAxis, const std::vector<std::string>& uids)
    {
        return Constraints2Connections().computeBase(position, zAxis, uids);
    }

    static Connection computeTwoAxisConnection(const Vector3_T& origin, const Vector3_T& a, const Vector3_T& b,
                                               const ConstraintGeometry& base, const ConstraintGeometry& follower,
                                               const std::vector<Constraint>& constraints)
    {
        // The type is always Connection::Universal, so tests reach the two-axis path only as a
        // universal connection.
        return Constraints2Connections().computeTwoAxisConnection(Connection::Universal, origin, a, b, base,
                                                                  follower, constraints);
    }

    static Connection computeThreeAxisConnection(const Vector3_T& origin, const Vector3_T& a, const Vector3_T& b,
                                                 const Vector3_T& c, const ConstraintGeometry& base,
                                                 const ConstraintGeometry& follower,
                                                 const std::vector<Constraint>& constraints)
    {
        // The type is always Connection::Cartesian; the other arguments pass through unchanged.
        return Constraints2Connections().computeThreeAxisConnection(Connection::Cartesian, origin, a, b, c, base,
                                                                    follower, constraints);
    }

    // The results come back only through the two reference-to-pointer out-parameters; the wrapper
    // returns nothing itself.
    static void findReferenceGeom(const std::vector<Constraint>& constraints, const ConstraintGeometry*& found,
                                  const ConstraintGeometry*& partner)
    {
        Constraints2Connections().findReferenceGeom(constraints, found, partner);
    }

    // Same forwarding as findReferenceGeom, with the geometry type also passed through.
    static void findCurrentGeom(const std::vector<Constraint>& constraints, const ConstraintGeometry*& found,
                                const ConstraintGeometry*& partner, ConstraintGeometry::Type type)
    {
        Constraints2Connections().findCurrentGeom(constraints, found, partner, type);
    }

    // The returned reference points into connection and is valid only while that Connection lives.
    static const std::vector<Constraint>& originalConstraints(const Connection& connection)
    {
        return connection.getOriginalConstraints();
    }

    // Returns the class's static table by reference, so no engine instance is needed to read it.
    static const std::map<std::string, Connection::Type>& singleConstraintTable()
    {
        return Constraints2Connections::s_zMapSingle;
    }
};

} // namespace jointinfer
} // namespace tavi
