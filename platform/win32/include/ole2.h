#pragma once
// OLE set-up of the Windows stand-in.

#include "objbase.h"
#include "oleauto.h"

WINOLEAPI OleInitialize(LPVOID pvReserved);
WINOLEAPI_(void) OleUninitialize();
