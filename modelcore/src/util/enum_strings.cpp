/*
 * Converts unit, rotation, joint, primitive and error enumerations to and from the words the model
 * files use. Each enumeration's pairs build a TextTable with two std::map lookups, one by value
 * and one by text. The public functions pick a table, and a value or word missing from it yields a
 * fixed fallback. Joint types alone use separate pair lists for the two directions.
 */
#include "modelcore/enum_strings.hpp"

#include <initializer_list>
#include <map>
#include <utility>

namespace modelcore {
namespace util {
namespace {

using TextPairs = std::initializer_list<std::pair<int, const char *>>;

// The text forms, one line per value, exactly as the files carry them.
const TextPairs kMassUnitTexts = {{0, "kg"}, {1, "g"}, {2, "mg"}, {3, "lbm"}, {4, "oz"}, {5, "slug"}};
const TextPairs kLengthUnitTexts = {{0, "m"},  {1, "cm"}, {2, "mm"}, {3, "km"},
                                    {4, "in"}, {5, "ft"}, {6, "mi"}, {7, "yd"}};
const TextPairs kInertiaUnitTexts = {{0, "g*cm^2"},    {1, "kg*m^2"},   {2, "slug*in^2"},
                                     {3, "slug*ft^2"}, {4, "lbm*in^2"}, {5, "lbm*ft^2"}};
const TextPairs kSAreaUnitTexts = {{0, "m^2"},  {1, "cm^2"}, {2, "mm^2"}, {3, "km^2"},
                                   {4, "in^2"}, {5, "ft^2"}, {6, "mi^2"}, {7, "yd^2"}};
const TextPairs kVolUnitTexts = {{0, "m^3"},  {1, "cm^3"}, {2, "mm^3"}, {3, "km^3"},
                                 {4, "in^3"}, {5, "ft^3"}, {6, "mi^3"}, {7, "yd^3"}};
const TextPairs kAngleUnitTexts = {{0, "rad"}, {1, "deg"}, {2, "rev"}};
const TextPairs kRotTypeTexts = {
    {0, "Quaternion"},   {1, "3x3 Transform"}, {2, "Euler X-Y-X"},  {3, "Euler X-Y-Z"},
    {4, "Euler X-Z-X"},  {5, "Euler X-Z-Y"},   {6, "Euler Y-X-Y"},  {7, "Euler Y-Z-Y"},
    {8, "Euler Y-X-Z"},  {9, "Euler Y-Z-X"},   {10, "Euler Z-X-Y"}, {11, "Euler Z-X-Z"},
    {12, "Euler Z-Y-X"}, {13, "Euler Z-Y-Z"}};
// The weld is written as a simple joint but read back from its own word.
const TextPairs kJointTypeToText = {{1, "SimpleJoint"},         {2, "MasslessConnector"},
                                    {3, "MasslessConnectorRR"}, {4, "MasslessConnectorRS"},
                                    {5, "MasslessConnectorSS"}, {6, "MasslessConnectorPS"},
                                    {7, "SimpleJoint"}};
// Traced: text(7) gives "SimpleJoint", which value() reads back as 1; only the word "Weld" yields
// 7.
const TextPairs kTextToJointType = {{1, "SimpleJoint"},         {2, "MasslessConnector"},
                                    {3, "MasslessConnectorRR"}, {4, "MasslessConnectorRS"},
                                    {5, "MasslessConnectorSS"}, {6, "MasslessConnectorPS"},
                                    {7, "Weld"}};
// No pair here uses 0, which kNoType returns for unknown words.
const TextPairs kPrimTypeTexts = {{1, "weld"}, {2, "prismatic"}, {3, "revolute"}, {4, "spherical"}};
// Error 0 maps to the empty text, so fromErrorToStr gives "" for it.
const TextPairs kErrorTexts = {{0, ""},
                               {1, "Generic Failure"},
                               {2, "CAD model not set"},
                               {3, "XML Read error"},
                               {4, "Unhandled constraint"},
                               {5, "Invalid con comps"},
                               {6, "Unsupported inertia units"}};

/// One enumeration's two lookup directions, built once from its text pairs.
class TextTable {
public:
    // emplace keeps the first pair for a repeated key, so two values sharing a word each still get
    // it, while a word listed twice in the text direction would map to the value listed first.
    TextTable(TextPairs toText, TextPairs toValue) {
        for (const auto &entry : toText)
            byValue.emplace(entry.first, entry.second);
        for (const auto &entry : toValue)
            byText.emplace(entry.second, entry.first);
    }
    // Both directions come from one list, for enumerations whose words are read and written alike.
    explicit TextTable(TextPairs pairs) : TextTable(pairs, pairs) {}

