#pragma once
// Modules of the Windows stand-in: the file a module was loaded from, the
// module that holds an address, and resources of any type (REGISTRY scripts,
// TYPELIB descriptions) found by type and id. A shared object plays the DLL.

#include "winerror.h"

DECLARE_HANDLE(HRSRC);
typedef void* HGLOBAL;

#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004


/// The full path of the module's file (null: the program's); returns the characters written without the
/// zero. A short buffer gets the path cut, its zero, nSize as result and ERROR_INSUFFICIENT_BUFFER.
EXTERN_C DECLSPEC_IMPORT DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
/// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, the module whose file holds the address lpModuleName;
/// otherwise the module of that name.
EXTERN_C DECLSPEC_IMPORT BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule);

/// Adds a resource of a type other than strings and dialogs to a module; what linking a resource script's
/// custom resources does on Windows. A second call for the same type and id replaces the first.
EXTERN_C DECLSPEC_IMPORT BOOL AddModuleResource(HMODULE hModule, LPCWSTR lpType, WORD id, const void* data,
                                                DWORD size);
/// Finds resource lpName (MAKEINTRESOURCEW) of type lpType; null when the module has none.
EXTERN_C DECLSPEC_IMPORT HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
EXTERN_C DECLSPEC_IMPORT HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
EXTERN_C DECLSPEC_IMPORT LPVOID LockResource(HGLOBAL hResData);
EXTERN_C DECLSPEC_IMPORT DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
