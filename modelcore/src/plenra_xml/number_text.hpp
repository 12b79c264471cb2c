#pragma once

// Number texts written into fixed buffers, for writers that must not
// allocate per value; the same texts as the to_string functions give.

#include <cstddef>

namespace modelcore {
namespace util {

/// Room for the text of one real number.
constexpr std::size_t kRealTextSize = 32;

/// Writes one real number as to_string does into out (at least
/// kRealTextSize chars); the text's length.
std::size_t formatReal(char *out, std::size_t size, double value);

/// Writes n values (n <= 16) as to_string does into out (at least
/// n * (kRealTextSize + 1) chars); the text's length.
std::size_t formatReals(char *out, std::size_t size, const double *values, std::size_t n);

} // namespace util
} // namespace modelcore
