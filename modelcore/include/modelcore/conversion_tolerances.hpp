#pragma once

#include "modelcore/export.hpp"

namespace modelcore {

/// Process-wide tolerances of the conversion running now; outside a
/// conversion they hold 1e-5, 1e-5 and 1e-12.
MODELCORE_API extern double s_linearTolerance;
MODELCORE_API extern double s_angularTolerance;
MODELCORE_API extern double s_relativeTolerance;

} // namespace modelcore
