#pragma once
// UTF-8 and UTF-16 conversion for host char arrays. Malformed input becomes
// U+FFFD instead of failing, as the host's own text functions do.

#include <cstddef>
#include <string>

namespace calvora_standin {

std::u16string utf8ToUtf16(const char* text, std::size_t length);
std::string utf16ToUtf8(const std::u16string& text);

}  // namespace calvora_standin
