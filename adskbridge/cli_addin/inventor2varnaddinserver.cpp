/*
 * Implements the COM add-in server that the host activates and deactivates. Activate stores the
 * application, builds the braced class-id string used as client id and sets the bar's internal
 * name. It reads batch mode from an environment variable, then BuildUI creates the command
 * handlers, their button definitions and the command category, and on the first activation also
 * the command bar and assembly-menu popup. Only after that does it subscribe to application
 * events. User-interface events re-add the buttons or popup, and the ready event runs a batch
 * export and closes the host. Deactivate releases all of this in reverse order, and handlers,
 * commandBarName and clientId are the state the steps share.
 */
#include "inventor2varnaddinserver.h"

#include <exportgate/tavit.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "batchexport.h"
#include "hostcall.h"
#include "inventor2varndefines.h"
#include "resource.h"

namespace dispid = inventor::dispid;

namespace {

/// Set by the first activation that finds INVENTOR2VARN_BATCH_MODE set and not empty; never cleared.
std::string batchFilePath;

/// Value the Application's batch option holds while the add-in runs a batch.
constexpr LONG kBatchOptionValue = 70916;
/// Classification of every button definition.
constexpr LONG kButtonClassification = 2;
/// Kind of the add-in's command bar.
constexpr LONG kCommandBarKind = 43266;
/// Position arguments of AddPopup and AddButton.
constexpr LONG kPopupArgument = 4;
// Passed as the position argument of every AddButton call, so each button gets the same placement
// value.
constexpr LONG kButtonArgument = 0;
// Name looked up in the host's Environments collection to reach the assembly environment's menu
// bar.
constexpr const char16_t* kAssemblyEnvironment = u"AMxAssemblyEnvironment";

// Wraps the ATL factory so every table row can share one function-pointer type; T must derive from
// CommandHandler for the assignment to compile.
template <class T>
HRESULT createHandler(CommandHandler** handler) {
  CComObject<T>* object = nullptr;
  // CComObject::CreateInstance hands back an object whose reference count is zero, which is why
  // CreateHandlers calls AddRef before using it.
  const HRESULT hr = CComObject<T>::CreateInstance(&object);
  *handler = object;
  return hr;
}

/// One command: how its handler is made, its texts and internal name, and the log lines of its failures.
struct HandlerRow {
  HRESULT (*create)(CommandHandler** handler);
  const char* createFailure;
  UINT displayName;
  UINT description;
  UINT tooltip;
  const char16_t* internalName;
  const char* definitionFailure;
};

// Row order sets the order of the bar's buttons and of the category's definitions; internal names
// must stay unique across rows.
const HandlerRow handlerRows[] = {
    {&createHandler<SettingsCmdHandler>, "  SettingsCmdHandler create instance failed.", IDS_SETTINGS_DISPLAYNAME,
     IDS_SETTINGS_DESCRIPTION, IDS_SETTINGS_TOOLTIP, u"Varn_Internal:Settings",
     "  Settings create button definition failed."},
    {&createHandler<ExportCmdHandler>, "  ExportCmdHandler(2G) create instance failed.", IDS_EXPORT_DISPLAYNAME,
     IDS_EXPORT_DESCRIPTION, IDS_EXPORT_TOOLTIP, u"Varn_Internal:Export2G",
     "  Export create button definition failed."},
    {&createHandler<HelpCmdHandler>, "  HelpCmdHandler create instance failed.", IDS_HELP_DISPLAYNAME,
     IDS_HELP_DESCRIPTION, IDS_HELP_TOOLTIP, u"Varn_Internal:Help", "  Help create button definition failed."},
    {&createHandler<DemoCmdHandler>, "  DemoCmdHandler create instance failed.", IDS_DEMOS_DISPLAYNAME,
     IDS_DEMOS_DESCRIPTION, IDS_DEMOS_TOOLTIP, u"Varn_Internal:Demo", "  Demo create button definition failed."},
    {&createHandler<AboutCmdHandler>, "  AboutCmdHandler create instance failed.", IDS_ABOUT_DISPLAYNAME,
     IDS_ABOUT_DESCRIPTION, IDS_ABOUT_TOOLTIP, u"Varn_Internal:About", "  About create button definition failed."},
};
// Index of the ExportCmdHandler row above; moving that row without changing this makes
// exportHandler point at another command.
constexpr std::size_t kExportRow = 1;

/// Reads an object property; a failure writes its log line and is returned.
HRESULT getObject(IDispatch* owner, DISPID id, CComPtr<IDispatch>& result, const char* failureText) {
  // HostGetObject fills result, so the caller's CComPtr owns the reference on success.
  const HRESULT hr = HostGetObject(owner, id, &result);
  if (FAILED(hr)) INVENTOR_DEBUG_LOG(failureText);
  return hr;
}

/// An item of a host collection by its name.
HRESULT getItemByName(IDispatch* collection, LPCWSTR name, IDispatch** item) {
  *item = nullptr;
  // Item is called with the name as its argument; the result arrives as a variant that must be
  // inspected before use.
  CComVariant value;
  const HRESULT hr = HostGet(collection, dispid::Collection_Item, &value, HostArg::Text(name));
  if (FAILED(hr)) return hr;
  // A call that succeeds but yields a non-object or null result is turned into E_FAIL so callers
  // need not check the pointer.
  if (value.vt != VT_DISPATCH || !value.pdispVal) return E_FAIL;
  *item = value.pdispVal;
  // Clearing the variant hands its single reference to *item; without this the CComVariant
  // destructor would release the object just returned.
  value.pdispVal = nullptr;
  value.vt = VT_EMPTY;
  return hr;
}

/// Calls a method that makes an object; *made holds it on success.
template <class... Args>
HRESULT makeObject(IDispatch* owner, DISPID id, CComPtr<IDispatch>& made, Args&&... args) {
  CComVariant result;
  const HRESULT hr = HostMethod(owner, id, &result, std::forward<Args>(args)...);
  // Assigning the raw pointer to the CComPtr adds a reference, and the variant drops its own on
  // return. A success with a non-object result leaves made null while hr still reports success.
  made = SUCCEEDED(hr) && result.vt == VT_DISPATCH ? result.pdispVal : nullptr;
  return hr;
}

/// Subscribes a sink to a source; an already subscribed sink reports the template library's failure.
template <class Sink>
HRESULT advise(Sink& sink, IDispatch* source, const IID* iid) {
  try {
    // CAtlException converts to its HRESULT, so a throwing advise reaches the caller as an
    // ordinary failure code.
    return sink.DispEventAdvise(source, iid);
  } catch (const CAtlException& failure) {
    return failure;
  }
}

/// Deletes, from the last to the first, every control of the menu whose internal name is the bar's.
void deleteOldPopups(IDispatch* controls, BSTR commandBarName) {
  LONG count = 0;
  if (FAILED(HostGetCount(controls, &count))) return;
  // Indexes are one-based and walked downward, so deleting a control never shifts the indexes
  // still to be visited. With three controls, deleting index 3 leaves 1 and 2 in place.
  for (LONG index = count; index >= 1; --index) {
    CComPtr<IDispatch> control;
    if (FAILED(HostGetItem(controls, index, &control))) continue;
    CComVariant name;
    // Controls whose name cannot be read or is not a string are skipped rather than treated as
    // matches.
    if (FAILED(HostGet(control, dispid::CommandBarControl_InternalName, &name)) || name.vt != VT_BSTR) continue;
    // Flags of zero make this an exact-case comparison against commandBarName.
    if (VarBstrCmp(name.bstrVal, commandBarName, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ) {
      HostMethod(control, dispid::CommandBarControl_Delete, nullptr);
    }
  }
}

}  // namespace

// Adds the class to ATL's object map so the module's class factory can create it for this CLSID.
OBJECT_ENTRY_AUTO(CLSID_Inventor2VarnAddInServer, CInventor2VarnAddInServer)

const std::string& GetBatchFilePath() { return batchFilePath; }

CInventor2VarnAddInServer::CInventor2VarnAddInServer() = default;

CInventor2VarnAddInServer::~CInventor2VarnAddInServer() {
  // Inventor deactivates before it lets go; this only covers a server released while still active.
  ReleaseHandlers();
  // Sinks are unsubscribed after the handlers are released, matching the order Deactivate uses.
  UserInterfaceSink::DispEventUnadvise(userInterfaceEvents, &inventor::DIID_UserInterfaceEventsSink);
  ApplicationSink::DispEventUnadvise(applicationEvents, &inventor::DIID_ApplicationEventsSink);
}

HRESULT CInventor2VarnAddInServer::Activate(IDispatch* pDisp, VARIANT_BOOL FirstTime) {
  // Switches MFC to this DLL's module state, so AfxGetResourceHandle below returns this module's
  // resources.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Fills addInSite directly; a null pDisp yields E_POINTER and logs the same failure line as a
  // failed query.
  HRESULT hr = pDisp ? pDisp->QueryInterface(inventor::IID_ApplicationAddInSite, reinterpret_cast<void**>(&addInSite))
                     : E_POINTER;
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  ApplicationAddInSite query interface failed.");
    return hr;
  }
  hr = getObject(addInSite, dispid::AddInSite_Application, application, "  get_Application failed.");
  if (FAILED(hr)) return hr;

