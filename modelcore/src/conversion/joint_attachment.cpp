/*
 * Resolves, for a constraint-to-joint conversion, the body and point on each side, the text that
 * names the joint, and the attachment points, and it formats error log entries. A side given by an
 * assembly path is resolved by placement first: it walks the InstanceMap from the assembly's own
 * placement down the path and takes the deepest place that has an element. Only when no such place
 * exists does it resolve by the definition of an instance through the ElementMap. Subsystems take
 * part through their root body, which bodyOf creates if it is missing. Attachment points come from
 * the recorded constraint geometry and the free rotation and translation frames.
 */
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

// When |det| in closestPointOfLines falls below this value, the two lines count as parallel. The
// test is absolute, not scaled by the lengths of the lines.
const double kParallelLinesThreshold = 2.220446049250313e-16;
// Number of dashes in the rule that ends each error log entry.
const std::size_t kLogRuleLength = 81;

// A subsystem stands in a joint through its root body, made on first use.
boost::shared_ptr<VarnBase> bodyOf(boost::shared_ptr<VarnBase> element) {
    // A null element fails the cast and is returned as it is. A subsystem's root body is made with
    // the default CAD unit's mass, inertia, volume and surface-area units.
    Subsystem *const subsystem = dynamic_cast<Subsystem *>(element.get());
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
    // The map is keyed by non-const CadModel pointers, hence the cast; a definition that was never
    // converted gives a null element.
    const ElementMap::const_iterator found =
        elementMap.find(boost::const_pointer_cast<CadModel>(definition));
    return found == elementMap.end() ? boost::shared_ptr<VarnBase>() : found->second;
}

// The place of the instance at index `index` of path, walked on from `from`.
InstanceMap::Place stepInto(const InstanceMap &instanceMap, InstanceMap::Place from,
                            const AssemComp &path, std::size_t index) {
    return instanceMap.find(from, path.getCadModelRefAt(index).get());
}

// The place at the end of a whole path; the top for none or an empty path.
InstanceMap::Place placeOf(const InstanceMap &instanceMap, const AssemComp *path) {
    // The walk stops at the first step that finds no place and leaves none.
    InstanceMap::Place place = InstanceMap::top;
    if (path) {
        for (std::size_t i = 0; i < path->getCadModelRefCount() && place != InstanceMap::none; ++i)
            place = stepInto(instanceMap, place, *path, i);
    }
    return place;
}

// The deepest place of a path that has an element, and the index of its
// instance in the path; place none when there is none.
struct RecordedPlace {
    InstanceMap::Place place;
    std::size_t depth;
};

// By placement: the deepest place of the path with an element; a place never
// numbered ends the walk, as nothing below it was recorded. The element is
// not read, only whether there is one.
RecordedPlace deepestRecordedPlace(const AssemComp &component, const InstanceMap &instanceMap,
                                   const AssemComp *assemblyPlacement) {
    // With an empty map nothing is recorded, so callers fall back to definitions.
    RecordedPlace recorded{InstanceMap::none, 0};
    if (instanceMap.empty())
        return recorded;
    // The walk starts at the assembly's own placement, so component paths are read relative to it.
    // E.g. path A,B,C with elements at the places of A and B gives the place of B with depth 1.
    InstanceMap::Place place = placeOf(instanceMap, assemblyPlacement);
    for (std::size_t i = 0; i < component.getCadModelRefCount() && place != InstanceMap::none; ++i) {
        place = stepInto(instanceMap, place, component, i);
        if (instanceMap.elementAt(place))
            recorded = RecordedPlace{place, i};
    }
    return recorded;
}

// The element made last from the definition of the instance at `index` of path.
boost::shared_ptr<VarnBase> definitionElementAt(const ElementMap &elementMap, const AssemComp &path,
                                                std::size_t index) {
    const boost::shared_ptr<const CadModelRef> instance = path.getCadModelRefAt(index);
    return instance ? definitionElement(elementMap, instance->getCadModel())
                    : boost::shared_ptr<VarnBase>();
}