    // Unknown values give the missing text, which is empty unless a caller passes another.
    std::string text(int value, const char *missing = "") const {
        auto found = byValue.find(value);
        return found == byValue.end() ? std::string(missing) : found->second;
    }
    // Matching is exact and case-sensitive, since std::string keys compare byte by byte.
    int value(const std::string &text, int missing) const {
        auto found = byText.find(text);
        return found == byText.end() ? missing : found->second;
    }

private:
    std::map<int, std::string> byValue;
    std::map<std::string, int> byText;
};

// Each table is built on first reach (so a caller in another library's
// static initialisation still finds it) and all are reached at load below,
// so no conversion ever builds a table while another thread reads it.
const TextTable &massUnits() { static const TextTable t(kMassUnitTexts); return t; }
const TextTable &lengthUnits() { static const TextTable t(kLengthUnitTexts); return t; }
const TextTable &inertiaUnits() { static const TextTable t(kInertiaUnitTexts); return t; }
const TextTable &sAreaUnits() { static const TextTable t(kSAreaUnitTexts); return t; }
const TextTable &volUnits() { static const TextTable t(kVolUnitTexts); return t; }
const TextTable &angleUnits() { static const TextTable t(kAngleUnitTexts); return t; }
const TextTable &rotTypes() { static const TextTable t(kRotTypeTexts); return t; }
const TextTable &jointTypes() { static const TextTable t(kJointTypeToText, kTextToJointType); return t; }
const TextTable &primTypes() { static const TextTable t(kPrimTypeTexts); return t; }
const TextTable &errors() { static const TextTable t(kErrorTexts); return t; }

// The comma expressions only call each accessor in turn; the bool gives the lambda a static
// initialiser to run in.
[[maybe_unused]] const bool kTablesFilledAtLoad = [] {
    massUnits(), lengthUnits(), inertiaUnits(), sAreaUnits(), volUnits();
    angleUnits(), rotTypes(), jointTypes(), primTypes(), errors();
    return true;
}();

// Returned for unknown unit and rotation words, then cast to the enum type.
constexpr int kNoUnit = -1;
// Returned for unknown joint and primitive words.
constexpr int kNoType = 0;

} // namespace

// Unknown unit values give an empty string; the same holds for every ToStr function below except
// errors.
std::string fromMassUnitToStr(TavitMassUnit unit) { return massUnits().text(unit); }
// The text is taken by non-const reference but only read.
TavitMassUnit fromStrToMassUnit(std::string &text) {
    return static_cast<TavitMassUnit>(massUnits().value(text, kNoUnit));
}
std::string fromLengthUnitToStr(TavitLengthUnit unit) { return lengthUnits().text(unit); }
TavitLengthUnit fromStrToLengthUnit(std::string &text) {
    return static_cast<TavitLengthUnit>(lengthUnits().value(text, kNoUnit));
}
std::string fromInertiaUnitToStr(TavitInertiaUnit unit) { return inertiaUnits().text(unit); }
TavitInertiaUnit fromStrToInertiaUnit(std::string &text) {
    return static_cast<TavitInertiaUnit>(inertiaUnits().value(text, kNoUnit));
}
std::string fromSAreaUnitToStr(TavitSAreaUnit unit) { return sAreaUnits().text(unit); }
TavitSAreaUnit fromStrToSAreaUnit(std::string &text) {
    return static_cast<TavitSAreaUnit>(sAreaUnits().value(text, kNoUnit));
}
std::string fromVolUnitToStr(TavitVolUnit unit) { return volUnits().text(unit); }
TavitVolUnit fromStrToVolUnit(std::string &text) {
    return static_cast<TavitVolUnit>(volUnits().value(text, kNoUnit));
}
std::string fromAngleUnitToStr(TavitAngleUnit unit) { return angleUnits().text(unit); }
TavitAngleUnit fromStrToAngleUnit(std::string &text) {
    return static_cast<TavitAngleUnit>(angleUnits().value(text, kNoUnit));
}
std::string fromRotTypeToStr(TavitRotType type) { return rotTypes().text(type); }
TavitRotType fromStrToRotType(std::string &text) {
    // Rotation types share the unit fallback of -1.
    return static_cast<TavitRotType>(rotTypes().value(text, kNoUnit));
}
std::string fromJointTypeToStr(TavitJointType type) { return jointTypes().text(type); }
TavitJointType fromStrToJointType(std::string &text) {
    // Words resolve through kTextToJointType, so "Weld" gives 7 and an unknown word gives 0.
    return static_cast<TavitJointType>(jointTypes().value(text, kNoType));
}
std::string fromPrimTypeToStr(TavitPrimType type) { return primTypes().text(type); }
TavitPrimType fromStrToPrimType(std::string &text) {
    return static_cast<TavitPrimType>(primTypes().value(text, kNoType));
}
// Errors convert in one direction only; an unlisted value falls back to "Unknown Error".
std::string fromErrorToStr(TavitError error) { return errors().text(error, "Unknown Error"); }

} // namespace util
} // namespace modelcore