  OLECHAR guidText[40] = {};
  // A braced GUID needs 38 characters plus the terminator, so 40 is enough. The resulting string
  // is the client id given to button definitions, the bar and the category.
  StringFromGUID2(CLSID_Inventor2VarnAddInServer, guidText, 40);
  clientId = guidText;
  // Internal name that deleteOldPopups, OnCommandBarsEvent and OnEnvironmentsEvent match against.
  commandBarName = u"Varn:VarnBar";

  LONG mainWindow = 0;
  // A failed read leaves 0, so message boxes get no owner window. The LONG is widened through
  // intptr_t before becoming an HWND.
  HostGetLong(application, dispid::Application_MainWindowHandle, &mainWindow);
  SetMessageOwnerWindow(reinterpret_cast<HWND>(static_cast<std::intptr_t>(mainWindow)));
  SetResourceModule(AfxGetResourceHandle());

  const char* batchMode = std::getenv("INVENTOR2VARN_BATCH_MODE");
  // Only a set, non-empty variable enables batch mode; the global keeps its value across later
  // activations.
  if (batchMode && *batchMode) {
    batchFilePath = batchMode;
    CComPtr<IDispatch> options;
    if (SUCCEEDED(HostGetObject(application, dispid::Application_Options, &options))) {
      // The original value is saved for Deactivate. If the read fails, savedBatchOption keeps its
      // initializer, which equals kBatchOptionValue.
      HostGetLong(options, dispid::Options_BatchOption, &savedBatchOption);
      HostPut(options, dispid::Options_BatchOption, HostArg::Long(kBatchOptionValue));
    }
  }

