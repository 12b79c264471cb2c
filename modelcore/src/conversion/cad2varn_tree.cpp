// Subsystems, bodies and frames from the CAD assembly tree.

#include "conversion/cad2varn_steps.hpp"
#include "conversion/joint_attachment.hpp"
#include "util/autogen_id.hpp"

#include "modelcore/assem_comp.hpp"
#include "modelcore/body.hpp"
#include "modelcore/cad_cs.hpp"
#include "modelcore/cad_model.hpp"
#include "modelcore/cad_model_ref.hpp"
#include "modelcore/cad_unit.hpp"
#include "modelcore/frame.hpp"
#include "modelcore/joint.hpp"
#include "modelcore/subsystem.hpp"
#include "modelcore/varn_model.hpp"
#include "modelcore/vector_util.hpp"

#include <boost/make_shared.hpp>

namespace modelcore {

namespace {

// Local origin of an instance. It is mapped through the path to place a body's origin frame, and
// it is the weld position when a subsystem has no CG frame.
const double kOrigin[3] = {0.0, 0.0, 0.0};

/// Placement of the frame at the end of a path in the top assembly's frame.
struct Placement {
    // Nine rotation entries as filled by getCumulativeTransform, used unchanged as frame
    // orientations.
    double rotation[9];
    double translation[3];
    // Product of the scales along the path; volume, surface area and inertia are scaled by it,
    // mass is not.
    double scale;
};

// Callers push the instance's own reference onto path before calling, so the placement is that of
// the instance itself, not of its parent.
Placement placementOf(const AssemComp &path)
{
    Placement placement;
    path.getCumulativeTransform(placement.rotation, placement.translation, placement.scale);
    return placement;
}

/// A nameless or named frame without identifier, placed in the top frame.
boost::shared_ptr<Frame> makePlacedFrame(const std::string &name, const double position[3],
                                         const double orientation[9])
{
    // The identifier is passed as -1; convertBody and addCSFrames give their frames node IDs
    // afterwards.
    boost::shared_ptr<Frame> frame =
        boost::make_shared<Frame>(name, -1, s_getDefaultCadUnit().getLengthUnit());
    frame->setPosition(position);
    frame->setOrientation(orientation);
    return frame;
}

/// Welds two bodies at one position and enters both in connectedSet.
void addWeld(boost::shared_ptr<VarnModel> model, Subsystem &subsystem, boost::shared_ptr<Body> base,
             boost::shared_ptr<Body> follower, const double position[3],
             ConnectedSet &connectedSet)
{
    // Both sides of the weld share one position in the top frame. Its identifier joins the two
    // bodies' node IDs, so those should be set first, as convertBody does before welding.
    boost::shared_ptr<Joint> weld(Joint::varnCreateWeldJoint(
        model, base, follower, position, position, s_getDefaultCadUnit().getLengthUnit(),
        joinSideTexts(base->getNodeID(), follower->getNodeID())));
    // Marking both bodies connected keeps addSixDOFJoints from also giving them a free joint to
    // the root body.
    connectedSet.insert(base);
    connectedSet.insert(follower);
    subsystem.addJoint(weld);
}

/// The CAD inertia (Ixx, Iyy, Izz, Ixy, Ixz, Iyz) as the symmetric matrix, row
/// by row, converted into the default inertia unit and scaled with the
/// instance.
void scaledInertia(const double cadInertia[6], double scale, double inertia[9])
{
    // Maps each entry of the 3x3 matrix, taken row by row, to its place among the six CAD values.
    // Entry 1 (row 0, column 1) and entry 3 (row 1, column 0) both read index 3, Ixy, so the
    // result is symmetric.
    static const int kSixToNine[9] = {0, 3, 4, 3, 1, 5, 4, 5, 2};
    const double factor = s_getDefaultCadUnit().getInertiaConvFactor();
    for (int i = 0; i < 9; ++i) {
        // Inertia is mass times length squared and mass is left unscaled, so only scale squared
        // applies: Ixy = 2 with factor 1 and scale 2 gives 8 in entries 1 and 3.
        inertia[i] = factor * cadInertia[kSixToNine[i]] * scale * scale;
    }
}

// Turns a flexible sub-assembly instance into a nested Subsystem built from its definition. The
// Subsystem is placed in parent by a SubsystemRef and, when the instance is fixed, welded root to
// root. Callers have already pushed ref onto path.
void convertSubAssembly(boost::shared_ptr<VarnModel> model, Subsystem &parent,
                        boost::shared_ptr<CadModelRef> ref, ElementMap &elementMap,
                        InstanceMap &instanceMap, ConnectedSet &connectedSet, AssemComp &path,
                        InstanceMap::Place place)
{
    boost::shared_ptr<CadModel> definition = ref->getCadModel();
    const std::string displayName = ref->getDisplayName();

    boost::shared_ptr<Subsystem> sub = boost::make_shared<Subsystem>(displayName);
    sub->setNodeID(ref->getIdInParent());
    // The element map is keyed by definition, so a later instance of the same definition replaces
    // this entry; the instance map keeps one entry per place.
    elementMap[definition] = sub;
    instanceMap.record(place, sub);

    // Recursing with the same path composes every nested placement into the top frame, which is
    // why positions below need no further transform.
    buildSubsystem(model, sub, definition, elementMap, instanceMap, connectedSet, path, place);

    // The instance's scale is carried by the positions already; the
    // reference only places.
    parent.addSubsystemRef(boost::make_shared<SubsystemRef>(displayName, sub, ref->getRotation(),
                                                           ref->getTrans(), 1.0));
    if (ref->isFixed()) {
        boost::shared_ptr<Body> parentRoot = rootBodyOf(parent);
        boost::shared_ptr<Body> subRoot = rootBodyOf(*sub);
        // buildSubsystem has just set the CG frame, so the origin is only a fallback. The weld
        // sits at the sub-assembly's centre of gravity in the top frame.
        boost::shared_ptr<const Frame> cg = sub->getCGFrame();
        addWeld(model, parent, parentRoot, subRoot, cg ? cg->getPosition() : kOrigin, connectedSet);
    }
}

// Collapses one rigid instance, whatever lies below its definition, into a single Body. The Body
// gets mass properties, CG and origin frames, and a frame for every coordinate system down the
// definition's tree. Callers have already pushed ref onto path.
void convertBody(boost::shared_ptr<VarnModel> model, Subsystem &parent,
                 boost::shared_ptr<CadModelRef> ref, ElementMap &elementMap,
                 InstanceMap &instanceMap, ConnectedSet &connectedSet, const AssemComp &path,
                 InstanceMap::Place place)
{
    boost::shared_ptr<CadModel> definition = ref->getCadModel();
    const std::string displayName = ref->getDisplayName();
    const std::string idInParent = ref->getIdInParent();
    const CadUnit &units = s_getDefaultCadUnit();
    const Placement placement = placementOf(path);
    const double s = placement.scale;

    double inertia[9];
    scaledInertia(definition->getInertia(), s, inertia);
    // A material set on the instance overrides the one on the definition.
    const tavit_vis_mat_prop *material =
        ref->getMatProps() ? ref->getMatProps() : definition->getMatProps();

    // Volume scales with the cube and area with the square of the cumulative scale: with s = 2, a
    // volume of 5 becomes 40 and an area of 3 becomes 12.
    boost::shared_ptr<Body> body = boost::make_shared<Body>(
        displayName, definition->getMass(), units.getMassUnit(), inertia, units.getInertiaUnit(),
        definition->getVolume() * s * s * s, units.getVolUnit(), definition->getSArea() * s * s,
        units.getSAreaUnit(), definition->getFileName(), material);

    double cgPosition[3];
    double originPosition[3];
    // false maps the values as points, translation included; axes elsewhere pass true.
    path.transformToAssemCS(definition->getCG(), cgPosition, false);
    path.transformToAssemCS(kOrigin, originPosition, false);
    // Both frames take the path's rotation, so they are parallel to the instance's own axes.
    boost::shared_ptr<Frame> cgFrame = makePlacedFrame("CG", cgPosition, placement.rotation);
    boost::shared_ptr<Frame> originFrame = makePlacedFrame("", originPosition, placement.rotation);
    body->setCGFrame(cgFrame);
    body->setOriginFrame(originFrame);
    body->addLink(cgFrame);
    body->addLink(originFrame); // named CS1

    // With descend set, coordinate systems of nested definitions all land on this one body, since
    // the instance does not become a subsystem.
    addCSFrames(body, definition, path, true);

    elementMap[definition] = body;
    instanceMap.record(place, body);

    boost::shared_ptr<BodyRef> bodyRef =
        boost::make_shared<BodyRef>(displayName, body, ref->getRotation(), ref->getTrans(), 1.0);
    // Body and reference share the instance's identifier, and each frame's identifier is derived
    // from it and the frame's name. These are set before the weld below, whose identifier reads
    // the body's node ID.
    bodyRef->setNodeID(idInParent);
    body->setNodeID(idInParent);
    cgFrame->setNodeID(autogenNodeID(idInParent, cgFrame->getName()));
    originFrame->setNodeID(autogenNodeID(idInParent, originFrame->getName()));
    parent.addBodyRef(bodyRef);

    if (ref->isFixed()) {
        // A fixed instance is welded to the parent's root body at its CG, not at its origin.
        addWeld(model, parent, rootBodyOf(parent), body, cgPosition, connectedSet);
    }
}

} // namespace

// The definition is checked before use, so a reference that places nothing never becomes a
// subsystem.
bool becomesSubsystem(const CadModelRef &ref)
{
    return ref.isFlexible() && ref.getCadModel() && ref.getCadModel()->getChildModelCount() > 0;
}

// Goes through getOrCreateRootBodyRef, so the first call creates the root body and later calls
// reach the one it made.
boost::shared_ptr<Body> rootBodyOf(Subsystem &subsystem)
{
    const CadUnit &units = s_getDefaultCadUnit();
    return subsystem
        .getOrCreateRootBodyRef(units.getMassUnit(), units.getInertiaUnit(), units.getVolUnit(),
                                units.getSAreaUnit())
        ->getBody();
}

// Sets the subsystem's CG and origin frames from the path's placement, then converts each child in
// order. instancePath gains one reference per child and loses it afterwards, so it is back in its
// entry state on return.
TavitError buildSubsystem(boost::shared_ptr<VarnModel> model, boost::shared_ptr<Subsystem> subsystem,
                          boost::shared_ptr<CadModel> assembly, ElementMap &elementMap,
                          InstanceMap &instanceMap, ConnectedSet &connectedSet,
                          AssemComp &instancePath, InstanceMap::Place place)
{
    const Placement level = placementOf(instancePath);
    double cgPosition[3];
    instancePath.transformToAssemCS(assembly->getCG(), cgPosition, false);
    subsystem->setCGFrame(makePlacedFrame("CG", cgPosition, level.rotation));
    // The origin frame sits at the path's translation, the placed origin of the assembly itself.
    subsystem->setOriginFrame(makePlacedFrame("", level.translation, level.rotation));

    // Here the root body is created only when the assembly has coordinate systems. descend is off
    // because each child gets its own frames.
    if (assembly->getCSCount() > 0) {
        addCSFrames(rootBodyOf(*subsystem), assembly, instancePath, false);
    }

    for (std::size_t i = 0; i < assembly->getChildModelCount(); ++i) {
        boost::shared_ptr<CadModelRef> ref = assembly->getChildModelAt(i);
        // Skipped before the path is pushed, so no pop is owed.
        if (!ref->getCadModel()) {
            continue; // nothing placed, nothing to convert
        }
        instancePath.addCadModelRef(ref);
        // The child's place is derived from the parent's, so instance records nest like the
        // assembly tree.
        const InstanceMap::Place childPlace = instanceMap.enter(place, ref.get());
        if (becomesSubsystem(*ref)) {
            convertSubAssembly(model, *subsystem, ref, elementMap, instanceMap, connectedSet,
                               instancePath, childPlace);
        } else {
            convertBody(model, *subsystem, ref, elementMap, instanceMap, connectedSet, instancePath,
                        childPlace);
        }
        // Must pair with addCadModelRef above; without it, each sibling would be placed under the
        // one before it.
        instancePath.removeRefFromBack();
    }
    return TAVIT_OK;
}

// Each coordinate system becomes an unnamed frame on body, carrying the system's identifier and
// display name. descend walks children depth first on copies of the path, so instancePath itself
// is never changed.
TavitError addCSFrames(boost::shared_ptr<Body> body, boost::shared_ptr<CadModel> definition,
                       const AssemComp &instancePath, bool descend)
{
    if (definition->getCSCount() > 0) {
        const Placement placement = placementOf(instancePath);
        for (std::size_t i = 0; i < definition->getCSCount(); ++i) {
            boost::shared_ptr<const CadCS> cs = definition->getCSAt(i);
            Placement composed;
            // Composes the coordinate system's transform within definition with the path's
            // cumulative placement, giving the frame in the top frame; only the composed rotation
            // and translation are used.
            util::composeTransforms(cs->getRotation(), cs->getTrans(), cs->getScale(),
                                    placement.rotation, placement.translation, placement.scale,
                                    composed.rotation, composed.translation, composed.scale);
            boost::shared_ptr<Frame> frame =
                makePlacedFrame("", composed.translation, composed.rotation);
            frame->setNodeID(cs->getIdInParent());
            frame->setDisplayName(cs->getName());
            body->addLink(frame);
        }
    }
    if (descend) {
        for (std::size_t i = 0; i < definition->getChildModelCount(); ++i) {
            boost::shared_ptr<CadModelRef> child = definition->getChildModelAt(i);
            if (!child->getCadModel()) {
                continue;
            }
            AssemComp childPath(instancePath);
            childPath.addCadModelRef(child);
            addCSFrames(body, child->getCadModel(), childPath, true);
        }
    }
    return TAVIT_OK;
}

} // namespace modelcore
