#pragma once
// The five commands of the add-in. Each is a button definition in Inventor's
// command manager, owned by one handler that receives the button's clicks.

#include <atlcom.h>
#include <inventor/inventor_ids.h>

/// Base of the command handlers: makes the button definition and receives its click.
class CommandHandler
    : public IUnknown,
      public CComObjectRootEx<CComSingleThreadModel>,
      public IDispEventImpl<0, CommandHandler, &inventor::DIID_ButtonDefinitionSink, &inventor::LIBID_Inventor,
                            inventor::LIBID_Inventor_Major, inventor::LIBID_Inventor_Minor> {
 public:
  typedef IDispEventImpl<0, CommandHandler, &inventor::DIID_ButtonDefinitionSink, &inventor::LIBID_Inventor,
                         inventor::LIBID_Inventor_Major, inventor::LIBID_Inventor_Minor>
      ButtonSink;

  CommandHandler() = default;
  /// Unsubscribes when still subscribed and releases the definition and the Application.
  virtual ~CommandHandler();

  BEGIN_COM_MAP(CommandHandler)
  COM_INTERFACE_ENTRY(IUnknown)
  END_COM_MAP()

  BEGIN_SINK_MAP(CommandHandler)
  SINK_ENTRY_EX(0, inventor::DIID_ButtonDefinitionSink, inventor::dispid::ButtonDefinitionSink_Click,
                &CommandHandler::OnExecute)
  END_SINK_MAP()

  /// The command, run by the button's click; the click's context is not read.
  virtual HRESULT OnExecute(IDispatch* context) = 0;
  /// Unsubscribes from and releases the button definition; S_OK.
  virtual HRESULT Disconnect();

  /// Makes the button definition in Inventor's command manager, switches it on and subscribes to its clicks.
  HRESULT CreateButtonDefinition(IDispatch* app, LPCWSTR displayName, LPCWSTR internalName, LONG classification,
                                 const VARIANT& clientId, LPCWSTR description, LPCWSTR tooltip);
  /// The definition as Inventor's ButtonDefinition interface; E_FAIL when there is none.
  HRESULT GetButtonDefinition(IDispatch** definition);

 protected:
  CComPtr<IDispatch> buttonDefinition;
  CComPtr<IDispatch> application;
};

/// Opens the export-settings dialog.
class SettingsCmdHandler : public CommandHandler {
 public:
  HRESULT OnExecute(IDispatch* context) override;
};

/// Exports the active assembly.
class ExportCmdHandler : public CommandHandler {
 public:
  HRESULT OnExecute(IDispatch* context) override;
};

/// Opens the help in Calvora.
class HelpCmdHandler : public CommandHandler {
 public:
  HRESULT OnExecute(IDispatch* context) override;
};

/// Opens the demos in Calvora.
class DemoCmdHandler : public CommandHandler {
 public:
  HRESULT OnExecute(IDispatch* context) override;
};

/// Shows the About box.
class AboutCmdHandler : public CommandHandler {
 public:
  HRESULT OnExecute(IDispatch* context) override;
};
