#pragma once
// The add-in's own COM identifiers and its type library, fixed once: the
// registration script, the type library and the code all name these. Also
// the dual interface through which Inventor drives the add-in.

#include <atlcom.h>
#include <inventor/inventor_ids.h>

/// The creatable add-in server class.
extern const CLSID CLSID_Inventor2VarnAddInServer;
/// The server's dual interface.
extern const IID IID_IInventor2VarnAddInServer;
/// The add-in's type library, adskbridgeLib 1.0.
extern const GUID LIBID_adskbridgeLib;

/// The type library as its TYPELIB resource carries it.
extern const ATL::_ATL_TYPELIB_DESCRIPTION adskbridgeTypeLibrary;

/// What Inventor calls on an add-in server.
struct IInventor2VarnAddInServer : IDispatch {
  /// Starts the add-in; FirstTime is VARIANT_TRUE the first time Inventor loads it.
  virtual HRESULT STDMETHODCALLTYPE Activate(IDispatch* pDisp, VARIANT_BOOL FirstTime) = 0;
  /// Stops the add-in.
  virtual HRESULT STDMETHODCALLTYPE Deactivate() = 0;
  /// Not offered: E_NOTIMPL.
  virtual HRESULT STDMETHODCALLTYPE ExecuteCommand(LONG CommandID) = 0;
  /// No automation object: E_NOTIMPL with a null result.
  virtual HRESULT STDMETHODCALLTYPE get_Automation(IDispatch** Result) = 0;
};

BEGIN_DISPATCH_MAP(IInventor2VarnAddInServer)
DISPATCH_MEMBER(u"Activate", inventor::dispid::AddInServer_Activate, DISPATCH_METHOD,
                &IInventor2VarnAddInServer::Activate)
DISPATCH_MEMBER(u"Deactivate", inventor::dispid::AddInServer_Deactivate, DISPATCH_METHOD,
                &IInventor2VarnAddInServer::Deactivate)
DISPATCH_MEMBER(u"ExecuteCommand", inventor::dispid::AddInServer_ExecuteCommand, DISPATCH_METHOD,
                &IInventor2VarnAddInServer::ExecuteCommand)
DISPATCH_MEMBER(u"Automation", inventor::dispid::AddInServer_Automation, DISPATCH_PROPERTYGET,
                &IInventor2VarnAddInServer::get_Automation)
END_DISPATCH_MAP()
