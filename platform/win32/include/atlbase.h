#pragma once
// The template-library owners of the Windows stand-in: CComPtr for interface
// references, CComBSTR for strings and CComVariant for VARIANTs. Header only.

#include "oleauto.h"

#include <memory>
#include <utility>

/// Holds one reference to a COM interface and releases it when done.
template <class T>
class CComPtr {
 public:
  CComPtr() = default;
  CComPtr(T* lp) : p(lp) {  // NOLINT: converts implicitly, as the template library's does
    if (p) p->AddRef();
  }
  CComPtr(const CComPtr& other) : CComPtr(other.p) {}
  CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
  ~CComPtr() { Release(); }
  CComPtr& operator=(T* lp) {
    if (lp) lp->AddRef();
    Release();
    p = lp;
    return *this;
  }
  CComPtr& operator=(const CComPtr& other) { return *this = other.p; }
  CComPtr& operator=(CComPtr&& other) noexcept {
    if (this != std::addressof(other)) {  // operator& is the out-argument form
      Release();
      p = other.p;
      other.p = nullptr;
    }
    return *this;
  }

  T* operator->() const { return p; }
  operator T*() const { return p; }
  /// The address of the held pointer, for out-arguments; what it held before is released first.
  T** operator&() {
    Release();
    return &p;
  }
  bool operator!() const { return p == nullptr; }

  void Release() {
    T* held = p;
    p = nullptr;
    if (held) held->Release();
  }
  /// Takes over a reference without adding one.
  void Attach(T* lp) {
    Release();
    p = lp;
  }
  /// Gives up the reference without releasing it.
  T* Detach() {
    T* held = p;
    p = nullptr;
    return held;
  }
  /// Asks the held object for another interface.
  template <class Q>
  HRESULT QueryInterface(REFIID riid, Q** out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!p) return E_POINTER;
    return p->QueryInterface(riid, reinterpret_cast<void**>(out));
  }

  T* p = nullptr;
};

/// Owns one BSTR.
class CComBSTR {
 public:
  CComBSTR() = default;
  CComBSTR(LPCOLESTR text) : m_str(text ? SysAllocString(text) : nullptr) {}  // NOLINT
  CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
  CComBSTR(CComBSTR&& other) noexcept : m_str(other.m_str) { other.m_str = nullptr; }
  ~CComBSTR() { Empty(); }
  CComBSTR& operator=(const CComBSTR& other) {
    if (this != std::addressof(other)) {
      BSTR copy = other.Copy();
      Empty();
      m_str = copy;
    }
    return *this;
  }
  CComBSTR& operator=(CComBSTR&& other) noexcept {
    std::swap(m_str, other.m_str);
    return *this;
  }
  operator BSTR() const { return m_str; }
  BSTR* operator&() {
    Empty();
    return &m_str;
  }
  unsigned int Length() const { return SysStringLen(m_str); }
  BSTR Copy() const { return m_str ? SysAllocStringLen(m_str, SysStringLen(m_str)) : nullptr; }
  void Empty() {
    SysFreeString(m_str);
    m_str = nullptr;
  }
  void Attach(BSTR text) {
    Empty();
    m_str = text;
  }
  BSTR Detach() {
    BSTR held = m_str;
    m_str = nullptr;
    return held;
  }

  BSTR m_str = nullptr;
};

/// A VARIANT that clears itself.
class CComVariant : public VARIANT {
 public:
  CComVariant() { VariantInit(this); }
  CComVariant(const VARIANT& other) {  // NOLINT
    VariantInit(this);
    VariantCopy(this, &other);
  }
  CComVariant(const CComVariant& other) : CComVariant(static_cast<const VARIANT&>(other)) {}
  CComVariant(LONG value) {  // NOLINT
    VariantInit(this);
    vt = VT_I4;
    lVal = value;
  }
  CComVariant(double value) {  // NOLINT
    VariantInit(this);
    vt = VT_R8;
    dblVal = value;
  }
  CComVariant(bool value) {  // NOLINT
    VariantInit(this);
    vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }
  CComVariant(LPCOLESTR text) {  // NOLINT
    VariantInit(this);
    vt = VT_BSTR;
    bstrVal = SysAllocString(text);
  }
  CComVariant(IDispatch* object) {  // NOLINT
    VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = object;
    if (object) object->AddRef();
  }
  ~CComVariant() { VariantClear(this); }
  CComVariant& operator=(const CComVariant& other) {
    if (this != &other) VariantCopy(this, &other);
    return *this;
  }
  HRESULT Clear() { return VariantClear(this); }
  HRESULT ChangeType(VARTYPE type) { return VariantChangeType(this, this, 0, type); }
  /// Moves the value into dest (cleared first) and leaves this one empty.
  HRESULT Detach(VARIANT* dest) {
    if (!dest) return E_POINTER;
    const HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) return hr;
    *dest = *static_cast<VARIANT*>(this);
    VariantInit(this);
    return S_OK;
  }
};
