/*
 * Implements the Windows text conversion calls for two code pages, UTF-8 and windows-1252,
 * together with the per-thread last-error value they report through. MultiByteToWideChar and
 * WideCharToMultiByte first validate arguments and flags. They then convert the whole input into a
 * temporary string, then either return its length (for a zero-sized output) or copy it out when it
 * fits. CP_ACP, CP_THREAD_ACP and CP_OEMCP resolve to the ANSI code page held in the shared state.
 */
#include <windows.h>

#include <cstring>
#include <string>

#include "standin_state.hpp"

namespace {

// Only failing calls set this; successful calls leave the previous error in place.
thread_local DWORD lastError = ERROR_SUCCESS;

constexpr char32_t replacementCharacter = 0xFFFD;

// windows-1252 bytes 0x80 to 0x9F; all other bytes are their own code point.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int fail(DWORD error) {
  lastError = error;
  return 0;
}

/// The code page that CodePage names, or 0 when the stand-in does not offer it.
UINT resolveCodePage(UINT codePage) {
  if (codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == CP_OEMCP) {
    codePage = win32_standin::state().ansiCodePage;
  }
  return (codePage == CP_UTF8 || codePage == 1252) ? codePage : 0;
}

// U+1F600 becomes 0xF600 after the subtraction, giving the pair D83D DE00.
void appendUtf16(std::u16string& out, char32_t codePoint) {
  if (codePoint >= 0x10000) {
    codePoint -= 0x10000;
    out.push_back(char16_t(0xD800 + (codePoint >> 10)));
    out.push_back(char16_t(0xDC00 + (codePoint & 0x3FF)));
  } else {
    out.push_back(char16_t(codePoint));
  }
}

/// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when malformed.
std::size_t decodeUtf8(const unsigned char* text, std::size_t size, std::size_t i, char32_t& codePoint) {
  const unsigned char lead = text[i];
  std::size_t length;
  char32_t minimum;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (size - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((text[i + k] & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (text[i + k] & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

/// Converts bytes to UTF-16; false when strict and a byte sequence is invalid.
bool toUtf16(UINT codePage, bool strict, const unsigned char* text, std::size_t size, std::u16string& out) {
  for (std::size_t i = 0; i < size;) {
    if (codePage == 1252) {
      const unsigned char byte = text[i++];
      out.push_back(byte >= 0x80 && byte < 0xA0 ? windows1252High[byte - 0x80] : char16_t(byte));
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = decodeUtf8(text, size, i, codePoint);
    // In lenient mode each malformed position costs one byte and one U+FFFD, so a truncated E2 82
    // yields two replacement characters.
    if (length == 0) {
      if (strict) return false;
      codePoint = replacementCharacter;
      i += 1;
    } else {
      i += length;
    }
    appendUtf16(out, codePoint);
  }
  return true;
}

void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(char(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(char(0xC0 | (codePoint >> 6)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(char(0xE0 | (codePoint >> 12)));
    out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (codePoint >> 18)));
    out.push_back(char(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  }
}

/// The windows-1252 byte of a code point; false when the page has none.
bool toWindows1252(char32_t codePoint, char& byte) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint < 0x100)) {
    byte = char(codePoint);
    return true;
  }
  for (int k = 0; k < 32; ++k) {
    if (windows1252High[k] == codePoint) {
      byte = char(0x80 + k);
      return true;
    }
  }
  return false;
}

/// Converts UTF-16 to bytes; false when strict and a surrogate is unpaired.
bool fromUtf16(UINT codePage, bool strict, const char16_t* text, std::size_t size, char defaultChar,
               bool& usedDefault, std::string& out) {
  for (std::size_t i = 0; i < size; ++i) {
    char32_t codePoint = text[i];
    // A high surrogate followed by a low one is combined, so D83D DE00 becomes U+1F600 and is
    // encoded in UTF-8 as F0 9F 98 80.
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < size && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
      if (strict) return false;
      // U+FFFD has no windows-1252 byte, so in that page a lone surrogate ends up as the default
      // character.
      codePoint = replacementCharacter;
    }
    if (codePage == CP_UTF8) {
      appendUtf8(out, codePoint);
      continue;
    }
    char byte;
    if (!toWindows1252(codePoint, byte)) {
      byte = defaultChar;
      usedDefault = true;
    }
    out.push_back(byte);
  }
  return true;
}

}  // namespace

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar) {
  const UINT codePage = resolveCodePage(CodePage);
  if (!codePage || !lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (!lpWideCharStr && cchWideChar != 0)) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  if (dwFlags & ~DWORD(MB_ERR_INVALID_CHARS)) return fail(ERROR_INVALID_FLAGS);
  if (win32_standin::state().multiByteToWideCharFails) return fail(ERROR_NO_UNICODE_TRANSLATION);
  // With -1 the terminating zero is converted too and counted in the result; an explicit length
  // converts exactly that many bytes, with no terminator added.
  const std::size_t size = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : std::size_t(cbMultiByte);
  std::u16string converted;
  if (!toUtf16(codePage, dwFlags & MB_ERR_INVALID_CHARS, reinterpret_cast<const unsigned char*>(lpMultiByteStr),
               size, converted)) {
    return fail(ERROR_NO_UNICODE_TRANSLATION);
  }
  if (cchWideChar == 0) return int(converted.size());
  // A buffer too small receives nothing; the whole conversion is computed first.
  if (converted.size() > std::size_t(cchWideChar)) return fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(lpWideCharStr, converted.data(), converted.size() * sizeof(WCHAR));
  return int(converted.size());
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCCH lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  const UINT codePage = resolveCodePage(CodePage);
  if (!codePage || !lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (!lpMultiByteStr && cbMultiByte != 0)) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  // As on Windows, UTF-8 has no default character.
  if (codePage == CP_UTF8 && (lpDefaultChar || lpUsedDefaultChar)) return fail(ERROR_INVALID_PARAMETER);
  // Flags are only allowed for UTF-8, and only WC_ERR_INVALID_CHARS.
  if ((dwFlags & ~DWORD(WC_ERR_INVALID_CHARS)) || (codePage != CP_UTF8 && dwFlags)) {
    return fail(ERROR_INVALID_FLAGS);
  }
  std::size_t size = 0;
  if (cchWideChar == -1) {
    while (lpWideCharStr[size]) ++size;
    ++size;
  } else {
    size = std::size_t(cchWideChar);
  }
  bool usedDefault = false;
  std::string converted;
  if (!fromUtf16(codePage, dwFlags & WC_ERR_INVALID_CHARS, lpWideCharStr, size,
                 lpDefaultChar ? *lpDefaultChar : '?', usedDefault, converted)) {
    return fail(ERROR_NO_UNICODE_TRANSLATION);
  }
  // Set even when only the size is asked for.
  if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
  if (cbMultiByte == 0) return int(converted.size());
  if (converted.size() > std::size_t(cbMultiByte)) return fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(lpMultiByteStr, converted.data(), converted.size());
  return int(converted.size());
}

UINT GetACP() { return win32_standin::state().ansiCodePage; }

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }
