#pragma once
// The compiler's COM support classes of the Windows stand-in: _com_error, the
// exception that raising COM calls throw.

#include "oleauto.h"

#include <string>

/// A failed COM call as an exception: its HRESULT and the system's text for it.
class DECLSPEC_IMPORT _com_error {
 public:
  explicit _com_error(HRESULT hr) noexcept : hresult_(hr) {}
  _com_error(const _com_error&) = default;
  _com_error& operator=(const _com_error&) = default;
  virtual ~_com_error() = default;

  /// The HRESULT of the failed call.
  HRESULT Error() const noexcept { return hresult_; }
  /// The low word of a FACILITY_ITF error, else 0.
  WORD WCode() const noexcept;
  /// The system's text for the HRESULT ("Unknown error 0x%08X" for codes it has none for).
  const WCHAR* ErrorMessage() const;

 private:
  HRESULT hresult_;
  mutable std::u16string message_;
};

/// Throws _com_error for the HRESULT.
[[noreturn]] DECLSPEC_IMPORT void _com_raise_error(HRESULT hr);
/// Throws _com_error for the HRESULT (the form the compiler's wrappers call).
[[noreturn]] inline void _com_issue_error(HRESULT hr) { _com_raise_error(hr); }
