#include "modelcore/xml_numbers.hpp"
#include "plenra_xml/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <locale.h>

namespace modelcore {
namespace util {

namespace {

/// Tolerance of the array and matrix forms.
constexpr double kArrayZeroTolerance = 1e-12;

/// Room for the longest "%.6g" text of a double ("-1.23457e-308") and some.
constexpr std::size_t kNumberBufferSize = kRealTextSize;

/// The most values zeroed in a copy on the stack.
constexpr std::size_t kInlineValues = 16;

/// Appends one real number as "%.6g" would in the classic locale; to_chars
/// gives exactly that text and never looks at the process locale.
bool appendReal(std::string &out, double value)
{
    char buffer[kNumberBufferSize];
    const std::size_t length = formatReal(buffer, sizeof buffer, value);
    if (length == 0)
        return false;
    out.append(buffer, length);
    return true;
}

/// A private, zeroed copy, so the caller's values stay as they are.
std::vector<double> zeroedCopy(double const *values, std::size_t n)
{
    std::vector<double> copy(values, values + n);
    s_zeroOutSmallVals(copy.data(), copy.size(), kArrayZeroTolerance);
    return copy;
}

/// The blanks a classic-locale stream skips before a number.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char *skipBlanks(const char *first, const char *last)
{
    while (first != last && isBlank(*first))
        ++first;
    return first;
}

/// The end of the digits starting at first.
const char *skipDigits(const char *first, const char *last)
{
    while (first != last && isDigit(*first))
        ++first;
    return first;
}

/// The end of the text a classic-locale stream takes for a real number:
/// a sign, digits with at most one ".", and once a digit was seen an "e" or
/// "E" with its own sign and digits. Everything from there on is left.
const char *realTextEnd(const char *first, const char *last)
{
    const char *at = first;
    if (at != last && (*at == '+' || *at == '-'))
        ++at;
    const char *digits = at;
    at = skipDigits(at, last);
    bool mantissa = at != digits;
    if (at != last && *at == '.') {
        digits = ++at;
        at = skipDigits(at, last);
        mantissa = mantissa || at != digits;
    }
    if (mantissa && at != last && (*at == 'e' || *at == 'E')) {
        ++at;
        if (at != last && (*at == '+' || *at == '-'))
            ++at;
        at = skipDigits(at, last);
    }
    return at;
}

/// The "C" locale, for the rare numbers the fast conversion leaves.
locale_t classicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

/// Converts the whole text as a classic-locale stream does: the text must be
/// a number to its end; a value beyond the largest double fails, one too
/// small for a normal double is taken as the nearest one there is.
bool convertReal(const char *first, const char *last, double &value)
{
    const char *digits = first != last && *first == '+' ? first + 1 : first;
    double parsed = 0;
    const std::from_chars_result result = std::from_chars(digits, last, parsed, std::chars_format::general);
    if (result.ec == std::errc() && result.ptr == last) {
        value = parsed;
        return true;
    }
    if (result.ec != std::errc::result_out_of_range)
        return false;
    // Out of range either way: the C library tells overflow (refused) from
    // underflow (taken) exactly as the stream does.
    const std::string text(first, last);
    char *end = nullptr;
    parsed = strtod_l(text.c_str(), &end, classicLocale());
    if (end != text.c_str() + text.size() || std::isinf(parsed))
        return false;
    value = parsed;
    return true;
}

} // namespace

bool from_string(double &value, const char *text, std::size_t length)
{
    const char *last = text + length;
    const char *first = skipBlanks(text, last);
    const char *end = realTextEnd(first, last);
    if (end == first)
        return false;
    return convertReal(first, end, value);
}

bool from_string(int &value, const char *text, std::size_t length)
{
    const char *last = text + length;
    const char *first = skipBlanks(text, last);
    // One sign, then a digit; from_chars takes a "-" but no "+".
    const bool plus = first != last && *first == '+';
    const char *digit = first != last && (plus || *first == '-') ? first + 1 : first;
    if (digit == last || !isDigit(*digit))
        return false;
    if (plus)
        first = digit;
    int parsed = 0;
    const std::from_chars_result result = std::from_chars(first, last, parsed);
    if (result.ec != std::errc())
        return false;
    value = parsed;
    return true;
}

std::size_t formatReal(char *out, std::size_t size, double value)
{
    // Whole numbers of up to six digits, common in matrices and counts, are
    // their own six-digit text ("-0" aside): written as integers, faster.
    if (value > -1e6 && value < 1e6) {
        const int whole = static_cast<int>(value);
        if (whole == value && (whole != 0 || !std::signbit(value))) {
            const std::to_chars_result result = std::to_chars(out, out + size, whole);
            return result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - out) : 0;
        }
    }
    const std::to_chars_result result = std::to_chars(out, out + size, value, std::chars_format::general, 6);
    return result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - out) : 0;
}

