#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "standin_state.hpp"

namespace {

// Each array block holds its VARTYPE in front of the header, as Windows keeps it.
constexpr std::size_t typePrefixBytes = 16;

// Zero marks an unsupported type. SafeArrayCreate rejects it.
std::size_t elementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    case VT_BSTR:
      return sizeof(BSTR);
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return sizeof(IUnknown*);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

// FADF_HAVEVARTYPE is always set, since every block carries the type prefix.
USHORT featuresOf(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return FADF_BSTR | FADF_HAVEVARTYPE;
    case VT_DISPATCH:
      return FADF_DISPATCH | FADF_HAVEVARTYPE;
    case VT_UNKNOWN:
      return FADF_UNKNOWN | FADF_HAVEVARTYPE;
    case VT_VARIANT:
      return FADF_VARIANT | FADF_HAVEVARTYPE;
    default:
      return FADF_HAVEVARTYPE;
  }
}

VARTYPE& typeOf(SAFEARRAY* psa) {
  return *reinterpret_cast<VARTYPE*>(reinterpret_cast<char*>(psa) - typePrefixBytes);
}

/// Element count over all dimensions; false when it overflows.
bool countElements(UINT cDims, const SAFEARRAYBOUND* bounds, std::size_t& count) {
  count = 1;
  for (UINT d = 0; d < cDims; ++d) {
    // Caps the total at 0x7FFFFFFF elements. For bounds of 1000, 1000 and 3000, the count reaches
    // 1000000, which exceeds 2147483647 / 3000 = 715827, so the call fails. Any zero dimension
    // makes the count 0, and later dimensions cannot overflow it.
    if (bounds[d].cElements != 0 && count > std::size_t(0x7FFFFFFF) / bounds[d].cElements) return false;
    count *= bounds[d].cElements;
  }
  return true;
}

std::size_t elementCount(SAFEARRAY* psa) {
  std::size_t count = 0;
  // The overflow result is ignored. Every stored header passed countElements when it was created
  // or redimensioned.
  countElements(psa->cDims, psa->rgsabound, count);
  return count;
}

/// Frees what elements [first, last) own (strings, references, variants).
void releaseElements(SAFEARRAY* psa, std::size_t first, std::size_t last) {
  char* data = static_cast<char*>(psa->pvData);
  if (!data) return;
  for (std::size_t i = first; i < last; ++i) {
    void* element = data + i * psa->cbElements;
    if (psa->fFeatures & FADF_BSTR) {
      SysFreeString(*static_cast<BSTR*>(element));
    } else if (psa->fFeatures & (FADF_DISPATCH | FADF_UNKNOWN)) {
      IUnknown* object = *static_cast<IUnknown**>(element);
      if (object) object->Release();
    } else if (psa->fFeatures & FADF_VARIANT) {
      VariantClear(static_cast<VARIANT*>(element));
    }
  }
}

/// Copies one element as VariantCopy would: strings duplicated, references added.
HRESULT copyElement(USHORT features, const void* from, void* to, std::size_t size) {
  // A null BSTR copies as null. Other strings are duplicated with their full length, embedded
  // nulls included.
  if (features & FADF_BSTR) {
    BSTR text = *static_cast<const BSTR*>(from);
    BSTR copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
    if (text && !copy) return E_OUTOFMEMORY;
    *static_cast<BSTR*>(to) = copy;
    return S_OK;
  }
  if (features & (FADF_DISPATCH | FADF_UNKNOWN)) {
    IUnknown* object = *static_cast<IUnknown* const*>(from);
    if (object) object->AddRef();
    *static_cast<IUnknown**>(to) = object;
    return S_OK;
  }
  // The destination is overwritten without being released, so callers must pass a slot that owns
  // nothing.
  if (features & FADF_VARIANT) {
    VariantInit(static_cast<VARIANT*>(to));
    return VariantCopy(static_cast<VARIANT*>(to), static_cast<const VARIANT*>(from));
  }
  std::memcpy(to, from, size);
  return S_OK;
}

