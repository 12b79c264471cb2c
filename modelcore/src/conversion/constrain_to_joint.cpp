/*
 * Turns the CAD constraints collected for one pair of connected parts into a single joint of the
 * converted model. addConstrain classifies each constraint into translation and rotation codes and
 * keeps it. computeJoint then screens the records in order, and the first whose route exceeds 3
 * decides alone through routeSingleConstraint, which yields a massless connector or a logged weld.
 * Otherwise combineConstraints derives the group's free axes from the geometry of all records,
 * mapped into the top frame through path, and builds a weld, prismatic, revolute or spherical
 * primitives, or a logged weld when the axes cannot be combined. Every joint made marks both
 * resolved bodies in connectedSet, and unhandled cases set result to TAVIT_UNHANDLED_CONSTRAINT.
 */
#include "conversion/constrain_to_joint.hpp"

#include "conversion/joint_attachment.hpp"
#include "util/prefetch.hpp"

#include "modelcore/body.hpp"
#include "modelcore/cad_model.hpp"
#include "modelcore/cad_model_ref.hpp"
#include "modelcore/cad_unit.hpp"
#include "modelcore/constrain.hpp"
#include "modelcore/joint.hpp"
#include "modelcore/varn_model.hpp"

#include <boost/make_shared.hpp>

#include <utility>

