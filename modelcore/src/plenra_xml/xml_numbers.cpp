#include "modelcore/xml_numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <vector>

namespace modelcore {
namespace util {

namespace {

/// Tolerance of the array and matrix forms.
constexpr double kArrayZeroTolerance = 1e-12;

/// Room for the longest "%.6g" text of a double ("-1.23457e-308") and some.
constexpr std::size_t kNumberBufferSize = 32;

/// Appends one real number as "%.6g" would in the classic locale; to_chars
/// gives exactly that text and never looks at the process locale.
bool appendReal(std::string &out, double value)
{
    char buffer[kNumberBufferSize];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    if (result.ec != std::errc())
        return false;
    out.append(buffer, result.ptr);
    return true;
}

/// A private, zeroed copy, so the caller's values stay as they are.
std::vector<double> zeroedCopy(double const *values, std::size_t n)
{
    std::vector<double> copy(values, values + n);
    s_zeroOutSmallVals(copy.data(), copy.size(), kArrayZeroTolerance);
    return copy;
}

/// One classic-locale input stream per thread, reused because building a
/// stream and its locale for every number dominates reading large files.
std::istringstream &classicInput(std::string const &text)
{
    thread_local std::istringstream stream = [] {
        std::istringstream fresh;
        fresh.imbue(std::locale::classic());
        return fresh;
    }();
    stream.clear();
    stream.str(text);
    return stream;
}

template <typename Number>
bool parseNumber(Number &value, std::string const &text)
{
    std::istringstream &stream = classicInput(text);
    Number parsed{};
    stream >> parsed;
    if (stream.fail())
        return false;
    value = parsed;
    return true;
}

} // namespace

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
    return parseNumber(value, text);
}

bool from_string(double &value, std::string const &text)
{
    return parseNumber(value, text);
}

bool from_string(double *values, std::size_t n, std::string const &text)
{
    if (n == 0)
        return true;
    std::string rest = text;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const std::size_t comma = rest.find(',');
        if (comma == std::string::npos || comma == 0 || comma + 1 == rest.size())
            return false;
        if (!from_string(values[i], rest.substr(0, comma)))
            return false;
        rest.erase(0, comma + 1);
    }
    return from_string(values[n - 1], rest);
}

} // namespace util
} // namespace modelcore
