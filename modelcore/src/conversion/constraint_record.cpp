/*
 * Maps a constraint's kind and its two geometry kinds to a pair of codes, one for translation and
 * one for rotation. The rigid kind is answered outright, and values outside the tables get the
 * not-supported code. Every other triple reads one cell from each of two flat tables that share
 * one layout, so both codes of a constraint come from the same index.
 */
#include "conversion/constraint_record.hpp"

namespace modelcore {

namespace {

const int kKindCount = 8;
const int kGeometryCount = 6;
// 8 kinds by 6 by 6 geometries gives 288 cells in each table.
const int kCellCount = kKindCount * kGeometryCount * kGeometryCount;

// Cell index = kind * 36 + geometry1 * 6 + geometry2; one row per geometry1,
// one column per geometry2. The grids are not symmetric in the two
// geometries and are looked up exactly as stored.
const int32_t kTranslationCodes[kCellCount] = {
    // kind 0
     3, -2,  1, -2,  9,  9,
    -2, -2,  1, -2,  9,  9,
     1,  1,  1,  9,  9,  1,
    -2, -2,  9, -2, -2, -2,
     9,  9,  9, -2, -2,  3,
     9,  9,  1, -2,  3,  3,
    // kind 1
     9,  9,  9, -2, -2,  9,
     9,  9,  9, -2, -2, -2,
     9,  9,  2,  9,  9,  9,
    -2, -2,  9, -2, -2, -2,
    -2, -2,  9, -2, -2, -2,
     9, -2,  9, -2, -2, -2,
    // kind 2
     9,  9,  9,  9,  9,  9,
     9,  0,  0,  9,  9,  9,
     9,  0,  0,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
    // kind 3
     9,  9,  9,  9,  9,  9,
     9,  0,  0,  9,  9,  9,
     9,  0,  0,  9,  9,  9,
     9,  9,  9,  0,  9,  9,
     9,  9,  9,  9,  0,  9,
     9,  9,  9,  9,  9,  9,
    // kind 4
     9,  9,  9,  9,  9,  9,
     9,  9,  9, -1,  9,  9,
     9,  9,  9, -2,  9,  9,
     9, -1, -2, -2,  9,  9,
     9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
    // kind 5
     0,  0,  1,  9,  9,  9,
     0, 11,  1,  9,  9,  9,
     1,  1,  1,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
    // kind 6
     9,  9,  9,  9,  9,  9,
     9,  0,  9,  9,  9,  9,
     9,  9,  0,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
    // kind 7 (never consulted: a rigid constraint is decided before lookup)
     0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,
};

// Laid out cell for cell like the translation table, so the index that reads a constraint's
// translation code here reads its rotation code.
const int32_t kRotationCodes[kCellCount] = {
    // kind 0
     0, 11, 11, 11,  9,  9,
    11, -2, -1, 11,  9,  9,
    11, -1, -2,  9,  9, -2,
    11, 11,  9, -2, -2, -2,
     9,  9,  9, -2, -2, -2,
     9,  9, -2, -2, -2, -2,
    // kind 1
     9,  9,  9, 11, 11,  9,
     9,  9,  9, -2, -2, -2,
     9,  9,  2,  9,  9,  9,
     0, -2,  9, -2, -2, -2,
     0, -2,  9, -2, -2, -2,
     9, -2,  9, -2, -2, -2,
    // kind 2
     9,  9,  9,  9,  9,  9,
     9, -1,  2,  9,  9,  9,
     9, -2, -1,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
    // kind 3
     9,  9,  9,  9,  9,  9,
     9, -2, -1,  9,  9,  9,
     9, -1, -2,  9,  9,  9,
     9,  9,  9, -2,  9,  9,
     9,  9,  9,  9, -2,  9,
     9,  9,  9,  9,  9,  9,
    // kind 4
     9,  9,  9,  9,  9,  9,
     9,  9,  9, 11,  9,  9,
     9,  9,  9, 11,  9,  9,
     9, 11, 11, 11,  9,  9,
     9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
    // kind 5
     6, 11,  0,  9,  9,  9,
    11, 11, -1,  9,  9,  9,
     0, -1, -2,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
    // kind 6
     9,  9,  9,  9,  9,  9,
     9,  1,  9,  9,  9,  9,
     9,  9, -2,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,
    // kind 7 (never consulted)
     0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,
};

// The one kind whose codes are set in code rather than read from the tables.
const int32_t kRigidKind = 7;

} // namespace

ConstraintCodes classifyConstraint(int32_t kind, int32_t geometry1, int32_t geometry2) {
    // This is checked before the range test, so a rigid constraint gets {3, 3} whatever its
    // geometries are, even out-of-range ones, and the kind 7 rows are never read.
    if (kind == kRigidKind)
        return ConstraintCodes{3, 3};
    // Any negative or too large value would index outside the 288 cells. Such a triple keeps
    // translation 0 and gets the not-supported rotation code.
    if (kind < 0 || kind >= kKindCount || geometry1 < 0 || geometry1 >= kGeometryCount ||
        geometry2 < 0 || geometry2 >= kGeometryCount)
        return ConstraintCodes{0, constraint_code::kNotSupported};
    // Example: kind 2, geometry1 1, geometry2 2 gives 2 * 36 + 1 * 6 + 2 = 80. That is the third
    // column of the second row of the kind 2 block, so the codes are {0, 2}.
    const int index = kind * kGeometryCount * kGeometryCount + geometry1 * kGeometryCount + geometry2;
    return ConstraintCodes{kTranslationCodes[index], kRotationCodes[index]};
}

} // namespace modelcore
