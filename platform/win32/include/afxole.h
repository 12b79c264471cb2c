#pragma once
// The class library's thread object and OLE message filter: how long a
// COM call into another program may wait for pending messages before the
// user is told that the program is busy.

#include "afxwin.h"

/// The OLE message filter that the class library installs for a thread.
class DECLSPEC_IMPORT COleMessageFilter {
 public:
  /// How long, in milliseconds, a call waits before the busy dialog may appear.
  void SetMessagePendingDelay(DWORD nTimeout = 5000);

 protected:
  COleMessageFilter() = default;
  ~COleMessageFilter() = default;
};

/// The class library's object of the current thread.
class DECLSPEC_IMPORT CWinThread : public CCmdTarget {
 protected:
  CWinThread() = default;
};

/// The class library's object of the calling thread; null when the thread has none.
DECLSPEC_IMPORT CWinThread* AfxGetThread();
/// The OLE message filter of the calling thread's object; null when none is installed.
DECLSPEC_IMPORT COleMessageFilter* AfxOleGetMessageFilter();
