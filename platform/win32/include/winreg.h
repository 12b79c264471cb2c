#pragma once
// The registry of the Windows stand-in: an in-memory tree of keys with string
// and DWORD values, reached through Windows' own calls. Key and value names
// ignore ASCII case, as on Windows. Tests read it whole through the controls.

#include "winerror.h"

DECLARE_HANDLE(HKEY);
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef LONG LSTATUS;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define REG_OPTION_NON_VOLATILE 0x0
#define REG_CREATED_NEW_KEY 0x1
#define REG_OPENED_EXISTING_KEY 0x2

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

/// Opens or creates the key below hKey (several levels at once, separated by '\'); an empty name opens hKey.
EXTERN_C DECLSPEC_IMPORT LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                                                 DWORD dwOptions, REGSAM samDesired, void* lpSecurityAttributes,
                                                 PHKEY phkResult, LPDWORD lpdwDisposition);
/// Opens an existing key; ERROR_FILE_NOT_FOUND when there is none.
EXTERN_C DECLSPEC_IMPORT LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                               PHKEY phkResult);
EXTERN_C DECLSPEC_IMPORT LSTATUS RegCloseKey(HKEY hKey);
/// Sets a value (null or empty name: the key's default value); REG_SZ data is UTF-16 with its zero.
EXTERN_C DECLSPEC_IMPORT LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                                                const BYTE* lpData, DWORD cbData);
/// Reads a value; with lpData null only its type and size. ERROR_MORE_DATA when the buffer is short.
EXTERN_C DECLSPEC_IMPORT LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved,
                                                  LPDWORD lpType, BYTE* lpData, LPDWORD lpcbData);
EXTERN_C DECLSPEC_IMPORT LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
/// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise).
EXTERN_C DECLSPEC_IMPORT LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
/// Deletes a key with everything below it; a null lpSubKey empties hKey itself.
EXTERN_C DECLSPEC_IMPORT LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);
/// The name of subkey dwIndex in name order; ERROR_NO_MORE_ITEMS past the last.
EXTERN_C DECLSPEC_IMPORT LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                                               LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                                               void* lpftLastWriteTime);
