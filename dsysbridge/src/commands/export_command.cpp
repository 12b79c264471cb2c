// The road from a user's request to a finished export: the export commands,
// the save dialog, the driver that runs one exporter and shows how it ended,
// and the error-report file.

#include <afxdlgs.h>
#include <comdef.h>
#include <exportgate/tavit.h>
#include <wincrt.h>

#include <cctype>
#include <cstdlib>
#include <locale>
#include <new>
#include <sstream>
#include <stdexcept>

#include "dsysbridge/host_access.hpp"
#include "dsysbridge/resources.hpp"
#include "dsysbridge/sldwks2varn_app.hpp"
#include "dsysbridge/sldwks2varn_error_dlg.hpp"
#include "dsysbridge/sw_export_assembly_xml.hpp"
#include "helpers/host_values.hpp"
#include "helpers/path_split.hpp"

namespace {

/// The text of whatever was thrown: a message text, a failed host call, or an error of a library.
std::string TextOfCurrentException() {
  try {
    throw;
  } catch (const std::string& message) {
    return message;
  } catch (const HostCallFailure& failure) {
    return failure.text;
  } catch (const _com_error& error) {
    return BstrToString(error.ErrorMessage());
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "An unexpected error ended the export.";
  }
}

/// Runs one command so that nothing it throws reaches the host; what was thrown is shown.
template <class Command>
HRESULT RunCommand(Command&& command) {
  try {
    command();
  } catch (...) {
    const std::string text = TextOfCurrentException();
    try {
      ShowErrorMessage(text);
    } catch (...) {
      // Not even the box could be shown; the host still must not see an exception.
    }
  }
  return S_OK;
}

/// The path up to its last '.', then "_error.txt".
std::string ErrorFileName(const std::string& path) {
  return path.substr(0, path.rfind('.')) + "_error" + ".txt";
}

}  // namespace

CSldwks2varnApp::CSldwks2varnApp() {
  if (const char* prefix = std::getenv("ORV_VARNLINK_CSEXPORT_PRE")) {
    m_exportCoordinateSystems = 1;
    m_coordinateSystemPrefix = prefix;
    // Blanks only leave the empty prefix, which every name contains.
    m_coordinateSystemPrefix.erase(0, m_coordinateSystemPrefix.find_first_not_of(' '));
  }
  const char* format = std::getenv("CADOption");
  m_geometryFormat = format && std::string(format) == "STL" ? 0 : 1;
}


HRESULT CSldwks2varnApp::FinalConstruct() {
  m_flexibleSubassemblies = false;
  m_aboutBoxOpen = false;
  return S_OK;
}

HRESULT CSldwks2varnApp::ExportCADXML() {
  return RunCommand([this] {
    const std::string path = PromptForOutputFile();
    if (!path.empty()) RunExport(path);
  });
}

HRESULT CSldwks2varnApp::ExportVarnGen1XML() { return ExportCADXML(); }

HRESULT CSldwks2varnApp::SaveAsVarnXml(BSTR FileName) {
  return RunCommand([this, FileName] {
    const std::string name = BstrToString(FileName);
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t extension = lower.rfind(".xml");
    RunExport((extension == std::string::npos ? name : name.substr(0, extension)) + ".xml");
  });
}

std::string CSldwks2varnApp::PromptForOutputFile() {
  // Without an active document there is nothing to name the file after, and nothing to export.
  CComPtr<IModelDoc2> document;
  if (m_hostApp) m_hostApp->get_ActiveDoc(&document);
  if (!document) return std::string();
  CComBSTR documentPath;
  document->GetPathName(&documentPath);
  const CString defaultName((SplitPath(BstrToString(documentPath)).fileName + ".xml").c_str());
  const CString filter(LoadResourceString(IDS_FILE_FILTER).c_str());
  ResourceModuleGuard resources;
  CFileDialog dialog(FALSE, u".xml", defaultName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, nullptr, 0, TRUE);
  if (dialog.DoModal() != IDOK) return std::string();
  return BstrToString(dialog.GetPathName());
}

void CSldwks2varnApp::RunExport(std::string path) {
  BusyTimeoutGuard busy(*this);
  if (tavit_connectto_calvora() == calvoraUnreachable) {
    ShowErrorMessage(LoadResourceString(IDS_CALVORA_NOT_STARTED));
    return;
  }
  const bool noDialogs = std::getenv("SLDWKS2VARN_NO_MODAL_DIALOGS") != nullptr;
  CComPtr<IModelDoc2> document;
  if (m_hostApp) m_hostApp->get_ActiveDoc(&document);
  if (!document) return;
  LONG type = -1;
  document->GetType(&type);
  if (type != assemblyDocument) {
    ShowErrorMessage(LoadResourceString(IDS_ONLY_ASSEMBLY));
    return;
  }
  std::string thrownText;
  try {
    std::string report;
    {
      // Destroyed before anything is reported: that closes the file and gives the host its preferences back.
      auto exporter = std::make_unique<SwExportAssemblyXML>(m_hostApp, path);
      exporter->m_exportCoordinateSystems = m_exportCoordinateSystems;
      exporter->m_coordinateSystemPrefix = m_coordinateSystemPrefix;
      exporter->m_geometryFormat = m_geometryFormat;
      report = exporter->Export();
    }
    ReportOutcome(path, report, noDialogs);
  } catch (...) {
    thrownText = TextOfCurrentException();
  }
  if (!thrownText.empty()) ShowErrorMessage(thrownText);
}

void CSldwks2varnApp::ReportOutcome(const std::string& path, const std::string& report, bool noDialogs) {
  if (report.empty()) {
    if (noDialogs) return;
    const CString text((LoadResourceString(IDS_XML_SAVED_TO) + path + ".").c_str());
    MessageBoxW(nullptr, text, CString(LoadResourceString(IDS_EXPORT_COMPLETE).c_str()), MB_OK);
    return;
  }
  const std::string errorFile = ErrorFileName(path);
  const bool written = WriteErrorFile(errorFile, report);
  if (noDialogs) return;
  std::string message = LoadResourceString(IDS_TRANSLATION_ERRORS) + "\n" + LoadResourceString(IDS_XML_SAVED_TO) +
                        path + ". \n" + LoadResourceString(IDS_MAY_NOT_REFLECT);
  // A file that could not be created is not named as holding the errors.
  if (written) message += "\n\n" + LoadResourceString(IDS_ERRORS_WRITTEN_TO) + errorFile;
  ShowErrorDialog(CString(message.c_str()), CString(report.c_str()), std::string());
}

bool WriteErrorFile(const std::string& path, const std::string& text) {
  if (text.empty()) return false;
  CrtOutputFileStream file(path.c_str(), std::ios::out, _SH_DENYNO);
  if (!file.is_open()) return false;
  file << text;
  file.flush();
  return bool(file);
}

void CSldwks2varnApp::ReadHostRevision() {
  if (!m_hostApp) return;
  CComBSTR revision;
  m_hostApp->get_RevisionNumber(&revision);
  const std::string text = BstrToString(revision);
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos) return;
  std::istringstream major(text.substr(0, dot));
  major.imbue(std::locale::classic());
  LONG value = -1;
  major >> value;
  if (!major.fail()) m_hostMajorVersion = value;
}
