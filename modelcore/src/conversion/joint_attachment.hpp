#pragma once

// Bodies, weld points, node identifiers and attachment positions of the joint
// inferred for one group of constraints. All points are in the top frame.

#include "conversion/conversion_state.hpp"
#include "conversion/dof_frame.hpp"

#include "modelcore/export.hpp"

#include <boost/shared_ptr.hpp>

#include <string>
#include <utility>
#include <vector>

namespace modelcore {

class AssemComp;
class CadModel;
class CadModelRef;
class VarnBase;

/// Whether a constraint side names an instance (a component with a non-empty path).
MODELCORE_API bool hasPath(const AssemComp *component);

/// The places of the instances of a path, from the top assembly down.
MODELCORE_API InstancePlacement instancePlacement(const AssemComp &path);

/// The element made for an assembly at its placement (the top assembly for
/// an empty or missing placement, or when no instances were recorded).
MODELCORE_API boost::shared_ptr<VarnBase> assemblyElement(const boost::shared_ptr<CadModel> &assembly,
                                                          const AssemComp *placement,
                                                          const ElementMap &elementMap,
                                                          const InstanceMap &instanceMap);

/// The element that stands for an instance path and the instance it was made
/// from: the deepest instance of the path that was converted itself (a
/// Subsystem gives way to its root body). The path is relative to the
/// assembly that holds the constraint, which assemblyPlacement places (none:
/// the top assembly). With an empty instanceMap, or when no instance was
/// converted at a place the path names (a path built from instance objects
/// other than those placed in the tree), the deepest instance whose
/// definition is a key of elementMap is taken instead. Both empty when none
/// is; otherwise *depth, when given, is the index of the instance in the path.
MODELCORE_API std::pair<boost::shared_ptr<VarnBase>, boost::shared_ptr<const CadModelRef>>
resolveComponentBody(const AssemComp &component, const ElementMap &elementMap,
                     const InstanceMap &instanceMap, const AssemComp *assemblyPlacement = nullptr,
                     std::size_t *depth = nullptr);

/// The instance resolveComponentBody gives, with *depth set alike, for
/// callers that need no body: an element recorded at a place and known not
/// to be a Subsystem is not read, only its address is put in *element when
/// given; otherwise, and for a Subsystem, whose root body is made on first
/// use, resolveComponentBody is asked and *element left as it is.
MODELCORE_API boost::shared_ptr<const CadModelRef>
resolveComponentInstance(const AssemComp &component, const ElementMap &elementMap,
                         const InstanceMap &instanceMap, const AssemComp *assemblyPlacement = nullptr,
                         std::size_t *depth = nullptr, const VarnBase **element = nullptr);

/// The text one constraint side contributes to a node identifier: the ids in
/// parent of the path's first instance and of the converted instances below
/// it, joined by ":". Empty for a missing component or an empty path.
MODELCORE_API std::string jointNameSideText(const AssemComp *component, const ElementMap &elementMap,
                                            const InstanceMap &instanceMap,
                                            const AssemComp *assemblyPlacement = nullptr);

/// Two side texts, the byte-wise smaller first, joined by ":-:".
MODELCORE_API std::string joinSideTexts(const std::string &text1, const std::string &text2);

/// Base and follower positions of a combined joint: where the constraints'
/// entity locations agree with the free axes, or where one constraint's line
/// crosses the line between them.
MODELCORE_API void computeAttachmentPoints(const std::vector<DofConstraint> &records, const DofFrame &rotation,
                             const DofFrame &translation, double base[3], double follower[3]);

/// The point of the line through q1 and q2 nearest to the line through p1 and
/// p2; false, and out untouched, when the lines are parallel.
MODELCORE_API bool closestPointOfLines(const double p1[3], const double p2[3], const double q1[3],
                         const double q2[3], double out[3]);

/// The unit vector of a - b, or zeros when |a - b| is below the linear tolerance.
MODELCORE_API void unitDirection(const double a[3], const double b[3], double out[3]);

/// One log entry: "Constrained Parts: ", "Constrain Name: ", "Error Details: "
/// lines and a rule of 81 '-'.
MODELCORE_API std::string formatErrorLogEntry(const std::vector<std::string> &parts,
                                const std::string &constrainName, const std::string &details);

} // namespace modelcore
