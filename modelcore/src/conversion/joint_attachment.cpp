#include "conversion/joint_attachment.hpp"

#include "conversion/constrain_to_joint.hpp"

#include "modelcore/assem_comp.hpp"
#include "modelcore/body.hpp"
#include "modelcore/cad_model.hpp"
#include "modelcore/cad_model_ref.hpp"
#include "modelcore/cad_unit.hpp"
#include "modelcore/conversion_tolerances.hpp"
#include "modelcore/subsystem.hpp"
#include "modelcore/vector_util.hpp"

#include <algorithm>
#include <cmath>

namespace modelcore {

namespace {

const double kParallelLinesThreshold = 2.220446049250313e-16;
const std::size_t kLogRuleLength = 81;

// A subsystem stands in a joint through its root body, made on first use.
boost::shared_ptr<VarnBase> bodyOf(const boost::shared_ptr<VarnBase> &element) {
    const boost::shared_ptr<Subsystem> subsystem = boost::dynamic_pointer_cast<Subsystem>(element);
    if (!subsystem)
        return element;
    const CadUnit &unit = s_getDefaultCadUnit();
    return subsystem
        ->getOrCreateRootBodyRef(unit.getMassUnit(), unit.getInertiaUnit(), unit.getVolUnit(),
                                 unit.getSAreaUnit())
        ->getBody();
}

boost::shared_ptr<VarnBase> definitionElement(const ElementMap &elementMap,
                                              const boost::shared_ptr<const CadModel> &definition) {
    const ElementMap::const_iterator found =
        elementMap.find(boost::const_pointer_cast<CadModel>(definition));
    return found == elementMap.end() ? boost::shared_ptr<VarnBase>() : found->second;
}

// The element the instance at the end of a placement became: recorded per
// placement when the tree walk recorded instances, else (the definition-keyed
// view) the element made last from its definition.
boost::shared_ptr<VarnBase> convertedElement(const InstancePlacement &placement,
                                             const ElementMap &elementMap,
                                             const InstanceMap &instanceMap) {
    if (placement.empty() || !placement.back())
        return boost::shared_ptr<VarnBase>();
    if (instanceMap.empty())
        return definitionElement(elementMap, placement.back()->getCadModel());
    const InstanceMap::const_iterator found = instanceMap.find(placement);
    return found == instanceMap.end() ? boost::shared_ptr<VarnBase>() : found->second;
}

void appendInstances(InstancePlacement &placement, const AssemComp &path) {
    placement.reserve(placement.size() + path.getCadModelRefCount());
    for (std::size_t i = 0; i < path.getCadModelRefCount(); ++i)
        placement.push_back(path.getCadModelRefAt(i).get());
}

// The places of a component's instances: the placement of the assembly that
// holds the constraint, followed by the component's own path.
InstancePlacement componentPlacement(const AssemComp &component, const AssemComp *assemblyPlacement) {
    InstancePlacement placement;
    if (assemblyPlacement)
        appendInstances(placement, *assemblyPlacement);
    appendInstances(placement, component);
    return placement;
}

// The lookup that resolves a constraint side: by placement when the tree walk
// converted any instance at a place the side's path names, else (a path
// built from instance objects that are not the ones placed in the tree) by
// definition, as the element made last from it.
const InstanceMap &sideLookup(const AssemComp &component, const InstanceMap &instanceMap,
                              const AssemComp *assemblyPlacement) {
    static const InstanceMap byDefinition;
    if (instanceMap.empty())
        return instanceMap;
    InstancePlacement placement = componentPlacement(component, assemblyPlacement);
    const std::size_t assemblyDepth = placement.size() - component.getCadModelRefCount();
    for (std::size_t depth = placement.size(); depth > assemblyDepth; --depth) {
        placement.resize(depth);
        if (instanceMap.count(placement))
            return instanceMap;
    }
    return byDefinition;
}

bool isZero(const double v[3]) { return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0; }

bool isParallel(const double *a, const double *b, double tolerance) {
    return util::isParallelVec3(a, b, tolerance);
}

void copyVec3(const double *from, double *to) { std::copy_n(from, 3, to); }

// Whether the offset between a record's two entities agrees with the free
// translations (and, with none, with the free rotation axis).
bool offsetFitsFreeAxes(const DofConstraint &record, const DofFrame &rotation,
                        const DofFrame &translation, int freeTranslations) {
    const double *p1 = record.location[0];
    const double *p2 = record.location[1];
    double d[3];
    switch (freeTranslations) {
    case 0:
        unitDirection(p1, p2, d);
        return isZero(d) || isParallel(d, rotation.axes[rotation.freeAxis(0)], s_linearTolerance);
    case 1:
        unitDirection(p2, p1, d);
        return isParallel(d, translation.axes[translation.freeAxis(0)], s_linearTolerance);
    case 2: {
        unitDirection(p2, p1, d);
        double t0[3], t1[3], normal[3];
        copyVec3(translation.axes[translation.freeAxis(0)], t0);
        copyVec3(translation.axes[translation.freeAxis(1)], t1);
        util::normalizeVec3(t0);
        util::normalizeVec3(t1);
        util::crossVec3(t0, t1, normal);
        return std::fabs(util::dotVec3(d, normal)) < s_angularTolerance;
    }
    default:
        return true;
    }
}

} // namespace

bool hasPath(const AssemComp *component) {
    return component && component->getCadModelRefCount() > 0;
}

InstancePlacement instancePlacement(const AssemComp &path) {
    InstancePlacement placement;
    appendInstances(placement, path);
    return placement;
}

boost::shared_ptr<VarnBase> assemblyElement(const boost::shared_ptr<CadModel> &assembly,
                                            const AssemComp *placement,
                                            const ElementMap &elementMap,
                                            const InstanceMap &instanceMap) {
    // Only a placement that places this very assembly names its element.
    if (placement && placement->getCadModelRefCount() > 0 && !instanceMap.empty() &&
        placement->getCadModelRefAtEnd()->getCadModel() == assembly)
        return convertedElement(instancePlacement(*placement), elementMap, instanceMap);
    return definitionElement(elementMap, assembly);
}

std::pair<boost::shared_ptr<VarnBase>, boost::shared_ptr<const CadModelRef>>
resolveComponentBody(const AssemComp &component, const ElementMap &elementMap,
                     const InstanceMap &instanceMap, const AssemComp *assemblyPlacement) {
    InstancePlacement placement;
    return resolveComponentPlacement(component, elementMap, instanceMap, assemblyPlacement,
                                     placement);
}

std::pair<boost::shared_ptr<VarnBase>, boost::shared_ptr<const CadModelRef>>
resolveComponentPlacement(const AssemComp &component, const ElementMap &elementMap,
                          const InstanceMap &instanceMap, const AssemComp *assemblyPlacement,
                          InstancePlacement &placement) {
    const InstanceMap &lookup = sideLookup(component, instanceMap, assemblyPlacement);
    placement = componentPlacement(component, assemblyPlacement);
    const std::size_t assemblyDepth = placement.size() - component.getCadModelRefCount();
    for (std::size_t i = component.getCadModelRefCount(); i-- > 0;) {
        placement.resize(assemblyDepth + i + 1);
        const boost::shared_ptr<VarnBase> element = convertedElement(placement, elementMap, lookup);
        if (element)
            return std::make_pair(bodyOf(element), component.getCadModelRefAt(i));
    }
    placement.clear();
    return std::make_pair(boost::shared_ptr<VarnBase>(), boost::shared_ptr<const CadModelRef>());
}

std::string jointNameSideText(const AssemComp *component, const ElementMap &elementMap,
                              const InstanceMap &instanceMap, const AssemComp *assemblyPlacement) {
    if (!hasPath(component))
        return std::string();
    // The first instance always names the side; deeper ones only while they
    // were converted themselves.
    const InstanceMap &lookup = sideLookup(*component, instanceMap, assemblyPlacement);
    InstancePlacement placement =
        assemblyPlacement ? instancePlacement(*assemblyPlacement) : InstancePlacement();
    placement.push_back(component->getCadModelRefAt(0).get());
    std::string text = component->getCadModelRefAt(0)->getIdInParent();
    for (std::size_t i = 1; i < component->getCadModelRefCount(); ++i) {
        const boost::shared_ptr<const CadModelRef> instance = component->getCadModelRefAt(i);
        placement.push_back(instance.get());
        if (!convertedElement(placement, elementMap, lookup))
            break;
        text += ":" + instance->getIdInParent();
    }
    return text;
}

std::string joinSideTexts(const std::string &text1, const std::string &text2) {
    return text1 > text2 ? text2 + ":-:" + text1 : text1 + ":-:" + text2;
}

void unitDirection(const double a[3], const double b[3], double out[3]) {
    util::subVec3(a, b, out);
    const double length = util::normVec3(out);
    if (length < s_linearTolerance) {
        out[0] = out[1] = out[2] = 0.0;
        return;
    }
    for (int k = 0; k < 3; ++k)
        out[k] /= length;
}

bool closestPointOfLines(const double p1[3], const double p2[3], const double q1[3],
                         const double q2[3], double out[3]) {
    double u[3], v[3], w[3];
    util::subVec3(p2, p1, u);
    util::subVec3(q1, q2, v);
    util::subVec3(q1, p1, w);
    const double uu = util::dotVec3(u, u);
    const double uv = util::dotVec3(u, v);
    const double vv = util::dotVec3(v, v);
    const double det = vv * uu - uv * uv;
    if (std::fabs(det) < kParallelLinesThreshold)
        return false;
    double h = 0.0;
    for (int k = 0; k < 3; ++k)
        h += ((-uv / det) * u[k] + (uu / det) * v[k]) * w[k];
    for (int k = 0; k < 3; ++k)
        out[k] = q1[k] - h * v[k];
    return true;
}

void computeAttachmentPoints(const std::vector<DofConstraint> &records, const DofFrame &rotation,
                             const DofFrame &translation, double base[3], double follower[3]) {
    const int freeRotations = countFreeAxes(rotation.flags);
    const int freeTranslations = countFreeAxes(translation.flags);
    double a[3], b[3];
    copyVec3(records.front().location[0], a);
    copyVec3(records.front().location[1], b);
    bool done = false;
    for (const DofConstraint &record : records) {
        if (freeTranslations == 0 && freeRotations == 0) {
            copyVec3(record.location[0], a);
            copyVec3(record.location[0], b);
            done = true;
            break;
        }
        if (!offsetFitsFreeAxes(record, rotation, translation, freeTranslations))
            continue;
        const bool completes = freeRotations == 0 || record.rotationCode == 0;
        const bool linePair = record.rotationCode == -2 && record.translationCode == -2;
        if (completes || linePair) {
            copyVec3(record.location[0], a);
            copyVec3(record.location[1], b);
        }
        if (completes) {
            done = true;
            break;
        }
    }
    if (done) {
        copyVec3(a, base);
        copyVec3(b, follower);
        return;
    }
    // Otherwise meet where a constraint's line crosses the line from A to B.
    double direction[3];
    unitDirection(a, b, direction);
    for (const DofConstraint &record : records) {
        double u[3];
        unitDirection(record.location[0], record.location[1], u);
        double crossing[3];
        if (std::fabs(util::dotVec3(u, direction)) < s_angularTolerance &&
            closestPointOfLines(record.location[0], record.location[1], a, b, crossing)) {
            copyVec3(crossing, base);
            copyVec3(crossing, follower);
            return;
        }
    }
    copyVec3(a, base);
    copyVec3(a, follower);
}

std::string formatErrorLogEntry(const std::vector<std::string> &parts,
                                const std::string &constrainName, const std::string &details) {
    std::string entry = "Constrained Parts: ";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            entry += ", ";
        entry += parts[i];
    }
    entry += "\nConstrain Name: " + constrainName + "\n";
    entry += "Error Details: " + details + "\n";
    entry += std::string(kLogRuleLength, '-') + "\n";
    return entry;
}

