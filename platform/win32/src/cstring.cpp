/*
 * Implements the wide string class CStringW over a std::u16string member text_, with printf-style
 * formatting. Narrow input is converted from the ANSI code page by fromAnsi, while numbers are
 * formatted by building a narrow format for snprintf and widening its result. Most methods take a
 * null wide pointer as empty text and clamp counts and positions instead of rejecting them.
 * Format, AppendFormat and FormatV share formatInto, and GetBuffer with ReleaseBuffer lets C APIs
 * write into text_ directly.
 */
#include <afxwin.h>

#include <cstdio>
#include <cstring>

namespace {

// Null or empty input gives empty text; the converted length includes the terminator, which is
// dropped after the second pass.
std::u16string fromAnsi(const char* text) {
  if (!text || !*text) return std::u16string();
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  // A length of 1 is only the terminator and 0 means the conversion failed; both give empty text.
  if (length <= 1) return std::u16string();
  std::u16string out(std::size_t(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], length);
  out.resize(std::size_t(length - 1));
  return out;
}

// Widens byte by byte without a code page; it is only used on snprintf output for numbers and
// pointers.
std::u16string widen(const char* text) {
  std::u16string out;
  for (; *text; ++text) out.push_back(char16_t((unsigned char)*text));
  return out;
}

// Case folding for A to Z only; every other character compares as its code unit.
int toLowerAscii(WCHAR ch) { return ch >= u'A' && ch <= u'Z' ? ch - u'A' + u'a' : ch; }

/// Pads text to the width, on the left unless the conversion has '-'.
void appendPadded(std::u16string& out, const std::u16string& text, int width, bool leftAlign) {
  // No width (-1) or a text already as wide gives no padding.
  const int padding = width > int(text.size()) ? width - int(text.size()) : 0;
  if (!leftAlign) out.append(std::size_t(padding), u' ');
  out += text;
  if (leftAlign) out.append(std::size_t(padding), u' ');
}

/// One conversion of a wide format, handed to snprintf for numbers.
void formatInto(std::u16string& out, LPCWSTR format, va_list arguments) {
  // Copies plain characters and rebuilds each conversion's flags, width and precision as a narrow
  // format. Numbers and pointers go to snprintf through that format, while %c and %s are padded
  // here, as their text is UTF-16. An unknown conversion is copied back as '%' plus its letter,
  // dropping flags and width read before it; a format ending inside a conversion stops the output
  // there.
  for (const WCHAR* at = format; *at; ++at) {
    if (*at != u'%') {
      out.push_back(*at);
      continue;
    }
    std::string narrowFormat = "%";
    // A '%' at the very end leaves at on the terminator; the checks below find no conversion and
    // the loop ends.
    ++at;
    if (*at == u'%') {
      out.push_back(u'%');
      continue;
    }
    bool leftAlign = false;
    while (*at == u'-' || *at == u'+' || *at == u' ' || *at == u'#' || *at == u'0') {
      leftAlign = leftAlign || *at == u'-';
      narrowFormat.push_back(char(*at++));
    }
    int width = -1;
    // A '*' width is read from the arguments and written into the narrow format as digits, so
    // snprintf never sees '*'.
    if (*at == u'*') {
      width = va_arg(arguments, int);
      narrowFormat += std::to_string(width);
      ++at;
    } else {
      while (*at >= u'0' && *at <= u'9') {
        // Width starts at -1 for none; the first digit resets it to 0, so "12" builds 1 then 12.
        width = (width < 0 ? 0 : width * 10) + (*at - u'0');
        narrowFormat.push_back(char(*at++));
      }
    }
    int precision = -1;
    if (*at == u'.') {
      narrowFormat.push_back('.');
      ++at;
      precision = 0;
      if (*at == u'*') {
        precision = va_arg(arguments, int);
        narrowFormat += std::to_string(precision);
        ++at;
      } else {
        while (*at >= u'0' && *at <= u'9') {
          precision = precision * 10 + (*at - u'0');
          narrowFormat.push_back(char(*at++));
        }
      }
    }
    // Length modifiers h, l, ll, z and I64 (taken as ll); any other character is taken as the
    // conversion itself.
    enum { None, Short, Long, LongLong, Size } length = None;
    if (*at == u'h') {
      length = Short, ++at;
    } else if (*at == u'l') {
      ++at;
      length = Long;
      if (*at == u'l') length = LongLong, ++at;
    } else if (*at == u'I' && at[1] == u'6' && at[2] == u'4') {
      length = LongLong, at += 3;
    } else if (*at == u'z') {
      length = Size, ++at;
    }
    const WCHAR conversion = *at;
    if (!conversion) break;
    // Each number's text is bounded by 512 bytes; snprintf cuts anything longer, such as output
    // padded to a huge width.
    char buffer[512];
    switch (conversion) {
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X':
      case u'o': {
        const char type = char(conversion);
        // The argument is read at the size the modifier names; 'h' falls to the int case, as a
        // short argument arrives promoted to int.
        if (length == LongLong) {
          narrowFormat += "ll";
          narrowFormat.push_back(type);
          std::snprintf(buffer, sizeof buffer, narrowFormat.c_str(), va_arg(arguments, long long));
        } else if (length == Size) {
          narrowFormat += "z";
          narrowFormat.push_back(type);
          std::snprintf(buffer, sizeof buffer, narrowFormat.c_str(), va_arg(arguments, std::size_t));
        } else if (length == Long) {
          narrowFormat += "l";
          narrowFormat.push_back(type);
          std::snprintf(buffer, sizeof buffer, narrowFormat.c_str(), va_arg(arguments, long));
        } else {
          narrowFormat.push_back(type);
          std::snprintf(buffer, sizeof buffer, narrowFormat.c_str(), va_arg(arguments, int));
        }
        out += widen(buffer);
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
        narrowFormat.push_back(char(conversion));
        // Floating conversions always take a double, since variadic float arguments are promoted
        // to double.
        std::snprintf(buffer, sizeof buffer, narrowFormat.c_str(), va_arg(arguments, double));
        out += widen(buffer);
        break;
      case u'p':
        // Flags and width are not applied to %p; the pointer uses snprintf's own format.
        std::snprintf(buffer, sizeof buffer, "%p", va_arg(arguments, void*));
        out += widen(buffer);
        break;
      case u'c':
        // %c takes an int and keeps its low 16 bits as one UTF-16 unit, padded to the width.
        appendPadded(out, std::u16string(1, char16_t(va_arg(arguments, int))), width, leftAlign);
        break;
      case u's':
      case u'S': {
        // In a wide format %s is wide text unless 'h' says narrow; %S is narrow unless 'l' says wide.
        const bool narrow = conversion == u's' ? length == Short : length != Long;
        std::u16string text;
        if (narrow) {
          const char* value = va_arg(arguments, const char*);
          text = value ? fromAnsi(value) : u"(null)";
        } else {
          const WCHAR* value = va_arg(arguments, const WCHAR*);
          text = value ? std::u16string(value) : u"(null)";
        }
        // Precision caps the number of UTF-16 units, so "%.3s" of "abcdef" gives "abc".
        if (precision >= 0 && std::size_t(precision) < text.size()) text.resize(std::size_t(precision));
        appendPadded(out, text, width, leftAlign);
        break;
      }
      default:
        out.push_back(u'%');
        out.push_back(conversion);
        break;
    }
  }
}

}  // namespace

// Null text is taken as empty.
CStringW::CStringW(LPCWSTR text) : text_(text ? text : u"") {}

// Copies exactly length units, embedded zeros included; null text or a length of zero or less
// gives empty text.
CStringW::CStringW(LPCWSTR text, int length) : text_(text && length > 0 ? std::u16string(text, std::size_t(length)) : u"") {}

CStringW::CStringW(const char* text) : text_(fromAnsi(text)) {}

// A repeat of zero or less gives empty text.
CStringW::CStringW(WCHAR ch, int repeat) : text_(repeat > 0 ? std::size_t(repeat) : 0, ch) {}

CStringW& CStringW::operator=(LPCWSTR text) {
  text_ = text ? text : u"";
  return *this;
}

CStringW& CStringW::operator+=(const CStringW& text) {
  text_ += text.text_;
  return *this;
}

CStringW& CStringW::operator+=(LPCWSTR text) {
  if (text) text_ += text;
  return *this;
}

CStringW& CStringW::operator+=(WCHAR ch) {
  text_.push_back(ch);
  return *this;
}

// Returns std::u16string::compare's result, which can be any negative or positive value, not only
// -1 and 1.
int CStringW::Compare(LPCWSTR text) const { return text_.compare(text ? text : u""); }

// Compares unit by unit after folding ASCII letters and returns only -1, 0 or 1; when one text is
// a prefix of the other, the shorter sorts first. Example: "abc" against "ABD" gives -1.
int CStringW::CompareNoCase(LPCWSTR text) const {
  const std::u16string other = text ? text : u"";
  for (std::size_t i = 0; i < text_.size() && i < other.size(); ++i) {
    const int a = toLowerAscii(text_[i]), b = toLowerAscii(other[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return text_.size() == other.size() ? 0 : text_.size() < other.size() ? -1 : 1;
}

// Replaces non-overlapping matches from left to right, so replacing "aa" in "aaa" happens once and
// returns 1. Null or empty old text replaces nothing and returns 0; null new text removes each
// match. text_ is only reassigned when something matched.
int CStringW::Replace(LPCWSTR oldText, LPCWSTR newText) {
  if (!oldText || !*oldText) return 0;
  const std::u16string from = oldText;
  const std::u16string to = newText ? newText : u"";
  std::u16string result;
  int count = 0;
  std::size_t start = 0;
  // The next search starts after the whole match, so text inserted by the replacement is never
  // searched again.
  for (std::size_t found; (found = text_.find(from, start)) != std::u16string::npos; start = found + from.size()) {
    result.append(text_, start, found - start);
    result += to;
    ++count;
  }
  if (count) {
    result.append(text_, start, std::u16string::npos);
    text_ = std::move(result);
  }
  return count;
}

int CStringW::Replace(WCHAR oldChar, WCHAR newChar) {
  int count = 0;
  for (WCHAR& ch : text_) {
    if (ch == oldChar) {
      ch = newChar;
      ++count;
    }
  }
  return count;
}

// A start equal to the length is allowed, so empty search text is found there; null text or a
// start outside 0 to the length gives -1.
int CStringW::Find(LPCWSTR text, int start) const {
  if (!text || start < 0 || std::size_t(start) > text_.size()) return -1;
  const std::size_t found = text_.find(text, std::size_t(start));
  return found == std::u16string::npos ? -1 : int(found);
}

// Unlike the text search, a start equal to the length gives -1 here.
int CStringW::Find(WCHAR ch, int start) const {
  if (start < 0 || std::size_t(start) >= text_.size()) return -1;
  const std::size_t found = text_.find(ch, std::size_t(start));
  return found == std::u16string::npos ? -1 : int(found);
}

int CStringW::ReverseFind(WCHAR ch) const {
  const std::size_t found = text_.rfind(ch);
  return found == std::u16string::npos ? -1 : int(found);
}

// Counts above the length give the whole text, since substr stops at the end; zero or less gives
// empty text.
CStringW CStringW::Left(int count) const {
  if (count <= 0) return CStringW();
  return CStringW(text_.substr(0, std::size_t(count)));
}

CStringW CStringW::Right(int count) const {
  if (count <= 0) return CStringW();
  // Counts at or above the length return a copy of the whole text.
  if (std::size_t(count) >= text_.size()) return *this;
  return CStringW(text_.substr(text_.size() - std::size_t(count)));
}

// The length as count always reaches the end, whatever the start.
CStringW CStringW::Mid(int first) const { return Mid(first, GetLength()); }

CStringW CStringW::Mid(int first, int count) const {
  // A negative start is moved to 0 and a count past the end is cut by substr. Example: Mid(2, 10)
  // of "abcde" gives "cde".
  if (first < 0) first = 0;
  if (std::size_t(first) >= text_.size() || count <= 0) return CStringW();
  return CStringW(text_.substr(std::size_t(first), std::size_t(count)));
}

// Removes spaces, tabs, CR and LF from both ends in place; an all-blank text becomes empty.
CStringW& CStringW::Trim() {
  const auto blank = [](WCHAR ch) { return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n'; };
  std::size_t begin = 0, end = text_.size();
  while (begin < end && blank(text_[begin])) ++begin;
  while (end > begin && blank(text_[end - 1])) --end;
  text_ = text_.substr(begin, end - begin);
  return *this;
}

void CStringW::Format(LPCWSTR format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FormatV(format, arguments);
  va_end(arguments);
}

// Formats into a separate string and appends afterwards, so the string's own text can be passed as
// an argument and is read unchanged.
void CStringW::AppendFormat(LPCWSTR format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::u16string formatted;
  if (format) formatInto(formatted, format, arguments);
  va_end(arguments);
  text_ += formatted;
}

// The result is built apart and assigned at the end, for the same reason as AppendFormat; a null
// format leaves empty text.
void CStringW::FormatV(LPCWSTR format, va_list arguments) {
  std::u16string formatted;
  if (format) formatInto(formatted, format, arguments);
  text_ = std::move(formatted);
}

// Loads from the resource handle of the current module state.
BOOL CStringW::LoadString(UINT id) { return LoadString(AfxGetResourceHandle(), id); }

BOOL CStringW::LoadString(HINSTANCE instance, UINT id) {
  LPCWSTR text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself, which is
  // not zero-terminated, and returns its length; the text is then copied by that length.
  const int length = LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || !text) {
    text_.clear();
    return FALSE;
  }
  text_.assign(text, std::size_t(length));
  return TRUE;
}

// Grows text_ to minLength but never shrinks it; the pointer stays valid until the string next
// changes, and the caller ends with ReleaseBuffer.
LPWSTR CStringW::GetBuffer(int minLength) {
  if (minLength > GetLength()) text_.resize(std::size_t(minLength));
  return &text_[0];
}

void CStringW::ReleaseBuffer(int newLength) {
  // A negative length means: cut at the first zero the caller wrote. A length above the current
  // size is ignored.
  if (newLength < 0) newLength = lstrlenW(text_.c_str());
  if (std::size_t(newLength) <= text_.size()) text_.resize(std::size_t(newLength));
}

// Allocating by length keeps embedded zeros; the caller owns the BSTR and frees it with
// SysFreeString.
BSTR CStringW::AllocSysString() const { return SysAllocStringLen(text_.data(), UINT(text_.size())); }

// Each + copies the left side and appends the right, so a null LPCWSTR on either side acts as
// empty text.
CStringW operator+(const CStringW& left, const CStringW& right) {
  CStringW sum(left);
  sum += right;
  return sum;
}

CStringW operator+(const CStringW& left, LPCWSTR right) {
  CStringW sum(left);
  sum += right;
  return sum;
}

CStringW operator+(LPCWSTR left, const CStringW& right) {
  CStringW sum(left);
  sum += right;
  return sum;
}
