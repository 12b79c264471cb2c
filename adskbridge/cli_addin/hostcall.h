#pragma once
// The one way the add-in calls Inventor: a member by DISPID, late-bound through
// IDispatch::Invoke, as a property get, a property put or a method. Arguments
// are written in the member's order; the helper reverses them into rgvarg as
// Invoke expects, names a put's value DISPID_PROPERTYPUT, passes LCID 0x400,
// and clears every argument after the call, and the result too when the call
// failed, so nothing the call allocated outlives it.

#include <afxwin.h>
#include <atlbase.h>
#include <comdef.h>

#include <utility>

/// One argument of a host call. It owns its VARIANT until a call takes it; by-reference arguments point at the
/// caller's storage, which the caller keeps owning.
class HostArg {
 public:
  static HostArg Long(LONG value);
  /// VARIANT_BOOL: true is VARIANT_TRUE (-1).
  static HostArg Bool(bool value);
  static HostArg Double(double value);
  /// A new BSTR with the text (null text: an empty one).
  static HostArg Text(LPCWSTR text);
  /// The object with a reference of its own (null allowed).
  static HostArg Object(IDispatch* object);
  /// A copy of the VARIANT.
  static HostArg Copy(const VARIANT& value);
  /// By reference: the host may replace what these point at.
  static HostArg Reference(SAFEARRAY** array, VARTYPE elementType);
  static HostArg Reference(BSTR* text);
  static HostArg Reference(LONG* value);
  static HostArg Reference(BYTE* value);
  static HostArg Reference(double* value);
  static HostArg Reference(VARIANT* value);

  HostArg(HostArg&& other) noexcept;
  HostArg& operator=(HostArg&&) = delete;
  HostArg(const HostArg&) = delete;
  ~HostArg();

  /// Hands the VARIANT over; this argument is empty afterwards.
  VARIANT Release();

 private:
  HostArg();
  VARIANT value_;
};

/// Invokes member id of object with the arguments, given in the member's order (count of them). Every argument
/// is cleared whatever happens; the result (may be null) is cleared first and again when the call fails. A null
/// object gives E_POINTER without a call.
HRESULT InvokeHost(IDispatch* object, DISPID id, WORD flags, VARIANT* arguments, UINT count, VARIANT* result);

namespace hostcall_detail {
template <class... Args>
HRESULT invoke(IDispatch* object, DISPID id, WORD flags, VARIANT* result, Args&&... args) {
  VARIANT arguments[sizeof...(Args) + 1];
  UINT index = 0;
  ((arguments[index++] = args.Release()), ...);
  (void)index;
  return InvokeHost(object, id, flags, arguments, UINT(sizeof...(Args)), result);
}
}  // namespace hostcall_detail

/// Reads a property (with index arguments when it has some).
template <class... Args>
HRESULT HostGet(IDispatch* object, DISPID id, VARIANT* result, Args&&... args) {
  return hostcall_detail::invoke(object, id, DISPATCH_PROPERTYGET, result, std::forward<Args>(args)...);
}

/// Writes a property: index arguments first, the value last.
template <class... Args>
HRESULT HostPut(IDispatch* object, DISPID id, Args&&... args) {
  static_assert(sizeof...(Args) >= 1, "a put needs its value");
  return hostcall_detail::invoke(object, id, DISPATCH_PROPERTYPUT, nullptr, std::forward<Args>(args)...);
}

/// Calls a method; result may be null when the answer is not used.
template <class... Args>
HRESULT HostMethod(IDispatch* object, DISPID id, VARIANT* result, Args&&... args) {
  return hostcall_detail::invoke(object, id, DISPATCH_METHOD, result, std::forward<Args>(args)...);
}

/// Reads an object property. A host that answers success without an object has failed the read: E_POINTER, so
/// the caller takes the read's failure path instead of calling into nothing. *result is null on failure.
HRESULT HostGetObject(IDispatch* object, DISPID id, IDispatch** result);
/// Reads an object property where no object is itself an answer (no active document, an occurrence of the top
/// assembly, an entity read as of unknown type): success with *result null. Each caller says which.
HRESULT HostGetOptionalObject(IDispatch* object, DISPID id, IDispatch** result);
/// Reads a 32-bit integer property.
HRESULT HostGetLong(IDispatch* object, DISPID id, LONG* result);
/// Reads a boolean property.
HRESULT HostGetBool(IDispatch* object, DISPID id, VARIANT_BOOL* result);
/// Reads a double property.
HRESULT HostGetDouble(IDispatch* object, DISPID id, double* result);
/// Reads a text property.
HRESULT HostGetText(IDispatch* object, DISPID id, CString* result);

/// Number of items of a host collection.
HRESULT HostGetCount(IDispatch* collection, LONG* count);
/// Item of a host collection by its 1-based index; an item that is no object is a failed read (E_POINTER).
HRESULT HostGetItem(IDispatch* collection, LONG index, IDispatch** item);
/// Item of a host collection where no object is itself an answer: success with *item null.
HRESULT HostGetOptionalItem(IDispatch* collection, LONG index, IDispatch** item);

/// Throws _com_error with the HRESULT when it is a failure: the raising form of a host call.
void RaiseOnFailure(HRESULT hr);
/// Reads a property in the raising form: a failed read throws _com_error.
template <class... Args>
void HostGetRaising(IDispatch* object, DISPID id, VARIANT* result, Args&&... args) {
  RaiseOnFailure(HostGet(object, id, result, std::forward<Args>(args)...));
}
/// Reads an object property in the raising form.
CComPtr<IDispatch> HostGetObjectRaising(IDispatch* object, DISPID id);
