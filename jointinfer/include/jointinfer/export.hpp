#pragma once

/// Marks what jointinfer exports; everything else stays inside the library.
#if defined(_WIN32)
#  if defined(JOINTINFER_BUILDING)
#    define JOINTINFER_API __declspec(dllexport)
#  else
#    define JOINTINFER_API __declspec(dllimport)
#  endif
#else
#  define JOINTINFER_API __attribute__((visibility("default")))
#endif
