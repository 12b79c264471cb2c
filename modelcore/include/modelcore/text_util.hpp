#pragma once

#include <string>

#include "modelcore/export.hpp"

/// Text conversion between the process code page (ICU's default converter)
/// and UTF-8. On Linux the process code page is UTF-8 whatever the C locale.
namespace modelcore {
namespace util {

/// The UTF-8 form of code-page text, read up to its first NUL character.
MODELCORE_API std::string to_utf8_String(std::string const &text);
/// The code-page text with every character from replaced by to; from and to
/// are ASCII characters. A null text gives the empty text.
MODELCORE_API std::string replace_char(char const *text, char from, char to);

} // namespace util
} // namespace modelcore
