#pragma once
// Code-page conversions of the Windows stand-in. The ANSI code page (CP_ACP,
// CP_THREAD_ACP) is UTF-8 unless a test switches it; windows-1252 is the
// other single-byte page offered.

#include "winerror.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080

EXTERN_C WINBASEAPI int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr,
                                                   int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);
EXTERN_C WINBASEAPI int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr,
                                                   int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                                   LPCCH lpDefaultChar, LPBOOL lpUsedDefaultChar);
EXTERN_C WINBASEAPI UINT WINAPI GetACP();
EXTERN_C WINBASEAPI DWORD WINAPI GetLastError();
EXTERN_C WINBASEAPI void WINAPI SetLastError(DWORD dwErrCode);