  // UI is built before the application subscription, so RunBatchWhenReady cannot fire before the
  // handlers exist.
  hr = BuildUI(FirstTime);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  BuildUI failed.");
    return hr;
  }
  if (applicationEvents) {  // activated again without a deactivation
    ApplicationSink::DispEventUnadvise(applicationEvents, &inventor::DIID_ApplicationEventsSink);
  }
  // Replaces the stored event source, so the subscription below targets the current object.
  hr = HostGetObject(application, dispid::Application_ApplicationEvents, &applicationEvents);
  if (FAILED(hr)) return hr;
  hr = advise(static_cast<ApplicationSink&>(*this), applicationEvents, &inventor::DIID_ApplicationEventsSink);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  DispEventAdvise failed.");
    return hr;
  }
  return S_OK;
}

HRESULT CInventor2VarnAddInServer::Deactivate() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The external connection is dropped first, while handlers and the log are still available.
  tavit_disconnectfrom_calvora();
  ReleaseHandlers();
  CloseDebugLog();
  UserInterfaceSink::DispEventUnadvise(userInterfaceEvents, &inventor::DIID_UserInterfaceEventsSink);
  ApplicationSink::DispEventUnadvise(applicationEvents, &inventor::DIID_ApplicationEventsSink);
  userInterfaceEvents.Release();
  applicationEvents.Release();
  // batchFilePath is never cleared, so once batch mode has been seen every later deactivation
  // writes the saved option back.
  if (!batchFilePath.empty()) {
    CComPtr<IDispatch> options;
    // Runs before application is released, since the options object is reached through it.
    if (SUCCEEDED(HostGetObject(application, dispid::Application_Options, &options))) {
      HostPut(options, dispid::Options_BatchOption, HostArg::Long(savedBatchOption));
    }
  }
  addInSite.Release();
  application.Release();
  return S_OK;
}

// Commands reach the add-in through the handlers' button definitions, so this entry reports
// E_NOTIMPL for any id.
HRESULT CInventor2VarnAddInServer::ExecuteCommand(LONG) { return E_NOTIMPL; }

