#pragma once

// Shared by the benchmarks that build large models again and again.

#include <malloc.h>

/// Keeps freed memory in the process, so that after an untimed first pass
/// each iteration reuses the pages of the one before: the time then counts
/// the work measured rather than the first touch of fresh pages, which on
/// some virtual machines costs more than the work itself, and whether the
/// allocator hands pages back no longer depends on the blocks freed last.
/// Trimming is switched off whatever the size (-1): a threshold, even the
/// largest one, still hands back the gigabytes a large model frees. Blocks
/// of 32 MB and more still come straight from the system.
inline void keepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, -1);
}
