#pragma once
// The sinks that follow the open documents: one per document, advised on the
// events of its kind, and the model-view sink wired into it.

#include <atlcom.h>
#include <sldworks.h>

#include <map>

#include "dsysbridge/export.hpp"
#include "dsysbridge/sldwks2varn_i.hpp"

class CSldwks2varnApp;
class CSwDocument;

/// A sink on a model view's events; it detaches itself when its view goes.
class DSYSBRIDGE_API CDocView : public CComObjectRootEx<CComSingleThreadModel>,
                                public CComCoClass<CDocView, &CLSID_DocView>,
                                public IDispatchImpl<IDocView, &IID_IDocView, &LIBID_sldwks2varn, 1, 0>,
                                public IDispEventImpl<4, CDocView, &DIID_DModelViewEvents, &LIBID_SldWorks, 12, 0> {
 public:
  DECLARE_NO_REGISTRY()
  BEGIN_COM_MAP(CDocView)
  COM_INTERFACE_ENTRY(IDocView)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  BEGIN_SINK_MAP(CDocView)
  SINK_ENTRY_EX(4, DIID_DModelViewEvents, 6, &CDocView::OnDestroyNotify)
  END_SINK_MAP()

  /// Follows the view for its document.
  void Init(CSwDocument* document, IUnknown* view);
  /// Unadvises the view's events, then has the document let go of this sink.
  VARIANT_BOOL DetachFromDocument();
  HRESULT OnDestroyNotify();

  CComPtr<IUnknown> m_view;
  CSwDocument* m_document = nullptr;
};

/// The sink of one open document: advised on the part, assembly or drawing events by the document's type.
class DSYSBRIDGE_API CSwDocument
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CSwDocument, &CLSID_SwDocument>,
      public IDispatchImpl<ISwDocument, &IID_ISwDocument, &LIBID_sldwks2varn, 1, 0>,
      public IDispEventImpl<1, CSwDocument, &DIID_DPartDocEvents, &LIBID_SldWorks, 12, 0>,
      public IDispEventImpl<2, CSwDocument, &DIID_DAssemblyDocEvents, &LIBID_SldWorks, 12, 0>,
      public IDispEventImpl<3, CSwDocument, &DIID_DDrawingDocEvents, &LIBID_SldWorks, 12, 0> {
 public:
  typedef IDispEventImpl<1, CSwDocument, &DIID_DPartDocEvents, &LIBID_SldWorks, 12, 0> PartEvents;
  typedef IDispEventImpl<2, CSwDocument, &DIID_DAssemblyDocEvents, &LIBID_SldWorks, 12, 0> AssemblyEvents;
  typedef IDispEventImpl<3, CSwDocument, &DIID_DDrawingDocEvents, &LIBID_SldWorks, 12, 0> DrawingEvents;

  DECLARE_NO_REGISTRY()
  BEGIN_COM_MAP(CSwDocument)
  COM_INTERFACE_ENTRY(ISwDocument)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  BEGIN_SINK_MAP(CSwDocument)
  SINK_ENTRY_EX(1, DIID_DPartDocEvents, 2, &CSwDocument::OnDestroyNotify)
  SINK_ENTRY_EX(2, DIID_DAssemblyDocEvents, 2, &CSwDocument::OnDestroyNotify)
  SINK_ENTRY_EX(3, DIID_DDrawingDocEvents, 2, &CSwDocument::OnDestroyNotify)
  END_SINK_MAP()

  /// Unadvises what is still advised, so the host never calls a sink that is gone.
  void FinalRelease();

  /// Keeps the add-in, the host and the document, and reads the document's type.
  void Init(CSldwks2varnApp* addIn, IModelDoc2* document);
  /// Advises the events of the document's type; false for another type or a failed advise.
  VARIANT_BOOL AttachEventHandlers();
  /// Unadvises, detaches the view sinks and has the add-in let go of this sink, which may end it.
  VARIANT_BOOL DetachEventHandlers();
  /// Lets go of a view sink.
  VARIANT_BOOL DetachModelView(IUnknown* view);
  /// Document event 2: the document is going.
  HRESULT OnDestroyNotify();

  LONG m_documentType = 0;
  CComPtr<IModelDoc2> m_document;
  CComPtr<ISldWorks> m_hostApp;
  CSldwks2varnApp* m_addIn = nullptr;
  std::map<IUnknown*, CDocView*> m_views;
  /// The cookie a failed unadvise left advised in the host, to try again before the sink goes.
  DWORD m_staleCookie = 0xFEFEFEFE;
  IID m_staleIid = IID_NULL;

 private:
  template <class Events>
  void Unadvise();
};
