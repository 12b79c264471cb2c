/*
 * Defines the add-in's class, interface and library identifiers and the type-library description
 * built from them, which the module hands over as its TYPELIB resource.
 */
#include "adskbridge_i.h"

// {211E1E2F-0B05-42DC-9132-696263A0CFAC}
const CLSID CLSID_Inventor2VarnAddInServer = {0x211E1E2F, 0x0B05, 0x42DC,
                                              {0x91, 0x32, 0x69, 0x62, 0x63, 0xA0, 0xCF, 0xAC}};
// {69FA0F1B-32B4-461B-98B2-761134592698}
const IID IID_IInventor2VarnAddInServer = {0x69FA0F1B, 0x32B4, 0x461B,
                                           {0x98, 0xB2, 0x76, 0x11, 0x34, 0x59, 0x26, 0x98}};
// {431C159D-413B-4E7D-B561-D51160AED31D}
const GUID LIBID_adskbridgeLib = {0x431C159D, 0x413B, 0x4E7D, {0xB5, 0x61, 0xD5, 0x11, 0x60, 0xAE, 0xD3, 0x1D}};

namespace {

// One row per creatable class; the description below counts the rows with sizeof, so adding a row
// needs no count changed.
constexpr ATL::_ATL_TYPELIB_COCLASS coclasses[] = {
    {&CLSID_Inventor2VarnAddInServer, u"Inventor2VarnAddInServer", u"Inventor2VarnAddInServer Class"},
};

constexpr ATL::_ATL_TYPELIB_INTERFACE interfaces[] = {
    {&IID_IInventor2VarnAddInServer, u"IInventor2VarnAddInServer", u"IInventor2VarnAddInServer Interface", true},
};

}  // namespace

// Library adskbridgeLib, major version 1 then minor 0, with both tables and their row counts.
const ATL::_ATL_TYPELIB_DESCRIPTION adskbridgeTypeLibrary = {
    &LIBID_adskbridgeLib,
    u"adskbridgeLib",
    1,
    0,
    u"adskbridge 1.0 Type Library",
    coclasses,
    UINT(sizeof coclasses / sizeof coclasses[0]),
    interfaces,
    UINT(sizeof interfaces / sizeof interfaces[0])};
