#pragma once

#include <string>

#include "modelcore/export.hpp"
#include "modelcore/tavit_types.hpp"

/// Text forms of the unit, type and result enumerations, as stored in model
/// files and shown to users. Lookups are exact and case-sensitive; a value
/// without text gives "" and a text without value gives -1 (units, rotation
/// type) or 0 (joint and primitive type).
namespace modelcore {
namespace util {

MODELCORE_API std::string fromMassUnitToStr(TavitMassUnit unit);
MODELCORE_API TavitMassUnit fromStrToMassUnit(std::string &text);
MODELCORE_API std::string fromLengthUnitToStr(TavitLengthUnit unit);
MODELCORE_API TavitLengthUnit fromStrToLengthUnit(std::string &text);
MODELCORE_API std::string fromInertiaUnitToStr(TavitInertiaUnit unit);
MODELCORE_API TavitInertiaUnit fromStrToInertiaUnit(std::string &text);
MODELCORE_API std::string fromSAreaUnitToStr(TavitSAreaUnit unit);
MODELCORE_API TavitSAreaUnit fromStrToSAreaUnit(std::string &text);
MODELCORE_API std::string fromVolUnitToStr(TavitVolUnit unit);
MODELCORE_API TavitVolUnit fromStrToVolUnit(std::string &text);
MODELCORE_API std::string fromAngleUnitToStr(TavitAngleUnit unit);
MODELCORE_API TavitAngleUnit fromStrToAngleUnit(std::string &text);
MODELCORE_API std::string fromRotTypeToStr(TavitRotType type);
MODELCORE_API TavitRotType fromStrToRotType(std::string &text);
/// A weld (7) is written "SimpleJoint"; only "Weld" converts back to 7.
MODELCORE_API std::string fromJointTypeToStr(TavitJointType type);
MODELCORE_API TavitJointType fromStrToJointType(std::string &text);
MODELCORE_API std::string fromPrimTypeToStr(TavitPrimType type);
MODELCORE_API TavitPrimType fromStrToPrimType(std::string &text);
/// "" for success, "Unknown Error" for any code without its own text.
MODELCORE_API std::string fromErrorToStr(TavitError error);

} // namespace util
} // namespace modelcore
