/*
 * Implements BSTR allocation and part of VARIANT handling over calloc and free, counting live
 * strings in win32_standin::state() and honouring its stringAllocationFails flag and per-function
 * injected failures. A BSTR points just past a DWORD byte count, so the length functions read that
 * prefix and SysFreeString frees from it. VariantClear releases what a variant owns. VariantCopy
 * and VariantChangeType build their result in a local VARIANT and clear the destination only after
 * that succeeds, so a failure while building leaves the destination untouched.
 */
#include <windows.h>

#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "standin_state.hpp"

namespace {

// Layout of one BSTR allocation: the byte count, then the characters, then a
// zero character. The BSTR points at the first character.
constexpr std::size_t prefixBytes = sizeof(DWORD);

DWORD* prefixOf(BSTR text) {
  return reinterpret_cast<DWORD*>(reinterpret_cast<char*>(text) - prefixBytes);
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  auto& state = win32_standin::state();
  // Checked before sizing, so even a zero-length request returns null while the flag is set.
  if (state.stringAllocationFails) return nullptr;
  const std::size_t bytes = std::size_t(ui) * sizeof(OLECHAR);
  // Keeps the byte count within the DWORD prefix: ui = 0x7FFFFFF9 gives 0xFFFFFFF2 bytes and is
  // refused.
  if (bytes > 0xFFFFFFF0u) return nullptr;
  // calloc zeroes the block, so the trailing zero character, and all characters when strIn is
  // null, are already zero.
  char* block = static_cast<char*>(std::calloc(1, prefixBytes + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  const DWORD byteCount = static_cast<DWORD>(bytes);
  std::memcpy(block, &byteCount, prefixBytes);
  BSTR text = reinterpret_cast<BSTR>(block + prefixBytes);
  if (strIn && ui) std::memcpy(text, strIn, bytes);
  ++state.liveStrings;
  return text;
}

BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  UINT length = 0;
  while (psz[length]) ++length;
  return SysAllocStringLen(psz, length);
}

void SysFreeString(BSTR bstrString) {
  if (!bstrString) return;
  // The block start is found by stepping back over the prefix, so only strings from
  // SysAllocStringLen may be passed.
  --win32_standin::state().liveStrings;
  std::free(prefixOf(bstrString));
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  DWORD byteCount;
  std::memcpy(&byteCount, prefixOf(bstr), prefixBytes);
  return byteCount;
}

// Byte counts written by SysAllocStringLen are always ui * 2, so this division is exact for them.
UINT SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }

void VariantInit(VARIANTARG* pvarg) {
  if (!pvarg) return;
  std::memset(pvarg, 0, sizeof(VARIANTARG));
  pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  // A by-reference variant does not own its target, so only its tag is reset.
  if (!(pvarg->vt & VT_BYREF)) {
    switch (pvarg->vt) {
      case VT_BSTR:
        SysFreeString(pvarg->bstrVal);
        break;
      case VT_DISPATCH:
        if (pvarg->pdispVal) pvarg->pdispVal->Release();
        break;
      case VT_UNKNOWN:
        if (pvarg->punkVal) pvarg->punkVal->Release();
        break;
      default:
        // Any other array type owns its SAFEARRAY; if destroying it fails, the variant is returned
        // unchanged.
        if (pvarg->vt & VT_ARRAY) {
          const HRESULT hr = SafeArrayDestroy(pvarg->parray);
          if (FAILED(hr)) return hr;
        }
        break;
    }
  }
  VariantInit(pvarg);
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  if (!pvargDest || !pvargSrc) return E_INVALIDARG;
  // Copying onto itself returns before any injected failure is consulted.
  if (pvargDest == pvargSrc) return S_OK;
  const HRESULT injected = win32_standin::injectedFailure("VariantCopy");
  if (FAILED(injected)) return injected;
  // Starts as a shallow copy; owned parts are then duplicated (arrays copied, BSTRs reallocated,
  // interfaces AddRef'd), while by-reference values stay shared.
  VARIANT copy = *pvargSrc;
  if (!(pvargSrc->vt & VT_BYREF)) {
    if (pvargSrc->vt & VT_ARRAY) {
      const HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
      if (FAILED(hr)) return hr;
    } else if (pvargSrc->vt == VT_BSTR && pvargSrc->bstrVal) {
      // Uses the stored length, so zero characters inside the string are kept.
      copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
      if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((pvargSrc->vt == VT_DISPATCH || pvargSrc->vt == VT_UNKNOWN) && pvargSrc->punkVal) {
      // pdispVal and punkVal share storage in the union, so punkVal covers both types.
      pvargSrc->punkVal->AddRef();
    }
  }
  // If the destination cannot be cleared, the references the copy took are released again.
  const HRESULT cleared = VariantClear(pvargDest);
  if (FAILED(cleared)) {
    VariantClear(&copy);
    return cleared;
  }
  *pvargDest = copy;
  return S_OK;
}

namespace {

/// The value of a numeric or boolean VARIANT as a double; false for other types.
bool numericValue(const VARIANT& v, double& value) {
  switch (v.vt) {
    case VT_EMPTY: value = 0; return true;
    case VT_I1: value = v.cVal; return true;
    case VT_UI1: value = v.bVal; return true;
    case VT_I2: value = v.iVal; return true;
    case VT_UI2: value = v.uiVal; return true;
    case VT_I4: value = v.lVal; return true;
    case VT_UI4: value = v.ulVal; return true;
    case VT_INT: value = v.intVal; return true;
    case VT_UINT: value = v.uintVal; return true;
    // 64-bit values above 2^53 lose precision here.
    case VT_I8: value = double(v.llVal); return true;
    case VT_UI8: value = double(v.ullVal); return true;
    case VT_R4: value = v.fltVal; return true;
    case VT_R8: value = v.dblVal; return true;
    case VT_DATE: value = v.date; return true;
    // Any nonzero boolVal reads as -1, matching VARIANT_TRUE.
    case VT_BOOL: value = v.boolVal ? -1 : 0; return true;
    default: return false;
  }
}

/// Parses a BSTR as a number (blanks around it allowed); false when it is not one.
bool parseNumber(BSTR text, double& value) {
  std::string narrow;
  const UINT length = SysStringLen(text);
  for (UINT i = 0; i < length; ++i) {
    // Characters outside ASCII make the text not a number.
    if (text[i] > 0x7F) return false;
    narrow.push_back(char(text[i]));
  }
  const char* begin = narrow.c_str();
  char* end = nullptr;
  // strtod skips leading whitespace; 'inf' and 'nan' parse but are refused below by isfinite.
  value = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0' && std::isfinite(value);
}

/// The VARIANT that a VT_BYREF one refers to, read as a plain one.
bool dereference(const VARIANT& source, VARIANT& plain) {
  VariantInit(&plain);
  // The copy is shallow and takes no ownership, so plain must not be cleared by callers.
  if (!(source.vt & VT_BYREF)) {
    plain = source;
    return true;
  }
  if (!source.byref) return false;
  plain.vt = VARTYPE(source.vt & ~VT_BYREF);
  switch (plain.vt) {
    case VT_I4: plain.lVal = *source.plVal; return true;
    case VT_R8: plain.dblVal = *source.pdblVal; return true;
    case VT_BOOL: plain.boolVal = *source.pboolVal; return true;
    case VT_BSTR: plain.bstrVal = *source.pbstrVal; return true;
    case VT_I2: plain.iVal = *static_cast<SHORT*>(source.byref); return true;
    case VT_UI1: plain.bVal = *static_cast<BYTE*>(source.byref); return true;
    // Follows a VT_VARIANT reference to the inner variant, which may itself be by reference.
    case VT_VARIANT: return dereference(*source.pvarVal, plain);
    default: return false;
  }
}

}  // namespace

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT, VARTYPE vt) {
  if (!pvargDest || !pvarSrc) return E_INVALIDARG;
  const HRESULT injected = win32_standin::injectedFailure("VariantChangeType");
  if (FAILED(injected)) return injected;
  VARIANT source;
  if (!dereference(*pvarSrc, source)) return DISP_E_TYPEMISMATCH;
  VARIANT result;
  VariantInit(&result);
  result.vt = vt;
  // Same-type value types are copied shallowly; strings, arrays and interfaces are excluded here,
  // and same-type arrays and interfaces end in DISP_E_TYPEMISMATCH below.
  if (source.vt == vt && vt != VT_BSTR && !(vt & VT_ARRAY) && vt != VT_DISPATCH && vt != VT_UNKNOWN) {
    result = source;
  } else if (vt == VT_BSTR) {
    double value;
    if (source.vt == VT_BSTR) {
      result.bstrVal = SysAllocStringLen(source.bstrVal, SysStringLen(source.bstrVal));
    } else if (numericValue(source, value)) {
      char text[64];
      // %.15g keeps 15 significant digits: 0.1 gives '0.1', 1e20 gives '1e+20', and a true VT_BOOL
      // gives '-1'.
      std::snprintf(text, sizeof text, "%.15g", value);
      std::u16string wide(text, text + std::strlen(text));
      result.bstrVal = SysAllocStringLen(wide.data(), UINT(wide.size()));
    } else {
      return DISP_E_TYPEMISMATCH;
    }
    if (!result.bstrVal) return E_OUTOFMEMORY;
  } else {
    double value;
    if (source.vt == VT_BSTR) {
      if (!parseNumber(source.bstrVal, value)) return DISP_E_TYPEMISMATCH;
    } else if (!numericValue(source, value)) {
      return DISP_E_TYPEMISMATCH;
    }
    switch (vt) {
      case VT_I4: {
        // Example: 2.5 gives 2 and 3.5 gives 4 under the default rounding mode.
        const double rounded = std::nearbyint(value);  // ties to even, as OLE Automation rounds
        // Written as a negated range test so that a NaN from a VT_R8 or VT_DATE source also
        // reports overflow.
        if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return DISP_E_OVERFLOW;
        result.lVal = LONG(rounded);
        break;
      }
      case VT_I2: {
        const double rounded = std::nearbyint(value);
        if (!(rounded >= -32768.0 && rounded <= 32767.0)) return DISP_E_OVERFLOW;
        result.iVal = SHORT(rounded);
        break;
      }
      case VT_UI1: {
        const double rounded = std::nearbyint(value);
        if (!(rounded >= 0.0 && rounded <= 255.0)) return DISP_E_OVERFLOW;
        result.bVal = BYTE(rounded);
        break;
      }
      case VT_R8:
        result.dblVal = value;
        break;
      case VT_BOOL:
        // Any nonzero value, such as 0.5 or the string '2', gives VARIANT_TRUE.
        result.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
      default:
        return DISP_E_TYPEMISMATCH;
    }
  }
  // Converting a plain variant in place to its own type leaves the value already there, so nothing
  // is replaced.
  if (pvargDest == pvarSrc && !(pvarSrc->vt & VT_BYREF) && source.vt == vt && vt != VT_BSTR) return S_OK;
  // When the destination is the source, a BSTR source was already duplicated into result, so
  // clearing it does not free the result.
  const HRESULT cleared = VariantClear(pvargDest);
  if (FAILED(cleared)) {
    VariantClear(&result);
    return cleared;
  }
  *pvargDest = result;
  return S_OK;
}
