/*
 * Gives the basic Windows types fixed widths from <cstdint>, so DWORD and LONG stay 32 bits
 * whatever the width of long. Defines the calling-convention macros as empty and the export macro
 * as default visibility.
 */
#pragma once
// Basic types of the Windows stand-in, with Windows' widths: DWORD and LONG
// are 32 bits, WCHAR is a UTF-16 code unit.

#ifndef __cplusplus
#error "The Windows stand-in is C++ only."
#endif

#include <cstddef>
#include <cstdint>

#define DECLSPEC_IMPORT __attribute__((visibility("default")))
#define EXTERN_C extern "C"
#define WINAPI
#define STDAPICALLTYPE
#define STDMETHODCALLTYPE
#define WINBASEAPI DECLSPEC_IMPORT
// Since STDAPICALLTYPE is empty, STDAPI expands to extern "C"
// __attribute__((visibility("default"))) HRESULT.
#define STDAPI EXTERN_C DECLSPEC_IMPORT HRESULT STDAPICALLTYPE
#define STDAPI_(type) EXTERN_C DECLSPEC_IMPORT type STDAPICALLTYPE
#define WINOLEAPI STDAPI
#define WINOLEAPI_(type) STDAPI_(type)
#define WINOLEAUTAPI STDAPI
#define WINOLEAUTAPI_(type) STDAPI_(type)

// Signed, so a code with the top bit set, the COM failure form, is negative.
typedef std::int32_t HRESULT;
typedef HRESULT SCODE;
typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int16_t SHORT;
typedef std::uint16_t USHORT;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::int64_t LONGLONG;
typedef std::uint64_t ULONGLONG;
typedef int INT;
typedef unsigned int UINT;
typedef int BOOL;
typedef float FLOAT;
typedef double DOUBLE;
typedef double DATE;
typedef char CHAR;
typedef char16_t WCHAR;
typedef WCHAR OLECHAR;
typedef void* LPVOID;
typedef void* PVOID;
typedef BOOL* LPBOOL;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef const CHAR* LPCCH;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* LPCWCH;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;
typedef DWORD LCID;
typedef DWORD* LPDWORD;
typedef std::uintptr_t ULONG_PTR;
typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef USHORT VARTYPE;
typedef SHORT VARIANT_BOOL;
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t LONG_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
// TCHAR is always WCHAR, so the T names are the wide ones.
typedef WCHAR TCHAR;
typedef LPCWSTR LPCTSTR;
typedef LPWSTR LPTSTR;
typedef int errno_t;

// Handles are opaque: each kind is a pointer to its own incomplete type.
#define DECLARE_HANDLE(name) \
  struct name##__;           \
  typedef name##__* name
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;

// Cuts the id to 16 bits and carries it as a pointer value: MAKEINTRESOURCEW(0x10005) is the
// pointer 5.
#define MAKEINTRESOURCEW(i) ((LPWSTR)(UINT_PTR)(WORD)(i))

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
// VARIANT_TRUE is -1, with all sixteen bits set, unlike TRUE, which is 1, so test a VARIANT_BOOL
// against VARIANT_FALSE rather than TRUE.
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)
