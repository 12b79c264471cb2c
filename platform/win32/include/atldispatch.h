#pragma once
// Late-bound calls into template-library objects: IDispatchImpl answers a
// dual interface's members by name and DISPID from the interface's dispatch
// map, and IDispEventImpl receives a source's events through the owner's
// sink map. The arguments of each member are converted from the caller's
// VARIANTs by the member's own parameter types, as the type library would.
// Included by atlcom.h.

#include "atlbase.h"
#include "ocidl.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ATL {
namespace dispatch_detail {

/// The argument itself, read through any VT_BYREF | VT_VARIANT wrappers.
inline VARIANTARG* unwrap(VARIANTARG* v) {
  while (v && v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
  return v;
}

/// An input argument converted to the parameter's type; specialised per supported type.
template <class A, class Enable = void>
struct Argument;

/// An input read through VariantChangeType.
template <VARTYPE vt>
struct ConvertedArgument {
  static constexpr bool isOut = false;
  CComVariant value;
  HRESULT load(VARIANTARG* v) { return VariantChangeType(&value, unwrap(v), 0, vt); }
};

template <>
struct Argument<LONG> : ConvertedArgument<VT_I4> {
  LONG get() { return value.lVal; }
};
template <>
struct Argument<long> : ConvertedArgument<VT_I4> {
  long get() { return value.lVal; }
};
/// VARIANT_BOOL and SHORT are one type; both arrive as VT_BOOL.
template <>
struct Argument<SHORT> : ConvertedArgument<VT_BOOL> {
  SHORT get() { return value.boolVal; }
};
template <>
struct Argument<double> : ConvertedArgument<VT_R8> {
  double get() { return value.dblVal; }
};
template <>
struct Argument<BSTR> : ConvertedArgument<VT_BSTR> {
  BSTR get() { return value.bstrVal; }
};
template <class E>
struct Argument<E, std::enable_if_t<std::is_enum<E>::value>> : ConvertedArgument<VT_I4> {
  E get() { return E(value.lVal); }
};

/// An object argument: VT_DISPATCH, VT_UNKNOWN (asked for the interface), or empty for null.
template <class I, const IID* piid, VARTYPE own>
struct ObjectArgument {
  static constexpr bool isOut = false;
  CComPtr<I> object;
  HRESULT load(VARIANTARG* v) {
    v = unwrap(v);
    if (v->vt == VT_EMPTY || v->vt == VT_NULL) return S_OK;
    if (v->vt == own) {
      object = reinterpret_cast<I*>(own == VT_DISPATCH ? static_cast<IUnknown*>(v->pdispVal) : v->punkVal);
      return S_OK;
    }
    IUnknown* other = v->vt == VT_DISPATCH ? static_cast<IUnknown*>(v->pdispVal)
                      : v->vt == VT_UNKNOWN ? v->punkVal
                                            : nullptr;
    if (!other) return DISP_E_TYPEMISMATCH;
    return SUCCEEDED(other->QueryInterface(*piid, reinterpret_cast<void**>(&object))) ? S_OK
                                                                                       : DISP_E_TYPEMISMATCH;
  }
  I* get() { return object; }
};
template <>
struct Argument<IDispatch*> : ObjectArgument<IDispatch, &IID_IDispatch, VT_DISPATCH> {};
template <>
struct Argument<IUnknown*> : ObjectArgument<IUnknown, &IID_IUnknown, VT_UNKNOWN> {};

/// A VARIANT passed by value: the callee reads it and does not own it.
template <>
struct Argument<VARIANT> {
  static constexpr bool isOut = false;
  VARIANT value;
  HRESULT load(VARIANTARG* v) {
    value = *unwrap(v);
    return S_OK;
  }
  VARIANT get() { return value; }
};

/// What an out-parameter of type V writes into the caller's VARIANT when it is the call's result.
inline void putResult(VARIANT& out, LONG value) {
  out.vt = VT_I4;
  out.lVal = value;
}
inline void putResult(VARIANT& out, SHORT value) {
  out.vt = VT_BOOL;
  out.boolVal = value;
}
inline void putResult(VARIANT& out, double value) {
  out.vt = VT_R8;
  out.dblVal = value;
}
inline void putResult(VARIANT& out, BSTR value) {
  out.vt = VT_BSTR;
  out.bstrVal = value;
}
inline void putResult(VARIANT& out, IDispatch* value) {
  out.vt = VT_DISPATCH;
  out.pdispVal = value;
}
inline void discard(BSTR value) { SysFreeString(value); }
inline void discard(IDispatch* value) {
  if (value) value->Release();
}
template <class V>
void discard(V) {}

/// An out-parameter: the caller's VT_BYREF argument of the matching type, or, when the caller left the last
/// parameter out and asked for a result, a local that becomes the result.
template <class V, VARTYPE vt>
struct OutArgument {
  static constexpr bool isOut = true;
  V local{};
  V* pointer = nullptr;
  bool ownsLocal = false;
  OutArgument() = default;
  OutArgument(const OutArgument&) = delete;
  OutArgument& operator=(const OutArgument&) = delete;
  ~OutArgument() {
    if (ownsLocal) discard(local);
  }
  HRESULT load(VARIANTARG* v) {
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) {
      VARIANT* target = v->pvarVal;  // an untyped reference takes the value's own type
      VariantClear(target);
      target->vt = vt;
      pointer = reinterpret_cast<V*>(&target->llVal);
      return S_OK;
    }
    if (v->vt != (VT_BYREF | vt) || !v->byref) return DISP_E_TYPEMISMATCH;
    pointer = static_cast<V*>(v->byref);
    return S_OK;
  }
  void asResult() {
    pointer = &local;
    ownsLocal = true;
  }
  V* get() { return pointer; }
  void store(VARIANT* result) {
    VariantClear(result);
    putResult(*result, local);
    ownsLocal = false;
  }
};

template <>
struct Argument<LONG*> : OutArgument<LONG, VT_I4> {};
template <>
struct Argument<SHORT*> : OutArgument<SHORT, VT_BOOL> {};
template <>
struct Argument<double*> : OutArgument<double, VT_R8> {};
template <>
struct Argument<BSTR*> : OutArgument<BSTR, VT_BSTR> {};
template <>
struct Argument<IDispatch**> : OutArgument<IDispatch*, VT_DISPATCH> {};
/// An enumeration out-parameter: a 32-bit integer by reference.
template <class E>
struct Argument<E*, std::enable_if_t<std::is_enum<E>::value>> {
  static_assert(sizeof(E) == sizeof(LONG), "an enumeration travels as a 32-bit integer");
  static constexpr bool isOut = true;
  E local{};
  E* pointer = nullptr;
  HRESULT load(VARIANTARG* v) {
    if (v->vt != (VT_BYREF | VT_I4) || !v->byref) return DISP_E_TYPEMISMATCH;
    pointer = static_cast<E*>(v->byref);
    return S_OK;
  }
  void asResult() { pointer = &local; }
  E* get() { return pointer; }
  void store(VARIANT* result) {
    VariantClear(result);
    putResult(*result, LONG(local));
  }
};
/// A VARIANT by reference: read and written in place, or the call's result.
template <>
struct Argument<VARIANT*> {
  static constexpr bool isOut = true;
  CComVariant local;
  VARIANT* pointer = nullptr;
  HRESULT load(VARIANTARG* v) {
    pointer = v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal ? v->pvarVal : v;
    return S_OK;
  }
  void asResult() { pointer = &local; }
  VARIANT* get() { return pointer; }
  void store(VARIANT* result) { local.Detach(result); }
};

template <class... A>
struct LastIsOut {
  static constexpr bool value = false;
};
template <class A>
struct LastIsOut<A> {
  static constexpr bool value = Argument<std::decay_t<A>>::isOut;
};
template <class A, class B, class... Rest>
struct LastIsOut<A, B, Rest...> : LastIsOut<B, Rest...> {};

}  // namespace dispatch_detail

