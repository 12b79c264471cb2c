#pragma once
// The add-in object: its settings, the export commands with their driver,
// and the helpers every command shares (error boxes, the error dialog, help,
// and the guards that raise the OLE busy timeout and switch to the add-in's
// resources for one command).

#include <afxole.h>
#include <atlbase.h>
#include <sldworks.h>

#include <memory>
#include <optional>
#include <string>

#include "dsysbridge/export.hpp"

class Sldwks2varnErrorDlg;

/// The add-in object through which the host calls the add-in.
class DSYSBRIDGE_API CSldwks2varnApp {
 public:
  /// Initial settings; coordinate-system export and geometry format from the environment.
  CSldwks2varnApp();
  ~CSldwks2varnApp();
  CSldwks2varnApp(const CSldwks2varnApp&) = delete;
  CSldwks2varnApp& operator=(const CSldwks2varnApp&) = delete;

  HRESULT FinalConstruct();

  /// Menu command: asks for the XML file, then exports. Always S_OK.
  HRESULT ExportCADXML();
  /// The same as ExportCADXML, for callers by name. Always S_OK.
  HRESULT ExportVarnGen1XML();
  /// Save-As callback: exports to the chosen name, ended by ".xml". Always S_OK.
  HRESULT SaveAsVarnXml(BSTR FileName);

  /// The path chosen in the save dialog; empty when cancelled or when no document is active.
  std::string PromptForOutputFile();
  /// One export to the path, with its outcome shown; nothing escapes it.
  void RunExport(std::string path);
  /// Reads the host's major version from its revision text.
  void ReadHostRevision();
  /// Shows the error dialog, made at first use when the host has a main window.
  void ShowErrorDialog(CString message, CString details, std::string helpTopic);

  int GetGeometryFormat() const { return m_geometryFormat; }
  void SetGeometryFormat(int format) { m_geometryFormat = format; }
  int GetExportCoordinateSystems() const { return m_exportCoordinateSystems; }
  void SetExportCoordinateSystems(int on) { m_exportCoordinateSystems = on; }
  const std::string& GetCoordinateSystemPrefix() const { return m_coordinateSystemPrefix; }
  void SetCoordinateSystemPrefix(const std::string& prefix) { m_coordinateSystemPrefix = prefix; }
  LONG GetHostMajorVersion() const { return m_hostMajorVersion; }

 private:
  /// Lets tests hand the object a host as the connection would.
  friend struct CSldwks2varnAppTestAccess;

  /// Shows how an export that ran to its end came out.
  void ReportOutcome(const std::string& path, const std::string& report, bool noDialogs);

  double m_linearTolerance = 1e-5;
  double m_angularTolerance = 1e-5;
  double m_relativeTolerance = 1e-12;
  bool m_flexibleSubassemblies = false;
  bool m_aboutBoxOpen = false;
  LONG m_addinCookie = 0;
  CComPtr<ISldWorks> m_hostApp;
  std::unique_ptr<Sldwks2varnErrorDlg> m_errorDialog;
  LONG m_hostMajorVersion = -1;
  int m_geometryFormat = 1;
  int m_exportCoordinateSystems = 0;
  std::string m_coordinateSystemPrefix = "VARNLINK_";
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
