#pragma once

#include "modelcore/export.hpp"

namespace modelcore {

/// Placement of a child frame in its parent: p_parent = R p_child * scale + t.
/// The rotation is stored column by column (row r, column c at r + 3c).
class MODELCORE_API Transform {
public:
    /// Identity rotation, zero translation, scale 1.
    Transform();
    Transform(const double rotation[9], const double translation[3], double scale);
    virtual ~Transform();

    /// The nine rotation values, column by column.
    const double *getRotation() const { return rotation; }
    /// The three translation values.
    const double *getTrans() const { return translation; }
    /// The uniform scale factor.
    double getScale() const { return scale; }

protected:
    double rotation[9];
    double translation[3];
    double scale;
};

} // namespace modelcore
