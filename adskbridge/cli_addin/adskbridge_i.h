#pragma once
// The add-in's own COM identity: its type library, its creatable class and
// the dual interface through which Inventor drives it. The three GUIDs are
// fixed once here; the registration script and the type library use them.

#include <atlcom.h>

/// Type library adskbridgeLib, version 1.0.
inline constexpr GUID LIBID_adskbridgeLib = {
    0x5C0E6A31, 0x8B2D, 0x4F1A, {0x9E, 0x47, 0x2D, 0x61, 0xB8, 0x0C, 0x3F, 0x15}};
/// The add-in server class Inventor creates.
inline constexpr CLSID CLSID_Inventor2VarnAddInServer = {
    0x7A3F19C4, 0x2E6B, 0x4D58, {0xA1, 0x0D, 0x93, 0x4C, 0x6E, 0x2B, 0x71, 0xF8}};
/// Its dual interface.
inline constexpr IID IID_IInventor2VarnAddInServer = {
    0xB48D2E07, 0x5F1C, 0x4A93, {0x86, 0x3E, 0x1B, 0x7D, 0x0A, 0x95, 0xC2, 0x64}};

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
DISPATCH_MEMBER(u"Activate", 0x03001201, DISPATCH_METHOD, &IInventor2VarnAddInServer::Activate)
DISPATCH_MEMBER(u"Deactivate", 0x03001202, DISPATCH_METHOD, &IInventor2VarnAddInServer::Deactivate)
DISPATCH_MEMBER(u"ExecuteCommand", 0x03001203, DISPATCH_METHOD, &IInventor2VarnAddInServer::ExecuteCommand)
DISPATCH_MEMBER(u"Automation", 0x03001204, DISPATCH_PROPERTYGET, &IInventor2VarnAddInServer::get_Automation)
END_DISPATCH_MAP()
