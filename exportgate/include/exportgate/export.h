#pragma once

/* Marks what exportgate exports: the tavit_ functions and nothing else. */
#if defined(_WIN32)
#  if defined(EXPORTGATE_BUILDING)
#    define EXPORTGATE_API __declspec(dllexport)
#  else
#    define EXPORTGATE_API __declspec(dllimport)
#  endif
#else
#  define EXPORTGATE_API __attribute__((visibility("default")))
#endif
