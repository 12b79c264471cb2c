// Geometry files: one STEP or STL file per part document, written next to the
// import XML by the host's translator add-in, once per export.

#include <inventor/inventor_ids.h>

#include <cstdio>

#include "exportassemblyxml.h"
#include "exportassemblyxml_internal.h"
#include "hostcall.h"
#include "resource.h"

namespace dispid = inventor::dispid;
using exportxml::narrow;

namespace {

// Matches geometryFormat == 1 in ExportGeometryFile; any other format value means STL.
constexpr int kStepFormat = 1;
/// The translation context kind the translators write files with.
constexpr LONG kFileTranslation = 13059;

struct ExportUnitsCode {
  LONG lengthUnit;
  int code;
};

/// The translators' unit code per host length unit. Yard and mile have no code of their own and are written in
/// centimetres, as the export keeps them.
const ExportUnitsCode exportUnitsCodes[] = {
    {inventor::units::Centimeter, 4}, {inventor::units::Millimeter, 5}, {inventor::units::Meter, 6},
    {inventor::units::Inch, 2},       {inventor::units::Foot, 3},       {inventor::units::Micron, 7},
    {inventor::units::Yard, 4},       {inventor::units::Mile, 4},
};
// Length units missing from the table fall back to the centimetre code.
constexpr int kDefaultExportUnitsCode = 4;

/// Characters a file name cannot hold on the host's file system, besides the control characters.
constexpr char16_t kReplacedInFileNames[] = u"\\/,:*?\"<>|";

/// Replaces every occurrence of from by to; true when there was one.
bool replaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to) {
  // The search resumes after the inserted text, so text added by the replacement is never matched
  // again. For example, "a.ipt.ipt" becomes "a_ipt_ipt".
  bool found = false;
  for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    found = true;
  }
  return found;
}

// The variant is tagged VT_INT explicitly, and that tag is what the option map receives.
CComVariant intOption(INT value) {
  CComVariant option;
  option.vt = VT_INT;
  option.intVal = value;
  return option;
}

/// A new object from the Application's transient-objects object, read anew for each; raises when it is missing.
CComPtr<IDispatch> makeTransient(IDispatch* application, DISPID maker) {
  // Throws when the transient-objects object cannot be read. A failed maker call or a non-object
  // result instead returns null, which callers check.
  const CComPtr<IDispatch> transientObjects = HostGetObjectRaising(application, dispid::Application_TransientObjects);
  CComPtr<IDispatch> made;
  CComVariant result;
  if (SUCCEEDED(HostMethod(transientObjects, maker, &result)) && result.vt == VT_DISPATCH) made = result.pdispVal;
  return made;
}

}  // namespace

// A 31-multiplier hash over the bytes, wrapping modulo 2^32, written as unpadded lowercase hex.
// For example, "A" gives "41", "AB" gives 65*31+66 = 2081 = "821", and empty text gives "0".
std::string ExportBase::NameHash(const std::string& text) {
  std::uint32_t hash = 0;
  // Bytes are sign-extended first, so a byte above 0x7F adds a value near 2^32 that wraps around.
  for (const char byte : text) hash = hash * 31u + std::uint32_t(std::int32_t(static_cast<signed char>(byte)));
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", unsigned(hash));
  return hex;
}

// The name is built from the display name with its extension turned into a suffix, unsafe
// characters replaced, and a hash of the internal name appended. For example, "Bracket.ipt"
// becomes "Bracket_ipt_<hash>.STL".
std::string ExportAssemblyXML::GetGeometryFileName(IDispatch* document, int format) {
  CString internalName;
  CString displayName;
  HostGetText(document, dispid::Document_InternalName, &internalName);
  HostGetText(document, dispid::Document_DisplayName, &displayName);
  std::u16string name = displayName.str();
  CComPtr<IDispatch> part;
  // A null document, or any document that is not a part, takes the assembly extension.
  if (document) document->QueryInterface(inventor::IID_PartDocument, reinterpret_cast<void**>(&part));
  const std::u16string extension = part ? u".ipt" : u".iam";
  const std::u16string replacement = part ? u"_ipt" : u"_iam";
  // A name without the extension still gets the suffix. For example, "Bracket" becomes
  // "Bracket_ipt".
  if (!replaceAll(name, extension, replacement)) name += replacement;
  for (char16_t& ch : name) {
    // Control characters and the listed characters become '_'. For example, "a/b:c" becomes
    // "a_b_c".
    if (ch < 0x20 || std::u16string(kReplacedInFileNames).find(ch) != std::u16string::npos) ch = u'_';
  }
  return narrow(name.c_str()) + "_" + NameHash(narrow(internalName)) + (format == kStepFormat ? ".STEP" : ".STL");
}

