#include "modelcore/text_util.hpp"

#include <cstring>
#include <memory>

#include <unicode/bytestream.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

namespace modelcore {
namespace util {
namespace {

#if !defined(_WIN32)
// On Linux the process code page is UTF-8; without this ICU would take its
// default converter from the C locale (US-ASCII) and destroy every non-ASCII
// name. Set at load, before any conversion; a host may still choose another.
[[maybe_unused]] const bool kDefaultCodePageIsUtf8 = [] {
    ucnv_setDefaultName("UTF-8");
    return true;
}();
#endif

struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using ConverterHandle = std::unique_ptr<UConverter, ConverterCloser>;

/// A fresh instance of ICU's default converter, or null when it cannot open.
ConverterHandle openDefaultConverter() {
    UErrorCode status = U_ZERO_ERROR;
    ConverterHandle converter(ucnv_open(nullptr, &status));
    if (U_FAILURE(status))
        converter.reset();
    return converter;
}

/// Code-page text (up to its first NUL) as a Unicode string.
icu::UnicodeString fromCodePage(char const *text) {
    const auto length = static_cast<int32_t>(std::strlen(text));
    return icu::UnicodeString(text, length, static_cast<const char *>(nullptr));
}

/// Unicode string back to the default code page.
std::string toCodePage(const icu::UnicodeString &text) {
    ConverterHandle converter = openDefaultConverter();
    if (!converter)
        return std::string();
    UErrorCode status = U_ZERO_ERROR;
    const int32_t needed = text.extract(nullptr, 0, converter.get(), status);
    if (status == U_BUFFER_OVERFLOW_ERROR)
        status = U_ZERO_ERROR;
    if (U_FAILURE(status) || needed <= 0)
        return std::string();
    std::string result(static_cast<size_t>(needed), '\0');
    ucnv_reset(converter.get());
    text.extract(&result[0], needed, converter.get(), status);
    return U_FAILURE(status) ? std::string() : result;
}

/// The character an ASCII byte stands for; the value is taken as a signed
/// byte, so bytes above 127 name no valid character and yield an empty string.
icu::UnicodeString asciiCharacter(char c) {
    const auto codePoint = static_cast<UChar32>(static_cast<signed char>(c));
    if (codePoint < 0)
        return icu::UnicodeString();
    return icu::UnicodeString(codePoint);
}

} // namespace

std::string to_utf8_String(std::string const &text) {
    const icu::UnicodeString unicode = fromCodePage(text.c_str());
    std::string result;
    result.reserve(static_cast<size_t>(unicode.length()));
    icu::StringByteSink<std::string> sink(&result);
    unicode.toUTF8(sink);
    return result;
}

std::string replace_char(char const *text, char from, char to) {
    if (text == nullptr)
        return std::string();
    icu::UnicodeString unicode = fromCodePage(text);
    const icu::UnicodeString fromText = asciiCharacter(from);
    const icu::UnicodeString toText = asciiCharacter(to);
    // A byte that names no character matches nothing and removes nothing: the
    // text only passes through the code page.
    if (!fromText.isEmpty() && !toText.isEmpty())
        unicode.findAndReplace(fromText, toText);
    return toCodePage(unicode);
}

} // namespace util
} // namespace modelcore
