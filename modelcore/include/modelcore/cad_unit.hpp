#pragma once

#include "modelcore/export.hpp"
#include "modelcore/tavit_types.hpp"

namespace modelcore {

/// The mass and length unit of CAD quantities, with the inertia, surface-area
/// and volume units the multibody model is written in, derived from them.
class MODELCORE_API CadUnit {
public:
    CadUnit(TavitMassUnit massUnit, TavitLengthUnit lengthUnit);
    virtual ~CadUnit();

    /// Replaces the two units and derives the others again.
    void set(TavitMassUnit massUnit, TavitLengthUnit lengthUnit);

    TavitMassUnit getMassUnit() const { return massUnit; }
    TavitLengthUnit getLengthUnit() const { return lengthUnit; }
    /// -1 when the mass unit is not one of the six.
    TavitInertiaUnit getInertiaUnit() const { return inertiaUnit; }
    /// -1 when the length unit is not one of the eight.
    TavitSAreaUnit getSAreaUnit() const { return sAreaUnit; }
    /// -1 when the length unit is not one of the eight.
    TavitVolUnit getVolUnit() const { return volUnit; }
    /// Converts (mass unit)*(length unit)^2 into the derived inertia unit.
    double getInertiaConvFactor() const { return inertiaConvFactor; }

private:
    void assignDerivedUnits();
    void assignInertiaUnit();
    void assignSAreaUnit();
    void assignVolUnit();

    TavitMassUnit massUnit;
    TavitLengthUnit lengthUnit;
    TavitInertiaUnit inertiaUnit;
    TavitSAreaUnit sAreaUnit;
    TavitVolUnit volUnit;
    double inertiaConvFactor;
};

/// The process-wide unit all CAD quantities are read in (kg and m at load).
/// Conversions read it under ConversionLock (conversion_tolerances.hpp);
/// change it under that lock too when other threads may be converting.
MODELCORE_API CadUnit &s_getDefaultCadUnit();

} // namespace modelcore