namespace modelcore {

namespace {

const char *const kUnknownDetails = "Unknown";
const char *const kUnsupportedTypeDetails =
    "Unsupported constraint type. A weld joint has been added between the constrained parts.";
const char *const kUnsupportedGeometryDetails =
    "Unsupported geometry type for one or more constrained parts. A weld joint has been added "
    "between the constrained parts.";
const char *const kPointPointDetails =
    "More than one point-point constraint is not supported. A weld joint has been added between "
    "the constrained parts.";
const char *const kMasslessConnectorDetails =
    "Massless connector is not supported if there is more than one constraint between parts. A "
    "weld joint has been added between the constrained parts.";
const char *const kWeldAddedSuffix = " A weld joint has been added between the constrained parts.";
// Constraint name for log entries made for a whole group rather than for one constraint.
const char *const kAllConstrainsName = "<All constrains>";
// Every primitive axis given in this file is expressed in this frame.
const char *const kWorld = "WORLD";

// Constraint types 0 through kRigidKind are accepted; any other type routes the constraint out of
// range.
const int32_t kRigidKind = 7;
const int32_t kPointGeometry = 0;
const int32_t kCoincidentKind = 0;

bool kindInRange(int32_t kind) { return kind >= 0 && kind <= kRigidKind; }
// A geometry kind outside 0 to 5 on either side routes the constraint out of range.
bool geometryInRange(int32_t geometry) { return geometry >= 0 && geometry <= 5; }

TavitLengthUnit defaultLengthUnit() { return s_getDefaultCadUnit().getLengthUnit(); }

// The definition that names a constraint side in statuses and log entries.
const std::string &sideName(const AssemComp *component, const CadModel &assembly) {
    // Returned by reference, so the empty name for a reference that places nothing must outlive
    // the call.
    static const std::string nothingPlaced;
    if (hasPath(component)) {
        const boost::shared_ptr<const CadModel> definition =
            component->getCadModelRefAtEnd()->getCadModel();
        return definition ? definition->getName() : nothingPlaced;
    }
    // A side for which hasPath fails is named after the assembly itself.
    return assembly.getName();
}

// Result of screening a group: the first constraint that routes it away from
// a combined joint, if any.
struct Screening {
    // Null when no record decides, which sends the group to combineConstraints.
    const ConstraintRecord *deciding = nullptr;
    int32_t route = 0;
    // Overwritten by each failed check, so when one record fails both the type and the geometry
    // check, the geometry text is the one reported.
    std::string details = kUnknownDetails;
};

void insertConnected(ConnectedSet &connectedSet, const ResolvedSide &side1,
                     const ResolvedSide &side2) {
    connectedSet.insert(side1.body);
    connectedSet.insert(side2.body);
}

// The weld joins each side's own resolved point rather than one shared position, and carries
// status for the user.
boost::shared_ptr<Joint> makeWeld(const boost::shared_ptr<VarnModel> &model,
                                  const ResolvedSide &side1, const ResolvedSide &side2,
                                  std::string nodeId, const std::string &status) {
    boost::shared_ptr<Joint> weld(Joint::varnCreateWeldJoint(
        model, side1.body, side2.body, side1.point, side2.point, defaultLengthUnit(),
        std::move(nodeId)));
    weld->setStatus(status);
    return weld;
}

// Adds one primitive per free axis among the three, each along that axis in world coordinates.
void addFreeAxisPrimitives(Joint &joint, const DofFrame &frame, TavitPrimType type) {
    for (int i = 0; i < 3; ++i)
        if (frame.isFree(i))
            joint.addPrimitive(type, frame.axes[i], kWorld);
}

} // namespace

ConstrainToJoint::ConstrainToJoint(boost::shared_ptr<CadModel> assembly, const AssemComp &path)
    : assembly(assembly), path(path) {}

ConstrainToJoint::~ConstrainToJoint() = default;

// Classification happens once here, from the type and both geometry kinds; the record keeps the
// constraint alive through its shared pointer.
void ConstrainToJoint::addConstrain(boost::shared_ptr<Constrain const> constrain) {
    const ConstraintCodes codes =
        classifyConstraint(constrain->getType(), constrain->getBody1Type(), constrain->getBody2Type());
    records.push_back(
        ConstraintRecord{codes.translationCode, codes.rotationCode, std::move(constrain)});
}

void ConstrainToJoint::setSideHints(const VarnBase *side1, const VarnBase *side2) {
    sideHints[0] = side1;
    sideHints[1] = side2;
}

// A cache hint only: it reads no value and changes no state, and null hints are skipped.
void ConstrainToJoint::prefetchSides() const {
    // Sides found without reading them are bodies.
    for (const VarnBase *side : sideHints) {
        if (side)
            prefetchBytes(side, -kCountsBefore, static_cast<std::ptrdiff_t>(sizeof(Body)));
    }
    for (const ConstraintRecord &record : records)
        prefetchWhole(record.constrain.get());
}

// direction true maps a vector without translation; false maps a point.
void ConstrainToJoint::toTopFrame(const double in[3], double out[3], bool direction) const {
    path.transformToAssemCS(in, out, direction);
}

// Builds one entry per record, in record order. Index 0 and 1 stand for the two constrained sides,
// and locations and axes are mapped from the constraint's assembly into the top frame.
std::vector<DofConstraint> ConstrainToJoint::recordGeometry() const {
    std::vector<DofConstraint> geometry;
    geometry.reserve(records.size());
    for (const ConstraintRecord &record : records) {
        const Constrain &c = *record.constrain;
        DofConstraint entry;
        entry.translationCode = record.translationCode;
        entry.rotationCode = record.rotationCode;
        entry.geometryType[0] = c.getBody1Type();
        entry.geometryType[1] = c.getBody2Type();
        double inAssembly[4][3];
        c.getBody1LocationInAssemCS(inAssembly[0]);
        c.getBody2LocationInAssemCS(inAssembly[1]);
        c.getBody1AxisInAssemCS(inAssembly[2]);
        c.getBody2AxisInAssemCS(inAssembly[3]);
        toTopFrame(inAssembly[0], entry.location[0], false);
        toTopFrame(inAssembly[1], entry.location[1], false);
        toTopFrame(inAssembly[2], entry.axis[0], true);
        toTopFrame(inAssembly[3], entry.axis[1], true);
        geometry.push_back(entry);
    }
    return geometry;
}

// An empty group yields a null joint and TAVIT_OK. Otherwise the identifier is composed from the
// first record's two components, even when another record decides the route.
boost::shared_ptr<Joint> ConstrainToJoint::computeJoint(boost::shared_ptr<VarnModel> model,
                                                        const ElementMap &elementMap,
                                                        const InstanceMap &instanceMap,
                                                        ConnectedSet &connectedSet, int &result) {
    result = TAVIT_OK;
    if (records.empty())
        return boost::shared_ptr<Joint>();
    const Constrain &first = *records.front().constrain;
    std::string nodeId;
    composeJointName(nodeId, elementMap, instanceMap, first.getBody1Comp(), first.getBody2Comp());

    Screening screening;
    int pointPointCount = 0;
    // Screening stops at the first record whose route exceeds 3; records with routes 0 to 3 are
    // left for combination.
    for (const ConstraintRecord &record : records) {
        const Constrain &c = *record.constrain;
        // The route starts as the rotation code, so the range checks and the point-point limit
        // below override it.
        int32_t route = record.rotationCode;
        if (!kindInRange(c.getType())) {
            screening.details = kUnsupportedTypeDetails;
            route = constraint_code::kOutOfRange;
        }
        if (!geometryInRange(c.getBody1Type()) || !geometryInRange(c.getBody2Type())) {
            screening.details = kUnsupportedGeometryDetails;
            route = constraint_code::kOutOfRange;
        }
        if (c.getType() == kCoincidentKind && c.getBody1Type() == kPointGeometry &&
            c.getBody2Type() == kPointGeometry)
            ++pointPointCount;
        // The count spans records, so the first coincident point-point constraint passes. The
        // second is marked not supported unless it is already out of range.
        if (route != constraint_code::kOutOfRange && pointPointCount > 1) {
            route = constraint_code::kNotSupported;
            screening.details = kPointPointDetails;
        }
        if (route > 3) {
            screening.deciding = &record;
            screening.route = route;
            break;
        }
    }
    if (screening.deciding)
        return routeSingleConstraint(model, elementMap, instanceMap, connectedSet,
                                     *screening.deciding->constrain, screening.route,
                                     screening.details, std::move(nodeId), result);
    return combineConstraints(model, elementMap, instanceMap, connectedSet, std::move(nodeId),
                              result);
}

// Builds the joint from the deciding constraint alone: names and bodies come from it, not from the
// group's first record. The identifier is the one computeJoint composed.
boost::shared_ptr<Joint> ConstrainToJoint::routeSingleConstraint(
    boost::shared_ptr<VarnModel> model, const ElementMap &elementMap,
    const InstanceMap &instanceMap, ConnectedSet &connectedSet, const Constrain &deciding,
    int32_t route, const std::string &screeningDetails, std::string nodeId, int &result) {
    const std::string &name1 = sideName(deciding.getBody1Comp(), *assembly);
    const std::string &name2 = sideName(deciding.getBody2Comp(), *assembly);
    const ResolvedSide side1 = resolveBody(elementMap, instanceMap, deciding.getBody1Comp());
    const ResolvedSide side2 = resolveBody(elementMap, instanceMap, deciding.getBody2Comp());
    connectedSet.prefetch(side1.body);
    connectedSet.prefetch(side2.body);
    std::string details = screeningDetails;
    const bool connector = route >= constraint_code::kMasslessConnectorRR &&
                           route <= constraint_code::kMasslessConnectorSS;
    // A massless connector only stands for a group of one; with two or more records it is demoted
    // to a logged weld with its own details.
    if (connector && records.size() > 1) {
        details = kMasslessConnectorDetails;
        route = constraint_code::kNotSupported;
    }

    boost::shared_ptr<Joint> joint;
    // Rechecked after the demotion above, so a demoted connector falls through to the weld branch.
    if (route >= constraint_code::kMasslessConnectorRR &&
        route <= constraint_code::kMasslessConnectorSS) {
        // Entity 1 stays entity 1 here: a connector joins the two locations.
        double inAssembly[4][3], loc1[3], loc2[3], axis1[3], axis2[3];
        deciding.getBody1LocationInAssemCS(inAssembly[0]);
        deciding.getBody2LocationInAssemCS(inAssembly[1]);
        deciding.getBody1AxisInAssemCS(inAssembly[2]);
        deciding.getBody2AxisInAssemCS(inAssembly[3]);
        toTopFrame(inAssembly[0], loc1, false);
        toTopFrame(inAssembly[1], loc2, false);
        toTopFrame(inAssembly[2], axis1, true);
        toTopFrame(inAssembly[3], axis2, true);
        joint = boost::make_shared<Joint>(model, side1.body, side2.body, loc1, loc2,
                                          defaultLengthUnit(), std::move(nodeId));
        if (route == constraint_code::kMasslessConnectorRR) {
            joint->addMassLessConnectorPrims(TAVIT_JOINT_MASSLESS_CONNECTOR_RR, axis1, kWorld,
                                             axis2, kWorld);
        } else if (route == constraint_code::kMasslessConnectorRS) {
            // The revolute axis is that of the entity of the greater geometry kind.
            const double *revoluteAxis =
                deciding.getBody2Type() < deciding.getBody1Type() ? axis1 : axis2;
            joint->addMassLessConnectorPrims(TAVIT_JOINT_MASSLESS_CONNECTOR_RS, revoluteAxis,
                                             kWorld, Joint::varnNullAxis, kWorld);
        } else {
            // A spherical-spherical connector needs no axis at either end.
            joint->addMassLessConnectorPrims(TAVIT_JOINT_MASSLESS_CONNECTOR_SS,
                                             Joint::varnNullAxis, kWorld, Joint::varnNullAxis,
                                             kWorld);
        }
    } else {
        // Any other route reaching here is reported. result is set, an entry naming both sides and
        // the constraint goes to the error log, and the parts are welded with a status explaining
        // why.
        result = TAVIT_UNHANDLED_CONSTRAINT;
        const std::string status = "Could not solve for constraint between " + name1 + " and " +
                                   name2 + " because of CAD constraint " + deciding.getName();
        appendErrorLogEntry({name1, name2}, deciding.getName(), details);
        joint = makeWeld(model, side1, side2, std::move(nodeId), status);
    }
    // Both branches mark the two bodies connected.
    insertConnected(connectedSet, side1, side2);
    return joint;
}

// Combines every record into one joint between the sides of the first record.
boost::shared_ptr<Joint> ConstrainToJoint::combineConstraints(
    boost::shared_ptr<VarnModel> model, const ElementMap &elementMap,
    const InstanceMap &instanceMap, ConnectedSet &connectedSet, std::string composedId,
    int &result) {
    const Constrain &first = *records.front().constrain;
    const std::string &name1 = sideName(first.getBody1Comp(), *assembly);
    const std::string &name2 = sideName(first.getBody2Comp(), *assembly);
    const ResolvedSide side1 = resolveBody(elementMap, instanceMap, first.getBody1Comp());
    const ResolvedSide side2 = resolveBody(elementMap, instanceMap, first.getBody2Comp());
    connectedSet.prefetch(side1.body);
    connectedSet.prefetch(side2.body);

    // A side without a component names itself by the body it stands for; the
    // other side keeps its own text, so two joints of different parts with
    // the same assembly never share an identifier.
    std::string replacedId;
    // When either component is absent, the composed identifier is replaced. For example, with no
    // first component the first text is the resolved body's node ID, or empty without a body, and
    // the second comes from jointNameSideText relative to path.
    if (!first.getBody1Comp() || !first.getBody2Comp()) {
        const auto sideText = [&](const AssemComp *component, const ResolvedSide &side) {
            if (component)
                return jointNameSideText(component, elementMap, instanceMap, &path);
            return side.body ? side.body->getNodeID() : std::string();
        };
        replacedId = joinSideTexts(sideText(first.getBody1Comp(), side1),
                                   sideText(first.getBody2Comp(), side2));
    }
    std::string nodeId = first.getBody1Comp() && first.getBody2Comp() ? std::move(composedId)
                                                                       : std::move(replacedId);

    const std::vector<DofConstraint> geometry = recordGeometry();
    const GroupDof dof = computeGroupDof(geometry);
    const std::string message = checkAxisConfiguration(dof.rotation, dof.translation);
    // A non-empty message means the free axes cannot form one joint, so the group becomes a weld,
    // logged under the whole-group name.
    if (!message.empty()) {
        result = TAVIT_UNHANDLED_CONSTRAINT;
        const std::string status =
            "The Fyrnis CAD translator cannot solve for the CAD constraint between " + name1 +
            " and " + name2 + ".\n " + message;
        appendErrorLogEntry({name1, name2}, kAllConstrainsName, message + kWeldAddedSuffix);
        boost::shared_ptr<Joint> weld = makeWeld(model, side1, side2, std::move(nodeId), status);
        insertConnected(connectedSet, side1, side2);
        return weld;
    }

    double base[3], follower[3];
    // Base and follower points are derived from the recorded geometry of all records and the free
    // axes, not from one constraint's locations.
    modelcore::computeAttachmentPoints(geometry, dof.rotation, dof.translation, base, follower);
    boost::shared_ptr<Joint> joint = boost::make_shared<Joint>(
        model, side1.body, side2.body, base, follower, defaultLengthUnit(), std::move(nodeId));
    insertConnected(connectedSet, side1, side2);
    const int freeRotations = countFreeAxes(dof.rotation.flags);
    const int freeTranslations = countFreeAxes(dof.translation.flags);
    // With no free axis at all, the joint gets a single weld primitive and its type is set to
    // weld.
    if (freeRotations == 0 && freeTranslations == 0) {
        joint->addPrimitive(TAVIT_PRIM_WELD, Joint::varnNullAxis, kWorld);
        joint->setType(TAVIT_JOINT_WELD);
        return joint;
    }
    // Each free translation gets a prismatic primitive. Rotations add a revolute per free axis
    // when fewer than three are free, or one spherical when all three are. One free rotation and
    // no free translation gives a single revolute; three free rotations give a spherical.
    addFreeAxisPrimitives(*joint, dof.translation, TAVIT_PRIM_PRISMATIC);
    if (freeRotations < 3)
        addFreeAxisPrimitives(*joint, dof.rotation, TAVIT_PRIM_REVOLUTE);
    else
        joint->addPrimitive(TAVIT_PRIM_SPHERICAL, Joint::varnNullAxis, kWorld);
    return joint;
}

} // namespace modelcore
