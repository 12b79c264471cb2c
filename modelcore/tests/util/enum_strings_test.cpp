/*
 * Checks the converters between texts and enum values for units, rotation types, joint and
 * primitive types and error codes. Tables of text and value pairs drive each test: reading a text
 * must give its value and, where the pair round trips, writing the value must give the text back.
 * Unit and rotation misses read as -1, while joint and primitive misses read as 0. Values outside
 * a table write as empty text, except error codes, which write as "Unknown Error". The tests share
 * no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "modelcore/enum_strings.hpp"

using namespace modelcore::util;

namespace {

// Holds the expected value as a plain int so it can be compared with the converters' results and
// cast to whichever enum a table checks.
struct TextCase {
    const char *text;
    int value;
};

// Every unit and rotation-type text converts both ways; texts that differ by
// case, blanks or wording name no unit.
TEST(EnumStrings, UnitTextsRoundTripExactly) {
    // Each value is the text's position in the table, which holds the mass enum to this order:
    // "kg" is 0 and "slug" is 5.
    const TextCase mass[] = {{"kg", 0}, {"g", 1}, {"mg", 2}, {"lbm", 3}, {"oz", 4}, {"slug", 5}};
    for (const auto &c : mass) {
        std::string text = c.text;
        EXPECT_EQ(fromStrToMassUnit(text), c.value) << c.text;
        EXPECT_EQ(fromMassUnitToStr(static_cast<TavitMassUnit>(c.value)), c.text);
    }
    const TextCase length[] = {{"m", 0},  {"cm", 1}, {"mm", 2}, {"km", 3},
                               {"in", 4}, {"ft", 5}, {"mi", 6}, {"yd", 7}};
    // Indexed by length value, so each square and cube unit shares its length unit's number and
    // the loop below checks all three kinds from one table.
    const char *area[] = {"m^2", "cm^2", "mm^2", "km^2", "in^2", "ft^2", "mi^2", "yd^2"};
    const char *volume[] = {"m^3", "cm^3", "mm^3", "km^3", "in^3", "ft^3", "mi^3", "yd^3"};
    for (const auto &c : length) {
        std::string text = c.text;
        EXPECT_EQ(fromStrToLengthUnit(text), c.value) << c.text;
        EXPECT_EQ(fromLengthUnitToStr(static_cast<TavitLengthUnit>(c.value)), c.text);
        // For {"in", 4} this picks "in^2" and "in^3", which must also read as 4 and write back
        // unchanged.
        std::string areaText = area[c.value], volumeText = volume[c.value];
        EXPECT_EQ(fromStrToSAreaUnit(areaText), c.value);
        EXPECT_EQ(fromSAreaUnitToStr(static_cast<TavitSAreaUnit>(c.value)), areaText);
        EXPECT_EQ(fromStrToVolUnit(volumeText), c.value);
        EXPECT_EQ(fromVolUnitToStr(static_cast<TavitVolUnit>(c.value)), volumeText);
    }
    const TextCase inertia[] = {{"g*cm^2", 0},    {"kg*m^2", 1},   {"slug*in^2", 2},
                                {"slug*ft^2", 3}, {"lbm*in^2", 4}, {"lbm*ft^2", 5}};
    for (const auto &c : inertia) {
        std::string text = c.text;
        EXPECT_EQ(fromStrToInertiaUnit(text), c.value) << c.text;
        EXPECT_EQ(fromInertiaUnitToStr(static_cast<TavitInertiaUnit>(c.value)), c.text);
    }
    const TextCase angle[] = {{"rad", 0}, {"deg", 1}, {"rev", 2}};
    for (const auto &c : angle) {
        std::string text = c.text;
        EXPECT_EQ(fromStrToAngleUnit(text), c.value) << c.text;
        EXPECT_EQ(fromAngleUnitToStr(static_cast<TavitAngleUnit>(c.value)), c.text);
    }
    const char *rotations[] = {"Quaternion",  "3x3 Transform", "Euler X-Y-X", "Euler X-Y-Z",
                               "Euler X-Z-X", "Euler X-Z-Y",   "Euler Y-X-Y", "Euler Y-Z-Y",
                               "Euler Y-X-Z", "Euler Y-Z-X",   "Euler Z-X-Y", "Euler Z-X-Z",
                               "Euler Z-Y-X", "Euler Z-Y-Z"};
    // There are 14 texts with values 0 to 13; value 14 is checked later to have no text.
    for (int value = 0; value < 14; ++value) {
        std::string text = rotations[value];
        EXPECT_EQ(fromStrToRotType(text), value) << text;
        EXPECT_EQ(fromRotTypeToStr(static_cast<TavitRotType>(value)), text);
    }
}

TEST(EnumStrings, NearMissTextsNameNoUnit) {
    // Matching is exact: a case change, a leading or trailing blank, the full word and the empty
    // text each miss.
    const char *lengthMisses[] = {"M", " m", "m ", "meter", ""};
    for (const char *miss : lengthMisses) {
        std::string text = miss;
        EXPECT_EQ(fromStrToLengthUnit(text), -1) << "'" << miss << "'";
    }
    const char *rotationMisses[] = {"3x3Transform", "3x3 transform", "quaternion"};
    for (const char *miss : rotationMisses) {
        std::string text = miss;
        EXPECT_EQ(fromStrToRotType(text), -1) << miss;
    }
    // Each misses by one detail: letter case, a longer word, or a dropped caret.
    std::string kilogramUpper = "KG", degrees = "degrees", area = "m2", volume = "m3",
                inertia = "kg*m2";
    EXPECT_EQ(fromStrToMassUnit(kilogramUpper), -1);
    EXPECT_EQ(fromStrToAngleUnit(degrees), -1);
    EXPECT_EQ(fromStrToSAreaUnit(area), -1);
    EXPECT_EQ(fromStrToVolUnit(volume), -1);
    EXPECT_EQ(fromStrToInertiaUnit(inertia), -1);
}

TEST(EnumStrings, ValuesOutsideTablesHaveNoText) {
    // A value one past a table's last entry writes as empty text: mass has entries 0 to 5, length
    // 0 to 7, rotation 0 to 13, and joint up to 7.
    EXPECT_EQ(fromInertiaUnitToStr(TAVIT_INERTIA_NONE), "");
    EXPECT_EQ(fromMassUnitToStr(static_cast<TavitMassUnit>(6)), "");
    EXPECT_EQ(fromLengthUnitToStr(static_cast<TavitLengthUnit>(8)), "");
    EXPECT_EQ(fromRotTypeToStr(static_cast<TavitRotType>(14)), "");
    EXPECT_EQ(fromJointTypeToStr(TAVIT_JOINT_NONE), "");
    EXPECT_EQ(fromPrimTypeToStr(TAVIT_PRIM_NONE), "");
    EXPECT_EQ(fromJointTypeToStr(static_cast<TavitJointType>(8)), "");
}

// A weld is written as a simple joint, so its text reads back as 1, not 7;
// the joint word "Weld" and the primitive word "weld" are separate vocabularies.
TEST(EnumStrings, WeldJointWritesAsSimpleJointAndOnlyWeldReadsBack) {
    // Joint texts start at 1 and a miss reads as 0, unlike the -1 of unit texts; matching is
    // case-sensitive, so "weld" and "simplejoint" miss.
    const TextCase toValue[] = {{"SimpleJoint", 1},         {"MasslessConnector", 2},
                                {"MasslessConnectorRR", 3}, {"MasslessConnectorRS", 4},
                                {"MasslessConnectorSS", 5}, {"MasslessConnectorPS", 6},
                                {"Weld", 7},                {"weld", 0},
                                {"simplejoint", 0},         {"", 0}};
    for (const auto &c : toValue) {
        std::string text = c.text;
        EXPECT_EQ(fromStrToJointType(text), c.value) << c.text;
    }
    // Writing a weld gives "SimpleJoint", which reads back as 1, so value 7 does not round trip
    // while the connector values do.
    EXPECT_EQ(fromJointTypeToStr(TAVIT_JOINT_WELD), "SimpleJoint");
    EXPECT_EQ(fromJointTypeToStr(TAVIT_JOINT_MASSLESS_CONNECTOR_SS), "MasslessConnectorSS");

    // Primitive words are lower case and start at 1; the capitalized joint word "Weld" misses here
    // and reads as 0.
    const TextCase primitives[] = {{"weld", 1},      {"prismatic", 2}, {"revolute", 3},
                                   {"spherical", 4}, {"Weld", 0},      {"Revolute", 0}};
    for (const auto &c : primitives) {
        std::string text = c.text;
        EXPECT_EQ(fromStrToPrimType(text), c.value) << c.text;
        // Misses are only read; the round trip is checked just for texts that name a primitive.
        if (c.value != 0) {
            EXPECT_EQ(fromPrimTypeToStr(static_cast<TavitPrimType>(c.value)), c.text);
        }
    }
}

TEST(EnumStrings, ErrorTextsAndUnknownCodes) {
    // Code 0 writes as empty text; 7 and the values outside the table, here -1 and 1000, write as
    // "Unknown Error".
    const TextCase errors[] = {{"", 0},
                               {"Generic Failure", 1},
                               {"CAD model not set", 2},
                               {"XML Read error", 3},
                               {"Unhandled constraint", 4},
                               {"Invalid con comps", 5},
                               {"Unsupported inertia units", 6},
                               {"Unknown Error", 7},
                               {"Unknown Error", -1},
                               {"Unknown Error", 1000}};
    for (const auto &c : errors)
        EXPECT_EQ(fromErrorToStr(static_cast<TavitError>(c.value)), c.text) << c.value;
}

// The caller's text is only read.
TEST(EnumStrings, TextArgumentIsLeftUnchanged) {
    std::string text = "Weld";
    fromStrToJointType(text);
    EXPECT_EQ(text, "Weld");
}

} // namespace
