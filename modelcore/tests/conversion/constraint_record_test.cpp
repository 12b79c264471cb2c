/*
 * Checks classifyConstraint against grids written out by hand. For kinds 0 to 6 and both geometry
 * indices 0 to 5, each result is formatted as "translation/rotation" and compared with the
 * matching token of a grid row. Further cases pin down the rest. Kind 7 gives 3/3 whatever the
 * geometry indices. Out-of-range inputs give 0/11. Cells with g1 and g2 swapped may differ. A last
 * sweep checks that a rotation code passing isAxisCode is always paired with a translation code
 * that passes it too.
 */
#include "conversion/constraint_record.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using modelcore::ConstraintCodes;
using modelcore::classifyConstraint;

namespace {

// The classification grids written out independently of the library's tables,
// one row per first geometry kind, one "translation/rotation" cell per second
// geometry kind. Cell index = kind * 36 + g1 * 6 + g2.
const char *const kExpectedGrids[7][6] = {
    {"3/0 -2/11 1/11 -2/11 9/9 9/9", "-2/11 -2/-2 1/-1 -2/11 9/9 9/9",
     "1/11 1/-1 1/-2 9/9 9/9 1/-2", "-2/11 -2/11 9/9 -2/-2 -2/-2 -2/-2",
     "9/9 9/9 9/9 -2/-2 -2/-2 3/-2", "9/9 9/9 1/-2 -2/-2 3/-2 3/-2"},
    {"9/9 9/9 9/9 -2/11 -2/11 9/9", "9/9 9/9 9/9 -2/-2 -2/-2 -2/-2",
     "9/9 9/9 2/2 9/9 9/9 9/9", "-2/0 -2/-2 9/9 -2/-2 -2/-2 -2/-2",
     "-2/0 -2/-2 9/9 -2/-2 -2/-2 -2/-2", "9/9 -2/-2 9/9 -2/-2 -2/-2 -2/-2"},
    {"9/9 9/9 9/9 9/9 9/9 9/9", "9/9 0/-1 0/2 9/9 9/9 9/9", "9/9 0/-2 0/-1 9/9 9/9 9/9",
     "9/9 9/9 9/9 9/9 9/9 9/9", "9/9 9/9 9/9 9/9 9/9 9/9", "9/9 9/9 9/9 9/9 9/9 9/9"},
    {"9/9 9/9 9/9 9/9 9/9 9/9", "9/9 0/-2 0/-1 9/9 9/9 9/9", "9/9 0/-1 0/-2 9/9 9/9 9/9",
     "9/9 9/9 9/9 0/-2 9/9 9/9", "9/9 9/9 9/9 9/9 0/-2 9/9", "9/9 9/9 9/9 9/9 9/9 9/9"},
    {"9/9 9/9 9/9 9/9 9/9 9/9", "9/9 9/9 9/9 -1/11 9/9 9/9", "9/9 9/9 9/9 -2/11 9/9 9/9",
     "9/9 -1/11 -2/11 -2/11 9/9 9/9", "9/9 9/9 9/9 9/9 9/9 9/9", "9/9 9/9 9/9 9/9 9/9 9/9"},
    {"0/6 0/11 1/0 9/9 9/9 9/9", "0/11 11/11 1/-1 9/9 9/9 9/9", "1/0 1/-1 1/-2 9/9 9/9 9/9",
     "9/9 9/9 9/9 9/9 9/9 9/9", "9/9 9/9 9/9 9/9 9/9 9/9", "9/9 9/9 9/9 9/9 9/9 9/9"},
    {"9/9 9/9 9/9 9/9 9/9 9/9", "9/9 0/1 9/9 9/9 9/9 9/9", "9/9 9/9 0/-2 9/9 9/9 9/9",
     "9/9 9/9 9/9 9/9 9/9 9/9", "9/9 9/9 9/9 9/9 9/9 9/9", "9/9 9/9 9/9 9/9 9/9 9/9"},
};

// Turns the codes into a grid token so the whole cell compares as one string, e.g. translation -2
// and rotation 11 give "-2/11".
std::string cellText(const ConstraintCodes &codes) {
    return std::to_string(codes.translationCode) + "/" + std::to_string(codes.rotationCode);
}

} // namespace

