#pragma once

// The steps of one conversion, in the order the converter runs them. Each
// takes the model and the conversion state explicitly and returns 0 on
// success.

#include "conversion/constraint_groups.hpp"
#include "conversion/conversion_state.hpp"

#include "modelcore/tavit_types.hpp"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace modelcore {

class AssemComp;
class Body;
class CadModel;
class CadModelRef;
class ConstrainToJoint;
class Subsystem;
class VarnModel;

/// Fills subsystem from assembly, placed in the top assembly by instancePath:
/// subsystems for flexible sub-assemblies, bodies with their frames, welds
/// for fixed instances. Records every converted instance in instanceMap;
/// place is the place of instancePath there.
TavitError buildSubsystem(boost::shared_ptr<VarnModel> model, boost::shared_ptr<Subsystem> subsystem,
                          boost::shared_ptr<CadModel> assembly, ElementMap &elementMap,
                          InstanceMap &instanceMap, ConnectedSet &connectedSet,
                          AssemComp &instancePath, InstanceMap::Place place = InstanceMap::top);

/// Attaches one frame per coordinate system of definition to body, and with
/// descend set those of every definition below it, depth first.
TavitError addCSFrames(boost::shared_ptr<Body> body, boost::shared_ptr<CadModel> definition,
                       const AssemComp &instancePath, bool descend);

/// Groups the constraints of assembly and of its flexible sub-assemblies
/// (those first) by the pair of converted elements they join.
TavitError collectConstraints(boost::shared_ptr<VarnModel> model, boost::shared_ptr<CadModel> assembly,
                              ElementMap &elementMap, InstanceMap &instanceMap,
                              AssemComp &instancePath, ConstraintGroups &groups);

/// One joint (or logged weld) per constraint group, added to the subsystem of
/// the group's assembly; errorLog receives the entries of the logged welds.
TavitError addJointsFromConstraints(std::string &errorLog, boost::shared_ptr<VarnModel> model,
                                    boost::shared_ptr<CadModel> topAssembly,
                                    ElementMap &elementMap, InstanceMap &instanceMap,
                                    ConnectedSet &connectedSet);

/// Adds the ground "RootGround" to top and welds top's root body to it when
/// there is one.
TavitError addRootGround(boost::shared_ptr<VarnModel> model, boost::shared_ptr<Subsystem> top,
                         boost::shared_ptr<CadModel> topAssembly, ConnectedSet &connectedSet);

/// Gives every body that nothing connects a six-degree-of-freedom joint to
/// its subsystem's root body, in this subsystem and every nested one.
TavitError addSixDOFJoints(boost::shared_ptr<VarnModel> model, boost::shared_ptr<Subsystem> subsystem,
                           ConnectedSet &connectedSet);

/// Whether an instance keeps its inner mobility as a subsystem of its own:
/// flexible and placing a definition that has children.
bool becomesSubsystem(const CadModelRef &ref);

/// The root body of subsystem, made with the default units on first use.
boost::shared_ptr<Body> rootBodyOf(Subsystem &subsystem);

} // namespace modelcore