// resolveComponentBody once the deepest recorded place of the path is known.
std::pair<boost::shared_ptr<VarnBase>, boost::shared_ptr<const CadModelRef>>
resolveFromRecordedPlace(const AssemComp &component, const ElementMap &elementMap,
                         const InstanceMap &instanceMap, const RecordedPlace &recorded,
                         std::size_t *depth) {
    // found keeps the recorded depth unless the fallback below runs.
    std::size_t found = recorded.depth;
    boost::shared_ptr<VarnBase> element;
    if (recorded.place != InstanceMap::none)
        element = instanceMap.elementAt(recorded.place);
    // By definition when no place of the path was converted: a path built from
    // instance objects that are not the ones placed in the tree, or no record.
    for (std::size_t i = component.getCadModelRefCount(); !element && i-- > 0;) {
        element = definitionElementAt(elementMap, component, i);
        found = i;
    }
    // If nothing is found, both results are null and *depth is left as it was.
    if (!element)
        return std::make_pair(boost::shared_ptr<VarnBase>(), boost::shared_ptr<const CadModelRef>());
    if (depth)
        *depth = found;
    // A subsystem element becomes its root body here, and that body is created if absent.
    return std::make_pair(bodyOf(std::move(element)), component.getCadModelRefAt(found));
}

// The test is exact because unitDirection writes exact zeros for a too-short offset.
bool isZero(const double v[3]) { return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0; }

bool isParallel(const double *a, const double *b, double tolerance) {
    return util::isParallelVec3(a, b, tolerance);
}

void copyVec3(const double *from, double *to) { std::copy_n(from, 3, to); }

// Whether the offset between a record's two entities agrees with the free
// translations (and, with none, with the free rotation axis).
bool offsetFitsFreeAxes(const DofConstraint &record, const DofFrame &rotation,
                        const DofFrame &translation, int freeTranslations) {
    // Case 0 needs a free rotation axis; computeAttachmentPoints handles the fully fixed case
    // before it calls this.
    const double *p1 = record.location[0];
    const double *p2 = record.location[1];
    double d[3];
    switch (freeTranslations) {
    case 0:
        // With no free translation, the two points must coincide or lie on a line parallel to the
        // first free rotation axis.
        unitDirection(p1, p2, d);
        return isZero(d) || isParallel(d, rotation.axes[rotation.freeAxis(0)], s_linearTolerance);
    case 1:
        // With one free translation, the offset must run along it; isParallel uses the linear
        // tolerance here.
        unitDirection(p2, p1, d);
        return isParallel(d, translation.axes[translation.freeAxis(0)], s_linearTolerance);
    case 2: {
        // With two free translations, the offset must lie in their plane, that is, be
        // perpendicular to the normal of the normalised axes.
        unitDirection(p2, p1, d);
        double t0[3], t1[3], normal[3];
        copyVec3(translation.axes[translation.freeAxis(0)], t0);
        copyVec3(translation.axes[translation.freeAxis(1)], t1);
        util::normalizeVec3(t0);
        util::normalizeVec3(t1);
        util::crossVec3(t0, t1, normal);
        return std::fabs(util::dotVec3(d, normal)) < s_angularTolerance;
    }
    // Three free translations, or any other count, accept any offset.
    default:
        return true;
    }
}

} // namespace

bool hasPath(const AssemComp *component) {
    return component && component->getCadModelRefCount() > 0;
}

// Non-owning raw pointers, in path order.
InstancePlacement instancePlacement(const AssemComp &path) {
    InstancePlacement placement;
    placement.reserve(path.getCadModelRefCount());
    for (std::size_t i = 0; i < path.getCadModelRefCount(); ++i)
        placement.push_back(path.getCadModelRefAt(i).get());
    return placement;
}

