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

/// Holds the process-wide conversion lock while it lives. The tolerances
/// above and the default CAD unit are one set for the process, so every
/// conversion holds this lock and conversions on several threads run one
/// after the other instead of publishing over each other. Code that changes
/// the default unit, or must keep a conversion together with what surrounds
/// it, holds it too. A thread that holds it may take it again.
class MODELCORE_API ConversionLock {
public:
    /// Waits until no other thread holds the lock.
    ConversionLock();
    ~ConversionLock();

    ConversionLock(const ConversionLock &) = delete;
    ConversionLock &operator=(const ConversionLock &) = delete;
};

} // namespace modelcore
