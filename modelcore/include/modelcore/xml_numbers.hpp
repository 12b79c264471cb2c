#pragma once

#include <cstddef>
#include <string>

#include "modelcore/export.hpp"

/// Number texts of Plenra XML files: classic locale whatever the process
/// locale is, six significant digits, arrays joined by "," with values that
/// are negligible next to the largest one written as 0.
namespace modelcore {
namespace util {

/// Whole-number text; the output is replaced only on success.
MODELCORE_API bool to_string(std::string &out, int const &value);
/// One real number with six significant digits; the output is replaced only on success.
MODELCORE_API bool to_string(std::string &out, double const &value);
/// n values (n >= 1) joined by "," after small values are zeroed; the output is always replaced.
MODELCORE_API bool to_string(std::string &out, double const *values, std::size_t n);
/// Matrix text "[a,b;c,d]" of values stored column by column; the output is always replaced.
MODELCORE_API bool to_string(std::string &out, double const *values, std::size_t rows, std::size_t cols);

/// Sets to 0 every value whose magnitude is below max(t, largest magnitude) * t.
MODELCORE_API void s_zeroOutSmallVals(double *values, std::size_t n, double t);

// Parsing takes exactly the texts a classic-locale input stream takes,
// without a stream and whatever the process locale is.

/// Parses a whole number after leading blanks; trailing text is ignored. Writes only on success.
MODELCORE_API bool from_string(int &value, std::string const &text);
MODELCORE_API bool from_string(int &value, const char *text, std::size_t length);
/// Parses one real number after leading blanks; trailing text is ignored. Writes only on success.
MODELCORE_API bool from_string(double &value, std::string const &text);
MODELCORE_API bool from_string(double &value, const char *text, std::size_t length);
/// Parses n comma-separated real numbers; values parsed before a failure stay written.
MODELCORE_API bool from_string(double *values, std::size_t n, std::string const &text);
MODELCORE_API bool from_string(double *values, std::size_t n, const char *text, std::size_t length);

} // namespace util
} // namespace modelcore
