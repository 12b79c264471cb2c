#include "modelcore/conversion_tolerances.hpp"

#include <mutex>

namespace modelcore {

namespace {
const double kLinearToleranceOutside = 1e-5;
const double kAngularToleranceOutside = 1e-5;
const double kRelativeToleranceOutside = 1e-12;

/// Recursive, so that a caller holding the lock around a write may run the
/// conversion inside it, which takes the lock again.
std::recursive_mutex &conversionMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}
} // namespace

double s_linearTolerance = kLinearToleranceOutside;
double s_angularTolerance = kAngularToleranceOutside;
double s_relativeTolerance = kRelativeToleranceOutside;

void resetTolerances()
{
    s_linearTolerance = kLinearToleranceOutside;
    s_angularTolerance = kAngularToleranceOutside;
    s_relativeTolerance = kRelativeToleranceOutside;
}

ToleranceScope::ToleranceScope(double linear, double angular, double relative)
{
    s_linearTolerance = linear;
    s_angularTolerance = angular;
    s_relativeTolerance = relative;
}

ToleranceScope::~ToleranceScope()
{
    resetTolerances();
}

ConversionLock::ConversionLock()
{
    conversionMutex().lock();
}

ConversionLock::~ConversionLock()
{
    conversionMutex().unlock();
}

} // namespace modelcore