HRESULT CInventor2VarnAddInServer::get_Automation(IDispatch** Result) {
  // Clears the out pointer before reporting E_NOTIMPL, so callers never read an uninitialized
  // value.
  if (!Result) return E_INVALIDARG;
  *Result = nullptr;
  return E_NOTIMPL;
}

void CInventor2VarnAddInServer::ReleaseHandlers() {
  for (CommandHandler* handler : handlers) {
    // Disconnect comes before Release so a handler stops receiving host events before its
    // reference is dropped; each Release balances the AddRef in CreateHandlers.
    handler->Disconnect();
    handler->Release();
  }
  handlers.clear();
  // exportHandler holds no reference of its own, so it is cleared together with the list it
  // aliases.
  exportHandler = nullptr;
}

HRESULT CInventor2VarnAddInServer::CreateHandlers() {
  // Built once and passed to every button definition.
  const CComVariant clientIdValue(static_cast<LPCOLESTR>(clientId.m_str));
  for (std::size_t row = 0; row < sizeof handlerRows / sizeof handlerRows[0]; ++row) {
    const HandlerRow& command = handlerRows[row];
    CommandHandler* handler = nullptr;
    HRESULT hr = command.create(&handler);
    // A failure stops the loop; handlers already pushed stay in the list until the next
    // ReleaseHandlers.
    if (FAILED(hr)) {
      INVENTOR_DEBUG_LOG(command.createFailure);
      return hr;
    }
    handler->AddRef();
    hr = handler->CreateButtonDefinition(application, GetResourceString(command.displayName), command.internalName,
                                         kButtonClassification, clientIdValue, GetResourceString(command.description),
                                         GetResourceString(command.tooltip));
    if (FAILED(hr)) {
      INVENTOR_DEBUG_LOG(command.definitionFailure);
      handler->Release();  // not in the list, so nothing else would let it go
      return hr;
    }
    // Keeps a non-owning pointer to the export command for later use; it is valid only while the
    // handler is in the list.
    if (row == kExportRow) exportHandler = handler;
    handlers.push_back(handler);
  }
  return S_OK;
}

HRESULT CInventor2VarnAddInServer::BuildUI(VARIANT_BOOL FirstTime) {
  // Without this, a second activation would leave the earlier handlers connected and referenced.
  ReleaseHandlers();  // left from an activation without deactivation
  HRESULT hr = CreateHandlers();
  if (FAILED(hr)) return hr;
  // Must follow CreateHandlers, because the category collects the definitions the handlers
  // created.
  hr = CreateCommandCategory();
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  Add Command to Category failed.");
    return hr;
  }
  CComPtr<IDispatch> userInterfaceManager;
  hr = getObject(application, dispid::Application_UserInterfaceManager, userInterfaceManager,
                 "  get_UserInterfaceManager failed.");
  if (FAILED(hr)) return hr;
  // Later activations skip creating the bar and popup; the user-interface events below are what
  // restore their buttons and popup.
  if (FirstTime == VARIANT_TRUE) {
    hr = AddCommandBarAndPopup(userInterfaceManager);
    if (FAILED(hr)) return hr;
  }
  // Drops a subscription left from an earlier activation before a new source is fetched.
  if (userInterfaceEvents) {
    UserInterfaceSink::DispEventUnadvise(userInterfaceEvents, &inventor::DIID_UserInterfaceEventsSink);
  }
  hr = getObject(userInterfaceManager, dispid::UserInterfaceManager_UserInterfaceEvents, userInterfaceEvents,
                 "  get_UserInterfaceEvents failed.");
  if (FAILED(hr)) return hr;
  hr = advise(static_cast<UserInterfaceSink&>(*this), userInterfaceEvents, &inventor::DIID_UserInterfaceEventsSink);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  DispEventAdvise failed.");
    return hr;
  }
  return S_OK;
}

