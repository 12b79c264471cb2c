/*
 * Works out which rotations and translations a group of constraints leaves free between two part
 * instances, and whether a serial chain of joint primitives can express them. computeGroupDof
 * builds the rotation and translation frames from the first constraint with makeDofFrame. It then
 * passes each later constraint through addConstraint, which narrows the rotation frame first and
 * the translation frame second through intersectDofFrames, then refreshes the axis locations with
 * alignRotationAxes. One AxisLocations object travels through the whole run and records which free
 * rotation axes are tied to a line and through which point. The geometric tests read the global
 * tolerances at call time, and checkAxisConfiguration judges the final frames.
 */
#include "conversion/dof_frame.hpp"

#include "modelcore/conversion_tolerances.hpp"
#include "modelcore/vector_util.hpp"

#include <cmath>
#include <cstdlib>
#include <algorithm>

namespace modelcore {

namespace {

// isFree tests only against -1, so the flag 0 that a default-built DofFrame holds also counts as
// free.
const int32_t kFree = 1;
const int32_t kFixed = -1;

void copyVec3(const double *from, double *to) { std::copy_n(from, 3, to); }

void setAllFlags(DofFrame &frame, int32_t flag) {
    for (int i = 0; i < 3; ++i)
        frame.flags[i] = flag;
}

void setCoordinateAxes(double axes[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            axes[i][k] = (i == k) ? 1.0 : 0.0;
}

// Raw tests on unnormalised vectors, as the intersection makes them.
bool crossIsSmall(const double *a, const double *b) {
    double cross[3];
    util::crossVec3(a, b, cross);
    // The threshold is compared with the raw cross product, so it scales with the lengths of the
    // two vectors.
    return util::normVec3(cross) < s_angularTolerance;
}

bool dotIsSmall(const double *a, const double *b) {
    return std::fabs(util::dotVec3(a, b)) < s_angularTolerance;
}

bool isParallel(const double *a, const double *b) {
    return util::isParallelVec3(a, b, s_angularTolerance);
}

// Axis indices in ascending order; a fixed array keeps the frames free of
// allocation.
struct AxisList {
    int count = 0;
    int index[3] = {0, 0, 0};
};

// Free or fixed axes in ascending index order.
AxisList axesWithFreedom(const DofFrame &frame, bool free) {
    // E.g. flags {1,-1,0} with free set gives count 2 and index {0,2}; with free cleared, count 1
    // and index {1}.
    AxisList result;
    for (int i = 0; i < 3; ++i)
        if (frame.isFree(i) == free)
            result.index[result.count++] = i;
    return result;
}

// In makeDofFrame, code -1 leaves two axes free and code -2 leaves one; only these codes can tie a
// rotation axis to a line.
bool removesOneOrTwoAxesAbout(int32_t code) { return code == -1 || code == -2; }

// Whether the constraint itself ties its rotation about axisA to a line.
bool constraintLocatesAxis(const AxisLocations &locations, const double axisA[3],
                           const double axisB[3], int32_t rotationCode, int32_t translationCode,
                           const double locA[3]) {
    // The result rests only on the constraint's own frames, because alignRotationAxes clears
    // located on the copy before setting it. Working on a copy leaves the shared locations
    // untouched.
    const DofFrame ownRotation = makeDofFrame(rotationCode, axisA, axisB, true);
    const DofFrame ownTranslation = makeDofFrame(translationCode, axisA, axisB, false);
    AxisLocations own = locations;
    alignRotationAxes(own, ownTranslation, ownRotation, locA);
    // The last own rotation axis parallel to axisA decides; index 0 is used when none is parallel.
    int lastParallel = 0;
    for (int j = 0; j < 3; ++j)
        if (isParallel(ownRotation.axes[j], axisA))
            lastParallel = j;
    return own.located[lastParallel];
}

// A second rotation about a line parallel to a located axis but apart from
// it cannot be granted.
void locateAxis(DofFrame &frame, int axis, AxisLocations &locations, const double locA[3]) {
    // On first use, the axis is tied to the line through locA, and that point becomes its recorded
    // anchor.
    if (!locations.located[axis]) {
        locations.located[axis] = true;
        copyVec3(locA, locations.anchors[axis]);
        locations.anchorRecorded[axis] = true;
        return;
    }
    // If the axis is already located, an offset shorter than the linear tolerance or one along the
    // axis means the same line, and the axis stays free. E.g. anchor (0,0,0) with axis (0,0,1):
    // locA (0,0,5) keeps it free, while locA (1,0,0) marks it fixed.
    double offset[3];
    util::subVec3(locations.anchors[axis], locA, offset);
    if (util::normVec3(offset) > s_linearTolerance && !isParallel(offset, frame.axes[axis]))
        frame.flags[axis] = kFixed;
}

// Phase 1: the constraint acts along free axis i, which is parallel to axisA.
void intersectAlongAxis(DofFrame &frame, int i, int32_t code, AxisLocations &locations,
                        const double axisA[3], const double axisB[3], int32_t rotationCode,
                        int32_t translationCode, const double locA[3], DofPass pass) {
    // Code 3 removes every axis and code 1 removes only axis i; any code other than -1 and -2
    // leaves the frame unchanged.
    if (code == 3) {
        setAllFlags(frame, kFixed);
        return;
    }
    if (code == 1) {
        frame.flags[i] = kFixed;
        return;
    }
    if (!removesOneOrTwoAxesAbout(code))
        return;
    // Only the rotation pass asks whether the rotation about axis i is tied to a line, so the
    // translation pass never touches locations.
    const bool locates = pass == DofPass::Rotation &&
                         constraintLocatesAxis(locations, axisA, axisB, rotationCode,
                                               translationCode, locA);
    // Free axes other than i that are perpendicular to axisA are marked fixed. Axis i itself goes
    // through locateAxis, which may mark it fixed.
    for (int k = 0; k < 3; ++k) {
        if (!frame.isFree(k))
            continue;
        if (k != i) {
            if (dotIsSmall(axisA, frame.axes[k]))
                frame.flags[k] = kFixed;
        } else if (locates) {
            locateAxis(frame, i, locations, locA);
        }
    }
}

// Phase 2, an axis s oblique to axisA: the free axes that remain compatible
// with the constraint.
void intersectObliqueAxis(DofFrame &frame, int s, int32_t code, const double axisA[3]) {
    // For codes -1 and -2, the result depends on how many axes are still free.
    if (removesOneOrTwoAxesAbout(code)) {
        const AxisList free = axesWithFreedom(frame, true);
        // With one free axis left, that axis is s, and since s is oblique to axisA it is marked
        // fixed.
        if (free.count == 1) {
            frame.flags[s] = kFixed;
        } else if (free.count == 2) {
            // With two free axes, one remains and turns to axisA if axisA lies in their plane;
            // otherwise none remains. E.g. free axes x and y with axisA (1,1,0): the normal is z
            // and the dot is 0, so the first is marked fixed and the second becomes axisA.
            double normal[3];
            util::crossVec3(frame.axes[free.index[0]], frame.axes[free.index[1]], normal);
            if (dotIsSmall(axisA, normal)) {
                frame.flags[free.index[0]] = kFixed;
                copyVec3(axisA, frame.axes[free.index[1]]);
            } else {
                setAllFlags(frame, kFixed);
            }
        } else if (free.count == 3) {
            // With all three free, the frame shrinks to a single free axis 0 along axisA.
            frame.flags[0] = kFree;
            frame.flags[1] = kFixed;
            frame.flags[2] = kFixed;
            copyVec3(axisA, frame.axes[0]);
        }
    } else if (code == 1) {
        // Code 1 removes one axis along axisA; what remains depends on how many axes are already
        // marked fixed.
        const AxisList fixed = axesWithFreedom(frame, false);
        if (fixed.count == 2) {
            setAllFlags(frame, kFixed);
        } else if (fixed.count == 1) {
            // With one fixed axis there are two free axes. The first free axis is marked fixed,
            // and the second becomes axisA × the fixed axis, which is perpendicular to both.
            const AxisList free = axesWithFreedom(frame, true);
            frame.flags[free.index[0]] = kFixed;
            util::crossVec3(axisA, frame.axes[fixed.index[0]], frame.axes[free.index[1]]);
        } else if (fixed.count == 0) {
            // With no fixed axis, axis 0 takes axisA and stays free, while axes 1 and 2 are marked
            // fixed.
            copyVec3(axisA, frame.axes[0]);
            frame.flags[1] = kFixed;
            frame.flags[2] = kFixed;
        }
    } else if (code == 3) {
        setAllFlags(frame, kFixed);
    }
}

// Phase 2: no free axis lies along axisA.
void intersectAcrossAxes(DofFrame &frame, int32_t code, const double axisA[3]) {
    // Axes marked fixed earlier in this loop are skipped when the loop reaches them.
    bool perpendicularMet = false;
    bool obliqueMet = false;
    for (int s = 0; s < 3; ++s) {
        if (!frame.isFree(s))
            continue;
        // For a perpendicular axis, code 0 ends the whole intersection unchanged, and codes -1 and
        // -2 mark fixed every free axis perpendicular to axisA. Any other code except 3 changes
        // nothing here.
        if (dotIsSmall(axisA, frame.axes[s])) {
            perpendicularMet = true;
            if (code == 3) {
                setAllFlags(frame, kFixed);
            } else if (code == 0) {
                return;
            } else if (removesOneOrTwoAxesAbout(code)) {
                for (int k = 0; k < 3; ++k)
                    if (frame.isFree(k) && dotIsSmall(axisA, frame.axes[k]))
                        frame.flags[k] = kFixed;
            }
        } else if (!crossIsSmall(axisA, frame.axes[s]) && !obliqueMet) {
            // Only the first oblique free axis is handled, and only when no perpendicular axis
            // came before it in index order.
            obliqueMet = true;
            if (code == 0)
                return;
            if (!perpendicularMet)
                intersectObliqueAxis(frame, s, code, axisA);
        }
    }
}

} // namespace

DofFrame::DofFrame() : flags{0, 0, 0} { setCoordinateAxes(axes); }

// nth counts down only on free axes, because isFree short-circuits the decrement. E.g. free axes 0
// and 2 with nth 1: nth drops to 0 at axis 0, axis 1 is skipped, and axis 2 is returned.
int DofFrame::freeAxis(int nth) const {
    for (int i = 0; i < 3; ++i)
        if (isFree(i) && nth-- == 0)
            return i;
    return -1;
}

AxisLocations::AxisLocations() : located{false, false, false}, anchorRecorded{false, false, false} {
    setCoordinateAxes(anchors);
}

// Code 0 grants all three coordinate axes. Otherwise axis 0 is a, axis 1 is b when useB is set and
// |code| is 1 (else a vector perpendicular to a), and axis 2 is their cross product.
DofFrame makeDofFrame(int32_t code, const double a[3], const double b[3], bool useB) {
    DofFrame frame;
    if (code == 0) {
        setAllFlags(frame, kFree);
        return frame;
    }
    double secondary[3];
    if (useB && std::abs(code) == 1)
        copyVec3(b, secondary);
    else
        util::perpendicularVec3(a, secondary, s_angularTolerance);
    copyVec3(a, frame.axes[0]);
    copyVec3(secondary, frame.axes[1]);
    util::crossVec3(a, secondary, frame.axes[2]);
    // Positive codes mark the first `code` axes fixed: code 1 marks a, code 2 marks a and the
    // secondary axis. Negative codes free the first 3-|code| axes: code -1 frees a and the
    // secondary axis, code -2 frees only a.
    if (code >= 1 && code <= 3) {
        for (int i = 0; i < 3; ++i)
            frame.flags[i] = (i < code) ? kFixed : kFree;
    } else if (code == -1 || code == -2) {
        const int freeCount = 3 - std::abs(code);
        for (int i = 0; i < 3; ++i)
            frame.flags[i] = (i < freeCount) ? kFree : kFixed;
    } else {
        // Not an axis code: grant nothing.
        setAllFlags(frame, kFixed);
    }
    return frame;
}

int countFreeAxes(const int32_t flags[3]) {
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (flags[i] != kFixed)
            ++count;
    return count;
}

void alignRotationAxes(AxisLocations &locations, const DofFrame &translation,
                       const DofFrame &rotation, const double point[3]) {
    // located is rebuilt on every call, while anchors and anchorRecorded carry over between calls.
    for (int i = 0; i < 3; ++i)
        locations.located[i] = false;
    const int freeTranslations = countFreeAxes(translation.flags);
    // No free rotation, or translation free in every direction, ties no axis to a line.
    if (countFreeAxes(rotation.flags) == 0 || freeTranslations == 3)
        return;
    if (freeTranslations == 2) {
        double normal[3];
        util::crossVec3(translation.axes[translation.freeAxis(0)],
                        translation.axes[translation.freeAxis(1)], normal);
        for (int i = 0; i < 3; ++i) {
            if (!rotation.isFree(i))
                continue;
            // In this branch the anchor is overwritten even when one was recorded before, unlike
            // the branch below.
            copyVec3(point, locations.anchors[i]);
            locations.anchorRecorded[i] = true;
            // A rotation about the normal of the plane of free translation
            // needs no location.
            locations.located[i] = !isParallel(rotation.axes[i], normal);
        }
        return;
    }
    // At most one free translation: every rotation axis is tied to a line.
    // An axis that never had an anchor takes this constraint's location, so
    // that a later rotation about the same line is still recognised.
    for (int i = 0; i < 3; ++i) {
        // All three axes are marked located, including those marked fixed.
        locations.located[i] = true;
        if (!locations.anchorRecorded[i]) {
            copyVec3(point, locations.anchors[i]);
            locations.anchorRecorded[i] = true;
        }
    }
}

DofFrame intersectDofFrames(const DofFrame &rotation, const DofFrame &translation,
                            AxisLocations &locations, const double axisA[3],
                            const double axisB[3], int32_t rotationCode,
                            int32_t translationCode, const double locA[3], DofPass pass) {
    // Only the chosen frame is read and narrowed; both codes still reach intersectAlongAxis for
    // the location test.
    const bool rotationPass = pass == DofPass::Rotation;
    DofFrame frame = rotationPass ? rotation : translation;
    const int32_t code = rotationPass ? rotationCode : translationCode;
    // Phase 1 runs for the first free axis, in index order, that is parallel to axisA; if none is
    // parallel, phase 2 runs.
    for (int i = 0; i < 3; ++i) {
        if (frame.isFree(i) && crossIsSmall(axisA, frame.axes[i])) {
            intersectAlongAxis(frame, i, code, locations, axisA, axisB, rotationCode,
                               translationCode, locA, pass);
            return frame;
        }
    }
    intersectAcrossAxes(frame, code, axisA);
    return frame;
}

namespace {

// Entity H is the one of the greater geometry kind (entity 2 on a tie).
int higherEntity(const DofConstraint &constraint) {
    // E.g. geometry types {2,2} give 1, and {3,1} give 0.
    return constraint.geometryType[0] > constraint.geometryType[1] ? 0 : 1;
}

DofFrame applyRotationPassThrice(DofFrame rotation, const DofFrame &translation,
                                 AxisLocations &locations, const double axisA[3],
                                 const double axisB[3], int32_t rotationCode,
                                 int32_t translationCode, const double locA[3]) {
    // Each call works on the frame and locations the previous call left. One call handles only one
    // parallel axis or one oblique axis, so repeating lets the constraint narrow axes that an
    // earlier call changed.
    for (int pass = 0; pass < 3; ++pass)
        rotation = intersectDofFrames(rotation, translation, locations, axisA, axisB,
                                      rotationCode, translationCode, locA, DofPass::Rotation);
    return rotation;
}

void addConstraint(GroupDof &dof, AxisLocations &locations, const DofConstraint &constraint) {
    // Entity H supplies the primary axis and the location, and entity L the secondary axis.
    const int h = higherEntity(constraint);
    const int l = 1 - h;
    const double *axisH = constraint.axis[h];
    const double *axisL = constraint.axis[l];
    const double *locH = constraint.location[h];
    const int32_t t = constraint.translationCode;
    const int32_t r = constraint.rotationCode;
    if (std::abs(r) == 1) {
        // The constraint may act about either entity's axis; keep the reading
        // that leaves more rotation free.
        const DofFrame trialA = applyRotationPassThrice(dof.rotation, dof.translation, locations,
                                                        axisH, axisL, r, t, locH);
        // The swapped reading uses L's axis and location and negates the translation code; on a
        // tie, trialA is kept. Both trials update the same locations, trialB after trialA.
        const DofFrame trialB = applyRotationPassThrice(dof.rotation, dof.translation, locations,
                                                        axisL, axisH, r, -t,
                                                        constraint.location[l]);
        dof.rotation =
            countFreeAxes(trialB.flags) > countFreeAxes(trialA.flags) ? trialB : trialA;
    } else {
        dof.rotation = intersectDofFrames(dof.rotation, dof.translation, locations, axisH, axisL,
                                          r, t, locH, DofPass::Rotation);
    }
    // The translation pass runs after the rotation frame is settled. Locations are then recomputed
    // from both new frames at H's location.
    dof.translation = intersectDofFrames(dof.rotation, dof.translation, locations, axisH, axisL,
                                         r, t, locH, DofPass::Translation);
    alignRotationAxes(locations, dof.translation, dof.rotation, locH);
}

} // namespace

GroupDof computeGroupDof(const std::vector<DofConstraint> &constraints) {
    GroupDof dof;
    AxisLocations locations;
    // front() requires a non-empty list. Each later constraint then narrows the frames in list
    // order.
    const DofConstraint &first = constraints.front();
    const int h = higherEntity(first);
    const double *axisH = first.axis[h];
    const double *axisL = first.axis[1 - h];
    const bool oneAxis = std::abs(first.rotationCode) == 1;
    // For one-axis rotation codes, the axes are taken H first, as in addConstraint; otherwise they
    // are taken in stored order.
    dof.rotation = makeDofFrame(first.rotationCode, oneAxis ? axisH : first.axis[0],
                                oneAxis ? axisL : first.axis[1], true);
    // useB is false, so the secondary translation axis is a vector perpendicular to axisH, not
    // axisL.
    dof.translation = makeDofFrame(first.translationCode, axisH, axisL, false);
    alignRotationAxes(locations, dof.translation, dof.rotation, first.location[h]);
    for (std::size_t k = 1; k < constraints.size(); ++k)
        addConstraint(dof, locations, constraints[k]);
    return dof;
}

// Accepted cases: no free rotation; one rotation with zero or three translations; one rotation
// with one translation along it; one rotation with two translations in the plane perpendicular to
// it; three rotations with zero or three translations.
std::string checkAxisConfiguration(const DofFrame &rotation, const DofFrame &translation) {
    const int rotations = countFreeAxes(rotation.flags);
    const int translations = countFreeAxes(translation.flags);
    if (rotations == 1 && translations == 1) {
        if (isParallel(rotation.axes[rotation.freeAxis(0)],
                       translation.axes[translation.freeAxis(0)]))
            return std::string();
        return "Non-collinear prismatic and revolute axes in a cylindrical joint are not "
               "supported.";
    }
    if (rotations == 1 && translations == 2) {
        double normal[3];
        util::crossVec3(translation.axes[translation.freeAxis(0)],
                        translation.axes[translation.freeAxis(1)], normal);
        double misfit[3];
        util::crossVec3(rotation.axes[rotation.freeAxis(0)], normal, misfit);
        // The rotation axis must be parallel to the normal of the plane spanned by the two free
        // translations.
        if (util::normVec3(misfit) <= s_angularTolerance)
            return std::string();
        return "The two prismatic axes are not lying in the plane perpendicular to the revolute "
               "axis in a planar joint. This axis configuration is not supported.";
    }
    // Two free rotations are rejected whatever the translations are.
    if (rotations == 2)
        return "Two sequential revolute joints are not supported.";
    if (rotations == 3 && translations == 1)
        return "Serial combination(s) of a prismatic and a spherical joint are not supported.";
    if (rotations == 3 && translations == 2)
        return "Serial combination(s) of prismatic and spherical joints are not supported.";
    return std::string();
}

} // namespace modelcore
