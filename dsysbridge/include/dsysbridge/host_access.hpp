#pragma once
// How the add-in reports a failed host call: every checked call goes through
// CheckHostCall or CheckHostResult, so a failure always leaves as the same
// kind of exception with the method's failure text.

#include <atlbase.h>
#include <sldworks.h>

#include <string>

/// The failure of a checked host call. Its text is two blanks, the host
/// method's name and " failed". Unlike a message text (a thrown std::string)
/// it passes the element writers without end tags.
struct HostCallFailure {
  std::string text;
};

/// Throws the failure text when the call failed.
inline void CheckHostCall(HRESULT result, const char* failureText) {
  if (FAILED(result)) throw HostCallFailure{failureText};
}

/// Throws the failure text when the call failed or handed out nothing.
template <class Pointer>
void CheckHostResult(HRESULT result, const Pointer& value, const char* failureText) {
  if (FAILED(result) || !value) throw HostCallFailure{failureText};
}
