#pragma once

#include "exportgate/tavit.h"

#include <stdexcept>

namespace exportgate {

/// An argument that the parameter does not take; the barrier reports it as 1.
class RejectedArgument : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// Runs one interface call: no exception leaves the interface, any becomes 1.
template <class Body>
int guarded(Body &&body) noexcept
{
    try {
        return body();
    } catch (...) {
        return 1;
    }
}

/// As guarded, for a call that hands out a handle: *out is null when the call fails with 1.
template <class Body>
int guardedCreate(TavitHandle *out, Body &&body) noexcept
{
    if (!out)
        return 1;
    const int result = guarded(body);
    if (result == 1)
        *out = nullptr;
    return result;
}

/// The text, rejected when null.
inline const char *requireText(const char *text)
{
    if (!text)
        throw RejectedArgument("null text");
    return text;
}

/// The array, rejected when null.
inline const double *requireArray(const double *values)
{
    if (!values)
        throw RejectedArgument("null array");
    return values;
}

} // namespace exportgate
