#include "commandhandler.h"

// The interactive export needs the save dialog of the Windows layer, which this build does not offer yet; the
// click reports that it did nothing.
HRESULT ExportCmdHandler::OnExecute(IDispatch*) { return E_NOTIMPL; }