/// Calls member fn from a DISPPARAMS: arguments are taken in reverse order, as callers lay them out; a
/// missing last out-parameter becomes the call's result. DISP_E_BADPARAMCOUNT for a wrong count,
/// DISP_E_TYPEMISMATCH (with *argErr) for an argument that does not convert.
template <auto fn>
struct DispatchCall;

template <class T, class R, class... A, R (T::*fn)(A...)>
struct DispatchCall<fn> {
  static HRESULT invoke(T& object, DISPPARAMS* params, VARIANT* result, UINT* argErr) {
    return call(object, params, result, argErr, std::index_sequence_for<A...>());
  }
  /// The same call for an owner whose class derives from the member's class.
  template <class U>
  static HRESULT invokeAs(U& object, DISPPARAMS* params, VARIANT* result, UINT* argErr) {
    return invoke(static_cast<T&>(object), params, result, argErr);
  }

 private:
  static constexpr std::size_t count = sizeof...(A);

  template <std::size_t... I>
  static HRESULT call(T& object, DISPPARAMS* params, VARIANT* result, UINT* argErr, std::index_sequence<I...>) {
    static_cast<void>(argErr);  // members without parameters have no argument to blame
    const std::size_t given = params ? params->cArgs : 0;
    bool lastIsResult = false;
    if (given != count) {
      if (!(dispatch_detail::LastIsOut<A...>::value && result && given + 1 == count)) return DISP_E_BADPARAMCOUNT;
      lastIsResult = true;
    }
    std::tuple<dispatch_detail::Argument<std::decay_t<A>>...> arguments;
    HRESULT hr = S_OK;
    (void)std::initializer_list<int>{(hr = SUCCEEDED(hr) ? load<I>(arguments, params, given, lastIsResult, argErr) : hr, 0)...};
    if (FAILED(hr)) return hr;
    HRESULT outcome = S_OK;
    if constexpr (std::is_void<R>::value) {
      (object.*fn)(std::get<I>(arguments).get()...);
    } else {
      outcome = (object.*fn)(std::get<I>(arguments).get()...);
    }
    if constexpr (count > 0) {
      if constexpr (dispatch_detail::LastIsOut<A...>::value) {
        if (lastIsResult && SUCCEEDED(outcome)) std::get<count - 1>(arguments).store(result);
      }
    }
    return outcome;
  }

