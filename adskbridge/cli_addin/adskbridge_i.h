#pragma once
// The add-in's own COM identifiers and its type library, fixed once: the
// registration script, the type library and the code all name these.

#include <atlcom.h>

/// The creatable add-in server class.
extern const CLSID CLSID_Inventor2VarnAddInServer;
/// The server's dual interface.
extern const IID IID_IInventor2VarnAddInServer;
/// The add-in's type library, adskbridgeLib 1.0.
extern const GUID LIBID_adskbridgeLib;

/// The type library as its TYPELIB resource carries it.
extern const ATL::_ATL_TYPELIB_DESCRIPTION adskbridgeTypeLibrary;
