#pragma once
// The COM object Inventor creates when it loads the add-in: Activate builds
// the user interface and subscribes to Inventor's events, Deactivate undoes
// it, and the ready event runs the unattended batch export.

#include <atlcom.h>
#include <inventor/inventor_ids.h>

#include <vector>

#include "adskbridge_i.h"
#include "commandhandler.h"
#include "resource.h"

/// The add-in server.
class CInventor2VarnAddInServer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CInventor2VarnAddInServer, &CLSID_Inventor2VarnAddInServer>,
      public IDispatchImpl<IInventor2VarnAddInServer, &IID_IInventor2VarnAddInServer, &LIBID_adskbridgeLib, 1, 0>,
      public IDispEventImpl<1, CInventor2VarnAddInServer, &inventor::DIID_UserInterfaceEventsSink,
                            &inventor::LIBID_Inventor, inventor::LIBID_Inventor_Major, inventor::LIBID_Inventor_Minor>,
      public IDispEventImpl<2, CInventor2VarnAddInServer, &inventor::DIID_ApplicationEventsSink,
                            &inventor::LIBID_Inventor, inventor::LIBID_Inventor_Major, inventor::LIBID_Inventor_Minor> {
 public:
  typedef IDispEventImpl<1, CInventor2VarnAddInServer, &inventor::DIID_UserInterfaceEventsSink,
                         &inventor::LIBID_Inventor, inventor::LIBID_Inventor_Major, inventor::LIBID_Inventor_Minor>
      UserInterfaceSink;
  typedef IDispEventImpl<2, CInventor2VarnAddInServer, &inventor::DIID_ApplicationEventsSink, &inventor::LIBID_Inventor,
                         inventor::LIBID_Inventor_Major, inventor::LIBID_Inventor_Minor>
      ApplicationSink;

  CInventor2VarnAddInServer();
  virtual ~CInventor2VarnAddInServer();

  DECLARE_REGISTRY_RESOURCEID(IDR_INVENTOR2VARNADDINSERVER)

  BEGIN_COM_MAP(CInventor2VarnAddInServer)
  COM_INTERFACE_ENTRY(IInventor2VarnAddInServer)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  BEGIN_SINK_MAP(CInventor2VarnAddInServer)
  SINK_ENTRY_EX(1, inventor::DIID_UserInterfaceEventsSink, inventor::dispid::UserInterfaceEvents_OnCommandBarsEvent,
                &CInventor2VarnAddInServer::OnCommandBarsEvent)
  SINK_ENTRY_EX(1, inventor::DIID_UserInterfaceEventsSink, inventor::dispid::UserInterfaceEvents_OnEnvironmentsEvent,
                &CInventor2VarnAddInServer::OnEnvironmentsEvent)
  SINK_ENTRY_EX(2, inventor::DIID_ApplicationEventsSink, inventor::dispid::ApplicationEvents_RunBatchWhenReady,
                &CInventor2VarnAddInServer::RunBatchWhenReady)
  END_SINK_MAP()

  HRESULT STDMETHODCALLTYPE Activate(IDispatch* pDisp, VARIANT_BOOL FirstTime) override;
  HRESULT STDMETHODCALLTYPE Deactivate() override;
  HRESULT STDMETHODCALLTYPE ExecuteCommand(LONG CommandID) override;
  HRESULT STDMETHODCALLTYPE get_Automation(IDispatch** Result) override;

  /// Puts the buttons back on the add-in's command bar when the host's collection holds it.
  virtual HRESULT OnCommandBarsEvent(IDispatch* commandBars, IDispatch* context);
  /// Puts the popup back into the assembly environment's menu bar.
  virtual HRESULT OnEnvironmentsEvent(IDispatch* environments, IDispatch* context);
  /// Runs the batch export once Inventor is ready, then closes Inventor.
  virtual HRESULT RunBatchWhenReady(LONG beforeOrAfter, IDispatch* context);

  /// Handlers, button definitions and the category; on the first activation also the command bar and the
  /// assembly menu popup; then the user-interface subscription.
  HRESULT BuildUI(VARIANT_BOOL FirstTime);
  /// The category "Varn Category" with every handler's button definition.
  HRESULT CreateCommandCategory();
  /// One button on the bar per handler.
  HRESULT AddCommandButtonToCommandBar(const std::vector<CommandHandler*>& list, IDispatch* bar);

 private:
  /// Disconnects and releases every handler and empties the list.
  void ReleaseHandlers();
  HRESULT CreateHandlers();
  HRESULT AddCommandBarAndPopup(IDispatch* userInterfaceManager);
  /// The popup of the bar in the assembly environment's menu bar, after deleting older ones when asked.
  HRESULT AddPopup(IDispatch* assemblyEnvironment, IDispatch* bar, bool deleteOld);

  CComPtr<IDispatch> application;
  CComPtr<IDispatch> applicationEvents;
  CComPtr<IDispatch> addInSite;
  CComPtr<IDispatch> userInterfaceEvents;
  CommandHandler* exportHandler = nullptr;
  CComBSTR commandBarName;
  CComBSTR clientId;
  std::vector<CommandHandler*> handlers;
  LONG savedBatchOption = 70916;
};

/// The batch file named at activation; empty until batch mode is switched on.
const std::string& GetBatchFilePath();
