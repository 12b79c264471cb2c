#pragma once
// The foundation text functions that cross between host char arrays and
// C++ strings. The local encoding is UTF-8 on this platform.

#include <string>

#include "calvora/api.hpp"
#include "libqx/qx.hpp"

namespace tavf {

/// The UTF-16 text of a char array. Raises Ostrel::HostError for null or another class.
CALVORA_API std::u16string to_ustring(const qxArray* chars);
/// The text in the local encoding; unpaired surrogates become U+FFFD.
CALVORA_API std::string ustring_to_local_encoded_string(const std::u16string& text);

}  // namespace tavf
