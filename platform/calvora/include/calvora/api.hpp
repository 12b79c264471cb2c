#pragma once

/// Marks what the Calvora stand-in library exports to the libraries that link it.
#if defined(_WIN32)
#  if defined(PLATFORM_CALVORA_BUILDING)
#    define CALVORA_API __declspec(dllexport)
#  else
#    define CALVORA_API __declspec(dllimport)
#  endif
#else
#  define CALVORA_API __attribute__((visibility("default")))
#endif