/// Offset of the element that the indices (first dimension first) name; false when out of bounds.
bool elementOffset(SAFEARRAY* psa, const LONG* indices, std::size_t& offset) {
  offset = 0;
  std::size_t stride = 1;
  for (UINT d = 0; d < psa->cDims; ++d) {
    // indices[0] pairs with rgsabound[cDims-1], and the first dimension varies fastest. For caller
    // bounds {3 from 0} and {4 from 1}, indices {2, 3} give 2 + (3-1)*3 = 8.
    const SAFEARRAYBOUND& bound = psa->rgsabound[psa->cDims - 1 - d];
    // The subtraction is done in long long, so a LONG index minus a negative lower bound cannot
    // overflow.
    const long long index = (long long)indices[d] - bound.lLbound;
    if (index < 0 || index >= (long long)bound.cElements) return false;
    offset += std::size_t(index) * stride;
    stride *= bound.cElements;
  }
  return true;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
  const std::size_t size = elementSize(vt);
  std::size_t count = 0;
  // cDims must fit the USHORT header field.
  if (size == 0 || cDims == 0 || cDims > 0xFFFF || !rgsabound || !countElements(cDims, rgsabound, count)) {
    return nullptr;
  }
  // Argument errors return before the fault counter is consulted.
  if (FAILED(win32_standin::injectedFailure("SafeArrayCreate"))) return nullptr;
  // SAFEARRAY already contains one bound, so only cDims-1 more are added.
  const std::size_t headerBytes = sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
  char* block = static_cast<char*>(std::calloc(1, typePrefixBytes + headerBytes));
  if (!block) return nullptr;
  SAFEARRAY* psa = reinterpret_cast<SAFEARRAY*>(block + typePrefixBytes);
  psa->cDims = USHORT(cDims);
  psa->fFeatures = featuresOf(vt);
  psa->cbElements = ULONG(size);
  typeOf(psa) = vt;
  // The caller lists the first dimension first; the header keeps the last one first.
  for (UINT d = 0; d < cDims; ++d) psa->rgsabound[cDims - 1 - d] = rgsabound[d];
  // At least one element is allocated, so pvData is non-null even for an array with zero elements.
  psa->pvData = std::calloc(count ? count : 1, size);
  if (!psa->pvData) {
    std::free(block);
    return nullptr;
  }
  ++win32_standin::state().liveArrays;
  return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  SAFEARRAYBOUND bound = {cElements, lLbound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  // A locked array is left intact.
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  releaseElements(psa, 0, elementCount(psa));
  std::free(psa->pvData);
  std::free(reinterpret_cast<char*>(psa) - typePrefixBytes);
  --win32_standin::state().liveArrays;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (!psa || !ppvData) return E_INVALIDARG;
  const HRESULT injected = win32_standin::injectedFailure("SafeArrayAccessData");
  if (FAILED(injected)) {
    *ppvData = nullptr;
    return injected;
  }
  // Every successful call must be matched by SafeArrayUnaccessData. Until then the array cannot be
  // destroyed, resized or written.
  ++psa->cLocks;
  *ppvData = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  // An unmatched unaccess reports E_UNEXPECTED and leaves the count at zero.
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  if (!psa || !plLbound) return E_INVALIDARG;
  // nDim counts from 1 in the caller's order. It maps to the reversed header slot cDims-nDim, so
  // nDim 1 of a two-dimensional array reads rgsabound[1].
  if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  if (!psa || !plUbound) return E_INVALIDARG;
  if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& bound = psa->rgsabound[psa->cDims - nDim];
  *plUbound = LONG(bound.lLbound + LONG(bound.cElements) - 1);
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
  if (!psa || !pvt) return E_INVALIDARG;
  *pvt = typeOf(psa);
  return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew) {
  if (!psa || !psaboundNew) return E_INVALIDARG;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  const std::size_t oldCount = elementCount(psa);
  const SAFEARRAYBOUND oldBound = psa->rgsabound[0];
  // Only rgsabound[0], the caller's last and slowest-varying dimension, changes. Existing elements
  // therefore keep their offsets, and the surviving prefix can be moved as raw bytes.
  psa->rgsabound[0] = *psaboundNew;
  std::size_t newCount = 0;
  if (!countElements(psa->cDims, psa->rgsabound, newCount)) {
    // On overflow or allocation failure the old bound is restored, and the array is unchanged.
    psa->rgsabound[0] = oldBound;
    return E_OUTOFMEMORY;
  }
  void* data = std::calloc(newCount ? newCount : 1, psa->cbElements);
  if (!data) {
    psa->rgsabound[0] = oldBound;
    return E_OUTOFMEMORY;
  }
  const std::size_t kept = oldCount < newCount ? oldCount : newCount;
  // Elements past the new end are released. New elements start zeroed from calloc.
  if (kept < oldCount) releaseElements(psa, kept, oldCount);
  // Surviving elements are moved bytewise, so their ownership passes to the new block without
  // copying.
  std::memcpy(data, psa->pvData, kept * psa->cbElements);
  std::free(psa->pvData);
  psa->pvData = data;
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
  if (!ppsaOut) return E_INVALIDARG;
  *ppsaOut = nullptr;
  // A null source gives S_OK and a null copy.
  if (!psa) return S_OK;
  SAFEARRAYBOUND bounds[64];
  if (psa->cDims > 64) return E_INVALIDARG;
  // The bounds are reversed back to the caller's order, because SafeArrayCreate reverses them
  // again.
  for (UINT d = 0; d < psa->cDims; ++d) bounds[d] = psa->rgsabound[psa->cDims - 1 - d];
  SAFEARRAY* copy = SafeArrayCreate(typeOf(psa), psa->cDims, bounds);
  // Any creation failure is reported as E_OUTOFMEMORY.
  if (!copy) return E_OUTOFMEMORY;
  const std::size_t count = elementCount(psa);
  for (std::size_t i = 0; i < count; ++i) {
    const HRESULT hr = copyElement(psa->fFeatures, static_cast<char*>(psa->pvData) + i * psa->cbElements,
                                   static_cast<char*>(copy->pvData) + i * copy->cbElements, psa->cbElements);
    if (FAILED(hr)) {
      // Elements not yet copied are still zero from calloc. Destroying the partial copy therefore
      // releases only what was already copied.
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *ppsaOut = copy;
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
  if (!psa || !rgIndices || !pv) return E_INVALIDARG;
  std::size_t offset;
  if (!elementOffset(psa, rgIndices, offset)) return DISP_E_BADINDEX;
  // The caller owns the result. A BSTR is duplicated, an interface gets AddRef, and a VARIANT is
  // copied after VariantInit.
  return copyElement(psa->fFeatures, static_cast<char*>(psa->pvData) + offset * psa->cbElements, pv,
                     psa->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
  if (!psa || !rgIndices) return E_INVALIDARG;
  std::size_t offset;
  if (!elementOffset(psa, rgIndices, offset)) return DISP_E_BADINDEX;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  // Windows takes the string or object itself for those arrays and the pointee for everything else.
  const bool byPointer = psa->fFeatures & (FADF_BSTR | FADF_DISPATCH | FADF_UNKNOWN);
  if (!pv && !byPointer) return E_INVALIDARG;
  // For those arrays, &pv is passed so that copyElement reads the pointer stored in pv.
  const void* from = byPointer ? static_cast<const void*>(&pv) : pv;
  void* element = static_cast<char*>(psa->pvData) + offset * psa->cbElements;
  void* previous = nullptr;
  // The old pointer is kept and released only after the new copy succeeds. A failed string
  // allocation thus leaves the old element in place.
  if (byPointer) std::memcpy(&previous, element, sizeof(previous));
  // VARIANT slots are cleared before the copy. If VariantCopy fails, the slot is left empty.
  if (!byPointer) releaseElements(psa, offset, offset + 1);
  const HRESULT hr = copyElement(psa->fFeatures, from, element, psa->cbElements);
  if (byPointer && SUCCEEDED(hr)) {
    if (psa->fFeatures & FADF_BSTR) {
      SysFreeString(static_cast<BSTR>(previous));
    } else if (previous) {
      static_cast<IUnknown*>(previous)->Release();
    }
  }
  return hr;
}
