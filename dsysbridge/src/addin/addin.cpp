// The add-in object's connection to the host: connect and disconnect, the
// menu and the Save-As type, the tolerance in document units, and the sinks
// that follow the open documents.
#include <exportgate/tavit.h>

#include <cstdlib>

#include "dsysbridge/sldwks2varn_app.hpp"
#include "dsysbridge/sldwks2varn_error_dlg.hpp"
#include "dsysbridge/sldwks2varn_page.hpp"
#include "dsysbridge/sw_document.hpp"
#include "helpers/host_text.hpp"
#include "helpers/host_values.hpp"

namespace {

/// Where the menu goes among the host's menus; it and the file type exist for assembly documents only.
constexpr LONG menuPosition = 6;
constexpr LONG atTheEnd = -1;
constexpr LONG lengthUnitType = 0;
constexpr WCHAR menuText[] = u"Fyrnis Link";
constexpr WCHAR saveAsCallback[] = u"SaveAsVarnXml";
constexpr WCHAR saveAsDescription[] = u"Fyrnis Link (*.xml)";
constexpr WCHAR saveAsExtension[] = u"xml";

/// One item of the menu: its text (what follows '@' names the parent), callback and hint (null: none).
struct MenuItemRow {
  const WCHAR* text;
  const WCHAR* callback;
  const WCHAR* hint;
};

constexpr MenuItemRow menuItems[] = {
    {u"Export@Fyrnis Link", nullptr, u",Export"},
    {u"Fyrnis...@Export@Fyrnis Link", u"ExportCADXML", u",Export for Fyrnis"},
    {u"Settings...@Fyrnis Link", u"ShowPropMgrPage", u",Configure Settings"},
    {u"Help@Fyrnis Link", u"ShowHelp", u",Opens Help"},
    {u"Demos@Fyrnis Link", u"ShowDemo", u",Opens Demo"},
    {u"@Fyrnis Link", nullptr, nullptr},
    {u"&About Fyrnis Link...@Fyrnis Link", u"ShowAboutDlg",
     u",Displays program information, version number, and copyright."},
};

/// The factor from metres to the unit (E_FAIL when there is no unit): what both directions of the
/// tolerance conversion ask of the document.
HRESULT ConversionFactor(const CComPtr<IUserUnit>& unit, double* factor) {
  if (!unit) return E_FAIL;
  return unit->GetConversionFactor(factor);
}

}  // namespace

CSldwks2varnApp::~CSldwks2varnApp() {
  // Entries left by a disconnect whose unadvise failed, or by no disconnect at all, are let go here.
  if (m_dwEventCookie != notAdvised && m_hostApp) DispEventUnadvise(m_hostApp);
  // The host must not keep calling a sink that is gone.
  if (m_staleEventSource) AtlUnadvise(m_staleEventSource, DIID_DSldWorksEvents, m_staleEventCookie);
  std::map<IModelDoc2*, CSwDocument*> documents;
  documents.swap(m_documents);
  for (const auto& entry : documents) {
    entry.first->Release();
    entry.second->Release();
  }
  ReleaseKeptSinks();
}

HRESULT CSldwks2varnApp::ConnectToHost(IDispatch* ThisSW, LONG Cookie, VARIANT_BOOL* IsConnected) {
  return Guarded([&]() -> HRESULT {
    if (IsConnected) *IsConnected = VARIANT_TRUE;
    // Connected already: the sink would be advised twice. Nothing changes.
    if (m_hostApp) return S_OK;
    if (ThisSW) ThisSW->QueryInterface(IID_ISldWorks, reinterpret_cast<void**>(&m_hostApp));
    m_addinCookie = Cookie;
    const HINSTANCE module = AddinResourceModule();
    if (m_hostApp) {
      VARIANT_BOOL registered = VARIANT_FALSE;
      m_hostApp->SetAddinCallbackInfo(LONG(reinterpret_cast<LONG_PTR>(module)),
                                      static_cast<ISldwks2varnApp*>(this), Cookie, &registered);
    }
    AddMenus();
    CComObject<CSldwks2varnPage>* page = nullptr;
    if (SUCCEEDED(CComObject<CSldwks2varnPage>::CreateInstance(&page))) {
      page->AddRef();  // held for the call: the handler owns the page only when the host made one
      page->Create(this);
      m_settingsPage = page->m_page ? page : nullptr;
      page->Release();
    }
    AttachEventSinks();
    SetAddinInstanceHandle(module);
    ReadHostRevision();
    return S_OK;
  });
}

