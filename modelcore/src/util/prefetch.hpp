#pragma once

// Cache hints for walks over large models, whose objects left the caches
// long before the walk reaches them. Hints only: a wrong address costs
// nothing but the hint.

#include <cstddef>

namespace modelcore {

/// Objects made together with their shared pointer's counts (make_shared,
/// as the C interface and the conversion make them) have the counts, and the
/// table of the block that holds them, within this many bytes before the
/// object.
constexpr std::ptrdiff_t kCountsBefore = 32;

/// Asks for the cache lines holding the given bytes around an object.
inline void prefetchBytes(const void *object, std::ptrdiff_t from, std::ptrdiff_t to)
{
    const char *bytes = static_cast<const char *>(object);
    for (std::ptrdiff_t offset = from; offset < to; offset += 64) {
        __builtin_prefetch(bytes + offset);
    }
    __builtin_prefetch(bytes + to - 1);
}

/// Asks for the reference counts of an object made by make_shared and the
/// object's first bytes.
inline void prefetchShared(const void *object)
{
    prefetchBytes(object, -kCountsBefore, 0);
}

/// Asks for a whole object and its counts.
template <typename T>
void prefetchWhole(const T *object)
{
    prefetchBytes(object, -kCountsBefore, static_cast<std::ptrdiff_t>(sizeof(T)));
}

} // namespace modelcore
