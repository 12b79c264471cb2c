#pragma once
// The add-in object: the host connection, its settings, the export commands with their driver,
// and the helpers every command shares (error boxes, the error dialog, help,
// and the guards that raise the OLE busy timeout and switch to the add-in's
// resources for one command).

#include <afxole.h>
#include <atlbase.h>
#include <sldworks.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dsysbridge/export.hpp"
#include "dsysbridge/resources.hpp"
#include "dsysbridge/sldwks2varn_i.hpp"

class Sldwks2varnErrorDlg;
class CSwDocument;
class CSldwks2varnPage;

/// The add-in object through which the host calls the add-in: its dispatch interface for the menu callbacks,
/// the host's add-in interface, and the sink of the host application's events.
class DSYSBRIDGE_API CSldwks2varnApp
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CSldwks2varnApp, &CLSID_Sldwks2varnApp>,
      public IDispatchImpl<ISldwks2varnApp, &IID_ISldwks2varnApp, &LIBID_sldwks2varn, 1, 0>,
      public IDispatchImpl<ISwAddin, &IID_ISwAddin>,
      public IDispEventImpl<0, CSldwks2varnApp, &DIID_DSldWorksEvents, &LIBID_SldWorks, 12, 0> {
 public:
  /// Initial settings; coordinate-system export and geometry format from the environment.
  CSldwks2varnApp();
  virtual ~CSldwks2varnApp();
  CSldwks2varnApp(const CSldwks2varnApp&) = delete;
  CSldwks2varnApp& operator=(const CSldwks2varnApp&) = delete;

  DECLARE_REGISTRY_RESOURCEID(IDR_SLDWKS2VARNAPP)
  static LPCOLESTR WINAPI GetObjectDescription() { return u"Sldwks2varnApp Class"; }

  BEGIN_COM_MAP(CSldwks2varnApp)
  COM_INTERFACE_ENTRY(ISldwks2varnApp)
  COM_INTERFACE_ENTRY2(IDispatch, ISldwks2varnApp)
  COM_INTERFACE_ENTRY(ISwAddin)
  END_COM_MAP()

  BEGIN_SINK_MAP(CSldwks2varnApp)
  SINK_ENTRY_EX(0, DIID_DSldWorksEvents, 11, &CSldwks2varnApp::OnFileOpenNotify)
  END_SINK_MAP()

  HRESULT FinalConstruct();

  // ---- ISldwks2varnApp
  /// Status 1: every item is enabled.
  HRESULT STDMETHODCALLTYPE MenuEnable(LONG* status) override;
  /// Fills the settings page from the settings and shows it.
  HRESULT STDMETHODCALLTYPE ShowPropMgrPage() override;
  /// Status 1 when the page exists and a document is active, else 0.
  HRESULT STDMETHODCALLTYPE EnablePropMgrPage(LONG* status) override;
  /// Opens the default help topic through Calvora.
  HRESULT STDMETHODCALLTYPE ShowHelp() override;
  /// The About box, once at a time.
  HRESULT STDMETHODCALLTYPE ShowAboutDlg() override;
  /// The same as ExportCADXML, for callers by name. Always S_OK.
  HRESULT STDMETHODCALLTYPE ExportVarnGen1XML() override;
  /// Menu command: asks for the XML file, then exports. Always S_OK.
  HRESULT STDMETHODCALLTYPE ExportCADXML() override;
  /// Save-As callback: exports to the chosen name, ended by ".xml". Always S_OK.
  HRESULT STDMETHODCALLTYPE SaveAsVarnXml(BSTR FileName) override;
  /// Opens the demos through Calvora.
  HRESULT STDMETHODCALLTYPE ShowDemo() override;

  // ---- ISwAddin
  /// Registers the callbacks, adds the menu, makes the settings page, follows the open documents and reads
  /// the host's version. Always reports connected; a second call while connected changes nothing.
  HRESULT STDMETHODCALLTYPE ConnectToHost(IDispatch* ThisSW, LONG Cookie, VARIANT_BOOL* IsConnected) override;
  /// Takes everything down in the order it went up and lets go of the host; E_NOTIMPL, the outcome in
  /// IsDisconnected.
  HRESULT STDMETHODCALLTYPE DisconnectFromHost(VARIANT_BOOL* IsDisconnected) override;

  /// Adds the menu "Fyrnis Link" with its items, and the Save-As type when FyrnisImportXML is defined.
  void AddMenus();
  /// The linear tolerance in the length unit of the active document (or of the host).
  HRESULT GetLinearToleranceInDocumentUnits(double* value);
  /// Stores a linear tolerance given in the length unit of the active document (or of the host).
  HRESULT SetLinearToleranceFromDocumentUnits(double value);

  // ---- documents
  /// Advises the application events and attaches every open document; stops at the first failure.
  VARIANT_BOOL AttachEventSinks();
  /// Gives the document a sink unless it has one.
  VARIANT_BOOL AttachDocument(IModelDoc2* document);
  /// Attaches the open documents whose path is the file name, byte for byte.
  HRESULT AttachDocumentByPathName(BSTR fileName);
  /// Lets go of the document's entry.
  VARIANT_BOOL DetachDocument(IModelDoc2* document);
  /// Unadvises the application events, then detaches every document.
  VARIANT_BOOL DetachAllDocuments();
  /// Keeps a sink alive after the host's call into it has ended.
  void KeepUntilLater(IUnknown* sink);
  /// Lets go of sinks kept past their host's call.
  void ReleaseKeptSinks();
  /// The open documents that have a sink.
  const std::map<IModelDoc2*, CSwDocument*>& Documents() const { return m_documents; }

  /// The path chosen in the save dialog; empty when cancelled or when no document is active.
  std::string PromptForOutputFile();
  /// One export to the path, with its outcome shown; nothing escapes it.
  void RunExport(std::string path);
  /// Reads the host's major version from its revision text.
  void ReadHostRevision();
  /// Shows the error dialog, made at first use when the host has a main window.
  void ShowErrorDialog(CString message, CString details, std::string helpTopic);

  ISldWorks* GetHostApp() const { return m_hostApp; }
  int GetGeometryFormat() const { return m_geometryFormat; }
  void SetGeometryFormat(int format) { m_geometryFormat = format; }
  int GetExportCoordinateSystems() const { return m_exportCoordinateSystems; }
  void SetExportCoordinateSystems(int on) { m_exportCoordinateSystems = on; }
  const std::string& GetCoordinateSystemPrefix() const { return m_coordinateSystemPrefix; }
  void SetCoordinateSystemPrefix(const std::string& prefix) { m_coordinateSystemPrefix = prefix; }
  LONG GetHostMajorVersion() const { return m_hostMajorVersion; }
  double GetLinearTolerance() const { return m_linearTolerance; }
  void SetLinearTolerance(double value) { m_linearTolerance = value; }
  double GetAngularTolerance() const { return m_angularTolerance; }
  void SetAngularTolerance(double value) { m_angularTolerance = value; }
  double GetRelativeTolerance() const { return m_relativeTolerance; }
  void SetRelativeTolerance(double value) { m_relativeTolerance = value; }
  bool GetFlexibleSubassemblies() const { return m_flexibleSubassemblies; }
  void SetFlexibleSubassemblies(bool on) { m_flexibleSubassemblies = on; }
  bool IsAboutBoxOpen() const { return m_aboutBoxOpen; }

 private:
  /// Lets tests hand the object a host as the connection would.
  friend struct CSldwks2varnAppTestAccess;

  /// Application event 11: a document's file was opened.
  HRESULT OnFileOpenNotify(BSTR fileName);
  /// Shows how an export that ran to its end came out.
  void ReportOutcome(const std::string& path, const std::string& report, bool noDialogs);
  /// The unit object of the active document's (or the host's) length unit; null when there is none.
  CComPtr<IUserUnit> LengthUnit();
  double m_linearTolerance = 1e-5;
  double m_angularTolerance = 1e-5;
  double m_relativeTolerance = 1e-12;
  bool m_flexibleSubassemblies = false;
  bool m_aboutBoxOpen = false;
  LONG m_addinCookie = 0;
  CComPtr<ISldWorks> m_hostApp;
  CSldwks2varnPage* m_settingsPage = nullptr;
  std::map<IModelDoc2*, CSwDocument*> m_documents;
  std::unique_ptr<Sldwks2varnErrorDlg> m_errorDialog;
  LONG m_hostMajorVersion = -1;
  int m_geometryFormat = 1;
  int m_exportCoordinateSystems = 0;
  std::string m_coordinateSystemPrefix = "VARNLINK_";
  std::vector<CComPtr<IUnknown>> m_keptSinks;
  /// Where a failed unadvise left the application sink advised, to try again before the object goes.
  CComPtr<ISldWorks> m_staleEventSource;
  DWORD m_staleEventCookie = 0xFEFEFEFE;
};

