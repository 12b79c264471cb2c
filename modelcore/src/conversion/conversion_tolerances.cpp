#include "modelcore/conversion_tolerances.hpp"

namespace modelcore {

namespace {
const double kLinearToleranceOutside = 1e-5;
const double kAngularToleranceOutside = 1e-5;
const double kRelativeToleranceOutside = 1e-12;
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

} // namespace modelcore
