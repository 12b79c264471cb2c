// The sinks that keep the add-in's map of open documents true: one per
// document, removed when its document goes.
#include "dsysbridge/sldwks2varn_app.hpp"
#include "dsysbridge/sw_document.hpp"
#include "helpers/host_text.hpp"
#include "helpers/host_values.hpp"

void CSwDocument::Init(CSldwks2varnApp* addIn, IModelDoc2* document) {
  m_addIn = addIn;
  m_hostApp = addIn->GetHostApp();
  m_document = document;
  if (document) document->GetType(&m_documentType);
}

VARIANT_BOOL CSwDocument::AttachEventHandlers() {
  HRESULT hr = E_FAIL;
  switch (m_documentType) {
    case partDocument:
      hr = PartEvents::DispEventAdvise(m_document);
      break;
    case assemblyDocument:
      hr = AssemblyEvents::DispEventAdvise(m_document);
      break;
    case drawingDocument:
      hr = DrawingEvents::DispEventAdvise(m_document);
      break;
    default:
      return VARIANT_FALSE;
  }
  return hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
}

template <class Events>
void CSwDocument::Unadvise() {
  const DWORD cookie = Events::m_dwEventCookie;
  // The result is not the detach's concern, but a sink still advised must be unadvised before it goes.
  if (FAILED(Events::DispEventUnadvise(m_document)) && cookie != notAdvised) {
    m_staleCookie = cookie;
    m_staleIid = Events::m_iid;
  }
}

VARIANT_BOOL CSwDocument::DetachEventHandlers() {
  switch (m_documentType) {
    case partDocument:
      Unadvise<PartEvents>();
      break;
    case assemblyDocument:
      Unadvise<AssemblyEvents>();
      break;
    case drawingDocument:
      Unadvise<DrawingEvents>();
      break;
    default:
      return VARIANT_FALSE;
  }
  for (auto at = m_views.begin(); at != m_views.end();) {
    CDocView* view = at->second;
    ++at;  // the detach erases the entry
    view->DetachFromDocument();
  }
  // The add-in's release of its reference may end this sink: nothing of it is touched afterwards.
  m_addIn->DetachDocument(m_document);
  return VARIANT_TRUE;
}

HRESULT CSwDocument::OnDestroyNotify() {
  return Guarded([this]() -> HRESULT {
    CSldwks2varnApp* addIn = m_addIn;
    addIn->ReleaseKeptSinks();
    // The host goes on holding this sink after the handler returns; the add-in keeps it until later.
    addIn->KeepUntilLater(GetUnknown());
    DetachEventHandlers();
    // What it still holds of the host goes now, unless a failed unadvise needs the document; only its memory
    // waits.
    if (m_staleCookie == notAdvised) {
      m_document.Release();
      m_hostApp.Release();
    }
    return S_OK;
  });
}

void CSwDocument::FinalRelease() {
  if (m_document) {
    if (PartEvents::m_dwEventCookie != notAdvised) PartEvents::DispEventUnadvise(m_document);
    if (AssemblyEvents::m_dwEventCookie != notAdvised) AssemblyEvents::DispEventUnadvise(m_document);
    if (DrawingEvents::m_dwEventCookie != notAdvised) DrawingEvents::DispEventUnadvise(m_document);
    if (m_staleCookie != notAdvised) AtlUnadvise(m_document, m_staleIid, m_staleCookie);
  }
  std::map<IUnknown*, CDocView*> views;
  views.swap(m_views);
  for (const auto& entry : views) {
    entry.first->Release();
    entry.second->Release();
  }
}

VARIANT_BOOL CSwDocument::DetachModelView(IUnknown* view) {
  const auto found = m_views.find(view);
  if (found == m_views.end()) return VARIANT_TRUE;
  IUnknown* key = found->first;
  CDocView* sink = found->second;
  m_views.erase(found);
  key->Release();
  sink->Release();
  return VARIANT_TRUE;
}

void CDocView::Init(CSwDocument* document, IUnknown* view) {
  m_document = document;
  m_view = view;
}

VARIANT_BOOL CDocView::DetachFromDocument() {
  const HRESULT hr = DispEventUnadvise(m_view);
  if (FAILED(hr)) return VARIANT_FALSE;
  return m_document->DetachModelView(m_view);
}

HRESULT CDocView::OnDestroyNotify() {
  return Guarded([this]() -> HRESULT {
    // The document's release may end this sink while the host still holds it: the add-in keeps it until later.
    if (m_document && m_document->m_addIn) m_document->m_addIn->KeepUntilLater(GetUnknown());
    DetachFromDocument();
    return S_OK;
  });
}
