// The add-in's identifiers, fixed once, and its type library as data.
#include "dsysbridge/sldwks2varn_i.hpp"

// {96871D12-B598-45AA-AB62-A3D79373447F}
const GUID LIBID_sldwks2varn = {0x96871D12, 0xB598, 0x45AA, {0xAB, 0x62, 0xA3, 0xD7, 0x93, 0x73, 0x44, 0x7F}};
// {A254D959-FFED-4EBE-B7E7-EEFF3A9C92E6}
const CLSID CLSID_Sldwks2varnApp = {0xA254D959, 0xFFED, 0x4EBE, {0xB7, 0xE7, 0xEE, 0xFF, 0x3A, 0x9C, 0x92, 0xE6}};
// {239D6C52-673B-4279-9889-38CEADA6928D}
const CLSID CLSID_Sldwks2varnPage = {0x239D6C52, 0x673B, 0x4279, {0x98, 0x89, 0x38, 0xCE, 0xAD, 0xA6, 0x92, 0x8D}};
// {475DEACE-9F5F-455A-A581-BB25C59C5D67}
const CLSID CLSID_PMPageHandler = {0x475DEACE, 0x9F5F, 0x455A, {0xA5, 0x81, 0xBB, 0x25, 0xC5, 0x9C, 0x5D, 0x67}};
// {C66D02D3-4C19-48F1-92AD-D84F3A995F7D}
const CLSID CLSID_SwDocument = {0xC66D02D3, 0x4C19, 0x48F1, {0x92, 0xAD, 0xD8, 0x4F, 0x3A, 0x99, 0x5F, 0x7D}};
// {422AA6C7-9124-4EA7-9921-EA4C0CF34197}
const CLSID CLSID_DocView = {0x422AA6C7, 0x9124, 0x4EA7, {0x99, 0x21, 0xEA, 0x4C, 0x0C, 0xF3, 0x41, 0x97}};
// {AF4729DF-602F-4DD5-9646-20CF6C58A031}
const IID IID_ISldwks2varnApp = {0xAF4729DF, 0x602F, 0x4DD5, {0x96, 0x46, 0x20, 0xCF, 0x6C, 0x58, 0xA0, 0x31}};
// {2A26F738-18FB-4BA2-98FA-C5B68F45927C}
const IID IID_ISldwks2varnPage = {0x2A26F738, 0x18FB, 0x4BA2, {0x98, 0xFA, 0xC5, 0xB6, 0x8F, 0x45, 0x92, 0x7C}};
// {24EA67F7-E8F8-47D3-A64E-6652F0F38D08}
const IID IID_IPMPageHandler = {0x24EA67F7, 0xE8F8, 0x47D3, {0xA6, 0x4E, 0x66, 0x52, 0xF0, 0xF3, 0x8D, 0x08}};
// {58863FBB-E7EF-4D9A-A33B-D1154F50DBD7}
const IID IID_ISwDocument = {0x58863FBB, 0xE7EF, 0x4D9A, {0xA3, 0x3B, 0xD1, 0x15, 0x4F, 0x50, 0xDB, 0xD7}};
// {FA1B1010-2643-438E-88DD-63D1C3AA2606}
const IID IID_IDocView = {0xFA1B1010, 0x2643, 0x438E, {0x88, 0xDD, 0x63, 0xD1, 0xC3, 0xAA, 0x26, 0x06}};

namespace {

// Each row pairs a class GUID defined above with its name and description; the table is only
// reached through the library description below, which takes its row count from its size.
constexpr ATL::_ATL_TYPELIB_COCLASS coclasses[] = {
    {&CLSID_Sldwks2varnApp, u"Sldwks2varnApp", u"Sldwks2varnApp Class"},
    {&CLSID_Sldwks2varnPage, u"Sldwks2varnPage", u"Sldwks2varnPage Class"},
    {&CLSID_PMPageHandler, u"PMPageHandler", u"PMPageHandler Class"},
    {&CLSID_SwDocument, u"SwDocument", u"SwDocument Class"},
    {&CLSID_DocView, u"DocView", u"DocView Class"},
};

// One row per interface GUID defined above, in the same order as the classes; its row count is
// taken the same way as the classes' count.
constexpr ATL::_ATL_TYPELIB_INTERFACE interfaces[] = {
    {&IID_ISldwks2varnApp, u"ISldwks2varnApp", u"ISldwks2varnApp Interface", true},
    {&IID_ISldwks2varnPage, u"ISldwks2varnPage", u"ISldwks2varnPage Interface", true},
    {&IID_IPMPageHandler, u"IPMPageHandler", u"IPMPageHandler Interface", true},
    {&IID_ISwDocument, u"ISwDocument", u"ISwDocument Interface", true},
    {&IID_IDocView, u"IDocView", u"IDocView Interface", true},
};

}  // namespace

// The `sizeof` divisions keep the counts true when rows are added or removed: five rows in each
// table give 5 and 5. The two numbers after the name match the "1.0" in the description text.
// `prepareModule` in module.cpp hands this object to the module as its TYPELIB resource, by
// address and size.
const ATL::_ATL_TYPELIB_DESCRIPTION sldwks2varnTypeLibrary = {
    &LIBID_sldwks2varn,
    u"sldwks2varn",
    1,
    0,
    u"SolidWorks to Fyrnis CAD Translator 1.0 Type Library",
    coclasses,
    UINT(sizeof coclasses / sizeof coclasses[0]),
    interfaces,
    UINT(sizeof interfaces / sizeof interfaces[0])};