  template <std::size_t I, class Tuple>
  static HRESULT load(Tuple& arguments, DISPPARAMS* params, std::size_t given, bool lastIsResult, UINT* argErr) {
    auto& argument = std::get<I>(arguments);
    if constexpr (std::decay_t<decltype(argument)>::isOut) {
      if (lastIsResult && I + 1 == count) {
        argument.asResult();
        return S_OK;
      }
    }
    const std::size_t position = given - 1 - I;
    const HRESULT hr = argument.load(&params->rgvarg[position]);
    if (FAILED(hr) && argErr) *argErr = UINT(position);
    return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
  }
};

/// One member of a dual interface: its name, DISPID, the kinds of call it answers and how it is called.
template <class I>
struct _ATL_DISPATCH_MEMBER {
  LPCOLESTR name;
  DISPID dispid;
  WORD flags;
  HRESULT (*invoke)(I& object, DISPPARAMS* params, VARIANT* result, UINT* argErr);
};

/// The dispatch map of interface I, declared with BEGIN_DISPATCH_MAP.
template <class I>
const _ATL_DISPATCH_MEMBER<I>* AtlDispatchMembers();

/// Compares member names as OLE Automation does: letters without regard to case.
DECLSPEC_IMPORT bool AtlSameMemberName(LPCOLESTR a, LPCOLESTR b);

}  // namespace ATL

// The dispatch map of a dual interface, at namespace scope: one row per member with its name, DISPID, the
// kinds of call (DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT) and the interface's member.
#define BEGIN_DISPATCH_MAP(iface)                                            \
  namespace ATL {                                                            \
  template <>                                                                \
  inline const _ATL_DISPATCH_MEMBER<iface>* AtlDispatchMembers<iface>() {    \
    using _atl_dispatch_interface = iface;                                   \
    static const _ATL_DISPATCH_MEMBER<iface> _members[] = {
#define DISPATCH_MEMBER(name, dispid, flags, fn) \
  {name, DISPID(dispid), WORD(flags), &ATL::DispatchCall<fn>::template invokeAs<_atl_dispatch_interface>},
#define END_DISPATCH_MAP()   \
  {nullptr, 0, 0, nullptr}   \
  }                          \
  ;                          \
  return _members;           \
  }                          \
  }

/// IDispatch of a dual interface I, answering by the interface's dispatch map.
template <class I, const IID* piid = &IID_NULL, const GUID* plibid = &GUID_NULL, WORD wMajor = 1,
          WORD wMinor = 0>
class IDispatchImpl : public I {
 public:
  typedef I _DispatchInterface;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;  // the names are answered from the dispatch map, not from type information
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo) *ppTInfo = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID,
                                          DISPID* rgDispId) override {
    if (!rgszNames || !rgDispId || cNames == 0) return E_INVALIDARG;
    for (UINT i = 0; i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;
    for (const auto* member = ATL::AtlDispatchMembers<I>(); member->name; ++member) {
      if (ATL::AtlSameMemberName(member->name, rgszNames[0])) {
        rgDispId[0] = member->dispid;
        return cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;  // members take no named arguments
      }
    }
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                                   VARIANT* pVarResult, EXCEPINFO*, UINT* puArgErr) override {
    if (pDispParams && pDispParams->cNamedArgs > 0) {
      const bool put = (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) && pDispParams->cNamedArgs == 1 &&
                       pDispParams->rgdispidNamedArgs && pDispParams->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
      if (!put) return DISP_E_NONAMEDARGS;
    }
    for (const auto* member = ATL::AtlDispatchMembers<I>(); member->name; ++member) {
      if (member->dispid == dispIdMember && (member->flags & wFlags)) {
        return member->invoke(static_cast<I&>(*this), pDispParams, pVarResult, puArgErr);
      }
    }
    return DISP_E_MEMBERNOTFOUND;
  }
};

