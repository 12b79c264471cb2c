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

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace modelcore {

namespace {

/// One side word: one above the creation number of the object, or 1 for a
/// side that resolved to nothing, so that 0 is left to part two sides.
void appendKeyPart(ConstraintGroups::Key &key, const CadBase *identity)
{
    key.push_back(identity ? identity->getCreationSequence() + 2 : 1);
}

/// The key words of one constraint side, written into key: the object that
/// stands for it (the deepest instance of its path that became an element of
/// its own, or the constraining assembly for a side without a component),
/// then the instances that place that object, so that the same instance
/// object at two places (in a sub-assembly placed twice) gives two sides.
/// Sides of one placement order by the creation of the object that stands
/// for them. *element becomes the side's element when it was found without
/// reading it, else null.
void writeSideKey(ConstraintGroups::Key &key, const VarnBase *&element, const AssemComp *component,
                  const CadModel &assembly, const AssemComp &assemblyPlacement,
                  const ElementMap &elementMap, const InstanceMap &instanceMap)
{
    key.clear();
    element = nullptr;
    if (!component || component->getCadModelRefCount() == 0) {
        appendKeyPart(key, &assembly);
        for (std::size_t i = 0; i < assemblyPlacement.getCadModelRefCount(); ++i)
            appendKeyPart(key, assemblyPlacement.getCadModelRefAt(i).get());
        return;
    }
    std::size_t depth = 0;
    const boost::shared_ptr<const CadModelRef> identity =
        resolveComponentInstance(*component, elementMap, instanceMap, &assemblyPlacement, &depth,
                                 &element);
    appendKeyPart(key, identity.get());
    if (!identity)
        return;
    for (std::size_t i = 0; i < assemblyPlacement.getCadModelRefCount(); ++i)
        appendKeyPart(key, assemblyPlacement.getCadModelRefAt(i).get());
    for (std::size_t i = 0; i < depth; ++i)
        appendKeyPart(key, component->getCadModelRefAt(i).get());
}

/// The two side keys joined by a 0 word, the smaller first. The 0 orders
/// before every side word, so a side that is a prefix of another comes
/// first, as a shorter placement should.
void writeGroupKey(ConstraintGroups::Key &key, const ConstraintGroups::Key &side1,
                   const ConstraintGroups::Key &side2)
{
    const bool inOrder = !(side2 < side1);
    const ConstraintGroups::Key &first = inOrder ? side1 : side2;
    const ConstraintGroups::Key &second = inOrder ? side2 : side1;
    key.assign(first.begin(), first.end());
    key.push_back(0);
    key.insert(key.end(), second.begin(), second.end());
}

/// Reused keys, so that finding the group of a constraint allocates nothing,
/// and the sides' elements where found on the way.
struct KeyBuffers {
    ConstraintGroups::Key side1, side2, group;
    const VarnBase *elements[2];
};

/// The group key of a constraint, in keys.group.
void writeConstraintKey(KeyBuffers &keys, const Constrain &constrain, const CadModel &assembly,
                        const AssemComp &assemblyPlacement, const ElementMap &elementMap,
                        const InstanceMap &instanceMap)
{
    writeSideKey(keys.side1, keys.elements[0], constrain.getBody1Comp(), assembly,
                 assemblyPlacement, elementMap, instanceMap);
    writeSideKey(keys.side2, keys.elements[1], constrain.getBody2Comp(), assembly,
                 assemblyPlacement, elementMap, instanceMap);
    writeGroupKey(keys.group, keys.side1, keys.side2);
}

void collectConstraintsInto(const boost::shared_ptr<CadModel> &assembly, const ElementMap &elementMap,
                            const InstanceMap &instanceMap, AssemComp &instancePath,
                            ConstraintGroups &groups, KeyBuffers (&keys)[2])
{
    for (std::size_t i = 0; i < assembly->getChildModelCount(); ++i) {
        boost::shared_ptr<CadModelRef> ref = assembly->getChildModelAt(i);
        if (!becomesSubsystem(*ref)) {
            continue; // rigid sub-assemblies keep their constraints to themselves
        }
        instancePath.addCadModelRef(ref);
        collectConstraintsInto(ref->getCadModel(), elementMap, instanceMap, instancePath, groups, keys);
        instancePath.removeRefFromBack();
    }

    // Each key is written one constraint ahead and its place in the group
    // table fetched, so that in a large model the table's cache miss overlaps
    // the work on the constraint before it.
    const std::size_t count = assembly->getConstrainCount();
    boost::shared_ptr<const Constrain> next = count > 0 ? assembly->getConstrainAt(0) : nullptr;
    if (next) {
        writeConstraintKey(keys[0], *next, *assembly, instancePath, elementMap, instanceMap);
        groups.prefetch(keys[0].group);
    }
    for (std::size_t i = 0; i < count; ++i) {
        boost::shared_ptr<const Constrain> constrain = std::move(next);
        KeyBuffers &current = keys[i % 2];
        if (i + 1 < count) {
            next = assembly->getConstrainAt(i + 1);
            KeyBuffers &ahead = keys[(i + 1) % 2];
            writeConstraintKey(ahead, *next, *assembly, instancePath, elementMap, instanceMap);
            groups.prefetch(ahead.group);
        }
        ConstrainToJoint &group = groups.groupOf(current.group, assembly, instancePath);
        group.addConstrain(std::move(constrain));
        group.setSideHints(current.elements[0], current.elements[1]);
    }
}

boost::shared_ptr<Subsystem> groupSubsystem(const ConstrainToJoint &group, const ElementMap &elementMap,
                                            const InstanceMap &instanceMap)
{
    return boost::dynamic_pointer_cast<Subsystem>(
        assemblyElement(group.getAssembly(), &group.getPath(), elementMap, instanceMap));
}

} // namespace

TavitError collectConstraints(boost::shared_ptr<VarnModel>, boost::shared_ptr<CadModel> assembly,
                              ElementMap &elementMap, InstanceMap &instanceMap,
                              AssemComp &instancePath, ConstraintGroups &groups)
{
    KeyBuffers keys[2];
    collectConstraintsInto(assembly, elementMap, instanceMap, instancePath, groups, keys);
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

    // Groups are visited in key order, not in the order their bodies were
    // made: each group's bodies are fetched a few groups ahead, so that in a
    // large model their cache misses overlap the work on the groups before.
    const std::size_t kGroupsAhead = 4;
    const std::vector<ConstrainToJoint *> ordered = groups.inKeyOrder();
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (i + kGroupsAhead < ordered.size())
            ordered[i + kGroupsAhead]->prefetchSides();
        ConstrainToJoint &group = *ordered[i];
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
