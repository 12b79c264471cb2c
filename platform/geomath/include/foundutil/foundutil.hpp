/*
 * Header-only helpers: pi as a double, and a printf wrapper writing to standard output whose
 * format string GCC-compatible compilers check.
 */
#pragma once

#include <cstdarg>
#include <cstdio>

/// Pi as a double.
inline double tavf_get_pi()
{
    return 3.14159265358979323846;
}

/// printf-style output to standard output.
inline int tavf_printf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

inline int tavf_printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vprintf(format, arguments);
    va_end(arguments);
    return written;
}
