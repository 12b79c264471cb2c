#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include <unicode/ucnv.h>

#include "modelcore/text_util.hpp"

using modelcore::util::replace_char;
using modelcore::util::to_utf8_String;

namespace {

/// Switches ICU's default converter for one test and restores it after.
/// ICU builds whose charset is fixed to UTF-8 (Debian's) ignore the switch.
class DefaultCodePage {
public:
    explicit DefaultCodePage(const char *name) : previous(ucnv_getDefaultName()) {
        ucnv_setDefaultName(name);
        switched = previous != ucnv_getDefaultName();
    }
    ~DefaultCodePage() { ucnv_setDefaultName(previous.c_str()); }
    bool active() const { return switched; }

private:
    std::string previous;
    bool switched = false;
};

#define SKIP_UNLESS_SWITCHED(codePage)                                                       \
    if (!(codePage).active())                                                                \
    GTEST_SKIP() << "this ICU build fixes the default code page to UTF-8"

// The test process runs in whatever locale the caller has (often "C");
// non-ASCII UTF-8 names must survive all the same.
TEST(TextUtil, ProcessCodePageIsUtf8WhateverTheLocale) {
    std::setlocale(LC_ALL, "C");
    EXPECT_STREQ(ucnv_getDefaultName(), "UTF-8");
    const std::string name = "Kr\xC3\xA4" "ftarm \xE2\x80\x93 \xC3\xA9";
    EXPECT_EQ(to_utf8_String(name), name);
    EXPECT_EQ(replace_char(name.c_str(), ':', '_'), name);
    EXPECT_EQ(replace_char("\xC3\xA4:\xC3\xA4", ':', '_'), "\xC3\xA4_\xC3\xA4");
}

TEST(TextUtil, ConvertsFromWindows1252) {
    DefaultCodePage codePage("windows-1252");
    SKIP_UNLESS_SWITCHED(codePage);
    EXPECT_EQ(to_utf8_String("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(to_utf8_String("plain ascii"), "plain ascii");
    // replace_char answers in the default code page.
    EXPECT_EQ(replace_char("caf\xE9:x", ':', '_'), "caf\xE9_x");
}

TEST(TextUtil, EmptyAndEmbeddedNulTexts) {
    EXPECT_EQ(to_utf8_String(""), "");
    EXPECT_EQ(replace_char("", ':', '_'), "");
    EXPECT_EQ(replace_char(nullptr, ':', '_'), "");
    EXPECT_EQ(to_utf8_String(std::string("ab\0cd", 5)), "ab");
}

TEST(TextUtil, ReplaceCharCases) {
    struct Case {
        const char *text;
        char from, to;
        const char *expected;
    } cases[] = {
        {"a:b:c", ':', '_', "a_b_c"},
        {"abc", ':', '_', "abc"},
        {"a:b", ':', ':', "a:b"},
        {"::", ':', '_', "__"},
        // Bytes that name no ASCII character neither match nor delete.
        {"a:b", ':', '\xE9', "a:b"},
        {"a\xC3\xA9", '\xA9', '_', "a\xC3\xA9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(replace_char(c.text, c.from, c.to), c.expected) << c.text;
}

// In a double-byte code page the trail byte of a character may equal the
// byte being replaced; whole characters are compared, so it stays.
TEST(TextUtil, TrailByteOfDoubleByteCharacterIsNotReplaced) {
    DefaultCodePage codePage("Shift_JIS");
    SKIP_UNLESS_SWITCHED(codePage);
    // 0x95 0x5C is one Shift_JIS character whose trail byte is '\'.
    const std::string text = "\x95\x5C\\x";
    EXPECT_EQ(replace_char(text.c_str(), '\\', '/'), "\x95\x5C/x");
}

} // namespace