// Each row string holds six space-separated tokens, consumed by >> in g2 order. The failure
// message prints the flattened index, e.g. kind 1, g1 3, g2 0 gives 36 + 18 + 0 = 54, whose token
// is "-2/0".
TEST(ConstraintClassification, EveryTableCellMatchesItsGrid) {
    for (int kind = 0; kind < 7; ++kind) {
        for (int g1 = 0; g1 < 6; ++g1) {
            std::istringstream row(kExpectedGrids[kind][g1]);
            for (int g2 = 0; g2 < 6; ++g2) {
                std::string expected;
                // expected is declared fresh for every cell, so a row with fewer than six tokens
                // leaves it empty and the comparison fails instead of reusing an earlier token.
                row >> expected;
                EXPECT_EQ(expected, cellText(classifyConstraint(kind, g1, g2)))
                    << "index " << kind * 36 + g1 * 6 + g2;
            }
        }
    }
}

TEST(ConstraintClassification, RigidKindOutOfRangeAndAsymmetricCells) {
    struct Case {
        int kind, g1, g2;
        int translation, rotation;
    };
    // Out-of-range cases cover both negative values and values one past the end (kind 8, geometry
    // 6). Kind 7 is not range-checked, since it answers first. In the asymmetric block, for
    // example, kind 1 with (0,3) gives -2/11 while (3,0) gives -2/0, just as the grid rows store
    // them.
    const Case cases[] = {
        // A rigid constraint fixes everything, before any range check.
        {7, 9, -3, 3, 3},
        {7, 0, 0, 3, 3},
        {7, 5, 5, 3, 3},
        // Kinds or geometries out of range are not supported.
        {-1, 0, 0, 0, 11},
        {8, 0, 0, 0, 11},
        {0, -1, 0, 0, 11},
        {0, 0, -1, 0, 11},
        {0, 6, 0, 0, 11},
        {0, 0, 6, 0, 11},
        {0, -2, 2, 0, 11},
        {5, 2, -2, 0, 11},
        // Cells named as examples.
        {0, 0, 0, 3, 0},
        {5, 0, 0, 0, 6},
        {5, 1, 1, 11, 11},
        // The grids are looked up exactly as stored, not symmetrised.
        {1, 0, 3, -2, 11},
        {1, 3, 0, -2, 0},
        {2, 1, 2, 0, 2},
        {2, 2, 1, 0, -2},
        {0, 2, 5, 1, -2},
        {0, 5, 2, 1, -2},
        {0, 4, 5, 3, -2},
        {0, 5, 4, 3, -2},
        {1, 0, 4, -2, 11},
        {1, 4, 0, -2, 0},
    };
    // Each failure names kind, g1 and g2, so a wrong cell can be found in the grid directly.
    for (const Case &c : cases) {
        const ConstraintCodes codes = classifyConstraint(c.kind, c.g1, c.g2);
        EXPECT_EQ(c.translation, codes.translationCode) << c.kind << " " << c.g1 << " " << c.g2;
        EXPECT_EQ(c.rotation, codes.rotationCode) << c.kind << " " << c.g1 << " " << c.g2;
    }
}

// The loop runs kind up to 7 inclusive, so the rigid kind is swept as well as the gridded kinds.
// Only one direction is checked: a translation axis code with a non-axis rotation code passes.
TEST(ConstraintClassification, AxisRotationCodesAlwaysComeWithAxisTranslationCodes) {
    for (int kind = 0; kind < 8; ++kind)
        for (int g1 = 0; g1 < 6; ++g1)
            for (int g2 = 0; g2 < 6; ++g2) {
                const ConstraintCodes codes = classifyConstraint(kind, g1, g2);
                if (modelcore::constraint_code::isAxisCode(codes.rotationCode)) {
                    EXPECT_TRUE(modelcore::constraint_code::isAxisCode(codes.translationCode))
                        << kind << " " << g1 << " " << g2;
                }
            }
}
