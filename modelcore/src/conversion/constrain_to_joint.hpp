#pragma once

#include "conversion/constraint_record.hpp"
#include "conversion/conversion_state.hpp"
#include "conversion/dof_frame.hpp"

#include "modelcore/assem_comp.hpp"
#include "modelcore/export.hpp"

#include <boost/container/small_vector.hpp>
#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace modelcore {

class CadModel;
class Constrain;
class Joint;
class VarnBase;
class VarnModel;

/// The body that stands for one side of a constraint and the point at which
/// a weld attaches to it, in the top frame.
struct ResolvedSide {
    boost::shared_ptr<VarnBase> body;
    double point[3];
};

/// The constraints between one pair of part instances, classified as they are
/// added, and the inference that turns them into one joint.
class MODELCORE_API ConstrainToJoint {
public:
    /// A group for constraints held by assembly, which path places in the top
    /// assembly.
    ConstrainToJoint(boost::shared_ptr<CadModel> assembly, const AssemComp &path);
    virtual ~ConstrainToJoint();
    ConstrainToJoint(const ConstrainToJoint &) = delete;
    ConstrainToJoint &operator=(const ConstrainToJoint &) = delete;

    /// Classifies the constraint and appends it to the group.
    void addConstrain(boost::shared_ptr<Constrain const> constrain);
    /// Remembers where the two sides' elements are, or null where unknown,
    /// for prefetchSides; they are never read through these.
    void setSideHints(const VarnBase *side1, const VarnBase *side2);
    /// Starts fetching the sides' elements and the constraints into the
    /// cache, ahead of computeJoint in a walk over many groups.
    void prefetchSides() const;

    /// The group's joint: a massless connector, a joint of the degrees of
    /// freedom the constraints leave, or a weld with a status and a log entry.
    /// result becomes 0, or 4 when a weld replaced the constraints. Both
    /// bodies of the joint enter connectedSet. A group without records has no
    /// joint.
    boost::shared_ptr<Joint> computeJoint(boost::shared_ptr<VarnModel> model,
                                          const ElementMap &elementMap,
                                          const InstanceMap &instanceMap,
                                          ConnectedSet &connectedSet, int &result);

    /// A further owner of the assembly that holds the group's first constraint.
    boost::shared_ptr<CadModel> getAssembly() const { return assembly; }
    /// Path from the top assembly down to the group's assembly.
    const AssemComp &getPath() const { return path; }
    /// The entries written for constraints replaced by welds.
    const std::string &getErrorLog() const { return errorLog; }
    /// Number of classified constraints.
    std::size_t getRecordCount() const { return records.size(); }
    /// The record at the index, in the order added; the index must be below the count.
    const ConstraintRecord &getRecordAt(std::size_t index) const { return records[index]; }

    /// The body of one constraint side and its weld point; may create the
    /// root body of a subsystem.
    ResolvedSide resolveBody(const ElementMap &elementMap, const InstanceMap &instanceMap,
                             const AssemComp *component);
    /// The node identifier of the group's joint: the two sides' texts, the
    /// byte-wise smaller first, joined by ":-:".
    void composeJointName(std::string &out, const ElementMap &elementMap,
                          const InstanceMap &instanceMap, const AssemComp *component1,
                          const AssemComp *component2) const;
    /// Base and follower positions of a joint with the given free axes.
    void computeAttachmentPoints(const DofFrame &rotation, const DofFrame &translation,
                                 double base[3], double follower[3]) const;
    /// Appends one four-line entry to the group's log.
    void appendErrorLogEntry(const std::vector<std::string> &parts,
                             const std::string &constrainName, const std::string &details);

private:
    // Lets tests hand the inference records whose route codes no table cell
    // holds (the connectors of two revolute, or a revolute and a spherical,
    // primitive).
    friend struct ConstrainToJointTestAccess;

    /// The records' entity locations and axes in the top frame.
    std::vector<DofConstraint> recordGeometry() const;
    /// A point or direction in the group assembly's frame, mapped into the top frame.
    void toTopFrame(const double in[3], double out[3], bool direction) const;

    boost::shared_ptr<Joint> routeSingleConstraint(boost::shared_ptr<VarnModel> model,
                                                   const ElementMap &elementMap,
                                                   const InstanceMap &instanceMap,
                                                   ConnectedSet &connectedSet,
                                                   const Constrain &deciding, int32_t route,
                                                   const std::string &details,
                                                   std::string nodeId, int &result);
    boost::shared_ptr<Joint> combineConstraints(boost::shared_ptr<VarnModel> model,
                                                const ElementMap &elementMap,
                                                const InstanceMap &instanceMap,
                                                ConnectedSet &connectedSet,
                                                std::string nodeId, int &result);

    boost::shared_ptr<CadModel> assembly;
    /// Most groups join one pair by one or two constraints: those stay in the group.
    boost::container::small_vector<ConstraintRecord, 2> records;
    std::string errorLog;
    AssemComp path;
    const VarnBase *sideHints[2] = {nullptr, nullptr};
};

} // namespace modelcore
