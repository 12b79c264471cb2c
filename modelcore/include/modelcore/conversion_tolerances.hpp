#pragma once

#include "modelcore/export.hpp"

namespace modelcore {

/// Process-wide tolerances of the conversion running now; outside a
/// conversion they hold 1e-5, 1e-5 and 1e-12.
MODELCORE_API extern double s_linearTolerance;
MODELCORE_API extern double s_angularTolerance;
MODELCORE_API extern double s_relativeTolerance;

/// Puts the three tolerances back to their values outside a conversion
/// (not to whatever they held before the conversion began).
MODELCORE_API void resetTolerances();

/// Publishes one converter's tolerances for the length of one conversion;
/// leaving the scope, also by an exception, resets them.
class MODELCORE_API ToleranceScope {
public:
    /// Makes the three values the process-wide ones.
    ToleranceScope(double linear, double angular, double relative);
    /// Runs resetTolerances.
    ~ToleranceScope();

    ToleranceScope(const ToleranceScope &) = delete;
    ToleranceScope &operator=(const ToleranceScope &) = delete;
};

} // namespace modelcore