HRESULT CInventor2VarnAddInServer::AddCommandBarAndPopup(IDispatch* userInterfaceManager) {
  CComPtr<IDispatch> commandBars;
  HRESULT hr = getObject(userInterfaceManager, dispid::UserInterfaceManager_CommandBars, commandBars,
                         "  get_CommandBars failed.");
  if (FAILED(hr)) return hr;
  CComPtr<IDispatch> bar;
  // Arguments are the display name from the string table, commandBarName as internal name, the bar
  // kind and a copy of the client id.
  hr = makeObject(commandBars, dispid::CommandBars_Add, bar, HostArg::Text(GetResourceString(IDS_COMMANDBAR_NAME)),
                  HostArg::Text(commandBarName), HostArg::Long(kCommandBarKind),
                  HostArg::Copy(CComVariant(static_cast<LPCOLESTR>(clientId.m_str))));
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  Add command bar failed.");
    return hr;
  }
  hr = AddCommandButtonToCommandBar(handlers, bar);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  Add button to command bar failed.");
    return hr;
  }
  CComPtr<IDispatch> environments;
  hr = getObject(userInterfaceManager, dispid::UserInterfaceManager_Environments, environments,
                 "  get_Environments failed.");
  if (FAILED(hr)) return hr;
  CComPtr<IDispatch> assembly;
  // A host without an assembly environment still counts as success, just with no menu popup.
  if (FAILED(getItemByName(environments, kAssemblyEnvironment, &assembly))) return S_OK;  // no assembly menu
  // deleteOld is true only here, so popups left from an earlier session with the same internal
  // name are removed first.
  return AddPopup(assembly, bar, true);
}

HRESULT CInventor2VarnAddInServer::AddPopup(IDispatch* assemblyEnvironment, IDispatch* bar, bool deleteOld) {
  CComPtr<IDispatch> menuBar;
  HRESULT hr =
      getObject(assemblyEnvironment, dispid::Environment_DefaultMenuBar, menuBar, "  get_DefaultMenuBar failed.");
  if (FAILED(hr)) return hr;
  CComPtr<IDispatch> controls;
  hr = getObject(menuBar, dispid::CommandBar_Controls, controls, "  get_Controls failed.");
  if (FAILED(hr)) return hr;
  if (deleteOld) deleteOldPopups(controls, commandBarName);
  CComPtr<IDispatch> popup;
  // The popup is built from the new bar and placed with kPopupArgument as its position argument.
  hr = makeObject(controls, dispid::CommandBarControls_AddPopup, popup, HostArg::Object(bar),
                  HostArg::Long(kPopupArgument));
  if (FAILED(hr)) INVENTOR_DEBUG_LOG("  AddPopup failed.");
  return hr;
}

HRESULT CInventor2VarnAddInServer::CreateCommandCategory() {
  CComPtr<IDispatch> commandManager;
  HRESULT hr =
      getObject(application, dispid::Application_CommandManager, commandManager, "  get_CommandManager failed.");
  if (FAILED(hr)) return hr;
  CComPtr<IDispatch> categories;
  hr = getObject(commandManager, dispid::CommandManager_CommandCategories, categories,
                 "  get_CommandCategories failed.");
  if (FAILED(hr)) return hr;
  CComPtr<IDispatch> category;
  // Display name and internal name are fixed literals; the client id marks the category as this
  // add-in's.
  hr = makeObject(categories, dispid::CommandCategories_Add, category, HostArg::Text(u"Varn Category"),
                  HostArg::Text(u"Varn:Category"), HostArg::Copy(CComVariant(static_cast<LPCOLESTR>(clientId.m_str))));
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  Categories add failed.");
    return hr;
  }
  for (CommandHandler* handler : handlers) {
    CComPtr<IDispatch> definition;
    hr = handler->GetButtonDefinition(&definition);
    if (FAILED(hr)) {
      INVENTOR_DEBUG_LOG("  GetButtonDefinition failed.");
      return hr;
    }
    hr = HostMethod(category, dispid::CommandCategory_Add, nullptr, HostArg::Object(definition));
    if (FAILED(hr)) {
      INVENTOR_DEBUG_LOG("  CommandCategory Add failed.");
      return hr;
    }
  }
  return S_OK;
}

HRESULT CInventor2VarnAddInServer::AddCommandButtonToCommandBar(const std::vector<CommandHandler*>& list,
                                                                IDispatch* bar) {
  CComPtr<IDispatch> controls;
  HRESULT hr = getObject(bar, dispid::CommandBar_Controls, controls, "  get_Controls failed.");
  if (FAILED(hr)) return hr;
  // Stops at the first failure, leaving the buttons already added on the bar.
  for (CommandHandler* handler : list) {
    CComPtr<IDispatch> definition;
    hr = handler->GetButtonDefinition(&definition);
    if (FAILED(hr)) {
      INVENTOR_DEBUG_LOG("  GetButtonDefinition failed.");
      return hr;
    }
    CComVariant button;
    // The returned button control is not used; only the call's result matters.
    hr = HostMethod(controls, dispid::CommandBarControls_AddButton, &button, HostArg::Object(definition),
                    HostArg::Long(kButtonArgument));
    if (FAILED(hr)) {
      INVENTOR_DEBUG_LOG("  AddButton failed.");
      return hr;
    }
  }
  return S_OK;
}

