// Constraint groups and their joints, the root ground and the joints that
// keep otherwise unconnected bodies in the model.

#include "conversion/cad2varn_steps.hpp"

#include "conversion/constrain_to_joint.hpp"
#include "conversion/joint_attachment.hpp"

#include "modelcore/assem_comp.hpp"
#include "modelcore/body.hpp"
#include "modelcore/cad_model.hpp"
#include "modelcore/cad_model_ref.hpp"
#include "modelcore/cad_unit.hpp"
#include "modelcore/constrain.hpp"
#include "modelcore/frame.hpp"
#include "modelcore/ground.hpp"
#include "modelcore/joint.hpp"
#include "modelcore/subsystem.hpp"
#include "modelcore/varn_model.hpp"

#include <boost/make_shared.hpp>

#include <cstdint>
#include <cstdio>

namespace modelcore {

namespace {

/// Sixteen upper-case hexadecimal digits; 0 stands for a side that resolved
/// to nothing, so creation numbers are written one up.
void appendKeyPart(std::string &key, const CadBase *identity)
{
    const std::uint64_t value = identity ? identity->getCreationSequence() + 1 : 0;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(value));
    key.append(digits, 16);
}

/// The key text of one constraint side: the object that stands for it (the
/// deepest instance of its path that became an element of its own, or the
/// constraining assembly for a side without a component), then the instances
/// that place that object, so that the same instance object at two places
/// (in a sub-assembly placed twice) gives two sides. Sides of one placement
/// order by the creation of the object that stands for them.
std::string sideKey(const AssemComp *component, const CadModel &assembly,
                    const AssemComp &assemblyPlacement, ElementMap &elementMap,
                    InstanceMap &instanceMap)
{
    std::string key;
    InstancePlacement placement;
    const CadBase *identity = &assembly;
    if (component && component->getCadModelRefCount() > 0) {
        identity = resolveComponentPlacement(*component, elementMap, instanceMap,
                                             &assemblyPlacement, placement)
                       .second.get();
        if (!placement.empty())
            placement.pop_back(); // the identity itself comes first
    } else {
        placement = instancePlacement(assemblyPlacement);
    }
    appendKeyPart(key, identity);
    if (identity) {
        for (const CadModelRef *instance : placement)
            appendKeyPart(key, instance);
    }
    return key;
}

std::string groupKey(const std::string &side1, const std::string &side2)
{
    // '/' sorts before every digit, so a side that is a prefix of another
    // comes first, as a shorter placement should.
    return side1 <= side2 ? side1 + "/" + side2 : side2 + "/" + side1;
}

boost::shared_ptr<Subsystem> groupSubsystem(const ConstrainToJoint &group, const ElementMap &elementMap,
                                            const InstanceMap &instanceMap)
{
    return boost::dynamic_pointer_cast<Subsystem>(
        assemblyElement(group.getAssembly(), &group.getPath(), elementMap, instanceMap));
}

} // namespace

TavitError collectConstraints(boost::shared_ptr<VarnModel> model, boost::shared_ptr<CadModel> assembly,
                              ElementMap &elementMap, InstanceMap &instanceMap,
                              AssemComp &instancePath, ConstraintGroups &groups)
{
    for (std::size_t i = 0; i < assembly->getChildModelCount(); ++i) {
        boost::shared_ptr<CadModelRef> ref = assembly->getChildModelAt(i);
        if (!becomesSubsystem(*ref)) {
            continue; // rigid sub-assemblies keep their constraints to themselves
        }
        instancePath.addCadModelRef(ref);
        collectConstraints(model, ref->getCadModel(), elementMap, instanceMap, instancePath, groups);
        instancePath.removeRefFromBack();
    }

    for (std::size_t i = 0; i < assembly->getConstrainCount(); ++i) {
        boost::shared_ptr<const Constrain> constrain = assembly->getConstrainAt(i);
        const std::string key = groupKey(
            sideKey(constrain->getBody1Comp(), *assembly, instancePath, elementMap, instanceMap),
            sideKey(constrain->getBody2Comp(), *assembly, instancePath, elementMap, instanceMap));
        boost::shared_ptr<ConstrainToJoint> &group = groups[key];
        if (!group) {
            group = boost::make_shared<ConstrainToJoint>(assembly, instancePath);
        }
        group->addConstrain(constrain);
    }
    return TAVIT_OK;
}

