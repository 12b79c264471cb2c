#include <windows.h>

#include <cstdlib>
#include <cstring>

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
  if (state.stringAllocationFails) return nullptr;
  const std::size_t bytes = std::size_t(ui) * sizeof(OLECHAR);
  if (bytes > 0xFFFFFFF0u) return nullptr;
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
  --win32_standin::state().liveStrings;
  std::free(prefixOf(bstrString));
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  DWORD byteCount;
  std::memcpy(&byteCount, prefixOf(bstr), prefixBytes);
  return byteCount;
}

UINT SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }

void VariantInit(VARIANTARG* pvarg) {
  if (!pvarg) return;
  std::memset(pvarg, 0, sizeof(VARIANTARG));
  pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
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
        if (pvarg->vt & VT_ARRAY) return DISP_E_BADVARTYPE;  // no SAFEARRAY support in the stand-in
        break;
    }
  }
  VariantInit(pvarg);
  return S_OK;
}
