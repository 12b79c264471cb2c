#pragma once
// How the add-in holds host objects and texts and reports a failed host
// call. Every checked call goes through CheckHostCall, so a failure always
// leaves as the same kind of exception with the method's failure text.

#include <sldworks.h>

#include <string>
#include <utility>

#include "dsysbridge/export.hpp"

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

/// One reference to a host interface, released when the holder goes.
template <class Interface>
class HostPtr {
 public:
  HostPtr() = default;
  /// Takes over a reference the caller already holds.
  explicit HostPtr(Interface* adopted) noexcept : pointer_(adopted) {}
  /// Takes a further reference.
  static HostPtr Share(Interface* pointer) {
    if (pointer) pointer->AddRef();
    return HostPtr(pointer);
  }
  HostPtr(const HostPtr& other) : pointer_(other.pointer_) {
    if (pointer_) pointer_->AddRef();
  }
  HostPtr(HostPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  HostPtr& operator=(HostPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~HostPtr() { Reset(); }

  void Reset() {
    if (pointer_) std::exchange(pointer_, nullptr)->Release();
  }
  /// The slot a host call fills; any reference held before is released.
  Interface** Out() {
    Reset();
    return &pointer_;
  }
  Interface* Get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  /// Asks the object for another interface; an empty holder when it has none.
  template <class Other>
  HostPtr<Other> Query(REFIID iid) const {
    HostPtr<Other> result;
    if (pointer_) {
      if (FAILED(pointer_->QueryInterface(iid, reinterpret_cast<void**>(result.Out())))) result.Reset();
    }
    return result;
  }

 private:
  Interface* pointer_ = nullptr;
};

/// One owned BSTR, freed when the holder goes; copies copy the text.
class DSYSBRIDGE_API HostString {
 public:
  HostString() = default;
  explicit HostString(BSTR adopted) noexcept : text_(adopted) {}
  HostString(const HostString& other);
  HostString(HostString&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  HostString& operator=(HostString other) noexcept {
    std::swap(text_, other.text_);
    return *this;
  }
  ~HostString();

  /// A new BSTR with the same text.
  static HostString Copy(BSTR text);
  /// The slot a host call fills; any text held before is freed.
  BSTR* Out();
  BSTR Get() const { return text_; }
  /// The same characters, compared exactly.
  bool SameText(BSTR other) const;

 private:
  BSTR text_ = nullptr;
};