TavitError addJointsFromConstraints(std::string &errorLog, boost::shared_ptr<VarnModel> model,
                                    boost::shared_ptr<CadModel> topAssembly,
                                    ElementMap &elementMap, InstanceMap &instanceMap,
                                    ConnectedSet &connectedSet)
{
    errorLog.clear();
    AssemComp path;
    ConstraintGroups groups;
    collectConstraints(model, topAssembly, elementMap, instanceMap, path, groups);

    for (const auto &entry : groups) {
        ConstrainToJoint &group = *entry.second;
        int result = 0;
        boost::shared_ptr<Joint> joint =
            group.computeJoint(model, elementMap, instanceMap, connectedSet, result);
        if (result == TAVIT_UNHANDLED_CONSTRAINT) {
            errorLog += group.getErrorLog();
        } else if (result != TAVIT_OK) {
            return static_cast<TavitError>(result);
        }
        if (!joint) {
            continue;
        }
        // The subsystem of the group's assembly at the group's placement.
        if (boost::shared_ptr<Subsystem> subsystem =
                groupSubsystem(group, elementMap, instanceMap)) {
            subsystem->addJoint(joint);
        }
    }
    return TAVIT_OK;
}

TavitError addRootGround(boost::shared_ptr<VarnModel> model, boost::shared_ptr<Subsystem> top,
                         boost::shared_ptr<CadModel> topAssembly, ConnectedSet &connectedSet)
{
    const TavitLengthUnit lengthUnit = s_getDefaultCadUnit().getLengthUnit();
    boost::shared_ptr<Frame> frame =
        boost::make_shared<Frame>(std::string(), model->getNextFrameId(), lengthUnit);
    boost::shared_ptr<Ground> ground = boost::make_shared<Ground>("RootGround", frame);
    ground->setNodeID("RootGround");
    top->addGround(ground);

    boost::shared_ptr<BodyRef> rootRef = top->getRootBodyRef();
    if (!rootRef || !rootRef->getBody()) {
        return TAVIT_OK;
    }
    boost::shared_ptr<Body> root = rootRef->getBody();
    connectedSet.insert(ground);
    connectedSet.insert(root);
    const double *cg = topAssembly->getCG();
    boost::shared_ptr<Joint> weld(Joint::varnCreateWeldJoint(
        model, ground, root, cg, cg, lengthUnit, joinSideTexts(ground->getName(), root->getNodeID())));
    top->addJoint(weld);
    return TAVIT_OK;
}

TavitError addSixDOFJoints(boost::shared_ptr<VarnModel> model, boost::shared_ptr<Subsystem> subsystem,
                           ConnectedSet &connectedSet)
{
    const TavitLengthUnit lengthUnit = s_getDefaultCadUnit().getLengthUnit();
    // Body references added below (a root body made here) are not visited.
    const std::size_t count = subsystem->getBodyRefCount();
    for (std::size_t i = 0; i < count; ++i) {
        boost::shared_ptr<Body> body = subsystem->getBodyRefAt(i)->getBody();
        if (connectedSet.count(body) > 0) {
            continue;
        }
        boost::shared_ptr<BodyRef> rootRef = subsystem->getRootBodyRef();
        if (rootRef && rootRef->getBody() == body) {
            continue;
        }
        boost::shared_ptr<Body> root = rootBodyOf(*subsystem);
        boost::shared_ptr<const Frame> rootCG = root->getCGFrame();
        boost::shared_ptr<const Frame> bodyCG = body->getCGFrame();
        if (!rootCG || !bodyCG) {
            continue;
        }
        boost::shared_ptr<Joint> joint(Joint::varnCreateSixDOFJoint(
            model, root, body, rootCG->getPosition(), bodyCG->getPosition(),
            lengthUnit, joinSideTexts(root->getNodeID(), body->getNodeID())));
        subsystem->addJoint(joint);
    }
    for (std::size_t i = 0; i < subsystem->getSubsystemRefCount(); ++i) {
        addSixDOFJoints(model, subsystem->getSubsystemRefAt(i)->getSubsystem(), connectedSet);
    }
    return TAVIT_OK;
}

} // namespace modelcore
