/*
 * Holds the 128-bit identifier that names interfaces and classes; IID and CLSID are the same
 * struct under other names, compared field by field.
 */
#pragma once
// GUID, IID and CLSID of the Windows stand-in.

#include "wintypes.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

// Returns at the first differing field: Data1 to Data3, then the Data4 bytes 0 to 7 in order.
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

EXTERN_C DECLSPEC_IMPORT const GUID GUID_NULL;
EXTERN_C DECLSPEC_IMPORT const IID IID_NULL;
EXTERN_C DECLSPEC_IMPORT const CLSID CLSID_NULL;
