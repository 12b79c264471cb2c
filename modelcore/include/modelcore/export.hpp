#pragma once

/// Marks what modelcore exports; everything else stays inside the library.
#if defined(_WIN32)
#  if defined(MODELCORE_BUILDING)
#    define MODELCORE_API __declspec(dllexport)
#  else
#    define MODELCORE_API __declspec(dllimport)
#  endif
#else
#  define MODELCORE_API __attribute__((visibility("default")))
#endif
