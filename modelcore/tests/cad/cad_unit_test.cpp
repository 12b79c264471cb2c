#include <gtest/gtest.h>

#include "modelcore/cad_unit.hpp"

using modelcore::CadUnit;

namespace {

struct DerivationCase {
    int mass;
    int length;
    int inertia;
    double factor;
    int area;
    int volume;
};

// The derived units and the exact published factors for each mass family.
TEST(CadUnit, DerivesUnitsAndFactorsFromTable) {
    const DerivationCase cases[] = {
        {0, 0, 1, 1, 0, 0},                      // kg, m
        {0, 7, 1, 0.83612736, 7, 7},             // kg, yd
        {0, 6, 1, 2589988.11, 6, 6},             // kg, mi (published, not exact square)
        {0, 4, 1, 6.4516e-4, 4, 4},              // kg, in
        {1, 0, 0, 10000, 0, 0},                  // g, m
        {1, 6, 0, 2.58998811e10, 6, 6},          // g, mi
        {1, 5, 0, 929.0304, 5, 5},               // g, ft
        {2, 1, 0, 0.001, 1, 1},                  // mg, cm
        {2, 0, 0, 0.001 * 10000, 0, 0},          // mg, m
        {3, 4, 4, 1, 4, 4},                      // lbm, in -> lbm*in^2
        {4, 4, 4, 0.0625, 4, 4},                 // oz, in
        {5, 4, 2, 1, 4, 4},                      // slug, in -> slug*in^2
        {4, 0, 5, 0.0625 * 10.7639104, 0, 0},    // oz, m
        {3, 2, 5, 1.07639104e-05, 2, 2},         // lbm, mm
        {5, 7, 3, 9, 7, 7},                      // slug, yd
        {3, 3, 5, 10763910.4, 3, 3},             // lbm, km
        {6, 0, -1, 1, 0, 0},                     // unknown mass
        {-1, 0, -1, 1, 0, 0},                    // no mass unit
        {1, 8, 0, 1, -1, -1},                    // g, unknown length
        {2, 8, 0, 0.001, -1, -1},                // mg, unknown length
        {4, -1, 5, 0.0625, -1, -1},              // oz, no length unit
    };
    for (const auto &c : cases) {
        CadUnit unit(static_cast<TavitMassUnit>(c.mass), static_cast<TavitLengthUnit>(c.length));
        SCOPED_TRACE(testing::Message() << "mass " << c.mass << ", length " << c.length);
        EXPECT_EQ(unit.getMassUnit(), c.mass);
        EXPECT_EQ(unit.getLengthUnit(), c.length);
        EXPECT_EQ(unit.getInertiaUnit(), c.inertia);
        EXPECT_EQ(unit.getInertiaConvFactor(), c.factor);
        EXPECT_EQ(unit.getSAreaUnit(), c.area);
        EXPECT_EQ(unit.getVolUnit(), c.volume);
    }
}

// Every length row of the published factor table, for every mass unit: the
// factors are the decimal constants themselves, so they must match exactly.
TEST(CadUnit, EveryMassAndLengthUnitGivesThePublishedFactor) {
    const struct {
        int length;
        double kg, g, pound; // towards kg*m^2, g*cm^2, lbm*ft^2 (lbm*in^2 for "in")
    } rows[] = {
        {0, 1, 10000, 10.7639104},
        {1, 1e-4, 1, 0.00107639104},
        {2, 1e-6, 0.01, 1.07639104e-05},
        {3, 1e6, 1e10, 10763910.4},
        {4, 6.4516e-4, 6.4516, 1},
        {5, 0.09290304, 929.0304, 1},
        {6, 2589988.11, 2.58998811e10, 27878400},
        {7, 0.83612736, 8361.2736, 9},
        {8, 1, 1, 1}, // a length unit outside the table
    };
    for (const auto &row : rows) {
        const bool inches = row.length == 4;
        const struct {
            int mass;
            int inertia;
            double factor;
        } families[] = {
            {0, 1, row.kg},
            {1, 0, row.g},
            {2, 0, 0.001 * row.g},
            {3, inches ? 4 : 5, row.pound},
            {4, inches ? 4 : 5, 0.0625 * row.pound},
            {5, inches ? 2 : 3, row.pound},
        };
        for (const auto &family : families) {
            SCOPED_TRACE(testing::Message() << "mass " << family.mass << ", length " << row.length);
            const CadUnit unit(static_cast<TavitMassUnit>(family.mass),
                               static_cast<TavitLengthUnit>(row.length));
            EXPECT_EQ(unit.getInertiaUnit(), family.inertia);
            EXPECT_EQ(unit.getInertiaConvFactor(), family.factor);
            EXPECT_EQ(unit.getSAreaUnit(), row.length < 8 ? row.length : -1);
            EXPECT_EQ(unit.getVolUnit(), row.length < 8 ? row.length : -1);
        }
    }
}

TEST(CadUnit, SetDerivesAgainAndCopiesCarryEverything) {
    CadUnit unit(TAVIT_MASS_G, TAVIT_LENGTH_IN);
    unit.set(TAVIT_MASS_KG, TAVIT_LENGTH_YD);
    EXPECT_EQ(unit.getInertiaUnit(), TAVIT_INERTIA_KG_M2);
    EXPECT_EQ(unit.getInertiaConvFactor(), 0.83612736);
    // An unknown mass unit resets the factor rather than keeping the last one.
    unit.set(static_cast<TavitMassUnit>(9), TAVIT_LENGTH_YD);
    EXPECT_EQ(unit.getInertiaUnit(), TAVIT_INERTIA_NONE);
    EXPECT_EQ(unit.getInertiaConvFactor(), 1.0);
    EXPECT_EQ(unit.getVolUnit(), TAVIT_VOL_YD3);

    CadUnit copy = unit;
    copy.set(TAVIT_MASS_SLUG, TAVIT_LENGTH_IN);
    EXPECT_EQ(unit.getMassUnit(), 9);
    CadUnit assigned(TAVIT_MASS_KG, TAVIT_LENGTH_M);
    assigned = copy;
    EXPECT_EQ(assigned.getInertiaUnit(), TAVIT_INERTIA_SLUG_IN2);
    EXPECT_EQ(assigned.getSAreaUnit(), TAVIT_SAREA_IN2);
}

// No other test here touches the default unit, so it still shows its load state.
TEST(CadUnit, DefaultUnitIsKilogramMetreAndKeepsTheLastSet) {
    CadUnit &defaultUnit = modelcore::s_getDefaultCadUnit();
    EXPECT_EQ(defaultUnit.getMassUnit(), TAVIT_MASS_KG);
    EXPECT_EQ(defaultUnit.getLengthUnit(), TAVIT_LENGTH_M);
    EXPECT_EQ(defaultUnit.getInertiaUnit(), TAVIT_INERTIA_KG_M2);
    EXPECT_EQ(defaultUnit.getSAreaUnit(), TAVIT_SAREA_M2);
    EXPECT_EQ(defaultUnit.getVolUnit(), TAVIT_VOL_M3);
    EXPECT_EQ(defaultUnit.getInertiaConvFactor(), 1.0);

    defaultUnit.set(TAVIT_MASS_LBM, TAVIT_LENGTH_MM);
    EXPECT_EQ(&modelcore::s_getDefaultCadUnit(), &defaultUnit);
    EXPECT_EQ(modelcore::s_getDefaultCadUnit().getInertiaUnit(), TAVIT_INERTIA_LBM_FT2);
    defaultUnit.set(TAVIT_MASS_KG, TAVIT_LENGTH_M);
}

} // namespace
