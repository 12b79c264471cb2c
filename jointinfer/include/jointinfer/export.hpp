#pragma once

/// Marks what jointinfer exports; everything else stays inside the library. Callers link to
/// every member of the exported classes by name, so none is defined inline in a header, where
/// hidden inline visibility would keep it from them: copy operations and destructors included.
#if defined(_WIN32)
#  if defined(JOINTINFER_BUILDING)
#    define JOINTINFER_API __declspec(dllexport)
#  else
#    define JOINTINFER_API __declspec(dllimport)
#  endif
#else
#  define JOINTINFER_API __attribute__((visibility("default")))
#endif