ResolvedSide ConstrainToJoint::resolveBody(const ElementMap &elementMap,
                                           const InstanceMap &instanceMap,
                                           const AssemComp *component) {
    ResolvedSide side;
    if (hasPath(component)) {
        // The weld point is the centre of gravity of the deepest instance's
        // own definition, even when the body is an enclosing rigid one.
        // An instance that places nothing has no centre of gravity of its own:
        // its origin stands in.
        const boost::shared_ptr<const CadModel> definition =
            component->getCadModelRefAtEnd()->getCadModel();
        const double origin[3] = {0.0, 0.0, 0.0};
        double inAssembly[3];
        component->transformToAssemCS(definition ? definition->getCG() : origin, inAssembly,
                                      false);
        toTopFrame(inAssembly, side.point, false);
        side.body = resolveComponentBody(*component, elementMap, instanceMap, &path).first;
        return side;
    }
    toTopFrame(assembly->getCG(), side.point, false);
    side.body = bodyOf(assemblyElement(assembly, &path, elementMap, instanceMap));
    return side;
}

void ConstrainToJoint::composeJointName(std::string &out, const ElementMap &elementMap,
                                        const InstanceMap &instanceMap,
                                        const AssemComp *component1,
                                        const AssemComp *component2) const {
    out = joinSideTexts(jointNameSideText(component1, elementMap, instanceMap, &path),
                        jointNameSideText(component2, elementMap, instanceMap, &path));
}

void ConstrainToJoint::computeAttachmentPoints(const DofFrame &rotation,
                                               const DofFrame &translation, double base[3],
                                               double follower[3]) const {
    modelcore::computeAttachmentPoints(recordGeometry(), rotation, translation, base, follower);
}

void ConstrainToJoint::appendErrorLogEntry(const std::vector<std::string> &parts,
                                           const std::string &constrainName,
                                           const std::string &details) {
    errorLog += formatErrorLogEntry(parts, constrainName, details);
}

} // namespace modelcore
