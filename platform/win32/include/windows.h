#pragma once
// The Windows stand-in: the part of the Windows API, COM and OLE Automation
// that this project calls, under Windows' own names.

#include "wintypes.h"
#include "winerror.h"
#include "guiddef.h"
#include "unknwn.h"
#include "oaidl.h"
#include "oleauto.h"
#include "objbase.h"
#include "ole2.h"
#include "stringapiset.h"
#include "winuser.h"
#include "winreg.h"
#include "libloaderapi.h"
#include "winver.h"