boost::shared_ptr<VarnBase> assemblyElement(const boost::shared_ptr<CadModel> &assembly,
                                            const AssemComp *placement,
                                            const ElementMap &elementMap,
                                            const InstanceMap &instanceMap) {
    // Only a placement that places this very assembly names its element.
    if (placement && placement->getCadModelRefCount() > 0 && !instanceMap.empty() &&
        placement->getCadModelRefAtEnd()->getCadModel() == assembly)
        return instanceMap.elementAt(placeOf(instanceMap, placement));
    // Any other case, including an empty map or a placement that ends in another assembly, gives
    // the element made from the assembly's definition.
    return definitionElement(elementMap, assembly);
}

std::pair<boost::shared_ptr<VarnBase>, boost::shared_ptr<const CadModelRef>>
resolveComponentBody(const AssemComp &component, const ElementMap &elementMap,
                     const InstanceMap &instanceMap, const AssemComp *assemblyPlacement,
                     std::size_t *depth) {
    // Placement is tried first and definitions second; *depth gets the path index of the instance
    // whose element was used.
    return resolveFromRecordedPlace(
        component, elementMap, instanceMap,
        deepestRecordedPlace(component, instanceMap, assemblyPlacement), depth);
}

boost::shared_ptr<const CadModelRef>
resolveComponentInstance(const AssemComp &component, const ElementMap &elementMap,
                         const InstanceMap &instanceMap, const AssemComp *assemblyPlacement,
                         std::size_t *depth, const VarnBase **element) {
    const RecordedPlace recorded = deepestRecordedPlace(component, instanceMap, assemblyPlacement);
    // A recorded element that is not a subsystem is used as it is, without bodyOf, and *element
    // receives a raw pointer to it. Otherwise the fallback runs, which may create a subsystem's
    // root body, and *element is left unset.
    if (recorded.place != InstanceMap::none && instanceMap.holdsNonSubsystem(recorded.place)) {
        if (depth)
            *depth = recorded.depth;
        if (element)
            *element = instanceMap.elementAt(recorded.place).get();
        return component.getCadModelRefAt(recorded.depth);
    }
    return resolveFromRecordedPlace(component, elementMap, instanceMap, recorded, depth).second;
}

std::string jointNameSideText(const AssemComp *component, const ElementMap &elementMap,
                              const InstanceMap &instanceMap, const AssemComp *assemblyPlacement) {
    if (!hasPath(component))
        return std::string();
    // The first instance always names the side; deeper ones only while they
    // were converted themselves, at their places when any place of the path
    // was converted, else by their definitions.
    std::string text = component->getCadModelRefAt(0)->getIdInParent();
    // byPlacement becomes true once any place on the path, the first included, holds an element.
    bool byPlacement = false;
    if (!instanceMap.empty()) {
        bool naming = true;
        InstanceMap::Place place = placeOf(instanceMap, assemblyPlacement);
        for (std::size_t i = 0; i < component->getCadModelRefCount() && place != InstanceMap::none; ++i) {
            place = stepInto(instanceMap, place, *component, i);
            const bool converted = static_cast<bool>(instanceMap.elementAt(place));
            byPlacement = byPlacement || converted;
            if (i == 0 || !naming)
                continue;
            // naming turns false at the first unconverted place below the first instance and stays
            // false. E.g. path A,B,C where the places of B and A hold elements but C's does not
            // gives "A:B"; if only A's place holds one, the text stays "A".
            naming = converted;
            if (naming) {
                text += ':';
                text += component->getCadModelRefAt(i)->getIdInParent();
            }
        }
    }
    if (byPlacement)
        return text;
    // When no place was converted, the text is rebuilt from the start and extended while each
    // deeper instance's definition has an element.
    text = component->getCadModelRefAt(0)->getIdInParent();
    for (std::size_t i = 1; i < component->getCadModelRefCount(); ++i) {
        if (!definitionElementAt(elementMap, *component, i))
            break;
        text += ':';
        text += component->getCadModelRefAt(i)->getIdInParent();
    }
    return text;
}

std::string joinSideTexts(const std::string &text1, const std::string &text2) {
    // Sorting makes both sides give the same name in either order; e.g. "b" and "a" give "a:-:b".
    return text1 > text2 ? text2 + ":-:" + text1 : text1 + ":-:" + text2;
}

