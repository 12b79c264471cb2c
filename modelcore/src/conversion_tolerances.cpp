/*
 * Default linear, angular and relative tolerances, kept as modifiable globals.
 */
#include "modelcore/conversion_tolerances.hpp"

namespace modelcore {

double s_linearTolerance = 1e-5;
double s_angularTolerance = 1e-5;
double s_relativeTolerance = 1e-12;

} // namespace modelcore
