#pragma once
// The class library's OLE server support of the Windows stand-in: its object
// factories (a module here declares none of its own, so their registration
// only succeeds or fails) and its class-object lookup.

#include "afxwin.h"

/// The class library's COM object factories of the module.
class DECLSPEC_IMPORT COleObjectFactory {
 public:
  /// Registers every factory's class object with OLE.
  static BOOL RegisterAll();
  /// Writes (bRegister TRUE) or removes every factory's registry entries; FALSE when that failed (armed
  /// with injectFailure("COleObjectFactory::UpdateRegistryAll")).
  static BOOL UpdateRegistryAll(BOOL bRegister = TRUE);
};

/// The class object of a factory of the class library for the class; CLASS_E_CLASSNOTAVAILABLE for a class
/// it has no factory for.
STDAPI AfxDllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