namespace ATL {

/// One row of a sink map: the sink's control id, the event interface, the event's DISPID and its handler.
template <class T>
struct _ATL_EVENT_ENTRY {
  UINT nControlID;
  const IID* piid;
  DISPID dispid;
  HRESULT (*invoke)(T& object, DISPPARAMS* params, VARIANT* result, UINT* argErr);
};

}  // namespace ATL

// The sink map of a class with IDispEventImpl bases: which event of which sink reaches which member.
#define BEGIN_SINK_MAP(_class)                                                  \
 public:                                                                        \
  static const ATL::_ATL_EVENT_ENTRY<_class>* _GetSinkMap() {                   \
    using _atl_event_classtype = _class;                                        \
    static const ATL::_ATL_EVENT_ENTRY<_class> _sinkEntries[] = {
#define SINK_ENTRY_EX(id, iid, dispid, fn) \
  {UINT(id), &(iid), DISPID(dispid), &ATL::DispatchCall<fn>::template invokeAs<_atl_event_classtype>},
#define SINK_ENTRY_INFO(id, iid, dispid, fn, info) SINK_ENTRY_EX(id, iid, dispid, fn)
#define END_SINK_MAP()          \
  {0, nullptr, 0, nullptr}      \
  }                             \
  ;                             \
  return _sinkEntries;          \
  }

/// An event sink of class T with control id nID on the event interface *pdiid. The sink is a dispatch
/// object of its own inside T, so the events reach T's sink map and not T's own IDispatch. Its connection
/// cookie is 0xFEFEFEFE while not advised; advising an advised sink raises E_FAIL.
template <UINT nID, class T, const IID* pdiid = &IID_NULL, const GUID* plibid = &GUID_NULL, WORD wMajor = 0,
          WORD wMinor = 0>
class IDispEventImpl {
 public:
  IDispEventImpl() : m_iid(*pdiid), sink_(this) {}
  IDispEventImpl(const IDispEventImpl&) = delete;
  IDispEventImpl& operator=(const IDispEventImpl&) = delete;

  /// Advises the sink on the source's connection point for *piid.
  HRESULT DispEventAdvise(IUnknown* pUnk, const IID* piid = pdiid) {
    if (m_dwEventCookie != 0xFEFEFEFE) AtlThrow(E_FAIL);
    m_iid = *piid;
    DWORD cookie = 0;
    const HRESULT hr = AtlAdvise(pUnk, &sink_, m_iid, &cookie);
    if (SUCCEEDED(hr)) m_dwEventCookie = cookie;
    return hr;
  }
  /// Unadvises the sink; the cookie is reset whatever the source answers.
  HRESULT DispEventUnadvise(IUnknown* pUnk, const IID* piid = pdiid) {
    const HRESULT hr = AtlUnadvise(pUnk, *piid, m_dwEventCookie);
    m_dwEventCookie = 0xFEFEFEFE;
    return hr;
  }

  DWORD m_dwEventCookie = 0xFEFEFEFE;
  IID m_iid;

 private:
  class Sink : public IDispatch {
   public:
    explicit Sink(IDispEventImpl* owner) : owner_(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
      if (!ppvObject) return E_POINTER;
      *ppvObject = nullptr;
      if (riid != IID_IUnknown && riid != IID_IDispatch && riid != owner_->m_iid) return E_NOINTERFACE;
      *ppvObject = static_cast<IDispatch*>(this);
      return S_OK;
    }
    // The sink lives as long as its owner; the source's references do not keep it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
      if (!pctinfo) return E_POINTER;
      *pctinfo = 0;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
      if (ppTInfo) *ppTInfo = nullptr;
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    /// Runs the handler the owner's sink map names for this sink and event; other events are ignored.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                                     VARIANT* pVarResult, EXCEPINFO*, UINT* puArgErr) override {
      T& object = static_cast<T&>(*owner_);
      for (const auto* entry = T::_GetSinkMap(); entry->invoke; ++entry) {
        if (entry->nControlID == nID && entry->dispid == dispIdMember && *entry->piid == owner_->m_iid) {
          return entry->invoke(object, pDispParams, pVarResult, puArgErr);
        }
      }
      return S_OK;
    }

   private:
    IDispEventImpl* owner_;
  };
  Sink sink_;
};
