/*
 * Converts between UTF-8 bytes and UTF-16 strings by decoding each sequence to one code point and
 * re-encoding it through the two append helpers. Malformed input becomes one U+FFFD each time
 * instead of an error: this covers a bad lead byte, a truncated or overlong sequence, an encoded
 * surrogate, a value past U+10FFFF and an unpaired UTF-16 surrogate.
 */
#include "text/utf.hpp"

namespace calvora_standin {
namespace {

constexpr char32_t replacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out.push_back(static_cast<char16_t>(code));
  } else {
    // Code points above the BMP become a surrogate pair. For example, U+1F600 less 0x10000 is
    // 0xF600, which gives 0xD83D and then 0xDE00.
    code -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
  }
}

void appendUtf8(std::string& out, char32_t code) {
  // Both callers pass at most 0x10FFFF, so four bytes is the longest form. For example, U+00E9
  // becomes 0xC3 0xA9.
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

std::u16string utf8ToUtf16(const char* text, std::size_t length) {
  std::u16string out;
  out.reserve(length);
  std::size_t i = 0;
  while (i < length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Lead bytes 0x80 to 0xC1 map to 4 as a marker; these are continuation bytes and overlong
    // two-byte leads. Bytes 0xF5 to 0xFF fall through to 2 and are caught by the next check.
    std::size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 4;
    if (extra == 4 || lead >= 0xF5) {
      appendUtf16(out, replacement);
      ++i;
      continue;
    }
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    std::size_t used = 1;
    // The loop stops at the first byte that is not a continuation byte. So the truncated sequence
    // E2 82 41 yields one U+FFFD, and 'A' is decoded next.
    while (used <= extra && i + used < length && (static_cast<unsigned char>(text[i + used]) & 0xC0) == 0x80) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + used]) & 0x3F);
      ++used;
    }
    static const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    const bool complete = used == extra + 1;
    if (!complete || code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) code = replacement;
    appendUtf16(out, code);
    i += used;
  }
  return out;
}

std::string utf16ToUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code < 0xE000) {
      code = replacement;
    }
    appendUtf8(out, code);
  }
  return out;
}

}  // namespace calvora_standin
