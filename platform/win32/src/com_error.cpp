/*
 * Gives _com_error its interface-specific code and a lazily built message text. Known HRESULTs get
 * a fixed system text; any other code gets "Unknown error 0x" followed by eight hex digits.
 */
#include <comdef.h>

#include <cstdio>

namespace {

struct KnownError {
  HRESULT code;
  const char* text;
};

// The system texts of the codes the project meets; others get the generic form.
constexpr KnownError knownErrors[] = {
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_ABORT, "Operation aborted"},
    {E_FAIL, "Unspecified error"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_ACCESSDENIED, "Access is denied."},
    {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, "The parameter is incorrect."},
    {DISP_E_MEMBERNOTFOUND, "Member not found."},
    {DISP_E_TYPEMISMATCH, "Type mismatch."},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters."},
    {DISP_E_EXCEPTION, "Exception occurred."},
    {RPC_E_DISCONNECTED, "The object invoked has disconnected from its clients."},
};

}  // namespace

WORD _com_error::WCode() const noexcept {
  constexpr HRESULT facilityItf = 4;
  // Only FACILITY_ITF codes from 0x200 up give a value: 0x80040201 has facility 4 and code 0x201,
  // so it gives 1. Everything else gives 0.
  const bool itf = ((hresult_ >> 16) & 0x1FFF) == facilityItf;
  return itf && HRESULT_CODE(hresult_) >= 0x200 ? WORD(HRESULT_CODE(hresult_) - 0x200) : 0;
}

const WCHAR* _com_error::ErrorMessage() const {
  // Built once and kept in message_, so the returned pointer stays valid while the object lives.
  // The ASCII text is widened one character at a time.
  if (message_.empty()) {
    const char* text = nullptr;
    for (const KnownError& known : knownErrors) {
      if (known.code == hresult_) text = known.text;
    }
    char buffer[64];
    if (!text) {
      std::snprintf(buffer, sizeof buffer, "Unknown error 0x%08X", unsigned(hresult_));
      text = buffer;
    }
    for (const char* c = text; *c; ++c) message_.push_back(char16_t(*c));
  }
  return message_.c_str();
}

void _com_raise_error(HRESULT hr) { throw _com_error(hr); }