// The result points from b to a. An offset shorter than the linear tolerance gives the zero vector
// rather than a division by a tiny length.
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

// Writes to out the point on the line through q1 and q2 nearest the line through p1 and p2. With
// P(s)=p1+s·u and Q(h)=q1−h·v, minimising |s·u+h·v−w|² gives h=(uu·(v·w)−uv·(u·w))/det.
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
    // det is the Gram determinant of u and v, and it is near zero for parallel lines or a
    // zero-length segment; out is untouched in that case.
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
    // records must not be empty; A and B start as the first record's two locations.
    const int freeRotations = countFreeAxes(rotation.flags);
    const int freeTranslations = countFreeAxes(translation.flags);
    double a[3], b[3];
    copyVec3(records.front().location[0], a);
    copyVec3(records.front().location[1], b);
    bool done = false;
    for (const DofConstraint &record : records) {
        // When everything is fixed, both points become the first record's first location, since
        // the loop breaks on its first pass.
        if (freeTranslations == 0 && freeRotations == 0) {
            copyVec3(record.location[0], a);
            copyVec3(record.location[0], b);
            done = true;
            break;
        }
        if (!offsetFitsFreeAxes(record, rotation, translation, freeTranslations))
            continue;
        // A record completes the search when nothing rotates or when it constrains no rotation. A
        // pair of -2 codes only sets a candidate, which a later record may replace.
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
    // If A and B coincide, direction is zero, which passes the perpendicular test below;
    // closestPointOfLines then gets a zero v and returns false.
    unitDirection(a, b, direction);
    for (const DofConstraint &record : records) {
        double u[3];
        unitDirection(record.location[0], record.location[1], u);
        double crossing[3];
        // The record's line must be perpendicular to A→B. The crossing is the point on the line
        // through A and B nearest the record's line, and both sides attach there.
        if (std::fabs(util::dotVec3(u, direction)) < s_angularTolerance &&
            closestPointOfLines(record.location[0], record.location[1], a, b, crossing)) {
            copyVec3(crossing, base);
            copyVec3(crossing, follower);
            return;
        }
    }
    // With no crossing, both sides attach at A.
    copyVec3(a, base);
    copyVec3(a, follower);
}

std::string formatErrorLogEntry(const std::vector<std::string> &parts,
                                const std::string &constrainName, const std::string &details) {
    // E.g. parts {P1, P2} give "Constrained Parts: P1, P2", then the name line, the details line
    // and the dash rule, each ending in a newline.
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
        // The member path serves as the assembly placement, and the depth is not requested.
        side.body = resolveComponentBody(*component, elementMap, instanceMap, &path).first;
        return side;
    }
    // With no path, the assembly's own centre of gravity and its element are used, with a
    // subsystem's root body standing in for the subsystem.
    toTopFrame(assembly->getCG(), side.point, false);
    side.body = bodyOf(assemblyElement(assembly, &path, elementMap, instanceMap));
    return side;
}

void ConstrainToJoint::composeJointName(std::string &out, const ElementMap &elementMap,
                                        const InstanceMap &instanceMap,
                                        const AssemComp *component1,
                                        const AssemComp *component2) const {
    // joinSideTexts makes the name independent of which component comes first.
    out = joinSideTexts(jointNameSideText(component1, elementMap, instanceMap, &path),
                        jointNameSideText(component2, elementMap, instanceMap, &path));
}

void ConstrainToJoint::computeAttachmentPoints(const DofFrame &rotation,
                                               const DofFrame &translation, double base[3],
                                               double follower[3]) const {
    // recordGeometry() must not be empty, because the free function reads its front().
    modelcore::computeAttachmentPoints(recordGeometry(), rotation, translation, base, follower);
}

void ConstrainToJoint::appendErrorLogEntry(const std::vector<std::string> &parts,
                                           const std::string &constrainName,
                                           const std::string &details) {
    // Entries accumulate in errorLog in call order.
    errorLog += formatErrorLogEntry(parts, constrainName, details);
}

} // namespace modelcore
