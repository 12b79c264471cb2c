#pragma once

/// Marks the few names modelbind exports; everything else stays inside the library.
#if defined(_WIN32)
#  if defined(MODELBIND_BUILDING)
#    define MODELBIND_API __declspec(dllexport)
#  else
#    define MODELBIND_API __declspec(dllimport)
#  endif
#else
#  define MODELBIND_API __attribute__((visibility("default")))
#endif