HRESULT CSldwks2varnApp::DisconnectFromHost(VARIANT_BOOL* IsDisconnected) {
  return Guarded([&]() -> HRESULT {
    tavit_disconnectfrom_calvora();
    if (m_errorDialog) {
      if (m_errorDialog->m_hWnd) ::DestroyWindow(m_errorDialog->m_hWnd);
      m_errorDialog.reset();
    }
    if (m_hostApp) {
      VARIANT_BOOL done = VARIANT_FALSE;
      m_hostApp->RemoveMenu(assemblyDocument, HostText(menuText), nullptr, &done);
      // Asked whether or not the type was added.
      m_hostApp->RemoveFileSaveAsItem2(m_addinCookie, HostText(saveAsCallback), HostText(saveAsDescription),
                                       HostText(saveAsExtension), assemblyDocument, &done);
    }
    if (CSldwks2varnPage* page = m_settingsPage) {
      m_settingsPage = nullptr;  // the page's handler owns it
      page->Close();
    }
    const VARIANT_BOOL detached = DetachAllDocuments();
    if (IsDisconnected) *IsDisconnected = detached;
    m_hostApp.Release();
    ReleaseKeptSinks();
    return E_NOTIMPL;
  });
}

void CSldwks2varnApp::AddMenus() {
  if (!m_hostApp) return;
  LONG result = 0;
  m_hostApp->AddMenu(assemblyDocument, HostText(menuText), menuPosition, &result);
  for (const MenuItemRow& row : menuItems) {
    m_hostApp->AddMenuItem2(assemblyDocument, m_addinCookie, HostText(row.text), atTheEnd, HostText(row.callback),
                            nullptr, HostText(row.hint), &result);
  }
  if (std::getenv("FyrnisImportXML")) {
    VARIANT_BOOL done = VARIANT_FALSE;
    m_hostApp->AddFileSaveAsItem2(m_addinCookie, HostText(saveAsCallback), HostText(saveAsDescription),
                                  HostText(saveAsExtension), assemblyDocument, &done);
  }
}

CComPtr<IUserUnit> CSldwks2varnApp::LengthUnit() {
  CComPtr<IModelDoc2> document;
  m_hostApp->get_ActiveDoc(&document);
  CComPtr<IDispatch> unit;
  if (document) {
    document->IGetUserUnit(lengthUnitType, &unit);
  } else {
    m_hostApp->IGetUserUnit(lengthUnitType, &unit);
  }
  CComPtr<IUserUnit> lengthUnit;
  if (unit) unit->QueryInterface(IID_IUserUnit, reinterpret_cast<void**>(&lengthUnit));
  return lengthUnit;
}

HRESULT CSldwks2varnApp::GetLinearToleranceInDocumentUnits(double* value) {
  *value = m_linearTolerance;
  if (!m_hostApp) return E_FAIL;
  double factor = 1.0;
  const HRESULT hr = ConversionFactor(LengthUnit(), &factor);
  if (hr != S_OK) return hr;
  *value = m_linearTolerance * factor;
  return S_OK;
}

HRESULT CSldwks2varnApp::SetLinearToleranceFromDocumentUnits(double value) {
  if (!m_hostApp) return E_FAIL;
  double factor = 1.0;
  const HRESULT hr = ConversionFactor(LengthUnit(), &factor);
  if (hr != S_OK) return hr;
  m_linearTolerance = factor == 0.0 ? 0.0 : value / factor;
  return S_OK;
}