int ExportAssemblyXML::GetExportUnitsCode(IDispatch* document) {
  CComPtr<IDispatch> units;
  // Unreadable units abort the export; no default code is used here.
  if (FAILED(HostGetObject(document, dispid::Document_UnitsOfMeasure, &units))) {
    INVENTOR_LOG_AND_THROW("  get_UnitsOfMeasure failed.");
  }
  LONG length = 0;
  if (FAILED(HostGetLong(units, dispid::UnitsOfMeasure_LengthUnits, &length))) {
    INVENTOR_LOG_AND_THROW("  get_LengthUnits failed.");
  }
  for (const ExportUnitsCode& row : exportUnitsCodes) {
    if (row.lengthUnit == length) return row.code;
  }
  return kDefaultExportUnitsCode;
}

std::string ExportAssemblyXML::ExportStepFile(IDispatch* document) {
  return ExportGeometryFileWith(document, kStepFormat);
}

std::string ExportAssemblyXML::ExportStlFile(IDispatch* document) { return ExportGeometryFileWith(document, 0); }

// Results are cached by file name for the whole export, so each document is translated at most
// once. A failure is cached as an empty name and is not retried.
std::string ExportAssemblyXML::ExportGeometryFileWith(IDispatch* document, int format) {
  const bool step = format == kStepFormat;
  const std::string name = GetGeometryFileName(document, format);
  const auto cached = geometryFiles.find(name);
  if (cached != geometryFiles.end()) return cached->second;
  const std::string fullPath = outputDirectory + "\\" + name;

  CComPtr<IDispatch> addIns;
  if (FAILED(HostGetObject(application, dispid::Application_ApplicationAddIns, &addIns))) {
    INVENTOR_LOG_AND_THROW("  get_ApplicationAddIns failed");
  }
  WCHAR classId[64] = {};
  // The class identifier is passed in its braced text form. Such a string is 38 characters plus
  // the terminator, so 64 is enough.
  StringFromGUID2(step ? inventor::CLSID_StepTranslatorAddIn : inventor::CLSID_StlTranslatorAddIn, classId, 64);
  CComVariant addIn;
  CComPtr<IDispatch> translator;
  if (SUCCEEDED(HostGet(addIns, dispid::ApplicationAddIns_ItemByClassId, &addIn, HostArg::Text(classId))) &&
      addIn.vt == VT_DISPATCH && addIn.pdispVal) {
    addIn.pdispVal->QueryInterface(inventor::IID_TranslatorAddIn, reinterpret_cast<void**>(&translator));
  }
  // A missing translator aborts the export by throwing a resource string, for both formats.
  if (!translator) throw GetResourceString(IDS_STL_TRANSLATOR_MISSING);

  const CComPtr<IDispatch> context = makeTransient(application, dispid::TransientObjects_MakeTranslationContext);
  const CComPtr<IDispatch> options = makeTransient(application, dispid::TransientObjects_CreateNameValueMap);
  if (!options) INVENTOR_LOG_AND_THROW("  CreateNameValueMap failed");
  CComVariant canSave;
  // Unless CanSave answers VT_BOOL true, outcome stays E_FAIL and an empty name is cached.
  HostGetRaising(translator, dispid::TranslatorAddIn_CanSave, &canSave, HostArg::Object(document),
                 HostArg::Object(context), HostArg::Object(options));
  HRESULT outcome = E_FAIL;
  if (canSave.vt == VT_BOOL && canSave.boolVal != VARIANT_FALSE) {
    const int unitsCode = GetExportUnitsCode(document);
    HostPut(options, dispid::NameValueMap_Value, HostArg::Text(u"ExportUnits"), HostArg::Copy(intOption(unitsCode)));
    HostPut(context, dispid::TranslationContext_Kind, HostArg::Long(kFileTranslation));
    const CComPtr<IDispatch> medium = makeTransient(application, dispid::TransientObjects_CreateDataMedium);
    if (!medium) INVENTOR_LOG_AND_THROW("  CreateDataMedium failed");
    if (FAILED(HostPut(medium, dispid::DataMedium_FileName, HostArg::Text(CString(fullPath.c_str()))))) {
      INVENTOR_LOG_AND_THROW("  put_FileName failed");
    }
    // The Resolution option is set only for STL.
    if (!step) HostPut(options, dispid::NameValueMap_Value, HostArg::Text(u"Resolution"), HostArg::Copy(intOption(1)));
    outcome = HostMethod(translator, dispid::TranslatorAddIn_SaveAs, nullptr, HostArg::Object(document),
                         HostArg::Object(context), HostArg::Object(options), HostArg::Object(medium));
  }
  std::string result = name;
  if (FAILED(outcome)) {
    INVENTOR_DEBUG_LOG("  SaveAs failed for: " + fullPath);
    result.clear();
  }
  // The result is stored whether it is a name or empty, so the next request returns it at once.
  geometryFiles.emplace(name, result);
  return result;
}
