// The add-in's resources: its string table, the export-settings dialog
// template and the version information, registered for the add-in's module
// when the library loads.
#include <windows.h>

#include "inventor2varndefines.h"
#include "resource.h"

namespace {

// Pairs each IDS_ identifier with its UTF-16 text. Several entries carry %1 or %2 insertion
// markers, and long texts are split into adjacent literals that the compiler joins into one
// string. IDS_SAVE_FILTER uses pipe-separated description and pattern pairs ending in a double
// pipe, the layout MFC file dialogs expect.
constexpr STRINGTABLE_ENTRY stringTable[] = {
    {IDS_COMMANDBAR_NAME, u"Fyrnis Link"},
    {IDS_HELP_DISPLAYNAME, u"Help"},
    {IDS_HELP_DESCRIPTION, u"Launches Fyrnis Link Help page"},
    {IDS_HELP_TOOLTIP, u"Fyrnis Link Help"},
    {IDS_ABOUT_DISPLAYNAME, u"About Fyrnis Link"},
    {IDS_ABOUT_DESCRIPTION, u"Open About dialog box for Fyrnis Link"},
    {IDS_ABOUT_TOOLTIP, u"Fyrnis Link About"},
    {IDS_CALVORA_NOT_STARTED,
     u"Could not start Calvora. Check your Calvora installation. Consult documentation to identify possible causes "
     u"of failure."},
    {IDS_ERROR_CAPTION, u"Fyrnis Link Error"},
    {IDS_HELP_FAILED, u"Failed to load Fyrnis Link documentation."},
    {IDS_ABOUT_TEXT,
     u"%1\n"
     u"\n"
     u"Fyrnis is an engineering tool within Blendra®\n"
     u"for design and simulation of mechanical systems of rigid\n"
     u"bodies connected by joints and obeying Newtonian dynamics.\n"
     u"\n"
     u"Fyrnis Link provides a bridge between CAD systems\n"
     u"andFyrnis. The Autodesk Inventor add-in from\n"
     u"Fyrnis Link converts an Autodesk Inventor assembly\n"
     u" into an XML and associated graphics files that can be imported\n"
     u" as a Fyrnis model.\n"
     u"\n"
     u"See the Fyrnis Link documentation for more information.\n"},
    {IDS_ABOUT_CAPTION, u"About Fyrnis(TM) Link"},
    {IDS_NOT_AN_ASSEMBLY, u"Current model must be an assembly to run this command."},
    {IDS_DEFAULT_CAPTION, u"Fyrnis Link"},
    {IDS_NO_WRITE_ACCESS,
     u"There is no write access to the directory %1.\n Select a directory with write access in which to save the "
     u"Fyrnis Link files."},
    {IDS_DIRECTORY_MISSING, u"Directory %1 does not exist.\n Specify an existing directory that has write permission."},
    {IDS_DEMO_FAILED, u"Failed to load Fyrnis Link demo."},
    {IDS_SETTINGS_DISPLAYNAME, u"Settings..."},
    {IDS_SETTINGS_DESCRIPTION, u"Open Fyrnis Link Export Settings dialog box"},
    {IDS_SETTINGS_TOOLTIP, u"Fyrnis Link Export Settings"},
    {IDS_DEMOS_DISPLAYNAME, u"Demos"},
    {IDS_DEMOS_DESCRIPTION, u"Launch Fyrnis Link Demos page"},
    {IDS_DEMOS_TOOLTIP, u"Fyrnis Link Demos"},
    {IDS_EXPORT_WITH_ERRORS,
     u"Errors occurred while translating one or more assembly constraints / joints.\n The Fyrnis Import XML file has "
     u"been saved as: %1.\n The Fyrnis model that you generate from this XML file is valid but may not reflect the "
     u"original assembly.\n The errors have been written to the file: %2."},
    {IDS_SAVE_FILTER, u"Fyrnis Link (*.xml) |*.xml||"},
    {IDS_EXPORT_SAVED, u"The Fyrnis Import XML file for the assembly has been saved as: %1."},
    {IDS_EXPORT_FAILED, u"An error occurred while exporting current assembly to the Fyrnis Import XML file."},
    {IDS_STL_TRANSLATOR_MISSING,
     u"Could not find STL translator add-in. Check installed add-ins to make sure STL translator add-in is "
     u"available."},
    {IDS_EXPORT_DISPLAYNAME, u"Export Fyrnis..."},
    {IDS_EXPORT_DESCRIPTION, u"Export current assembly to XML file for use in Fyrnis"},
    {IDS_EXPORT_TOOLTIP, u"Export current assembly to XML file for use in Fyrnis"},
    {IDS_JOINT_NOT_SUPPORTED, u"Joint is not supported. The joint has been exported as weld joint."},
    {IDS_CONSTRAINT_NOT_SUPPORTED,
     u"Constraint is not supported. The constraint has been exported as unknown constraint."},
    {IDS_GEOMETRY_NOT_SUPPORTED,
     u"Constraint geometry is not supported. The constraint geometry has been exported as unknown geometry."},
    {IDS_JOINT_OFFSET_IGNORED,
     u"Cannot process joint origin offset successfully. The offset value might be ignored."},
    {IDS_JOINT_FACES_NOT_PARALLEL,
     u"One origin of this joint uses \"Between Two Faces\". The two faces are not parallel which is the case Fyrnis "
     u"Link cannot process at this time. The two reference faces are ignored and the result could be wrong."},
};

// Shared by the three edit boxes: a border, horizontal scrolling so text longer than the box can
// still be typed, and a tab stop.
constexpr DWORD editStyle = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;

// Each item gives style, control id, x, y, width and height in dialog units, window class and
// text. ES_NUMBER limits the linear and angular boxes to digits, while the relative box accepts
// any character. The labels at y 57 and 65 stack into one two-line caption. WS_GROUP on STL starts
// the radio group that includes STEP, so auto radio buttons clear each other. STEP still shows
// above STL, at y 101 against 117. Tab order follows array order.
constexpr DLGITEM_RESOURCE exportSettingsItems[] = {
    {BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 61, 145, 50, 14, u"BUTTON", u"OK"},
    {BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 120, 145, 50, 14, u"BUTTON", u"Cancel"},
    {SS_LEFT, IDC_STATIC, 12, 21, 55, 8, u"STATIC", u"Linear tolerance:"},
    {SS_LEFT, IDC_STATIC, 12, 38, 60, 8, u"STATIC", u"Angular tolerance:"},
    {SS_LEFT, IDC_STATIC, 12, 57, 57, 8, u"STATIC", u"Relative rounding"},
    {editStyle | ES_NUMBER, IDC_LINEAR_TOLERANCE, 72, 19, 71, 14, u"EDIT", nullptr},
    {editStyle | ES_NUMBER, IDC_ANGULAR_TOLERANCE, 72, 37, 71, 14, u"EDIT", nullptr},
    {editStyle, IDC_RELATIVE_TOLERANCE, 72, 57, 72, 14, u"EDIT", nullptr},
    {SS_LEFT, IDC_STATIC, 12, 65, 34, 8, u"STATIC", u"tolerance:"},
    {SS_LEFT, IDC_LENGTH_UNIT, 148, 21, 36, 8, u"STATIC", u"centimeters"},
    {SS_LEFT, IDC_ANGLE_UNIT, 148, 38, 23, 8, u"STATIC", u"radians"},
    {BS_GROUPBOX, IDC_STATIC, 7, 7, 220, 73, u"BUTTON", u"Tolerance Settings:"},
    {BS_GROUPBOX, IDC_STATIC, 7, 88, 220, 45, u"BUTTON", u"Geometry File Format"},
    {BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, IDC_FORMAT_STL, 10, 117, 27, 10, u"BUTTON", u"STL"},
    {BS_AUTORADIOBUTTON, IDC_FORMAT_STEP, 10, 101, 104, 10, u"BUTTON", u"STEP"},
};

// One modal dialog of 236 by 167 dialog units in an 8-point shell font. The OK and Cancel buttons
// end at y 159, inside that height, and the item count is taken from the array so adding a control
// needs one edit.
constexpr DLG_RESOURCE dialogs[] = {
    {IDD_EXPORT_SETTINGS, DS_MODALFRAME | DS_SHELLFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
     u"Fyrnis Link Export Settings", u"MS Shell Dlg", 8, 0, 0, 236, 167, exportSettingsItems,
     UINT(sizeof exportSettingsItems / sizeof exportSettingsItems[0])},
};

// Bundles the module name with both tables and their computed counts; registerResources passes it
// once.
constexpr MODULE_RESOURCES resources = {u"adskbridge", stringTable,
                                        UINT(sizeof stringTable / sizeof stringTable[0]), dialogs,
                                        UINT(sizeof dialogs / sizeof dialogs[0])};

// These strings restate the numeric version in versionInfo. 0x00010000 holds major 1 in the high
// word and minor 0 in the low word, and 0x00000001 holds build 0 and revision 1, giving 1, 0, 0,
// 1.
constexpr VERSIONINFO_STRING versionStrings[] = {
    {u"FileDescription", u"adskbridge Module"},
    {u"FileVersion", u"1, 0, 0, 1"},
    {u"InternalName", u"adskbridge"},
    {u"OriginalFilename", u"adskbridge.dll"},
    {u"ProductName", u"adskbridge Module"},
    {u"ProductVersion", u"1, 0, 0, 1"},
};

/// Version 1.0.0.1 of a DLL, in U.S. English and Unicode.
constexpr VERSIONINFO_RESOURCE versionInfo = {0x00010000, 0x00000001, 0x00010000, 0x00000001,
                                              VS_FFI_FILEFLAGSMASK, 0, VOS__WINDOWS32, VFT_DLL, VFT2_UNKNOWN,
                                              0x0409, 1200, versionStrings,
                                              UINT(sizeof versionStrings / sizeof versionStrings[0])};

// Registration comes first because the version block is attached to the handle that registration
// returns.
HMODULE registerResources() {
  const HMODULE module = RegisterModuleResources(&resources);
  AddVersionResource(module, &versionInfo);
  // The same handle becomes loadedModule, which GetAddInModule hands out.
  return module;
}

// Resources are part of the module from the moment it is loaded.
const HMODULE loadedModule = registerResources();

}  // namespace

// Returns the handle stored during this translation unit's static initialization; every call
// yields the same value.
HMODULE GetAddInModule() { return loadedModule; }
