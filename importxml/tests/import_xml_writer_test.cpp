/*
 * Tests for ImportXmlWriter, which writes an XML file line by line. Every file starts with a fixed
 * declaration, each tag or element takes one line ending in a line feed, and each line reaches the
 * disk as soon as it ends. The cases pin down several behaviours: seventeen-digit numbers, and a
 * small-value rule that turns tiny values into 0 in attributes, triples and vectors but not in
 * single double elements. They also cover locale independence, escaping, code-page conversion,
 * failure reporting through IsOpen and Good, and WriteContent, which writes an element's end tag
 * even when its body throws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <unicode/ucnv.h>

#include "importxml/import_xml_vocabulary.hpp"
#include "importxml/import_xml_writer.hpp"
#include "xml_test_files.hpp"

using xml_test::readFile;
using xml_test::ScratchFolder;

namespace {

// Exact first line of every file the writer creates, new line included. Every expected file text
// below starts with it.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n";

// The constructor alone writes the declaration. The inner block destroys the writer, closing the
// file, before it is read back.
TEST(ImportXmlWriter, NewFileHoldsOnlyTheDeclarationLine)
{
    ScratchFolder folder;
    const std::string path = folder.file("a.xml");
    {
        ImportXmlWriter writer(path);
        EXPECT_TRUE(writer.IsOpen());
        EXPECT_TRUE(writer.Good());
    }
    EXPECT_EQ(readFile(path), kDeclaration);
}

TEST(ImportXmlWriter, ExistingFileIsReplaced)
{
    ScratchFolder folder;
    const std::string path = folder.file("a.xml");
    // The temporary stream writes and closes within this statement. Expecting only the declaration
    // afterwards shows the file is truncated; writing over it in place would leave the tail of the
    // longer text behind.
    std::ofstream(path) << "an earlier export that was much longer than this one";
    { ImportXmlWriter writer(path); }
    EXPECT_EQ(readFile(path), kDeclaration);
}

// A small document written by hand from the layout rules: one tag per line,
// no indentation, line feeds only.
TEST(ImportXmlWriter, WritesEachTagAndElementOnALineOfItsOwn)
{
    namespace v = ImportXmlVocabulary;
    ScratchFolder folder;
    const std::string path = folder.file("doc.xml");
    {
        ImportXmlWriter writer(path);
        writer.OpenStartTag(v::FyrnisImportXML);
        writer.WriteAttribute("version", v::FormatVersion);
        writer.WriteAttribute("xmlns", v::Namespace);
        writer.CloseStartTag();
        writer.OpenStartTag("Created");
        // A null C string becomes an empty value, as by="" in the expected text shows.
        writer.WriteAttribute("by", static_cast<const char *>(nullptr));
        writer.WriteAttribute("using", "Fyrnis Link Version 7.2");
        writer.CloseEmptyTag();
        writer.WriteStartTag(v::InstanceTree);
        writer.OpenStartTag(v::Instance);
        writer.WriteAttribute("name", std::string("Bolt:2"));
        // Booleans are spelled true and false, not 1 and 0.
        writer.WriteAttribute("visible", false);
        writer.WriteAttribute("grounded", true);
        writer.WriteAttribute("version", std::int32_t{-5});
        writer.WriteAttribute("r", 0.5);
        writer.CloseStartTag();
        // Components are separated by single spaces, and whole numbers print without a decimal
        // point, as 1 -2.5 0.
        writer.WriteVectorElement(v::Translation, {1.0, -2.5, 0.0});
        // An empty vector still gets both tags, with nothing between them.
        writer.WriteVectorElement(v::Rotation, {});
        writer.WriteTripleElement(v::Position, 1.0, 2.0, 3.0);
        writer.WriteDoubleElement(v::Mass, 2.0);
        writer.WriteTextElement(v::Uid, "Bolt:2");
        writer.WriteEndTag(v::Instance);
        writer.WriteEndTag(v::InstanceTree);
        writer.WriteEndTag(v::FyrnisImportXML);
        EXPECT_TRUE(writer.Good());
    }
    EXPECT_EQ(readFile(path),
              kDeclaration +
                  "<FyrnisImportXML version=\"2.0\" xmlns=\"urn:orvane:Fyrnis:import\">\n"
                  "<Created by=\"\" using=\"Fyrnis Link Version 7.2\"/>\n"
                  "<InstanceTree>\n"
                  "<Instance name=\"Bolt:2\" visible=\"false\" grounded=\"true\" version=\"-5\" r=\"0.5\">\n"
                  "<Translation>1 -2.5 0</Translation>\n"
                  "<Rotation></Rotation>\n"
                  "<Position>1 2 3</Position>\n"
                  "<Mass>2</Mass>\n"
                  "<Uid>Bolt:2</Uid>\n"
                  "</Instance>\n"
                  "</InstanceTree>\n"
                  "</FyrnisImportXML>\n");
}

TEST(ImportXmlWriter, IntegerAttributesAreDecimalWithoutGrouping)
{
    ScratchFolder folder;
    const std::string path = folder.file("int.xml");
    {
        ImportXmlWriter writer(path);
        writer.OpenStartTag("A");
        writer.WriteAttribute("big", std::int32_t{2147483647});
        // Written as -2147483647 - 1 because 2147483648 does not fit in an int, so the negated
        // literal would not be an int32 value.
        writer.WriteAttribute("small", std::int32_t{-2147483647 - 1});
        writer.WriteAttribute("zero", 0);
        writer.CloseEmptyTag();
    }
    EXPECT_EQ(readFile(path),
              kDeclaration + "<A big=\"2147483647\" small=\"-2147483648\" zero=\"0\"/>\n");
}

// Each value carries two expected spellings, because WriteDoubleElement does not apply the
// small-value rule.
struct NumberCase {
    double value;
    const char *ruled;   // attribute, triple and vector: the small-value rule applies
    const char *element; // WriteDoubleElement: the value as it is
};

TEST(ImportXmlWriter, NumbersHaveSeventeenDigitsAndTinyValuesBecomeZeroWhereTheRuleApplies)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Under the rule, 1e-17 and -1e-17 become 0 while 1e-16 and 3e-16 keep their digits, so the
    // cut-off lies between those magnitudes. -0.0 also becomes 0 under the rule but keeps its sign
    // as an element. NaN and the infinities pass through in lower case with their sign. 1 printing
    // as 1 shows that trailing zeros are dropped.
    const NumberCase cases[] = {
        {0.1, "0.10000000000000001", "0.10000000000000001"},
        {1.0, "1", "1"},
        {-250.0, "-250", "-250"},
        {1e-05, "1.0000000000000001e-05", "1.0000000000000001e-05"},
        {1e-17, "0", "1.0000000000000001e-17"},
        {-1e-17, "0", "-1.0000000000000001e-17"},
        {1e-16, "9.9999999999999998e-17", "9.9999999999999998e-17"},
        {3e-16, "2.9999999999999999e-16", "2.9999999999999999e-16"},
        {1e300, "1.0000000000000001e+300", "1.0000000000000001e+300"},
        {0.0, "0", "0"},
        {-0.0, "0", "-0"},
        {nan, "nan", "nan"},
        {std::copysign(nan, -1.0), "-nan", "-nan"},
        {inf, "inf", "inf"},
        {-inf, "-inf", "-inf"},
    };
    ScratchFolder folder;
    for (const NumberCase &c : cases) {
        // The same file is reused on each pass. The new writer replaces it, so each check sees
        // only this case's output.
        const std::string path = folder.file("n.xml");
        {
            ImportXmlWriter writer(path);
            writer.OpenStartTag("A");
            writer.WriteAttribute("v", c.value);
            writer.CloseEmptyTag();
            writer.WriteDoubleElement("D", c.value);
            // The middle 1.0 shows that the rule is applied per component, not to the triple as a
            // whole.
            writer.WriteTripleElement("T", c.value, 1.0, c.value);
            writer.WriteVectorElement("V", {c.value, c.value});
        }
        const std::string r = c.ruled;
        EXPECT_EQ(readFile(path), kDeclaration + "<A v=\"" + r + "\"/>\n" +
                                      "<D>" + c.element + "</D>\n" +
                                      "<T>" + r + " 1 " + r + "</T>\n" +
                                      "<V>" + r + " " + r + "</V>\n")
            << c.element;
    }
}

// The stream's own locale must not leak into numbers.
TEST(ImportXmlWriter, NumbersIgnoreTheGlobalLocale)
{
    // A stream following this facet would print 1234.5 as 1.234,5 and 1234567 as 1.234.567. Either
    // spelling in the output would reveal the locale leak.
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        std::string do_grouping() const override { return "\3"; }
        char do_thousands_sep() const override { return '.'; }
    };
    // std::locale takes ownership of the facet allocated with new. global returns the locale it
    // replaces, so it can be put back.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    ScratchFolder folder;
    const std::string path = folder.file("locale.xml");
    {
        ImportXmlWriter writer(path);
        writer.OpenStartTag("A");
        writer.WriteAttribute("v", 1234.5);
        writer.WriteAttribute("n", std::int32_t{1234567});
        writer.CloseEmptyTag();
    }
    // Restored before checking the file, so later tests run under the earlier global locale even
    // when the expectation fails.
    std::locale::global(previous);
    EXPECT_EQ(readFile(path), kDeclaration + "<A v=\"1234.5\" n=\"1234567\"/>\n");
}

struct EscapeCase {
    const char *label;
    std::string text;
    std::string expected;
};

TEST(ImportXmlWriter, EscapeReplacesSpecialCharactersAndKeepsOrdinaryNames)
{
    // Only the five markup characters become named entities, and an existing entity text is
    // escaped again. Tab, line feed and carriage return become numeric references. Every other
    // byte below 0x20 becomes the same three-byte UTF-8 sequence, while 0x7F stays as it is.
    // Multibyte UTF-8 passes through untouched. Output stops at the first NUL, even though the
    // std::string holds more after it.
    const EscapeCase cases[] = {
        {"ordinary name", "Bolt:2", "Bolt:2"},
        {"empty", "", ""},
        {"five entities", "<a&b>\"c'", "&lt;a&amp;b&gt;&quot;c&apos;"},
        {"entity texts are escaped again", "&amp;", "&amp;amp;"},
        {"UTF-8 name", "Kr\xC3\xA4" "ftarm \xE2\x80\x93 1", "Kr\xC3\xA4" "ftarm \xE2\x80\x93 1"},
        {"tab", "a\tb", "a&#9;b"},
        {"line feed", "a\nb", "a&#10;b"},
        {"carriage return", "a\r\nb", "a&#13;&#10;b"},
        {"other controls", "a\x01" "b\x1F" "c\x1B", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD"},
        {"delete is allowed", "a\x7F" "b", "a\x7F" "b"},
        {"everything at once", "\t<\x02>\t", "&#9;&lt;\xEF\xBF\xBD&gt;&#9;"},
        {"UTF-8 name with entities", "\xC3\xA4<\t", "\xC3\xA4&lt;&#9;"},
        {"text ends at a NUL", std::string("ab\0<c", 5), "ab"},
        {"UTF-8 text ends at a NUL", std::string("\xC3\xA4\0<c", 5), "\xC3\xA4"},
    };
    // The label is streamed into the failure message, so a failing row names its case.
    for (const EscapeCase &c : cases)
        EXPECT_EQ(ImportXmlWriter::Escape(c.text), c.expected) << c.label;
}

/// Switches the process code page (ICU's default converter) for one scope.
class ScopedCodePage {
public:
    // Saves the current ICU default converter name before replacing it. The destructor restores
    // it, so the change ends with the scope even when the test skips. Copying is deleted so the
    // name is restored only once.
    explicit ScopedCodePage(const char *name) : previous(ucnv_getDefaultName()) { ucnv_setDefaultName(name); }
    ~ScopedCodePage() { ucnv_setDefaultName(previous.c_str()); }
    ScopedCodePage(const ScopedCodePage &) = delete;
    ScopedCodePage &operator=(const ScopedCodePage &) = delete;

private:
    std::string previous;
};

TEST(ImportXmlWriter, EscapeConvertsAWindows1252NameToUtf8)
{
    ScopedCodePage codePage("windows-1252");
    // The name is read back after being set, since setting it may not take effect.
    if (std::string(ucnv_getDefaultName()) == "UTF-8") {
        // This ICU build fixes the code page to UTF-8: a lone 1252 byte is
        // then no character, and the result must still be UTF-8.
        EXPECT_EQ(ImportXmlWriter::Escape("Caf\xE9 & Co"), "Caf\xEF\xBF\xBD &amp; Co");
        GTEST_SKIP() << "this ICU build fixes the default code page to UTF-8";
    }
    // With the code page in effect, each single byte is read as a windows-1252 character and
    // written as UTF-8, while & still becomes &amp;.
    EXPECT_EQ(ImportXmlWriter::Escape("Caf\xE9 & Co \x80"), "Caf\xC3\xA9 &amp; Co \xE2\x82\xAC");
}

// Attribute values are escaped whether given as a C string or as a std::string. Attribute names
// such as xmlns:xsi and boolean values go out unchanged, and text element content is escaped.
TEST(ImportXmlWriter, TextValuesAreEscapedButNamesNumbersAndBooleansAreNot)
{
    ScratchFolder folder;
    const std::string path = folder.file("esc.xml");
    {
        ImportXmlWriter writer(path);
        writer.OpenStartTag("Instance");
        writer.WriteAttribute("name", "a\"b");
        writer.WriteAttribute("uid", std::string("Tab\there"));
        writer.WriteAttribute("xmlns:xsi", true);
        writer.CloseStartTag();
        writer.WriteTextElement("Uid", "<1>");
        writer.WriteEndTag("Instance");
    }
    EXPECT_EQ(readFile(path), kDeclaration +
                                  "<Instance name=\"a&quot;b\" uid=\"Tab&#9;here\" xmlns:xsi=\"true\">\n"
                                  "<Uid>&lt;1&gt;</Uid>\n"
                                  "</Instance>\n");
}

// An export that stops early must leave on disk what it wrote.
TEST(ImportXmlWriter, EveryLineEndReachesTheFileAtOnce)
{
    ScratchFolder folder;
    const std::string path = folder.file("flush.xml");
    // The writer stays open across the reads. readFile opens the path separately, so each match
    // shows the text was flushed at its line end rather than held until destruction.
    ImportXmlWriter writer(path);
    EXPECT_EQ(readFile(path), kDeclaration);
    writer.WriteStartTag("Root");
    EXPECT_EQ(readFile(path), kDeclaration + "<Root>\n");
    writer.OpenStartTag("Created");
    writer.WriteAttribute("by", "me");
    writer.CloseEmptyTag();
    // The empty tag's line reaches the file as well, not just start tags.
    EXPECT_EQ(readFile(path), kDeclaration + "<Root>\n<Created by=\"me\"/>\n");
}

TEST(ImportXmlWriter, FileThatCannotBeOpenedIsReported)
{
    ScratchFolder folder;
    // The parent folder does not exist, so opening fails.
    const std::string path = folder.file("missing/out.xml");
    ImportXmlWriter writer(path);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.Good());
    // Writes on a writer that never opened do nothing, do not create the file, and leave Good
    // false.
    writer.WriteStartTag("Root");
    writer.WriteVectorElement("V", {1.0, 2.0});
    EXPECT_FALSE(writer.Good());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ImportXmlWriter, WriteThatDoesNotReachTheFileIsReported)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no device that refuses every write";
    // /dev/full opens but refuses every write, so the declaration write in the constructor already
    // turns Good false.
    ImportXmlWriter writer("/dev/full");
    EXPECT_TRUE(writer.IsOpen());
    EXPECT_FALSE(writer.Good());
    writer.WriteEndTag("Root");
    EXPECT_FALSE(writer.Good());
}

// Its copy constructor counts copies, so the test can tell whether the exception reaching the
// caller is the thrown object or a copy of it.
struct Thrown {
    Thrown() = default;
    Thrown(const Thrown &) { ++copies; }
    static int copies;
};
int Thrown::copies = 0;

TEST(ImportXmlWriter, ContentRegionClosesItsElementOnEveryWayOut)
{
    ScratchFolder folder;
    const std::string path = folder.file("guard.xml");
    {
        ImportXmlWriter writer(path);
        writer.WriteStartTag("Root");
        // Each WriteContent writes its end tag after its body returns, the inner one first.
        writer.WriteContent("Root", [&] {
            writer.WriteStartTag("Inner");
            writer.WriteContent("Inner", [&] { writer.WriteTextElement("Uid", "1"); });
        });
    }
    EXPECT_EQ(readFile(path), kDeclaration + "<Root>\n<Inner>\n<Uid>1</Uid>\n</Inner>\n</Root>\n");
}

// Whatever is thrown travels on unchanged after every open element got its
// end tag: failure texts, messages of other types, standard exceptions.
TEST(ImportXmlWriter, ContentRegionRethrowsAnyExceptionAfterItsEndTag)
{
    ScratchFolder folder;
    const std::string path = folder.file("guard.xml");
    const std::string closed = kDeclaration + "<Root>\n<Inner>\n</Inner>\n</Root>\n";
    // A generic lambda, so bodies throwing different types share one setup. The writer lives
    // inside it and is destroyed, closing the file, before each check reads it.
    auto writeNested = [&](auto fail) {
        ImportXmlWriter writer(path);
        writer.WriteStartTag("Root");
        writer.WriteContent("Root", [&] {
            writer.WriteStartTag("Inner");
            writer.WriteContent("Inner", fail);
            // Never reached, because the exception leaves the outer body here. The outer
            // WriteContent then writes </Root>.
            writer.WriteTextElement("NeverWritten", "x");
        });
    };

    try {
        // A std::string does not derive from std::exception. Seeing it arrive unchanged shows the
        // region lets through anything thrown, not just standard exceptions.
        writeNested([] { throw std::string("  get_Item failed."); });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::string &text) {
        EXPECT_EQ(text, "  get_Item failed.");
    }
    EXPECT_EQ(readFile(path), closed);

    try {
        writeNested([] { throw std::u16string(u"message 1033"); });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::u16string &text) {
        EXPECT_EQ(text, u"message 1033");
    }
    EXPECT_EQ(readFile(path), closed);

    try {
        writeNested([] { throw std::runtime_error("bad"); });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "bad");
    }
    EXPECT_EQ(readFile(path), closed);

    Thrown::copies = 0;
    EXPECT_THROW(writeNested([] { throw Thrown(); }), Thrown);
    EXPECT_EQ(Thrown::copies, 0) << "the same exception object travels on";
    EXPECT_EQ(readFile(path), closed);
}

} // namespace