HRESULT CInventor2VarnAddInServer::OnCommandBarsEvent(IDispatch* commandBars, IDispatch*) {
  if (!commandBars) return S_OK;
  LONG count = 0;
  // If the count fails it stays 0, the loop is skipped and that failure is returned.
  HRESULT hr = HostGetCount(commandBars, &count);
  for (LONG index = 1; index <= count; ++index) {
    CComPtr<IDispatch> item;
    hr = HostGetItem(commandBars, index, &item);
    if (FAILED(hr)) continue;
    CComPtr<IDispatch> bar;
    // Items that are not command bars are skipped.
    if (FAILED(item->QueryInterface(inventor::IID_CommandBar, reinterpret_cast<void**>(&bar))) || !bar) continue;
    CComVariant name;
    hr = HostGet(bar, dispid::CommandBar_InternalName, &name);
    if (FAILED(hr) || name.vt != VT_BSTR) continue;
    if (VarBstrCmp(name.bstrVal, commandBarName, LOCALE_USER_DEFAULT, 0) != VARCMP_EQ) continue;
    // Only the first bar whose internal name matches gets buttons, and the method returns right
    // after.
    hr = AddCommandButtonToCommandBar(handlers, bar);
    if (FAILED(hr)) INVENTOR_DEBUG_LOG("  AddCommandButtonToCommandBar failed.");
    return hr;
  }
  // With no match, the result of the last host call in the loop is returned. A failed read of the
  // final item therefore surfaces even when earlier items read fine.
  return hr;
}

HRESULT CInventor2VarnAddInServer::OnEnvironmentsEvent(IDispatch* environmentsArgument, IDispatch*) {
  // The argument is only checked for null; the collections are fetched again through the
  // application.
  if (!environmentsArgument) return S_OK;
  CComPtr<IDispatch> userInterfaceManager;
  HRESULT hr = getObject(application, dispid::Application_UserInterfaceManager, userInterfaceManager,
                         "  get_UserInterfaceManager failed.");
  if (FAILED(hr)) return hr;
  CComPtr<IDispatch> commandBars;
  hr = getObject(userInterfaceManager, dispid::UserInterfaceManager_CommandBars, commandBars,
                 "  get_CommandBars failed.");
  if (FAILED(hr)) return hr;
  CComPtr<IDispatch> bar;
  // The bar is found by its internal name through Item; a missing bar makes the whole event fail.
  hr = getItemByName(commandBars, commandBarName, &bar);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  CommandBar get_Item failed.");
    return hr;
  }
  CComPtr<IDispatch> environments;
  hr = getObject(userInterfaceManager, dispid::UserInterfaceManager_Environments, environments,
                 "  get_Environments failed.");
  if (FAILED(hr)) return hr;
  CComPtr<IDispatch> assembly;
  // Unlike the first-activation path, a missing assembly environment is reported as a failure
  // here.
  hr = getItemByName(environments, kAssemblyEnvironment, &assembly);
  if (FAILED(hr)) return hr;
  // Old popups are kept, since deleteOld is false.
  return AddPopup(assembly, bar, false);
}

HRESULT CInventor2VarnAddInServer::RunBatchWhenReady(LONG, IDispatch*) {
  VARIANT_BOOL ready = VARIANT_FALSE;
  // Any failure, a not-ready host or no batch path makes the event a no-op, so it can fire
  // repeatedly until the host is ready.
  if (FAILED(HostGetBool(application, dispid::Application_Ready, &ready)) || ready != VARIANT_TRUE ||
      batchFilePath.empty()) {
    return S_OK;
  }
  // The switch is written before the export starts.
  HostPut(application, dispid::Application_BatchRunSwitch, HostArg::Bool(false));
  {
    // The block scopes the context so it is destroyed after the Close call inside it.
    BatchExportContext context(application);
    try {
      RunBatchExport(context, batchFilePath);
    } catch (...) {
      // Nothing may reach Inventor; what the batch could report is in its error file.
    }
    // The log is closed before the host is asked to close.
    CloseDebugLog();
    HostMethod(application, dispid::Application_Close, nullptr);
  }
  return S_OK;
}
