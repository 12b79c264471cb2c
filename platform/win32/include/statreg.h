#pragma once
// The template library's registrar of the Windows stand-in: runs registry
// scripts against the registry. A script lists keys under a root (HKCR,
// HKLM, HKCU or their long names); a key may be marked NoRemove (kept at
// unregistration), ForceRemove (deleted whole before it is written, and at
// unregistration) or Delete; "= s 'text'" and "= d 'number'" set its default
// value, "val name = s|d ..." a named value, and "{ }" holds its subkeys.
// %NAME% is replaced by the registrar's replacement for NAME, %% by '%'.

#include "winreg.h"
#include "libloaderapi.h"

#include <map>
#include <string>

namespace ATL {

/// Runs registry scripts with a set of replacements.
class DECLSPEC_IMPORT CRegObject {
 public:
  /// Adds or replaces the replacement for %key% (names ignore case).
  HRESULT AddReplacement(LPCOLESTR key, LPCOLESTR item);
  /// Writes what the script describes; DISP_E_EXCEPTION for a script that does not parse, the registry's
  /// error as an HRESULT when a write fails.
  HRESULT StringRegister(LPCOLESTR script);
  /// Removes what the script describes: keys not marked NoRemove, with the values the script names.
  HRESULT StringUnregister(LPCOLESTR script);
  /// The same for a script kept as resource nID of type szType (UTF-8 text) in the module.
  HRESULT ResourceRegister(HMODULE module, UINT nID, LPCOLESTR szType);
  HRESULT ResourceUnregister(HMODULE module, UINT nID, LPCOLESTR szType);

 private:
  HRESULT run(LPCOLESTR script, bool reg);
  HRESULT runResource(HMODULE module, UINT nID, LPCOLESTR szType, bool reg);
  std::map<std::u16string, std::u16string> replacements_;
};

}  // namespace ATL
