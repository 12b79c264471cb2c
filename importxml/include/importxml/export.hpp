#pragma once

/// Marks what importxml exports; everything else stays inside the library.
#if defined(_WIN32)
#  if defined(IMPORTXML_BUILDING)
#    define IMPORTXML_API __declspec(dllexport)
#  else
#    define IMPORTXML_API __declspec(dllimport)
#  endif
#else
#  define IMPORTXML_API __attribute__((visibility("default")))
#endif
