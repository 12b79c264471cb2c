/*
 * Implements VarBstrCmp, which compares BSTRs with ICU collation for the LCIDs in knownLocales.
 * Collators are built lazily and cached per locale and case mode behind a mutex. The map owns them
 * and never erases, so returned pointers stay valid.
 */
#include <windows.h>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <mutex>

#include "standin_state.hpp"

namespace {

/// Locales the stand-in knows by LCID, with the ICU locale whose collation stands for Windows'.
struct KnownLocale {
  LCID lcid;
  const char* icuName;
};
constexpr KnownLocale knownLocales[] = {
    {0x0409, "en_US"}, {0x0809, "en_GB"}, {0x0407, "de_DE"}, {0x040C, "fr_FR"}, {0x0410, "it_IT"},
    {0x0C0A, "es_ES"}, {0x041D, "sv_SE"}, {0x0406, "da_DK"}, {0x0413, "nl_NL"}, {0x0415, "pl_PL"},
    {0x0405, "cs_CZ"}, {0x041F, "tr_TR"}, {0x0419, "ru_RU"}, {0x0411, "ja_JP"}, {0x0804, "zh_CN"}};

const char* icuNameOf(LCID lcid) {
  for (const KnownLocale& known : knownLocales) {
    if (known.lcid == lcid) return known.icuName;
  }
  return nullptr;
}

/// One collator per locale and strength, made on first use.
icu::Collator* collatorFor(LCID lcid, bool ignoreCase) {
  static std::mutex guard;
  static std::map<std::pair<LCID, bool>, std::unique_ptr<icu::Collator>> collators;
  const std::lock_guard<std::mutex> lock(guard);
  auto& slot = collators[{lcid, ignoreCase}];
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale(icuNameOf(lcid)), status));
    if (U_FAILURE(status) || !made) return nullptr;
    made->setStrength(ignoreCase ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
    slot = std::move(made);
  }
  return slot.get();
}

}  // namespace

LCID GetUserDefaultLCID() { return win32_standin::state().userDefaultLocale; }

HRESULT VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags) {
  // Default or zero LCIDs use the user default locale; an LCID outside the table is E_INVALIDARG
  // even when a string is empty.
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == 0) lcid = GetUserDefaultLCID();
  if (!icuNameOf(lcid)) return E_INVALIDARG;
  const UINT leftLength = SysStringLen(bstrLeft);
  const UINT rightLength = SysStringLen(bstrRight);
  // Empty or null strings never reach ICU: two empty strings are equal and an empty one sorts
  // first.
  if (leftLength == 0 || rightLength == 0) {
    if (leftLength == rightLength) return VARCMP_EQ;
    return leftLength == 0 ? VARCMP_LT : VARCMP_GT;
  }
  icu::Collator* collator = collatorFor(lcid, dwFlags & NORM_IGNORECASE);
  if (!collator) return E_OUTOFMEMORY;
  UErrorCode status = U_ZERO_ERROR;
  // Each string is wrapped read-only with its BSTR length, without copying, so embedded zeros take
  // part in the comparison.
  const UCollationResult order =
      collator->compare(icu::UnicodeString(false, bstrLeft, int32_t(leftLength)),
                        icu::UnicodeString(false, bstrRight, int32_t(rightLength)), status);
  if (U_FAILURE(status)) return E_FAIL;
  return order == UCOL_LESS ? VARCMP_LT : order == UCOL_GREATER ? VARCMP_GT : VARCMP_EQ;
}
