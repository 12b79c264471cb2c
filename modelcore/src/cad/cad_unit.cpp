#include "modelcore/cad_unit.hpp"

namespace modelcore {
namespace {

/// Length factor of (length unit)^2 towards one family of inertia units.
struct LengthFactorRow {
    TavitLengthUnit length;
    double toKgM2;    // for "kg"
    double toGCm2;    // for "g" (and "mg" times 0.001)
    double toPoundFt2; // for "lbm" and "slug" (and "oz" times 0.0625); 1 for "in"
};

// The decimal constants as published, not recomputed from unit definitions.
const LengthFactorRow kLengthFactors[] = {
    {TAVIT_LENGTH_M, 1, 10000, 10.7639104},
    {TAVIT_LENGTH_CM, 1e-4, 1, 0.00107639104},
    {TAVIT_LENGTH_MM, 1e-6, 0.01, 1.07639104e-05},
    {TAVIT_LENGTH_KM, 1e6, 1e10, 10763910.4},
    {TAVIT_LENGTH_IN, 6.4516e-4, 6.4516, 1},
    {TAVIT_LENGTH_FT, 0.09290304, 929.0304, 1},
    {TAVIT_LENGTH_MI, 2589988.11, 2.58998811e10, 27878400},
    {TAVIT_LENGTH_YD, 0.83612736, 8361.2736, 9},
};

const LengthFactorRow *findLengthRow(TavitLengthUnit length) {
    for (const auto &row : kLengthFactors)
        if (row.length == length)
            return &row;
    return nullptr;
}

bool isKnownLength(TavitLengthUnit length) { return findLengthRow(length) != nullptr; }

} // namespace

CadUnit::CadUnit(TavitMassUnit massUnit_, TavitLengthUnit lengthUnit_)
    : massUnit(massUnit_), lengthUnit(lengthUnit_), inertiaUnit(TAVIT_INERTIA_NONE),
      sAreaUnit(TAVIT_SAREA_NONE), volUnit(TAVIT_VOL_NONE), inertiaConvFactor(1.0) {
    assignDerivedUnits();
}

CadUnit::~CadUnit() = default;

void CadUnit::set(TavitMassUnit massUnit_, TavitLengthUnit lengthUnit_) {
    massUnit = massUnit_;
    lengthUnit = lengthUnit_;
    assignDerivedUnits();
}

void CadUnit::assignDerivedUnits() {
    assignInertiaUnit();
    assignSAreaUnit();
    assignVolUnit();
}

void CadUnit::assignInertiaUnit() {
    inertiaConvFactor = 1.0;
    const LengthFactorRow *row = findLengthRow(lengthUnit);
    const bool inches = lengthUnit == TAVIT_LENGTH_IN;
    switch (massUnit) {
    case TAVIT_MASS_KG:
        inertiaUnit = TAVIT_INERTIA_KG_M2;
        inertiaConvFactor = row ? row->toKgM2 : 1.0;
        break;
    case TAVIT_MASS_G:
    case TAVIT_MASS_MG:
        inertiaUnit = TAVIT_INERTIA_G_CM2;
        inertiaConvFactor = row ? row->toGCm2 : 1.0;
        if (massUnit == TAVIT_MASS_MG)
            inertiaConvFactor *= 0.001;
        break;
    case TAVIT_MASS_LBM:
    case TAVIT_MASS_OZ:
        inertiaUnit = inches ? TAVIT_INERTIA_LBM_IN2 : TAVIT_INERTIA_LBM_FT2;
        inertiaConvFactor = row ? row->toPoundFt2 : 1.0;
        if (massUnit == TAVIT_MASS_OZ)
            inertiaConvFactor *= 0.0625; // an ounce is a sixteenth of a pound-mass
        break;
    case TAVIT_MASS_SLUG:
        inertiaUnit = inches ? TAVIT_INERTIA_SLUG_IN2 : TAVIT_INERTIA_SLUG_FT2;
        inertiaConvFactor = row ? row->toPoundFt2 : 1.0;
        break;
    default:
        inertiaUnit = TAVIT_INERTIA_NONE;
        break;
    }
}

void CadUnit::assignSAreaUnit() {
    // Surface-area units carry the length unit's number.
    sAreaUnit = isKnownLength(lengthUnit) ? static_cast<TavitSAreaUnit>(lengthUnit)
                                          : TAVIT_SAREA_NONE;
}

void CadUnit::assignVolUnit() {
    volUnit = isKnownLength(lengthUnit) ? static_cast<TavitVolUnit>(lengthUnit) : TAVIT_VOL_NONE;
}

CadUnit &s_getDefaultCadUnit() {
    static CadUnit defaultUnit(TAVIT_MASS_KG, TAVIT_LENGTH_M);
    return defaultUnit;
}

namespace {
// The default unit exists, derived, from load on.
[[maybe_unused]] const CadUnit &kDefaultUnitAtLoad = s_getDefaultCadUnit();
} // namespace

} // namespace modelcore
