/*
 * Owns one BSTR: copies duplicate it whole, a null staying null, and the destructor frees it.
 */
#include "dsysbridge/host_access.hpp"

namespace {
BSTR Duplicate(BSTR text) { return text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr; }
}  // namespace

HostString::HostString(const HostString& other) : text_(Duplicate(other.text_)) {}

HostString::~HostString() { SysFreeString(text_); }

HostString HostString::Copy(BSTR text) {
  return HostString(Duplicate(text));
}

// Frees the old text first, so a call that fills it leaks nothing.
BSTR* HostString::Out() {
  SysFreeString(std::exchange(text_, nullptr));
  return &text_;
}

// Null equals empty here, since SysStringLen gives 0 for both.
bool HostString::SameText(BSTR other) const {
  const UINT length = SysStringLen(text_);
  if (length != SysStringLen(other)) return false;
  for (UINT i = 0; i < length; ++i) {
    if (text_[i] != other[i]) return false;
  }
  return true;
}
