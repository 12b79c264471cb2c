/*
 * Builds each command's button definition through Inventor's command manager, subscribes the
 * handler to the button's clicks and runs the command when one arrives. CreateButtonDefinition
 * must come first: it stores the Application and the definition that GetButtonDefinition,
 * Disconnect and the OnExecute overrides use. Disconnect, also run by the destructor, ends the
 * subscription and drops the definition.
 */
#include "commandhandler.h"

#include <exportgate/tavit.h>
#include <importxml/import_xml_vocabulary.hpp>

#include <cstdint>

#include "hostcall.h"
#include "inventor2varndefines.h"
#include "inventor2varnexportsettingsdialog.h"
#include "resource.h"

namespace dispid = inventor::dispid;

namespace {

/// Button display of every definition: the host's value for a large icon beside the text.
constexpr LONG kButtonDisplay = 43010;
/// Result of the host link when Calvora cannot be started or reached.
constexpr int kCalvoraUnreachable = 7;

/// Shows the failure of a help or demo request: Calvora unreachable, or the given text.
void showCalvoraFailure(int result, UINT otherFailure) {
  // Zero is success and shows nothing; 7 picks the not-started text, and any other nonzero result
  // picks the caller's text.
  if (result == 0) return;
  ShowMessageById(result == kCalvoraUnreachable ? IDS_CALVORA_NOT_STARTED : int(otherFailure), IDS_ERROR_CAPTION);
}

}  // namespace

CommandHandler::~CommandHandler() { Disconnect(); }

HRESULT CommandHandler::CreateButtonDefinition(IDispatch* app, LPCWSTR displayName, LPCWSTR internalName,
                                               LONG classification, const VARIANT& clientId, LPCWSTR description,
                                               LPCWSTR tooltip) {
  // Kept for the commands; the settings command reads the main window handle through it.
  application = app;
  CComPtr<IDispatch> commandManager;
  HRESULT hr = HostGetObject(application, dispid::Application_CommandManager, &commandManager);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  get_CommandManager failed.");
    return hr;
  }
  CComPtr<IDispatch> controlDefinitions;
  hr = HostGetObject(commandManager, dispid::CommandManager_ControlDefinitions, &controlDefinitions);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  get_ControlDefinitions failed.");
    return hr;
  }
  CComVariant definition;
  hr = HostMethod(controlDefinitions, dispid::ControlDefinitions_AddButtonDefinition, &definition,
                  HostArg::Text(displayName), HostArg::Text(internalName), HostArg::Long(classification),
                  HostArg::Copy(clientId), HostArg::Text(description), HostArg::Text(tooltip), HostArg::Object(nullptr),
                  HostArg::Object(nullptr), HostArg::Long(kButtonDisplay));
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  AddButtonDefinition failed.");
    return hr;
  }
  // A result that is not an object leaves no definition, and hr then becomes E_INVALIDARG, so no
  // subscription is tried.
  buttonDefinition = definition.vt == VT_DISPATCH ? definition.pdispVal : nullptr;
  HostPut(buttonDefinition, dispid::ButtonDefinition_SwitchedOn, HostArg::Bool(true));
  hr = buttonDefinition ? S_OK : E_INVALIDARG;
  if (SUCCEEDED(hr)) {
    try {
      // Advise can throw instead of returning; the caught exception's HRESULT becomes the result.
      hr = ButtonSink::DispEventAdvise(buttonDefinition, &inventor::DIID_ButtonDefinitionSink);
    } catch (const CAtlException& failure) {
      hr = failure;  // already subscribed
    }
  }
  if (FAILED(hr)) INVENTOR_DEBUG_LOG("  DispEventAdvise failed.");
  return hr;
}

HRESULT CommandHandler::GetButtonDefinition(IDispatch** definition) {
  if (!definition) return E_POINTER;
  *definition = nullptr;
  // There is no definition before CreateButtonDefinition has stored one, or after Disconnect.
  if (!buttonDefinition) return E_FAIL;
  // The query adds a reference that the caller must release; a success that still yields null is
  // reported as E_FAIL.
  const HRESULT hr =
      buttonDefinition->QueryInterface(inventor::IID_ButtonDefinition, reinterpret_cast<void**>(definition));
  return SUCCEEDED(hr) && *definition ? S_OK : E_FAIL;
}

HRESULT CommandHandler::Disconnect() {
  // Unadvises only with a definition and a cookie other than the value stored below after every
  // disconnect, so a repeated call skips it.
  if (buttonDefinition && m_dwEventCookie != 0xFEFEFEFE) {
    ButtonSink::DispEventUnadvise(buttonDefinition, &inventor::DIID_ButtonDefinitionSink);
  }
  m_dwEventCookie = 0xFEFEFEFE;
  buttonDefinition.Release();
  return S_OK;
}

HRESULT SettingsCmdHandler::OnExecute(IDispatch*) {
  // The dialog's resources belong to this DLL, so the module state is switched before the dialog
  // is built.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  LONG handle = 0;
  HostGetLong(application, dispid::Application_MainWindowHandle, &handle);
  // The 32-bit handle is widened to pointer size before it becomes an HWND; a failed read leaves
  // it at 0.
  CWnd* parent = CWnd::FromHandle(reinterpret_cast<HWND>(static_cast<std::intptr_t>(handle)));
  Inventor2VarnExportSettingsDialog dialog(application, parent);
  dialog.DoModal();
  return S_OK;
}

HRESULT HelpCmdHandler::OnExecute(IDispatch*) {
  showCalvoraFailure(tavit_open_help(nullptr), IDS_HELP_FAILED);
  return S_OK;
}

HRESULT DemoCmdHandler::OnExecute(IDispatch*) {
  showCalvoraFailure(tavit_open_demo(), IDS_DEMO_FAILED);
  return S_OK;
}

HRESULT AboutCmdHandler::OnExecute(IDispatch*) {
  CString text = GetResourceString(IDS_ABOUT_TEXT);
  // %1 in the about text becomes the link version from the import vocabulary.
  text.Replace(u"%1", CString(ImportXmlVocabulary::LinkVersion.c_str()));
  ShowMessage(text, GetResourceString(IDS_ABOUT_CAPTION));
  return S_OK;
}