std::size_t formatReals(char *out, std::size_t size, const double *values, std::size_t n)
{
    double zeroed[kInlineValues];
    n = std::min(n, kInlineValues);
    std::copy(values, values + n, zeroed);
    s_zeroOutSmallVals(zeroed, n, kArrayZeroTolerance);
    std::size_t length = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && length < size)
            out[length++] = ',';
        length += formatReal(out + length, size - length, zeroed[i]);
    }
    return length;
}

bool to_string(std::string &out, int const &value)
{
    char buffer[kNumberBufferSize];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc())
        return false;
    out.assign(buffer, result.ptr);
    return true;
}

bool to_string(std::string &out, double const &value)
{
    std::string text;
    if (!appendReal(text, value))
        return false;
    out.swap(text);
    return true;
}

bool to_string(std::string &out, double const *values, std::size_t n)
{
    const std::vector<double> zeroed = zeroedCopy(values, n);
    std::string text;
    bool ok = true;
    for (std::size_t i = 0; i < zeroed.size(); ++i) {
        if (i > 0)
            text += ',';
        ok = appendReal(text, zeroed[i]) && ok;
    }
    out.swap(text);
    return ok;
}

bool to_string(std::string &out, double const *values, std::size_t rows, std::size_t cols)
{
    const std::vector<double> zeroed = zeroedCopy(values, rows * cols);
    std::string text = "[";
    bool ok = true;
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t col = 0; col < cols; ++col) {
            ok = appendReal(text, zeroed[row + rows * col]) && ok;
            if (col + 1 < cols)
                text += ',';
        }
        text += row + 1 < rows ? ';' : ']';
    }
    out.swap(text);
    return ok;
}

void s_zeroOutSmallVals(double *values, std::size_t n, double t)
{
    double largest = t;
    for (std::size_t i = 0; i < n; ++i)
        largest = std::max(largest, std::fabs(values[i]));
    const double threshold = largest * t;
    for (std::size_t i = 0; i < n; ++i) {
        // Assigning +0 also turns a zeroed negative value into "0", not "-0".
        if (std::fabs(values[i]) < threshold)
            values[i] = 0.0;
    }
}

bool from_string(int &value, std::string const &text)
{
    return from_string(value, text.data(), text.size());
}

bool from_string(double &value, std::string const &text)
{
    return from_string(value, text.data(), text.size());
}

bool from_string(double *values, std::size_t n, const char *text, std::size_t length)
{
    if (n == 0)
        return true;
    const char *rest = text;
    const char *const last = text + length;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const char *comma = static_cast<const char *>(std::memchr(rest, ',', static_cast<std::size_t>(last - rest)));
        if (comma == nullptr || comma == rest || comma + 1 == last)
            return false;
        if (!from_string(values[i], rest, static_cast<std::size_t>(comma - rest)))
            return false;
        rest = comma + 1;
    }
    return from_string(values[n - 1], rest, static_cast<std::size_t>(last - rest));
}

bool from_string(double *values, std::size_t n, std::string const &text)
{
    return from_string(values, n, text.data(), text.size());
}

} // namespace util
} // namespace modelcore