// ---- documents

VARIANT_BOOL CSldwks2varnApp::AttachEventSinks() {
  if (!m_hostApp) return VARIANT_FALSE;
  if (FAILED(DispEventAdvise(m_hostApp))) return VARIANT_FALSE;
  CComPtr<IModelDoc2> document;
  m_hostApp->IGetFirstDocument2(&document);
  while (document) {
    if (m_documents.find(document) == m_documents.end() && !AttachDocument(document)) return VARIANT_FALSE;
    CComPtr<IModelDoc2> next;
    document->IGetNext(&next);
    document = next;
  }
  return VARIANT_TRUE;
}

VARIANT_BOOL CSldwks2varnApp::AttachDocument(IModelDoc2* document) {
  if (!document) return VARIANT_FALSE;
  if (m_documents.find(document) != m_documents.end()) return VARIANT_TRUE;
  CComObject<CSwDocument>* sink = nullptr;
  if (FAILED(CComObject<CSwDocument>::CreateInstance(&sink))) return VARIANT_FALSE;
  const CComPtr<ISwDocument> held(sink);  // a sink that cannot attach goes with this reference
  sink->Init(this, document);
  if (!sink->AttachEventHandlers()) return VARIANT_FALSE;
  document->AddRef();
  sink->AddRef();
  m_documents.emplace(document, sink);
  return VARIANT_TRUE;
}

HRESULT CSldwks2varnApp::AttachDocumentByPathName(BSTR fileName) {
  if (!m_hostApp) return E_FAIL;
  const std::string wanted = BstrToString(fileName);
  CComPtr<IModelDoc2> document;
  m_hostApp->IGetFirstDocument2(&document);
  while (document) {
    CComBSTR path;
    document->GetPathName(&path);
    // Byte for byte: a path that differs only in letter case is another file.
    if (BstrToString(path) == wanted && m_documents.find(document) == m_documents.end() &&
        !AttachDocument(document)) {
      return E_FAIL;
    }
    CComPtr<IModelDoc2> next;
    document->IGetNext(&next);
    document = next;
  }
  return S_OK;
}

HRESULT CSldwks2varnApp::OnFileOpenNotify(BSTR fileName) {
  return Guarded([&] {
    ReleaseKeptSinks();
    return AttachDocumentByPathName(fileName);
  });
}

VARIANT_BOOL CSldwks2varnApp::DetachDocument(IModelDoc2* document) {
  const auto found = m_documents.find(document);
  if (found == m_documents.end()) return VARIANT_TRUE;
  IModelDoc2* key = found->first;
  CSwDocument* sink = found->second;
  m_documents.erase(found);  // before the releases, which may end the sink
  key->Release();
  sink->Release();
  return VARIANT_TRUE;
}

VARIANT_BOOL CSldwks2varnApp::DetachAllDocuments() {
  const DWORD cookie = m_dwEventCookie;
  const HRESULT hr = DispEventUnadvise(m_hostApp);
  if (FAILED(hr)) {
    if (cookie != notAdvised && m_hostApp) {
      m_staleEventSource = m_hostApp;
      m_staleEventCookie = cookie;
    }
    return VARIANT_FALSE;
  }
  if (m_documents.empty()) return VARIANT_TRUE;
  VARIANT_BOOL result = VARIANT_TRUE;
  for (auto at = m_documents.begin(); at != m_documents.end();) {
    CSwDocument* sink = at->second;
    ++at;  // the detach erases the entry
    result = sink->DetachEventHandlers();
  }
  return result;
}

void CSldwks2varnApp::KeepUntilLater(IUnknown* sink) { m_keptSinks.emplace_back(sink); }

void CSldwks2varnApp::ReleaseKeptSinks() {
  std::vector<CComPtr<IUnknown>> kept;
  kept.swap(m_keptSinks);
}
