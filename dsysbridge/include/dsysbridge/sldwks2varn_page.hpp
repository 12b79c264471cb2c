#pragma once
// The settings page: a property-manager page of the host with four groups,
// its handler that receives the page's notifications, and the number boxes
// that format and parse the tolerances.

#include <atlcom.h>
#include <sldworks.h>

#include <string>

#include "dsysbridge/export.hpp"
#include "dsysbridge/sldwks2varn_i.hpp"

class CSldwks2varnApp;
class CPMPageHandler;

/// A host text box that shows and reads one number.
class DSYSBRIDGE_API PageNumberBox {
 public:
  PageNumberBox();
  ~PageNumberBox();
  PageNumberBox(const PageNumberBox&) = delete;
  PageNumberBox& operator=(const PageNumberBox&) = delete;

  /// Keeps the text box.
  void Attach(IDispatch* control);
  /// Shows the value when it lies strictly between the bounds; E_INVALIDARG otherwise.
  HRESULT SetValue(double value);
  /// Reads the box's text as a number.
  HRESULT GetValue(double* value);
  /// S_OK and the value when the text is one number; E_FAIL otherwise.
  static HRESULT Parse(BSTR text, double* value);
  /// E_INVALIDARG unless minimum < maximum.
  HRESULT SetRange(double minimum, double maximum);

  BSTR m_suffix;
  BSTR m_format;
  double m_maximum = 1e20;
  double m_minimum = 1e-20;
  CComPtr<IDispatch> m_control;
};

/// The settings page object; its handler holds it.
class DSYSBRIDGE_API CSldwks2varnPage
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CSldwks2varnPage, &CLSID_Sldwks2varnPage>,
      public IDispatchImpl<ISldwks2varnPage, &IID_ISldwks2varnPage, &LIBID_sldwks2varn, 1, 0> {
 public:
  DECLARE_NO_REGISTRY()
  BEGIN_COM_MAP(CSldwks2varnPage)
  COM_INTERFACE_ENTRY(ISldwks2varnPage)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  HRESULT STDMETHODCALLTYPE get_AddIn(IDispatch** addIn) override;
  HRESULT STDMETHODCALLTYPE ProcessOK() override;
  HRESULT STDMETHODCALLTYPE OnOptionCheck(LONG id) override;

  /// Asks the host for the page and fills it; the handler then owns this object.
  void Create(CSldwks2varnApp* addIn);
  /// The message, the groups and their controls.
  void BuildControls();
  /// Loads the settings into the controls and shows the page.
  void FillAndShow();
  /// Closes the host's page and lets go of it.
  void Close();

  CComPtr<IPropertyManagerPageGroup> m_subassemblyGroup;
  CComPtr<IPropertyManagerPageOption> m_option4, m_option5;
  CComPtr<IPropertyManagerPageGroup> m_toleranceGroup;
  CComPtr<IPropertyManagerPageLabel> m_label17, m_label18, m_label19;
  PageNumberBox m_linearBox, m_angularBox, m_relativeBox;
  CComPtr<IPropertyManagerPageGroup> m_coordinateSystemGroup;
  CComPtr<IPropertyManagerPageOption> m_option22, m_option23;
  CComPtr<IPropertyManagerPageTextbox> m_prefixBox;
  CComPtr<IPropertyManagerPageGroup> m_geometryGroup;
  CComPtr<IPropertyManagerPageOption> m_option27, m_option28;
  CComPtr<ISldWorks> m_hostApp;
  CSldwks2varnApp* m_addIn = nullptr;
  CComPtr<IPropertyManagerPage2> m_page;
  CPMPageHandler* m_handler = nullptr;
  LONG m_geometryOption = 28;
  LONG m_subassemblyOption = 4;
  LONG m_coordinateSystemOption = 22;

 private:
  /// Checks an option of the page (1) or unchecks it (0).
  void Check(LONG id, bool on);
  void EnablePrefixBox(bool on);
};

/// Receives the page's notifications and forwards OK and option clicks to its owner page.
class DSYSBRIDGE_API CPMPageHandler
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CPMPageHandler, &CLSID_PMPageHandler>,
      public IDispatchImpl<IPMPageHandler, &IID_IPMPageHandler, &LIBID_sldwks2varn, 1, 0>,
      public IDispatchImpl<IPropertyManagerPage2Handler2, &IID_IPropertyManagerPage2Handler2> {
 public:
  DECLARE_NO_REGISTRY()
  BEGIN_COM_MAP(CPMPageHandler)
  COM_INTERFACE_ENTRY(IPMPageHandler)
  COM_INTERFACE_ENTRY2(IDispatch, IPMPageHandler)
  COM_INTERFACE_ENTRY(IPropertyManagerPage2Handler2)
  END_COM_MAP()

  HRESULT STDMETHODCALLTYPE put_OwnerPage(IDispatch* page) override;

  HRESULT STDMETHODCALLTYPE OnClose(LONG reason) override;
  HRESULT STDMETHODCALLTYPE AfterClose() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnHelp(VARIANT_BOOL* handled) override;
  HRESULT STDMETHODCALLTYPE OnCheckboxCheck(LONG, VARIANT_BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnButtonPress(LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnTextboxChanged(LONG, BSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnOptionCheck(LONG id) override;
  HRESULT STDMETHODCALLTYPE OnNumberboxChanged(LONG, double) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnComboboxEditChanged(LONG, BSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnComboboxSelectionChanged(LONG, LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnListboxSelectionChanged(LONG, LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSelectionboxFocusChanged(LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSelectionboxListChanged(LONG, LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSelectionboxCalloutCreated(LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSelectionboxCalloutDestroyed(LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnGroupExpand(LONG, VARIANT_BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnGroupCheck(LONG, VARIANT_BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSubmitSelection(LONG, IDispatch*, LONG* accepted) override;
  HRESULT STDMETHODCALLTYPE OnPreviousPage(VARIANT_BOOL* handled) override;
  HRESULT STDMETHODCALLTYPE OnNextPage(VARIANT_BOOL* handled) override;

  CComPtr<IDispatch> m_ownerPage;

 private:
  /// The owner page's own interface; null when there is none.
  CComPtr<ISldwks2varnPage> Owner();
};
