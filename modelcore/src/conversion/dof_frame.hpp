#pragma once

// Degree-of-freedom frames: what a group of constraints leaves free between
// two part instances, as three rotation axes and three translation axes, each
// free or fixed. All vectors are in the frame of the top assembly.

#include "modelcore/export.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace modelcore {

/// Three axes, each free (flag 1) or fixed (flag -1).
struct MODELCORE_API DofFrame {
    /// Flags 0 and the coordinate axes; always overwritten before use.
    DofFrame();

    /// True when the rotation or translation about axis i is not removed.
    bool isFree(int i) const { return flags[i] != -1; }
    /// Index of the free axis that comes nth (from 0) in index order, or -1.
    int freeAxis(int nth) const;

    int32_t flags[3];
    double axes[3][3];
};

/// Where the free rotation axes lie: a located axis is tied to the line
/// through its anchor, so a rotation about a parallel but distinct line
/// cannot be granted as well.
struct MODELCORE_API AxisLocations {
    /// Nothing located; the anchors hold the columns of the identity matrix.
    AxisLocations();

    bool located[3];
    double anchors[3][3];
    /// Whether a constraint location was ever recorded as the anchor of the
    /// axis; until then the anchor is a mere start value.
    bool anchorRecorded[3];
};

/// Which frame one intersection narrows.
enum class DofPass { Rotation, Translation };

/// One classified constraint with its two entities in the top frame, entity
/// order as stored.
struct DofConstraint {
    int32_t translationCode;
    int32_t rotationCode;
    int32_t geometryType[2];
    double location[2][3];
    double axis[2][3];
};

/// The rotation and translation frames of a whole group.
struct GroupDof {
    DofFrame rotation;
    DofFrame translation;
};

/// The frame of one axis code with primary axis a and secondary axis b (b is
/// used only when useB is set and the code fixes or frees one axis).
MODELCORE_API DofFrame makeDofFrame(int32_t code, const double a[3], const double b[3], bool useB);

/// Number of flags that are not -1.
MODELCORE_API int countFreeAxes(const int32_t flags[3]);

/// Recomputes the location flags after the frames changed; records anchors
/// where a rotation axis gets tied to the given point.
MODELCORE_API void alignRotationAxes(AxisLocations &locations, const DofFrame &translation,
                       const DofFrame &rotation, const double point[3]);

/// The rotation frame (rotation pass) or the translation frame (translation
/// pass) narrowed by one more constraint; the rotation pass also updates the
/// axis locations.
MODELCORE_API DofFrame intersectDofFrames(const DofFrame &rotation, const DofFrame &translation,
                            AxisLocations &locations, const double axisA[3],
                            const double axisB[3], int32_t rotationCode,
                            int32_t translationCode, const double locA[3], DofPass pass);

/// The frames left by all constraints of a group, in order; every
/// constraint must carry axis codes. The list must not be empty.
MODELCORE_API GroupDof computeGroupDof(const std::vector<DofConstraint> &constraints);

/// Empty text when a serial chain of prismatic, revolute and spherical
/// primitives can express the frames, otherwise why it cannot.
MODELCORE_API std::string checkAxisConfiguration(const DofFrame &rotation, const DofFrame &translation);

} // namespace modelcore
