#pragma once
// The modeless dialog an export shows when mates could not be translated:
// a message above the error report, OK and Help.

#include <afxwin.h>

#include <string>

#include "dsysbridge/export.hpp"

/// The error dialog on template 14585. Made once, then refilled and shown again by each export with errors.
class DSYSBRIDGE_API Sldwks2varnErrorDlg : public CDialog {
 public:
  Sldwks2varnErrorDlg();

  /// Keeps the help topic and, when the window exists, shows the message and the details.
  void ShowMessages(CString message, CString details, std::string helpTopic);
  /// Opens the kept help topic (the default topic when it is empty).
  void OnHelp();

  /// The topic the Help button opens.
  std::string m_helpTopic;

  DECLARE_MESSAGE_MAP()
};
