#pragma once
// CString of the class-library stand-in: a wide (UTF-16) string with the
// members the project calls.

#include "winuser.h"
#include "oleauto.h"

#include <cstdarg>
#include <string>

/// A wide string; CString is this type, as in a Unicode build.
class DECLSPEC_IMPORT CStringW {
 public:
  CStringW() = default;
  CStringW(LPCWSTR text);  // NOLINT: converts implicitly, as the class library's does
  CStringW(LPCWSTR text, int length);
  /// Narrow text in the ANSI code page.
  CStringW(const char* text);  // NOLINT
  CStringW(WCHAR ch, int repeat = 1);
  CStringW(const std::u16string& text) : text_(text) {}  // NOLINT

  int GetLength() const { return int(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  void Empty() { text_.clear(); }
  LPCWSTR GetString() const { return text_.c_str(); }
  operator LPCWSTR() const { return text_.c_str(); }
  WCHAR GetAt(int index) const { return text_.at(std::size_t(index)); }
  WCHAR operator[](int index) const { return text_.at(std::size_t(index)); }
  void SetAt(int index, WCHAR ch) { text_.at(std::size_t(index)) = ch; }
  /// The text as a standard string.
  const std::u16string& str() const { return text_; }

  CStringW& operator=(LPCWSTR text);
  CStringW& operator+=(const CStringW& text);
  CStringW& operator+=(LPCWSTR text);
  CStringW& operator+=(WCHAR ch);
  void Append(LPCWSTR text) { *this += text; }

  /// Ordinal comparison: negative, 0 or positive.
  int Compare(LPCWSTR text) const;
  /// Comparison ignoring ASCII case.
  int CompareNoCase(LPCWSTR text) const;

  /// Replaces every occurrence of oldText by newText; returns how many were replaced.
  int Replace(LPCWSTR oldText, LPCWSTR newText);
  int Replace(WCHAR oldChar, WCHAR newChar);
  /// Index of the first occurrence at or after start; -1 when there is none.
  int Find(LPCWSTR text, int start = 0) const;
  int Find(WCHAR ch, int start = 0) const;
  int ReverseFind(WCHAR ch) const;
  CStringW Left(int count) const;
  CStringW Right(int count) const;
  CStringW Mid(int first) const;
  CStringW Mid(int first, int count) const;
  CStringW& Trim();

  /// printf-style formatting with wide formats: %s takes wide text, %S and %hs narrow text.
  void Format(LPCWSTR format, ...);
  void AppendFormat(LPCWSTR format, ...);
  void FormatV(LPCWSTR format, va_list arguments);

  /// Loads a string of the current resource module; FALSE (and the text emptied) when it has none.
  BOOL LoadString(UINT id);
  BOOL LoadString(HINSTANCE instance, UINT id);

  /// A writable buffer of at least minLength characters; ReleaseBuffer takes its text back.
  LPWSTR GetBuffer(int minLength);
  LPWSTR GetBuffer() { return GetBuffer(GetLength()); }
  void ReleaseBuffer(int newLength = -1);

  /// A new BSTR with the text; the caller frees it.
  BSTR AllocSysString() const;

 private:
  std::u16string text_;
};
typedef CStringW CString;

DECLSPEC_IMPORT CStringW operator+(const CStringW& left, const CStringW& right);
DECLSPEC_IMPORT CStringW operator+(const CStringW& left, LPCWSTR right);
DECLSPEC_IMPORT CStringW operator+(LPCWSTR left, const CStringW& right);
inline bool operator==(const CStringW& a, const CStringW& b) { return a.str() == b.str(); }
inline bool operator==(const CStringW& a, LPCWSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCWSTR a, const CStringW& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CStringW& a, const CStringW& b) { return !(a == b); }
inline bool operator!=(const CStringW& a, LPCWSTR b) { return !(a == b); }
inline bool operator!=(LPCWSTR a, const CStringW& b) { return !(a == b); }
inline bool operator<(const CStringW& a, const CStringW& b) { return a.str() < b.str(); }
