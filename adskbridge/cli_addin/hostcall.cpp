/*
 * Implements the late-bound host calls. HostArg values own their VARIANTs until Release hands them
 * to the invoke template, and InvokeHost reverses them into Invoke's order and clears them
 * afterwards. The typed readers convert the answer to the requested type, and the object readers
 * share takeObject, which moves the dispatch reference to the caller. The plain forms turn an
 * empty answer into E_POINTER while the optional forms accept it, and the raising forms throw
 * _com_error in place of a failed HRESULT.
 */
#include "hostcall.h"

#include <inventor/inventor_ids.h>

// Starts as VT_EMPTY, so the destructor's VariantClear does nothing to an argument that was never
// filled.
HostArg::HostArg() { VariantInit(&value_); }

// The source is reset to empty, so only one destructor clears the value.
HostArg::HostArg(HostArg&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }

HostArg::~HostArg() { VariantClear(&value_); }

// The caller owns the returned VARIANT; the destructor then clears only an empty one.
VARIANT HostArg::Release() {
  VARIANT value = value_;
  VariantInit(&value_);
  return value;
}

HostArg HostArg::Long(LONG value) {
  HostArg argument;
  argument.value_.vt = VT_I4;
  argument.value_.lVal = value;
  return argument;
}

HostArg HostArg::Bool(bool value) {
  HostArg argument;
  argument.value_.vt = VT_BOOL;
  argument.value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return argument;
}

HostArg HostArg::Double(double value) {
  HostArg argument;
  argument.value_.vt = VT_R8;
  argument.value_.dblVal = value;
  return argument;
}

HostArg HostArg::Text(LPCWSTR text) {
  HostArg argument;
  argument.value_.vt = VT_BSTR;
  argument.value_.bstrVal = SysAllocString(text ? text : u"");
  return argument;
}

HostArg HostArg::Object(IDispatch* object) {
  HostArg argument;
  argument.value_.vt = VT_DISPATCH;
  argument.value_.pdispVal = object;
  // The AddRef balances the Release that VariantClear later performs.
  if (object) object->AddRef();
  return argument;
}

HostArg HostArg::Copy(const VARIANT& value) {
  HostArg argument;
  // VariantCopy duplicates strings and adds references, so the argument owns its copy.
  VariantCopy(&argument.value_, &value);
  return argument;
}

HostArg HostArg::Reference(SAFEARRAY** array, VARTYPE elementType) {
  HostArg argument;
  // A by-reference argument only borrows; VariantClear on VT_BYREF frees nothing it points at.
  argument.value_.vt = VARTYPE(VT_BYREF | VT_ARRAY | elementType);
  argument.value_.pparray = array;
  return argument;
}

HostArg HostArg::Reference(BSTR* text) {
  HostArg argument;
  argument.value_.vt = VT_BYREF | VT_BSTR;
  argument.value_.pbstrVal = text;
  return argument;
}

HostArg HostArg::Reference(LONG* value) {
  HostArg argument;
  argument.value_.vt = VT_BYREF | VT_I4;
  argument.value_.plVal = value;
  return argument;
}

HostArg HostArg::Reference(BYTE* value) {
  HostArg argument;
  argument.value_.vt = VT_BYREF | VT_UI1;
  argument.value_.pbVal = value;
  return argument;
}

HostArg HostArg::Reference(double* value) {
  HostArg argument;
  argument.value_.vt = VT_BYREF | VT_R8;
  argument.value_.pdblVal = value;
  return argument;
}

HostArg HostArg::Reference(VARIANT* value) {
  HostArg argument;
  argument.value_.vt = VT_BYREF | VT_VARIANT;
  argument.value_.pvarVal = value;
  return argument;
}

HRESULT InvokeHost(IDispatch* object, DISPID id, WORD flags, VARIANT* arguments, UINT count, VARIANT* result) {
  // Clearing first keeps a reused result from leaking its previous value.
  if (result) VariantClear(result);
  HRESULT hr = E_POINTER;
  if (object) {
    // Invoke takes the arguments last first.
    for (UINT i = 0, j = count ? count - 1 : 0; i < j; ++i, --j) std::swap(arguments[i], arguments[j]);
    DISPID namedPut = DISPID_PROPERTYPUT;
    const bool put = flags & DISPATCH_PROPERTYPUT;
    // A put names its single named argument DISPID_PROPERTYPUT, which applies to rgvarg[0], the
    // value given last in member order.
    DISPPARAMS params = {count ? arguments : nullptr, put ? &namedPut : nullptr, count, put ? 1u : 0u};
    EXCEPINFO exception = {};
    UINT argumentError = 0;
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &exception, &argumentError);
    // Invoke may fill the exception texts; SysFreeString on null does nothing.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
  }
  // Runs even for a null object, so the arguments never outlive the call.
  for (UINT i = 0; i < count; ++i) VariantClear(&arguments[i]);
  if (FAILED(hr) && result) VariantClear(result);
  return hr;
}