/// Raises the OLE message-pending delay to 60000 ms for one command when the host is of major version 16 or
/// more; sets it to 5000 ms afterwards.
class DSYSBRIDGE_API BusyTimeoutGuard {
 public:
  explicit BusyTimeoutGuard(const CSldwks2varnApp& addin);
  ~BusyTimeoutGuard();
  BusyTimeoutGuard(const BusyTimeoutGuard&) = delete;
  BusyTimeoutGuard& operator=(const BusyTimeoutGuard&) = delete;

 private:
  COleMessageFilter* m_filter = nullptr;
};

/// Makes the add-in's module the class library's resource module for one command, once its handle is known.
class DSYSBRIDGE_API ResourceModuleGuard {
 public:
  ResourceModuleGuard();
  ~ResourceModuleGuard();
  ResourceModuleGuard(const ResourceModuleGuard&) = delete;
  ResourceModuleGuard& operator=(const ResourceModuleGuard&) = delete;

 private:
  std::optional<HINSTANCE> m_replaced;
};

/// The add-in's error box ("Varn Link Error"), unless SLDWKS2VARN_NO_MODAL_DIALOGS is defined.
DSYSBRIDGE_API void ShowErrorMessage(std::string text);
/// Has Calvora open the help topic (the default topic for an empty one); a failure is shown in an error box.
DSYSBRIDGE_API void OpenHelpTopic(std::string topic);
/// Writes the text in text mode (line feeds as CR LF); nothing for an empty text. False when it was not written.
DSYSBRIDGE_API bool WriteErrorFile(const std::string& path, const std::string& text);
