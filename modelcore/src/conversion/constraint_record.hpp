#pragma once

#include "modelcore/export.hpp"

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace modelcore {

class Constrain;

/// Codes of the classification tables. An axis code (-2 to 3) says which axes
/// of the constraint's own frame it fixes; a rotation code above 3 routes the
/// constraint's group to a massless connector or to a weld.
namespace constraint_code {
const int32_t kMasslessConnectorRR = 4;
const int32_t kMasslessConnectorRS = 5;
const int32_t kMasslessConnectorSS = 6;
const int32_t kUnsupportedCombination = 9;
const int32_t kNotSupported = 11;
const int32_t kOutOfRange = 12;
/// True for the codes -2 to 3 that name fixed and free axes.
inline bool isAxisCode(int32_t code) { return code >= -2 && code <= 3; }
} // namespace constraint_code

/// Translation and rotation codes of one constraint.
struct ConstraintCodes {
    int32_t translationCode;
    int32_t rotationCode;
};

/// One classified constraint, owned by its group.
struct ConstraintRecord {
    int32_t translationCode;
    int32_t rotationCode;
    boost::shared_ptr<Constrain const> constrain;
};

/// Codes of a constraint of the given kind between geometries of the given
/// kinds: a rigid constraint fixes everything, kinds out of range are not
/// supported, everything else is read from the two tables.
MODELCORE_API ConstraintCodes classifyConstraint(int32_t kind, int32_t geometry1, int32_t geometry2);

} // namespace modelcore
