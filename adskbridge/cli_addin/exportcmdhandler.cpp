// The Export button: asks where to save the import XML, makes sure Calvora
// can be reached, runs one exporter on the active assembly and tells the user
// how it ended. Nothing the export throws reaches Inventor.

#include <afxdlgs.h>
#include <comdef.h>
#include <exportgate/tavit.h>
#include <inventor/inventor_ids.h>
#include <wincrt.h>

#include <cstdio>
#include <memory>
#include <string>

#include "commandhandler.h"
#include "exportassemblyxml.h"
#include "hostcall.h"
#include "splitpath.h"
#include "inventor2varndefines.h"
#include "inventor2varnexportsettingsdialog.h"
#include "resource.h"

namespace dispid = inventor::dispid;

namespace {

/// Result of the host link when Calvora cannot be started or reached.
constexpr int kCalvoraUnreachable = 7;

/// The name the save dialog proposes: the document file's name without drive, folder and extension, then ".xml".
CString DefaultXmlFileName(IDispatch* document) {
  CString fullFileName;
  HostGetText(document, dispid::Document_FullFileName, &fullFileName);
  std::string narrow;
  ToThreadAnsi(fullFileName, narrow);
  CString fileName(SplitPath(narrow).fileName.c_str());
  fileName += u".xml";
  return fileName;
}

/// The debug-log line of an export that ended by something other than a message or a failure text.
std::string UnexpectedFailureText(HRESULT hr) {
  char text[64];
  std::snprintf(text, sizeof text, "  Export failed with HRESULT 0x%08X.", unsigned(hr));
  return text;
}

}  // namespace

HRESULT ExportCmdHandler::OnExecute(IDispatch*) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CComPtr<IDispatch> document;
  // No active document is an answer: the user is told before any dialog opens.
  const HRESULT hr = HostGetOptionalObject(application, dispid::Application_ActiveDocument, &document);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  get_ActiveDocument failed.");
    return hr;
  }
  if (!document) {
    ShowErrorMessage(GetResourceString(IDS_NOT_AN_ASSEMBLY));
    CloseDebugLog();
    return S_OK;
  }

  const CString filter = GetResourceString(IDS_SAVE_FILTER);
  CFileDialog dialog(FALSE, u".xml", DefaultXmlFileName(document), OFN_HIDEREADONLY, filter);
  if (dialog.DoModal() != IDOK) return S_OK;
  const CString path = dialog.GetPathName();

  if (tavit_connectto_calvora() == kCalvoraUnreachable) {
    ShowMessageById(IDS_CALVORA_NOT_STARTED, IDS_ERROR_CAPTION);
    CloseDebugLog();
    return S_OK;
  }

  // The exporter lives inside the try block, so it is destroyed (and the Application option it switched off
  // is back on) before any handler runs.
  try {
    auto exporter = std::make_unique<ExportAssemblyXML>(application);
    exporter->SetOutputXmlPath(path);
    exporter->SetGeometryFormat(GetGeometryFormat());
    exporter->Export();
    exporter.reset();
    CString text = GetResourceString(IDS_EXPORT_SAVED);
    text.Replace(u"%1", path);
    ShowMessage(text, CString());
  } catch (const CString& message) {
    ShowErrorMessage(message);
    INVENTOR_DEBUG_LOG(message.GetString());
  } catch (const std::string& failure) {
    INVENTOR_DEBUG_LOG(failure);
    ShowMessageById(IDS_EXPORT_FAILED, IDS_ERROR_CAPTION);
  } catch (const _com_error& error) {
    // A raising host read: the export failed like any other host call, and nothing may reach Inventor.
    INVENTOR_DEBUG_LOG(UnexpectedFailureText(error.Error()));
    ShowMessageById(IDS_EXPORT_FAILED, IDS_ERROR_CAPTION);
  } catch (...) {
    INVENTOR_DEBUG_LOG(UnexpectedFailureText(E_UNEXPECTED));
    ShowMessageById(IDS_EXPORT_FAILED, IDS_ERROR_CAPTION);
  }
  CloseDebugLog();
  return S_OK;
}
