#pragma once
// The add-in's own COM interfaces, identifiers and type library. The host
// calls the add-in object's methods by name, so their names and dispatch ids
// are fixed here once.

#include <atlcom.h>
#include <sldworks.h>

#include "dsysbridge/export.hpp"

EXTERN_C DSYSBRIDGE_API const GUID LIBID_sldwks2varn;
EXTERN_C DSYSBRIDGE_API const CLSID CLSID_Sldwks2varnApp;
EXTERN_C DSYSBRIDGE_API const CLSID CLSID_Sldwks2varnPage;
EXTERN_C DSYSBRIDGE_API const CLSID CLSID_PMPageHandler;
EXTERN_C DSYSBRIDGE_API const CLSID CLSID_SwDocument;
EXTERN_C DSYSBRIDGE_API const CLSID CLSID_DocView;
EXTERN_C DSYSBRIDGE_API const IID IID_ISldwks2varnApp;
EXTERN_C DSYSBRIDGE_API const IID IID_ISldwks2varnPage;
EXTERN_C DSYSBRIDGE_API const IID IID_IPMPageHandler;
EXTERN_C DSYSBRIDGE_API const IID IID_ISwDocument;
EXTERN_C DSYSBRIDGE_API const IID IID_IDocView;

/// The type library sldwks2varn 1.0 as its TYPELIB resource carries it.
extern DSYSBRIDGE_API const ATL::_ATL_TYPELIB_DESCRIPTION sldwks2varnTypeLibrary;

/// The add-in object's dual interface; the host calls it by name (menu and Save-As callbacks).
struct ISldwks2varnApp : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE MenuEnable(LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowPropMgrPage() = 0;
  virtual HRESULT STDMETHODCALLTYPE EnablePropMgrPage(LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowHelp() = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowAboutDlg() = 0;
  virtual HRESULT STDMETHODCALLTYPE ExportVarnGen1XML() = 0;
  virtual HRESULT STDMETHODCALLTYPE ExportCADXML() = 0;
  virtual HRESULT STDMETHODCALLTYPE SaveAsVarnXml(BSTR FileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowDemo() = 0;
};

/// The settings page's dual interface.
struct ISldwks2varnPage : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_AddIn(IDispatch** addIn) = 0;
  /// 0 when the page's values were stored, 1 when they were rejected.
  virtual HRESULT STDMETHODCALLTYPE ProcessOK() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnOptionCheck(LONG id) = 0;
};

/// The page handler's dual interface.
struct IPMPageHandler : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE put_OwnerPage(IDispatch* page) = 0;
};

/// A document sink's dual interface; no members of its own.
struct ISwDocument : IDispatch {};

/// A model-view sink's dual interface; no members of its own.
struct IDocView : IDispatch {};

// Dispatch ids in declaration order: the host finds the methods by name.
BEGIN_DISPATCH_MAP(ISldwks2varnApp)
DISPATCH_MEMBER(u"MenuEnable", 1, DISPATCH_METHOD, &ISldwks2varnApp::MenuEnable)
DISPATCH_MEMBER(u"ShowPropMgrPage", 2, DISPATCH_METHOD, &ISldwks2varnApp::ShowPropMgrPage)
DISPATCH_MEMBER(u"EnablePropMgrPage", 3, DISPATCH_METHOD, &ISldwks2varnApp::EnablePropMgrPage)
DISPATCH_MEMBER(u"ShowHelp", 4, DISPATCH_METHOD, &ISldwks2varnApp::ShowHelp)
DISPATCH_MEMBER(u"ShowAboutDlg", 5, DISPATCH_METHOD, &ISldwks2varnApp::ShowAboutDlg)
DISPATCH_MEMBER(u"ExportVarnGen1XML", 6, DISPATCH_METHOD, &ISldwks2varnApp::ExportVarnGen1XML)
DISPATCH_MEMBER(u"ExportCADXML", 7, DISPATCH_METHOD, &ISldwks2varnApp::ExportCADXML)
DISPATCH_MEMBER(u"SaveAsVarnXml", 8, DISPATCH_METHOD, &ISldwks2varnApp::SaveAsVarnXml)
DISPATCH_MEMBER(u"ShowDemo", 9, DISPATCH_METHOD, &ISldwks2varnApp::ShowDemo)
END_DISPATCH_MAP()

BEGIN_DISPATCH_MAP(ISldwks2varnPage)
DISPATCH_MEMBER(u"AddIn", 1, DISPATCH_PROPERTYGET, &ISldwks2varnPage::get_AddIn)
DISPATCH_MEMBER(u"ProcessOK", 2, DISPATCH_METHOD, &ISldwks2varnPage::ProcessOK)
DISPATCH_MEMBER(u"OnOptionCheck", 3, DISPATCH_METHOD, &ISldwks2varnPage::OnOptionCheck)
END_DISPATCH_MAP()

BEGIN_DISPATCH_MAP(IPMPageHandler)
DISPATCH_MEMBER(u"OwnerPage", 1, DISPATCH_PROPERTYPUT, &IPMPageHandler::put_OwnerPage)
END_DISPATCH_MAP()

BEGIN_DISPATCH_MAP(ISwAddin)
DISPATCH_MEMBER(u"ConnectToHost", 1, DISPATCH_METHOD, &ISwAddin::ConnectToHost)
DISPATCH_MEMBER(u"DisconnectFromHost", 2, DISPATCH_METHOD, &ISwAddin::DisconnectFromHost)
END_DISPATCH_MAP()

// The page notifications arrive early-bound; nothing is called by name.
BEGIN_DISPATCH_MAP(IPropertyManagerPage2Handler2)
END_DISPATCH_MAP()

BEGIN_DISPATCH_MAP(ISwDocument)
END_DISPATCH_MAP()

BEGIN_DISPATCH_MAP(IDocView)
END_DISPATCH_MAP()
