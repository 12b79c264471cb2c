#pragma once
// Version information of the Windows stand-in: a module's version resource
// (type RT_VERSION, id VS_VERSION_INFO) in the platform's own layout, read
// back from the module's file. The layout is a tree of blocks, each a
// header (wLength, wValueLength, wType), its key as zero-terminated UTF-16,
// padding to 32 bits, its value, padding to 32 bits and its child blocks:
// VS_VERSIONINFO holds VS_FIXEDFILEINFO, then StringFileInfo (one
// StringTable per language and code page, keyed like "040904b0", holding
// one String per value) and VarFileInfo (the Var "Translation").

#include "wintypes.h"

#define RT_VERSION MAKEINTRESOURCEW(16)
#define VS_VERSION_INFO 1

#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VS_FF_DEBUG 0x00000001L
#define VS_FF_PRERELEASE 0x00000002L
#define VOS__WINDOWS32 0x00000004L
#define VOS_NT_WINDOWS32 0x00040004L
#define VFT_UNKNOWN 0x00000000L
#define VFT_APP 0x00000001L
#define VFT_DLL 0x00000002L
#define VFT2_UNKNOWN 0x00000000L

/// The fixed part of a version resource: the value of its root block.
typedef struct tagVS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

/// One VALUE of a VERSIONINFO statement's string table.
struct VERSIONINFO_STRING {
  LPCWSTR name;
  LPCWSTR value;
};

/// A VERSIONINFO statement of a resource script: the fixed part, one string table for a language and code page,
/// and that pair as the only translation.
struct VERSIONINFO_RESOURCE {
  DWORD fileVersionMS;
  DWORD fileVersionLS;
  DWORD productVersionMS;
  DWORD productVersionLS;
  DWORD fileFlagsMask;
  DWORD fileFlags;
  DWORD fileOS;
  DWORD fileType;
  DWORD fileSubtype;
  WORD language;
  WORD codePage;
  const VERSIONINFO_STRING* strings;
  UINT stringCount;
};

/// Lays the statement out as the resource compiler does and adds it to the module as resource VS_VERSION_INFO of
/// type RT_VERSION; what linking a resource script's VERSIONINFO does on Windows. FALSE (ERROR_INVALID_PARAMETER)
/// for a null argument, a string without a name, or a block too long for its 16-bit length.
EXTERN_C DECLSPEC_IMPORT BOOL AddVersionResource(HMODULE hModule, const VERSIONINFO_RESOURCE* resource);

/// The bytes of the file's version information; *lpdwHandle (may be null) is set to 0. Returns 0 with
/// ERROR_FILE_NOT_FOUND when there is no such file, ERROR_RESOURCE_DATA_NOT_FOUND when no module of the
/// process comes from it, ERROR_RESOURCE_TYPE_NOT_FOUND when its module carries no version resource.
EXTERN_C DECLSPEC_IMPORT DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
/// Copies the file's version information into lpData (dwLen bytes; dwHandle is ignored). A short buffer gets the
/// information cut to its size, its root block shortened to match. FALSE with the errors of
/// GetFileVersionInfoSizeW, or ERROR_INVALID_PARAMETER for null data.
EXTERN_C DECLSPEC_IMPORT BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
/// Finds a value in version information: "\" the VS_FIXEDFILEINFO, "\VarFileInfo\Translation" the language and
/// code-page pairs, "\StringFileInfo\<language><code page>\<name>" a text. Keys compare without regard to case.
/// *lplpBuffer points into pBlock; *puLen is the value's length, in characters (with the terminating zero) for a
/// text and in bytes otherwise. FALSE, with *lplpBuffer null and *puLen 0, when the path names no block or
/// pBlock is no version information.
EXTERN_C DECLSPEC_IMPORT BOOL VerQueryValueW(const void* pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);
