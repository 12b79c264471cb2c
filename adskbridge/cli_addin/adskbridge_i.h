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

/// The add-in server's dual interface, through which Inventor starts and stops the add-in.
struct IInventor2VarnAddInServer : IDispatch {
  /// Starts the add-in with Inventor's add-in site; FirstTime when Inventor loads it for the first time.
  STDMETHOD(Activate)(IDispatch* pDisp, VARIANT_BOOL FirstTime) = 0;
  /// Stops the add-in.
  STDMETHOD(Deactivate)() = 0;
  STDMETHOD(ExecuteCommand)(LONG CommandID) = 0;
  STDMETHOD(get_Automation)(IDispatch** Result) = 0;
};

// The members as Inventor calls them, by name or DISPID.
BEGIN_DISPATCH_MAP(IInventor2VarnAddInServer)
DISPATCH_MEMBER(u"Activate", 0x03001201, DISPATCH_METHOD, &IInventor2VarnAddInServer::Activate)
DISPATCH_MEMBER(u"Deactivate", 0x03001202, DISPATCH_METHOD, &IInventor2VarnAddInServer::Deactivate)
DISPATCH_MEMBER(u"ExecuteCommand", 0x03001203, DISPATCH_METHOD, &IInventor2VarnAddInServer::ExecuteCommand)
DISPATCH_MEMBER(u"Automation", 0x03001204, DISPATCH_PROPERTYGET, &IInventor2VarnAddInServer::get_Automation)
END_DISPATCH_MAP()