namespace {

/// Reads a property and converts it to the type; the result holds it on success.
HRESULT getConverted(IDispatch* object, DISPID id, VARTYPE type, CComVariant& value) {
  HRESULT hr = HostGet(object, id, &value);
  if (FAILED(hr)) return hr;
  // A value that already has the type is kept without conversion.
  if (value.vt != type) {
    hr = value.ChangeType(type);
    if (FAILED(hr)) value.Clear();
  }
  return hr;
}

/// Reads a property as a value of the type, taken from the VARIANT's field of that type.
template <class T>
HRESULT getScalar(IDispatch* object, DISPID id, VARTYPE type, T VARIANT::*field, T* result) {
  if (!result) return E_POINTER;
  CComVariant value;
  const HRESULT hr = getConverted(object, id, type, value);
  if (SUCCEEDED(hr)) *result = value.*field;
  return hr;
}

/// Hands the object a successful read answered to the caller: null for no object (empty, null or a null
/// reference), the read's own failure, or DISP_E_TYPEMISMATCH for a value that is no object.
HRESULT takeObject(HRESULT hr, CComVariant& value, IDispatch** result) {
  if (FAILED(hr)) return hr;
  if (value.vt == VT_DISPATCH) {
    *result = value.pdispVal;
    value.pdispVal = nullptr;  // the reference moves to the caller
    value.vt = VT_EMPTY;
    return hr;
  }
  if (value.vt == VT_UNKNOWN && value.punkVal) {
    // An IUnknown answer is queried for IDispatch, and value releases its own reference when it
    // goes out of scope.
    return value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(result));
  }
  // An empty or null answer, including a null IUnknown, succeeds with *result left null.
  return value.vt == VT_EMPTY || value.vt == VT_NULL || value.vt == VT_UNKNOWN ? hr : DISP_E_TYPEMISMATCH;
}

}  // namespace

HRESULT HostGetOptionalObject(IDispatch* object, DISPID id, IDispatch** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  CComVariant value;
  return takeObject(HostGet(object, id, &value), value, result);
}

HRESULT HostGetObject(IDispatch* object, DISPID id, IDispatch** result) {
  const HRESULT hr = HostGetOptionalObject(object, id, result);
  // A success without an object becomes E_POINTER.
  return SUCCEEDED(hr) && !*result ? E_POINTER : hr;
}

HRESULT HostGetLong(IDispatch* object, DISPID id, LONG* result) {
  return getScalar(object, id, VT_I4, &VARIANT::lVal, result);
}

HRESULT HostGetBool(IDispatch* object, DISPID id, VARIANT_BOOL* result) {
  return getScalar(object, id, VT_BOOL, &VARIANT::boolVal, result);
}

HRESULT HostGetDouble(IDispatch* object, DISPID id, double* result) {
  return getScalar(object, id, VT_R8, &VARIANT::dblVal, result);
}

HRESULT HostGetText(IDispatch* object, DISPID id, CString* result) {
  if (!result) return E_POINTER;
  CComVariant value;
  const HRESULT hr = getConverted(object, id, VT_BSTR, value);
  // The length comes from the BSTR, so embedded null characters are kept.
  if (SUCCEEDED(hr)) *result = CString(value.bstrVal, int(SysStringLen(value.bstrVal)));
  return hr;
}

HRESULT HostGetCount(IDispatch* collection, LONG* count) {
  return HostGetLong(collection, inventor::dispid::Collection_Count, count);
}

HRESULT HostGetOptionalItem(IDispatch* collection, LONG index, IDispatch** item) {
  if (!item) return E_POINTER;
  *item = nullptr;
  CComVariant value;
  return takeObject(HostGet(collection, inventor::dispid::Collection_Item, &value, HostArg::Long(index)), value, item);
}

HRESULT HostGetItem(IDispatch* collection, LONG index, IDispatch** item) {
  const HRESULT hr = HostGetOptionalItem(collection, index, item);
  return SUCCEEDED(hr) && !*item ? E_POINTER : hr;
}

void RaiseOnFailure(HRESULT hr) {
  if (FAILED(hr)) _com_raise_error(hr);
}

CComPtr<IDispatch> HostGetObjectRaising(IDispatch* object, DISPID id) {
  CComPtr<IDispatch> result;
  // Throws on E_POINTER as well, so a returned pointer is never null.
  RaiseOnFailure(HostGetObject(object, id, &result));
  return result;
}
