/*
 * Tests the number texts and element helpers of the XML encoding. Number writing and parsing are
 * checked case by case, and parsing is also compared, on fixed edge texts and on random ones, with
 * a reference parse built on a classic-locale stream. The XmlDom fixture holds the library and one
 * document; its helpers quote and read back a value and serialize the document to memory, and
 * written files are compared with that text. File tests run in scratch folders and use size
 * limits, links, pipes, devices and permissions to check that a write either completes or leaves
 * the old file and no extra entry. Parser tests expect a null document and an error text for
 * malformed, too deep, too long or outside-reaching files.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include "modelcore/xml_numbers.hpp"
#include "plenra_xml/xml_encoding.hpp"
#include "plenra_xml/xml_test_files.hpp"

using namespace modelcore::util;
using xercesc::DOMDocument;
using xercesc::DOMElement;
using namespace xml_test;

namespace {

std::string formatted(double value)
{
    // An EXPECT inside a helper records its failure against whichever test called it, so a failed
    // conversion still fails that test.
    std::string text;
    EXPECT_TRUE(to_string(text, value));
    return text;
}

// The vector is taken by value so callers can pass a brace list; data() and size() hand the array
// overload a pointer and a count.
std::string formattedArray(std::vector<double> values)
{
    std::string text;
    EXPECT_TRUE(to_string(text, values.data(), values.size()));
    return text;
}

/// A numpunct that writes ',' for the decimal point, as many locales do.
struct CommaDecimal : std::numpunct<char> {
    // Only the decimal point is overridden; grouping and every other facet keep their classic
    // behaviour, so any difference in output comes from the point alone.
    char do_decimal_point() const override { return ','; }
};

} // namespace

// The texts follow the "%g" rule with six significant digits: 1e6 has exponent 6, not below the
// precision, so it becomes "1e+06", while 100000 (exponent 5) stays fixed; 0.00001 has exponent
// -5, below -4, so it becomes "1e-05"; 1234567 rounds to 1.23457.
TEST(XmlNumbers, RealsUseSixSignificantDigitsInShorterNotation)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {2.5, "2.5"},       {1234567, "1.23457e+06"},     {0.00001, "1e-05"}, {0.1, "0.1"},
        {123456789, "1.23457e+08"}, {0.000012345, "1.2345e-05"}, {1e-13, "1e-13"}, {-3, "-3"},
        {100000, "100000"}, {1e6, "1e+06"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatted(c.value), c.text) << c.value;

    std::string text = "old";
    // The int overload replaces the whole target, so the "old" text is gone rather than prefixed.
    EXPECT_TRUE(to_string(text, 42));
    EXPECT_EQ(text, "42");
    EXPECT_TRUE(to_string(text, -7));
    EXPECT_EQ(text, "-7");
}

TEST(XmlNumbers, ArraysZeroValuesNegligibleNextToTheLargest)
{
    EXPECT_EQ(formattedArray({0, 0.1, 1}), "0,0.1,1");
    // 1e-13 is tiny next to the largest magnitude 1 and is written as 0, and the negative one as
    // plain 0, not "-0".
    EXPECT_EQ(formattedArray({1, 1e-13, -1e-13}), "1,0,0");
    // With no large value in the array nothing is negligible, so both small values keep their own
    // text.
    EXPECT_EQ(formattedArray({1e-13, 1e-13}), "1e-13,1e-13");
    EXPECT_EQ(formattedArray({0, 0, 0}), "0,0,0");
    EXPECT_EQ(formattedArray({-2.5}), "-2.5");

    // The caller's values stay as they were.
    std::vector<double> values = {1, 1e-13, -1e-13};
    std::string text;
    // The array writer zeroes negligible values in a copy: the two checks below find the caller's
    // entries unchanged.
    to_string(text, values.data(), values.size());
    EXPECT_EQ(values[1], 1e-13);
    EXPECT_EQ(values[2], -1e-13);

    // Zeroing in place makes a negative value +0, never -0.
    s_zeroOutSmallVals(values.data(), values.size(), 1e-12);
    // signbit separates +0 from -0, which compare equal with ==.
    EXPECT_EQ(values[2], 0.0);
    EXPECT_FALSE(std::signbit(values[2]));
}

TEST(XmlNumbers, MatricesAreWrittenRowByRowFromColumnMajorValues)
{
    const double identity[] = {1, 0, 0, 1};
    std::string text;
    EXPECT_TRUE(to_string(text, identity, 2, 2));
    EXPECT_EQ(text, "[1,0;0,1]");
    // Values are column-major: column 0 is {1,2}, column 1 {3,4}, column 2 {5,6}, so row 0 reads
    // elements 0, 2 and 4, giving "1,3,5", and row 1 gives "2,4,6".
    const double columns[] = {1, 2, 3, 4, 5, 6}; // 2 rows, 3 columns
    EXPECT_TRUE(to_string(text, columns, 2, 3));
    EXPECT_EQ(text, "[1,3,5;2,4,6]");
    // With one row and one column only the first element is read, though the array holds six.
    EXPECT_TRUE(to_string(text, columns, 1, 1));
    EXPECT_EQ(text, "[1]");
}

TEST(XmlNumbers, ParsingFollowsStreamRules)
{
    int whole = 5;
    // A stream stops at the first character that cannot continue the number, so "12abc" yields 12
    // and succeeds; leading blanks are skipped the same way.
    EXPECT_TRUE(from_string(whole, "12abc"));
    EXPECT_EQ(whole, 12);
    EXPECT_TRUE(from_string(whole, "  -3"));
    EXPECT_EQ(whole, -3);
    EXPECT_FALSE(from_string(whole, ""));
    EXPECT_FALSE(from_string(whole, "x1"));
    // 99999999999 does not fit an int, so the stream reports failure and nothing is stored.
    EXPECT_FALSE(from_string(whole, "99999999999"));
    EXPECT_EQ(whole, -3) << "a failed parse leaves the target alone";

    double real = 0;
    EXPECT_TRUE(from_string(real, " 2.5e3 "));
    EXPECT_EQ(real, 2500);
    EXPECT_FALSE(from_string(real, ""));
    EXPECT_FALSE(from_string(real, "abc"));
}

namespace {

/// How number texts were parsed before: a classic-locale stream, the
/// target written only on success. The parser must take exactly these texts.
template <typename Number>
bool streamParse(Number &value, const std::string &text)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    Number parsed{};
    // Reading into a local rather than value matters: on overflow a stream stores the largest or
    // smallest value while reporting failure, which would otherwise reach the target.
    stream >> parsed;
    if (stream.fail())
        return false;
    value = parsed;
    return true;
}

/// The array parse before, on top of the stream parse.
bool streamParseArray(double *values, std::size_t n, const std::string &text)
{
    std::string rest = text;
    // The first n-1 fields must each end at a comma; the last field takes everything left, so
    // extra fields after it are read past by the stream and ignored. For "1,2,3,4" with n=3 the
    // last text is "3,4", which reads as 3.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const std::size_t comma = rest.find(',');
        // An empty field or a trailing comma fails the parse: for "1,2," the second round finds
        // the comma as the last character of "2," and returns false.
        if (comma == std::string::npos || comma == 0 || comma + 1 == rest.size())
            return false;
        // Earlier fields are already written when a later one fails, so a failed array parse can
        // leave some values changed.
        if (!streamParse(values[i], rest.substr(0, comma)))
            return false;
        rest.erase(0, comma + 1);
    }
    return streamParse(values[n - 1], rest);
}

bool sameDouble(double a, double b)
{
    // Comparing bytes tells -0 from +0 and makes two identical NaNs equal, neither of which ==
    // does.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expectParsedAsByStream(const std::string &text)
{
    // Both targets start at the same value so a parse that fails must leave them equal too, which
    // checks that failure writes nothing.
    int whole = 77;
    int streamWhole = 77;
    EXPECT_EQ(from_string(whole, text), streamParse(streamWhole, text)) << "[" << text << "]";
    EXPECT_EQ(whole, streamWhole) << "[" << text << "]";
    double real = 77;
    double streamReal = 77;
    EXPECT_EQ(from_string(real, text), streamParse(streamReal, text)) << "[" << text << "]";
    EXPECT_TRUE(sameDouble(real, streamReal)) << "[" << text << "] " << real << " vs " << streamReal;
    double values[3] = {7, 7, 7};
    double streamValues[3] = {7, 7, 7};
    // The same text is also tried as a three-value array, compared field by field against the
    // reference split.
    EXPECT_EQ(from_string(values, 3, text), streamParseArray(streamValues, 3, text)) << "[" << text << "]";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sameDouble(values[i], streamValues[i])) << "[" << text << "] at " << i;
}

} // namespace

TEST(XmlNumbers, ParsingTakesExactlyTheTextsAStreamTakes)
{
    // Edge texts cover signs, lone points, exponents with and without digits, hex forms, inf and
    // nan spellings, embedded NUL bytes, int limits, double overflow and underflow including
    // subnormals, 400-digit numbers, comma placements and surrounding quotes.
    const std::string edges[] = {
        "", " ", "0", "-0", "+0", "12", "+12", "-12", "+-1", "-+1", "++1", "--1", "+", "-", ".", "+.", "-.",
        ".5", "5.", "-.5e3", "+.5E-3", "1e", "1e+", "1e-", "1E5", "1e+05", "1e-5x", "1.5.5", "1..5", "1e5.5",
        "1e5e5", ".e5", "e5", "-e5", "0x1p3", "0x10", "0X1", "inf", "-inf", "+INF", "infinity", "nan", "NaN",
        "-nan(1)", " \t\n\v\f\r7", "7 \n", "\x01" "7", std::string("7\0" "8", 3), std::string("\0" "7", 2),
        "1,5", "1, 2, 3", "1,2,3,", ",1,2,3", "1,,2,3", "1 , 2 , 3", "12abc", "1e308", "1.7976931348623157e308",
        "1.7976931348623159e308", "1e309", "-1e309", "1e-308", "2.2250738585072011e-308", "1e-320", "4.9e-324",
        "2.4e-324", "2.5e-324", "1e-400", "-1e-400", "1e99999999999999999999", "1e-99999999999999999999",
        "99999999999", "2147483647", "2147483648", "-2147483648", "-2147483649", "00000000000000000000012",
        "1" + std::string(400, '0'), "0." + std::string(400, '0') + "1", std::string(400, '9') + ".5",
        "\xc2\xa0" "7", "\xd9\xa1", "1\xc2\xa0" "2", "\"2.5\"", "1e+5,2e-5,3E05",
    };
    for (const std::string &text : edges)
        expectParsedAsByStream(text);

    // Random texts over the characters that matter, and random doubles in
    // the texts the writer gives and in full precision.
    std::mt19937 random(12345);
    const std::string alphabet = "0123456789+-.eE ,x\t";
    for (int i = 0; i < 20000; ++i) {
        // Random texts are 1 to 14 characters drawn from digits, signs, points, exponent letters,
        // blanks, commas and 'x'.
        std::string text(1 + random() % 14, ' ');
        for (char &c : text)
            c = alphabet[random() % alphabet.size()];
        expectParsedAsByStream(text);
    }
    std::uniform_real_distribution<double> mantissa(-10, 10);
    // Exponents from -330 to 330 reach past both ends of the double range, so some values are
    // infinite or round to zero.
    std::uniform_int_distribution<int> exponent(-330, 330);
    for (int i = 0; i < 5000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        char text[64];
        // "%.6g" gives texts as the writer produces them, "%.17g" gives enough digits to pick out
        // every double exactly; even and odd rounds alternate between them.
        std::snprintf(text, sizeof text, i % 2 == 0 ? "%.6g" : "%.17g", value);
        expectParsedAsByStream(text);
    }
}

TEST(XmlNumbers, ArrayParsingNeedsEveryFieldAndIgnoresExtraOnes)
{
    const struct {
        const char *text;
        bool ok;
    } cases[] = {
        {"1,2,3", true}, {" 1, 2, 3", true}, {"1,2,3,4", true}, {"1,2", false},
        {"1,,2", false}, {"1,2,", false},    {",1,2", false},   {"", false},
        {"1,x,3", false},
    };
    for (const auto &c : cases) {
        double values[3] = {0, 0, 0};
        EXPECT_EQ(from_string(values, 3, c.text), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(values[0], 1);
            EXPECT_EQ(values[1], 2);
            EXPECT_EQ(values[2], 3);
        }
    }
    double one = 0;
    // A one-value array reads only the text before the first comma, so "7,8" gives 7.
    EXPECT_TRUE(from_string(&one, 1, "7,8"));
    EXPECT_EQ(one, 7);
}

TEST(XmlNumbers, TextsIgnoreTheProcessLocale)
{
    // locale::global returns the old locale, kept to be restored; the locale takes over the new
    // facet and frees it.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    std::string text;
    to_string(text, 2.5);
    double real = 0;
    const bool parsed = from_string(real, "2.5");
    // The global locale is put back before the checks, so the rest of the program runs in the
    // locale it started with.
    std::locale::global(previous);
    EXPECT_EQ(text, "2.5");
    EXPECT_TRUE(parsed);
    EXPECT_EQ(real, 2.5);
}

/// Fixture holding the XML library and one document for element tests.
class XmlDom : public ::testing::Test {
protected:
    // root is the element the created document already holds; every case appends its elements
    // under it.
    XmlDom() : doc(createPlenraDocument()), root(doc->getDocumentElement()) {}

    std::string roundTripText(const std::string &text)
    {
        // A fresh holder per call gives each round trip its own "value" child, so a lookup never
        // finds an earlier one.
        DOMElement *holder = createElement(doc.get(), "holder");
        root->appendChild(holder);
        holder->appendChild(createTextElement(doc.get(), "value", quoteString(text)));
        return getChildText(holder, "value");
    }

    std::string serialized()
    {
        // The document is written to memory, and the text compared by file tests is taken from
        // this buffer.
        xercesc::MemBufFormatTarget target;
        std::string error;
        EXPECT_TRUE(serializeDocument(doc.get(), &target, error)) << error;
        return std::string(reinterpret_cast<const char *>(target.getRawBuffer()), target.getLen());
    }

    // Members are built in declaration order, so the library is set up before doc is created and
    // torn down only after doc is released.
    init_xml library;
    DocumentPtr doc;
    DOMElement *root;
};

TEST_F(XmlDom, QuotedTextsSurviveWritingAndReading)
{
    EXPECT_EQ(quoteString("Arm"), "\"Arm\"");
    EXPECT_EQ(quoteString(""), "\"\"");
    // The quotes are added without escaping, so a lone quote becomes three; reading strips just
    // the outer pair and gives it back.
    EXPECT_EQ(quoteString("\""), "\"\"\"");
    for (const char *text : {"Arm", "", "\"", "\"quoted\"", "a <b> & c", "two  blanks "})
        EXPECT_EQ(roundTripText(text), text);
}

TEST_F(XmlDom, UnquotedTextsAreReturnedUnchanged)
{
    root->appendChild(createTextElement(doc.get(), "number", "2.5"));
    root->appendChild(createTextElement(doc.get(), "pair", "\"\""));
    root->appendChild(createTextElement(doc.get(), "single", "\""));
    root->appendChild(createTextElement(doc.get(), "open", "\"abc"));
    EXPECT_EQ(getChildText(root, "number"), "2.5");
    // A text of two quotes is an outer pair around nothing, so it reads as empty; a single quote
    // or one without its closing quote is not a pair and comes back as it is.
    EXPECT_EQ(getChildText(root, "pair"), "");
    EXPECT_EQ(getChildText(root, "single"), "\"");
    EXPECT_EQ(getChildText(root, "open"), "\"abc");
    // A missing child and a child with no text both read as empty.
    EXPECT_EQ(getChildText(root, "missing"), "");
    root->appendChild(createElement(doc.get(), "empty"));
    EXPECT_EQ(getChildText(root, "empty"), "");
}

TEST_F(XmlDom, LookupsSeeDirectChildrenOnlyInDocumentOrder)
{
    // The "name" element nested under child is a grandchild of root, so neither lookup below sees
    // it.
    DOMElement *child = createTextElement(doc.get(), "child", "");
    child->appendChild(createTextElement(doc.get(), "name", "\"inner\""));
    root->appendChild(child);
    EXPECT_EQ(findFirstElement(root, "name"), nullptr);
    EXPECT_EQ(getChildText(root, "name"), "");

    DOMElement *first = createTextElement(doc.get(), "item", "1");
    DOMElement *second = createTextElement(doc.get(), "item", "2");
    root->appendChild(first);
    root->appendChild(createTextElement(doc.get(), "other", ""));
    root->appendChild(second);
    EXPECT_EQ(findFirstElement(root, "item"), first);

    // The vector starts with one entry to show that found elements are appended after it.
    std::vector<DOMElement *> found = {nullptr};
    collectElements(found, root, "item");
    ASSERT_EQ(found.size(), 3u) << "the vector is appended to, not cleared";
    EXPECT_EQ(found[1], first);
    EXPECT_EQ(found[2], second);
    found.clear();
    // Passing true stops the collection at the first match.
    collectElements(found, root, "item", true);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], first);
    EXPECT_EQ(findFirstElement(nullptr, "item"), nullptr);
    // A 300-character name must simply find nothing.
    EXPECT_EQ(findFirstElement(root, std::string(300, 'x')), nullptr);
}

TEST_F(XmlDom, MaterialElementRoundTripsInItsFixedLayout)
{
    // The fields go in the order read back below: three colour values, then ambient, diffuse,
    // specular, shininess, transparency and emission.
    const tavit_vis_mat_prop material = {{0.5, 0.25, 1}, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    // A null material gives no element at all, not an empty one.
    EXPECT_EQ(writeMaterialProp(doc.get(), nullptr), nullptr);
    root->appendChild(writeMaterialProp(doc.get(), &material));
    const std::string text = serialized();
    // The layout is fixed: each field its own child in this order, indented two spaces deeper than
    // MaterialProp, which sits one level under the root.
    EXPECT_NE(text.find("<MaterialProp>\n    <color>0.5,0.25,1</color>\n    <ambient>0.1</ambient>\n"
                        "    <diffuse>0.2</diffuse>\n    <specular>0.3</specular>\n"
                        "    <shininess>0.4</shininess>\n    <transparency>0.5</transparency>\n"
                        "    <emission>0.6</emission>\n  </MaterialProp>"),
              std::string::npos)
        << text;

    const std::unique_ptr<tavit_vis_mat_prop> read = readMaterialProp(root);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->color[0], 0.5);
    EXPECT_EQ(read->color[1], 0.25);
    EXPECT_EQ(read->color[2], 1);
    EXPECT_EQ(read->ambient, 0.1);
    EXPECT_EQ(read->diffuse, 0.2);
    EXPECT_EQ(read->specular, 0.3);
    EXPECT_EQ(read->shininess, 0.4);
    EXPECT_EQ(read->transparency, 0.5);
    EXPECT_EQ(read->emission, 0.6);
}

TEST_F(XmlDom, DamagedMaterialReadsWithoutErrorAndUnparsedFieldsZero)
{
    // With no MaterialProp child the read gives null.
    EXPECT_EQ(readMaterialProp(root), nullptr);
    DOMElement *material = createTextElement(doc.get(), "MaterialProp", "");
    // Only two colour fields: the array parse stores 0.5 from the first, finds no comma after
    // "0.25", and fails before storing that field, so colour[1] stays 0.
    material->appendChild(createTextElement(doc.get(), "color", "0.5,0.25"));
    material->appendChild(createTextElement(doc.get(), "ambient", "bad"));
    material->appendChild(createTextElement(doc.get(), "emission", "3"));
    root->appendChild(material);
    std::unique_ptr<tavit_vis_mat_prop> read;
    // A failed field gives no exception; the material is still returned, each unparsed or missing
    // field (ambient, diffuse) left 0.
    ASSERT_NO_THROW(read = readMaterialProp(root));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->color[0], 0.5) << "values before the failing field stay";
    EXPECT_EQ(read->color[1], 0);
    EXPECT_EQ(read->color[2], 0);
    EXPECT_EQ(read->ambient, 0);
    EXPECT_EQ(read->diffuse, 0);
    EXPECT_EQ(read->emission, 3);
}

TEST_F(XmlDom, EmptyListElementIsWrittenWithStartAndEndTag)
{
    root->appendChild(createEmptyListElement(doc.get(), "bodies"));
    // An empty list element is written with separate start and end tags instead of as one
    // self-closing tag.
    EXPECT_NE(serialized().find("<bodies></bodies>"), std::string::npos);
}

TEST_F(XmlDom, InvalidElementNameIsPassedOnAsException)
{
    // The space makes the name invalid, and the library's DOMException reaches the caller.
    EXPECT_THROW(createTextElement(doc.get(), "not a name", "x"), xercesc::DOMException);
}

TEST_F(XmlDom, ErrorHandlerThrowsErrorsAsTextAndIgnoresWarnings)
{
    XMLCh *message = xercesc::XMLString::transcode("bad thing");
    const xercesc::SAXParseException exception(message, nullptr, nullptr, 1, 2);
    xercesc::XMLString::release(&message);
    XMLErrorHandler handler;
    EXPECT_NO_THROW(handler.warning(exception));
    EXPECT_NO_THROW(handler.resetErrors());
    // error and fatalError are called through member pointers; each must throw the message as a
    // std::string.
    for (auto report : {&XMLErrorHandler::error, &XMLErrorHandler::fatalError}) {
        try {
            (handler.*report)(exception);
            ADD_FAILURE() << "no exception";
        } catch (const std::string &text) {
            EXPECT_EQ(text, "bad thing");
        }
    }
}

TEST_F(XmlDom, FailedWriteLeavesExistingFileAndNoTemporary)
{
    ScratchFolder folder;
    const std::string path = folder.file("model.xml");
    writeFile(path, "previous");
    // Two hundred children make the text long enough to cross the 1000-byte limit set below.
    for (int i = 0; i < 200; ++i)
        root->appendChild(createTextElement(doc.get(), "value", std::to_string(i)));

    // A file size limit makes the write fail half-way, as a full disk would.
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past the size limit sends SIGXFSZ, whose default ends the process; ignoring it makes
    // the write fail with an error instead.
    const sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous;
    limited.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error;
    const bool written = writeDocumentFile(doc.get(), path, error);
    // Limit and signal handling are restored right after the write, before the checks, so the
    // checks and later tests are not limited.
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, handler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(path), "previous");
    // Only the original name remains, so no temporary file is left behind.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"model.xml"});

    // A missing parent folder and a path that is a folder both fail, and the folder holds nothing
    // new afterwards.
    EXPECT_FALSE(writeDocumentFile(doc.get(), folder.file("missing/model.xml"), error));
    EXPECT_FALSE(writeDocumentFile(doc.get(), folder.path, error)) << "a folder is not replaced";
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"model.xml"});
}

TEST_F(XmlDom, WriteReplacesFileAndKeepsItsPermissions)
{
    ScratchFolder folder;
    const std::string path = folder.file("model.xml");
    writeFile(path, "previous");
    // The write must keep these permissions on the file it replaces, not take the process default.
    chmod(path.c_str(), 0640);
    root->appendChild(createTextElement(doc.get(), "name", "\"A\""));
    std::string error;
    ASSERT_TRUE(writeDocumentFile(doc.get(), path, error)) << error;
    EXPECT_EQ(readFile(path), serialized());
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"model.xml"});
}

TEST_F(XmlDom, LargeDocumentIsWrittenWholeAndFailsWholePastAnySizeLimit)
{
    // Texts from a byte to past a megabyte, so that the file is written in
    // many blocks and some texts are larger than any block.
    for (std::size_t size = 1; size <= (std::size_t(3) << 20); size = size * 3 + 1)
        root->appendChild(createTextElement(doc.get(), "value", std::string(size, 'a' + size % 26)));
    for (int i = 0; i < 20000; ++i)
        root->appendChild(createTextElement(doc.get(), "value", std::to_string(i)));
    const std::string document = serialized();
    ScratchFolder folder;
    const std::string path = folder.file("model.xml");
    std::string error;
    ASSERT_TRUE(writeDocumentFile(doc.get(), path, error)) << error;
    EXPECT_EQ(readFile(path), document);

    // A limit part-way through the file fails the write, wherever it falls.
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
    // Three limits: a fixed 100000 bytes, half the document, and one byte short, so even a write
    // missing only its final byte must fail.
    for (const rlim_t limit : {rlim_t(100000), rlim_t(document.size() / 2), rlim_t(document.size() - 1)}) {
        struct rlimit limited = previous;
        limited.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool written = writeDocumentFile(doc.get(), path, error);
        setrlimit(RLIMIT_FSIZE, &previous);
        EXPECT_FALSE(written) << limit;
        // After each failed write the file still holds the complete earlier document.
        EXPECT_EQ(readFile(path), document) << limit;
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"model.xml"}) << limit;
    }
    signal(SIGXFSZ, handler);
}

TEST_F(XmlDom, ParserRejectsWhatIsNotAWellFormedLocalFile)
{
    ScratchFolder folder;
    const std::string good = "<?xml version=\"1.0\"?>\n<PlenraXMLFile><name>\"A\"</name></PlenraXMLFile>\n";
    // A file the external entity and DTD cases point at; those cases must fail rather than read
    // it.
    writeFile(folder.file("secret.txt"), "SECRET");
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"not_xml", "this is not XML"},
        {"empty", ""},
        {"two_roots", "<a/><b/>"},
        {"external_entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE PlenraXMLFile [\n<!ENTITY secret SYSTEM \"file://" +
                                folder.file("secret.txt") +
                                "\">\n]>\n<PlenraXMLFile><name>&secret;</name></PlenraXMLFile>\n"},
        {"external_dtd", "<?xml version=\"1.0\"?>\n<!DOCTYPE PlenraXMLFile SYSTEM \"" + folder.file("secret.txt") +
                             "\">\n<PlenraXMLFile/>\n"},
    };
    LocalFileParser parser;
    for (const auto &c : cases) {
        const std::string path = folder.file(c.name);
        writeFile(path, c.text);
        std::string error;
        // Every case must give a null document and an error text.
        EXPECT_EQ(parser.parse(path, error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::string error;
    EXPECT_EQ(parser.parse(folder.file("does_not_exist"), error), nullptr);

    writeFile(folder.file("good.xml"), good);
    DOMDocument *parsed = parser.parse(folder.file("good.xml"), error);
    ASSERT_NE(parsed, nullptr) << error;
    // The quotes written around "A" are removed when the child text is read.
    EXPECT_EQ(getChildText(parsed->getDocumentElement(), "name"), "A");
    // A URL naming the same file is taken as a local name, which does not exist.
    EXPECT_EQ(parser.parse("file://" + folder.file("good.xml"), error), nullptr);

    // A schema that the file names is never loaded: this one would give the
    // root a default attribute.
    writeFile(folder.file("schema.xsd"),
              "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"PlenraXMLFile\">"
              "<xs:complexType><xs:sequence><xs:any processContents=\"skip\" minOccurs=\"0\" "
              "maxOccurs=\"unbounded\"/></xs:sequence><xs:attribute name=\"ref\" default=\"LOADED\"/>"
              "</xs:complexType></xs:element></xs:schema>");
    // xsi:noNamespaceSchemaLocation names the schema; if it were loaded the root would get
    // ref="LOADED".
    writeFile(folder.file("with_schema.xml"),
              "<PlenraXMLFile xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:noNamespaceSchemaLocation=\"" + folder.file("schema.xsd") + "\"><name>\"A\"</name></PlenraXMLFile>");
    parsed = parser.parse(folder.file("with_schema.xml"), error);
    ASSERT_NE(parsed, nullptr) << error;
    // An absent attribute reads as empty, so an empty ref shows the schema was not applied.
    EXPECT_EQ(getAttributeText(parsed->getDocumentElement(), "ref"), "");
}

TEST_F(XmlDom, ParserRefusesNestingAndStretchesPastTheirBounds)
{
    ScratchFolder folder;
    // opened only opens elements and never closes them, so the depth limit must stop the parse
    // before the missing closing tags are seen.
    const auto opened = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        return text;
    };
    const auto nested = [&](int depth) {
        std::string text = opened(depth);
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    std::string wide = "<r>";
    // Many siblings at shallow depth: a count of elements beyond the depth limit is allowed while
    // the depth itself stays low.
    for (int i = 0; i < 2 * kMaxElementDepth; ++i)
        wide += "<a><b/>x</a>";
    wide += "</r>";
    // "<a>" then the text: the stretch after the "<" is "a>" and the text.
    const auto textOf = [](std::size_t stretch) { return "<a>" + std::string(stretch - 2, 'x') + "</a>"; };
    const std::string attributeStart = "<a v=\"";
    const struct {
        const char *name;
        std::string text;
        const char *error; // null when the file is accepted
    } cases[] = {
        {"deepest_nesting", nested(kMaxElementDepth), nullptr},
        {"one_level_deeper", nested(kMaxElementDepth + 1), "Elements nested too deeply"},
        {"hundred_thousand_levels", nested(100000), "Elements nested too deeply"},
        {"unclosed_levels", opened(100000), "Elements nested too deeply"},
        {"many_shallow_elements", wide, nullptr},
        {"longest_text", textOf(kMaxValueBytes), nullptr},
        {"longer_text", textOf(kMaxValueBytes + 1), "Value too long"},
        {"longer_attribute", attributeStart + std::string(kMaxValueBytes, 'x') + "\"/>", "Value too long"},
        {"long_blank_after_root", "<a/>" + std::string(kMaxValueBytes + 1, ' '), "Value too long"},
    };
    LocalFileParser parser;
    for (const auto &c : cases) {
        const std::string path = folder.file(c.name);
        writeFile(path, c.text);
        std::string error;
        DOMDocument *parsed = parser.parse(path, error);
        if (c.error == nullptr) {
            EXPECT_NE(parsed, nullptr) << c.name << ": " << error;
        } else {
            EXPECT_EQ(parsed, nullptr) << c.name;
            // The error must match the text exactly, not merely be non-empty.
            EXPECT_EQ(error, c.error) << c.name;
        }
    }
}

namespace {

/// The kind of what is at path, links not followed; 0 when nothing is.
mode_t kindAt(const std::string &path)
{
    struct stat info;
    // lstat reports a link as a link; masking with S_IFMT keeps only the kind bits.
    return lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

mode_t permissionsOf(const std::string &path)
{
    struct stat info;
    // stat follows links, so a link reports the permissions of what it points at; 07777 keeps the
    // set-id and sticky bits as well.
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

/// Every name under the folder, with its path inside it, sorted.
std::vector<std::string> everythingIn(const ScratchFolder &folder)
{
    std::vector<std::string> names;
    // Each entry's path is cut after the folder path and its separator, so the names are relative,
    // e.g. "other/real.xml".
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder.path))
        names.push_back(entry.path().string().substr(folder.path.size() + 1));
    std::sort(names.begin(), names.end());
    return names;
}

/// Builds what a set-up step names in the folder: "file NAME MODE",
/// "folder NAME", "link NAME TO", "hardlink NAME TO", "pipe NAME" or
/// "device NAME" (the null device); false when the system refuses it.
bool build(const ScratchFolder &folder, const std::string &step)
{
    std::istringstream words(step);
    std::string what, name, other;
    // A step has at most three words; what is missing leaves the later strings empty.
    words >> what >> name >> other;
    const std::string path = folder.file(name);
    if (what == "file") {
        writeFile(path, "previous");
        // The mode is read as octal, so "0640" becomes 0640.
        return chmod(path.c_str(), static_cast<mode_t>(std::stoul(other, nullptr, 8))) == 0;
    }
    if (what == "folder")
        return mkdir(path.c_str(), 0755) == 0;
    if (what == "link")
        return symlink(other.c_str(), path.c_str()) == 0;
    if (what == "hardlink")
        return link(folder.file(other).c_str(), path.c_str()) == 0;
    if (what == "pipe")
        return mkfifo(path.c_str(), 0600) == 0;
    // Any other kind makes a character device with major 1, minor 3; this usually needs special
    // rights, and a refusal returns false.
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

} // namespace

TEST_F(XmlDom, WriteHonoursWhatTheTargetIs)
{
    root->appendChild(createTextElement(doc.get(), "name", "\"A\""));
    const std::string document = serialized();
    const struct {
        const char *name;
        std::vector<std::string> setUp; // what the folder holds before the write to "target"
        bool written;
        mode_t kind;          // of "target" afterwards, links not followed
        const char *holder;   // the file that then holds the document; null for none
        mode_t permissions;   // the holder's afterwards; 0 for the process default
        std::vector<std::string> everything;
    } cases[] = {
        {"nothing", {}, true, S_IFREG, "target", 0, {"target"}},
        {"regular file", {"file target 0640"}, true, S_IFREG, "target", 0640, {"target"}},
        {"link to a file in another folder", {"folder other", "file other/real.xml 0600", "link target other/real.xml"},
         true, S_IFLNK, "other/real.xml", 0600, {"other", "other/real.xml", "target"}},
        {"link to nothing yet", {"link target made.xml"}, true, S_IFLNK, "made.xml", 0, {"made.xml", "target"}},
        {"file of two names", {"file target 0604", "hardlink second target"}, true, S_IFREG, "second", 0604,
         {"second", "target"}},
        {"named pipe", {"pipe target"}, true, S_IFIFO, nullptr, 0, {"target"}},
        {"device", {"device target"}, true, S_IFCHR, nullptr, 0, {"target"}},
        {"folder", {"folder target"}, false, S_IFDIR, nullptr, 0, {"target"}},
        {"loop of links", {"link target target"}, false, S_IFLNK, nullptr, 0, {"target"}},
    };
    for (const auto &c : cases) {
        ScratchFolder folder;
        bool built = true;
        for (const std::string &step : c.setUp)
            built = built && build(folder, step);
        if (!built) {
            // Only a device may be refused, to a process without the right to make one.
            EXPECT_EQ(std::string(c.name), "device") << std::strerror(errno);
            continue;
        }
        const std::string target = folder.file("target");
        // A pipe is drained by a reader of its own, as a consumer would.
        std::string piped;
        std::thread reader;
        // Opening a pipe for writing waits until a reader opens it, so the reader must be running
        // before the write starts.
        if (kindAt(target) == S_IFIFO)
            reader = std::thread([&] { piped = readFile(target); });

        std::string error;
        EXPECT_EQ(writeDocumentFile(doc.get(), target, error), c.written) << c.name << ": " << error;
        // The join comes before piped is read and before reader goes out of scope, where a still
        // joinable thread would end the program.
        if (reader.joinable())
            reader.join();
        EXPECT_EQ(kindAt(target), c.kind) << c.name;
        if (c.holder != nullptr) {
            // The holder file, not necessarily target, must hold exactly the serialized document.
            EXPECT_EQ(readFile(folder.file(c.holder)), document) << c.name;
        }
        if (c.permissions != 0) {
            EXPECT_EQ(permissionsOf(folder.file(c.holder)), c.permissions) << c.name;
        }
        if (c.kind == S_IFIFO) {
            EXPECT_EQ(piped, document) << c.name;
        }
        // Comparing the whole folder catches temporary files left behind as well as anything
        // created by mistake.
        EXPECT_EQ(everythingIn(folder), c.everything) << c.name << ": nothing else is left behind";
    }
}

namespace {

/// The user and group the writes of a test without root rights run as.
constexpr uid_t kUnprivileged = 65534;

/// Runs the write as a user without root rights (root writes any file, so
/// a refusal shows only without them): in a child process when this one
/// is root. The write's result, or false when it could not be run so.
template <typename Write>
bool writtenWithoutRootRights(Write write)
{
    if (geteuid() != 0)
        return write();
    // When this process is root, the write runs in a child that gives up its rights; results come
    // back only as the exit status.
    const pid_t child = fork();
    if (child == 0) {
        // Supplementary groups and the group must be dropped before the user, since after setuid
        // the process may no longer change them; a failed drop exits with 2, read as failure.
        if (setgroups(0, nullptr) != 0 || setgid(kUnprivileged) != 0 || setuid(kUnprivileged) != 0)
            _exit(2);
        // _exit skips the exit handlers and destructors copied from the parent; whatever the write
        // put in the error text stays in the child.
        _exit(write() ? 0 : 1);
    }
    int status = 0;
    // A failed fork (-1), an abnormal end or any nonzero status all count as not written.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST_F(XmlDom, WriteRespectsWhatTheCallerMayNotWrite)
{
    root->appendChild(createTextElement(doc.get(), "name", "\"A\""));
    const std::string document = serialized();
    const struct {
        const char *name;
        mode_t folderPermissions;
        mode_t filePermissions; // 0 for no file
        bool written;
    } cases[] = {
        {"read-only file in a writable folder", 0755, 0444, false},
        {"writable file in a read-only folder", 0555, 0644, true},
        {"no file in a read-only folder", 0555, 0, false},
    };
    for (const auto &c : cases) {
        ScratchFolder scratch;
        // The scratch folder is the test's own; the one written in belongs to the writing user.
        chmod(scratch.path.c_str(), 0755);
        const std::string folder = scratch.file("folder");
        const std::string target = folder + "/target";
        // The target folder is created while still writable; its real permissions are set only
        // after the file is in place.
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        if (c.filePermissions != 0) {
            writeFile(target, "previous");
            chmod(target.c_str(), c.filePermissions);
        }
        if (geteuid() == 0) {
            // Under root the folder and file are given to the user the child runs as, so the
            // permissions apply to that user as owner.
            ASSERT_EQ(chown(folder.c_str(), kUnprivileged, kUnprivileged), 0);
            if (c.filePermissions != 0) {
                ASSERT_EQ(chown(target.c_str(), kUnprivileged, kUnprivileged), 0);
            }
        }
        chmod(folder.c_str(), c.folderPermissions);

        std::string error;
        EXPECT_EQ(writtenWithoutRootRights([&] { return writeDocumentFile(doc.get(), target, error); }), c.written)
            << c.name;
        // The folder is made writable again so the checks can read it and the scratch folder can
        // be removed.
        chmod(folder.c_str(), 0755);
        if (c.filePermissions != 0) {
            EXPECT_EQ(readFile(target), c.written ? document : "previous") << c.name;
            // A write, or a refusal, must not change the file's permissions.
            EXPECT_EQ(permissionsOf(target), c.filePermissions) << c.name;
        }
        std::vector<std::string> expected = {"folder"};
        if (c.filePermissions != 0)
            expected.push_back("folder/target");
        EXPECT_EQ(everythingIn(scratch), expected) << c.name;
    }
}

TEST_F(XmlDom, WrittenNumbersAreSixDigitTextsWhateverTheLocale)
{
    // What "%.6g" gives in the C locale, with an array's negligible values as 0.
    const auto sixDigits = [](double value) {
        char text[64];
        // snprintf uses the C locale, which a locale without a name (like the comma one below)
        // does not change, so this stays a point-decimal reference.
        std::snprintf(text, sizeof text, "%.6g", value);
        return std::string(text);
    };
    const auto joined = [&](std::vector<double> values) {
        // The largest magnitude starts at 1e-12, and a value counts as 0 when below largest times
        // 1e-12: in {1, 1e-13} the second becomes 0, while in {1e-13, 1e-13} the bar is 1e-24 and
        // both stay.
        double largest = 1e-12;
        for (double value : values)
            largest = std::max(largest, std::fabs(value));
        std::string text;
        for (std::size_t i = 0; i < values.size(); ++i)
            text += (i > 0 ? "," : "") + sixDigits(std::fabs(values[i]) < largest * 1e-12 ? 0.0 : values[i]);
        return text;
    };
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    std::mt19937 random(4321);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-320, 300);
    // Counts cycle through i % 6, so each length is used 500 times.
    const std::size_t counts[] = {1, 3, 9, 16, 17, 40};
    for (int i = 0; i < 3000; ++i) {
        DOMElement *holder = createElement(doc.get(), "holder");
        root->appendChild(holder);
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        appendReal(doc.get(), holder, u"real", value);
        EXPECT_EQ(getChildText(holder, "real"), sixDigits(value)) << value;

        std::vector<double> values(counts[i % 6]);
        for (double &entry : values)
            entry = mantissa(random) * std::pow(10.0, exponent(random) / 20);
        appendReals(doc.get(), holder, u"reals", values.data(), values.size());
        EXPECT_EQ(getChildText(holder, "reals"), joined(values));
    }
    // Whole numbers, around the six digits and the limits of an int.
    std::vector<double> wholes = {0.0,       -0.0,      1,        -1,           999999,        -999999,
                                  1e6,       -1e6,      999999.5, -999999.5,    999998.9999999, 0.5,
                                  -0.5,      123456,    2147483647.0, -2147483648.0, 4294967296.0, 1e300};
    std::uniform_int_distribution<int> whole(-2000000, 2000000);
    for (int i = 0; i < 2000; ++i)
        wholes.push_back(whole(random));
    for (const double value : wholes) {
        DOMElement *holder = createElement(doc.get(), "holder");
        root->appendChild(holder);
        appendReal(doc.get(), holder, u"real", value);
        EXPECT_EQ(getChildText(holder, "real"), sixDigits(value)) << value;
        const double values[] = {value, 1, -0.0};
        appendReals(doc.get(), holder, u"reals", values, 3);
        EXPECT_EQ(getChildText(holder, "reals"), joined({value, 1, -0.0})) << value;
    }
    std::locale::global(previous);
}

TEST_F(XmlDom, OnePassLookupFindsWhatSeparateLookupsFind)
{
    const XMLCh *const names[] = {u"name", u"mass", u"inertia", u"frames"};
    const struct {
        const char *name;
        std::vector<const char *> children;
    } cases[] = {
        {"in table order", {"name", "mass", "inertia", "frames"}},
        {"reversed", {"frames", "inertia", "mass", "name"}},
        {"repeated, first wins", {"mass", "name", "mass", "frames", "name", "inertia", "inertia"}},
        {"unknown and missing ones", {"status", "mass", "other", "massUnits", "frames"}},
        {"none", {}},
    };
    for (const auto &c : cases) {
        DOMElement *parent = createElement(doc.get(), "parent");
        root->appendChild(parent);
        for (std::size_t i = 0; i < c.children.size(); ++i) {
            parent->appendChild(createTextElement(doc.get(), c.children[i], std::to_string(i)));
            // Blank text nodes between the elements check that the one pass skips non-element
            // children as the separate lookups do.
            parent->appendChild(doc->createTextNode(u"\n  ")); // blanks between elements, as a parsed file has
        }
        // The four names are resolved in one pass over the children; each slot must hold what a
        // separate first-match lookup for its name finds, null when absent.
        const ChildElements fields(parent, names, 4);
        for (std::size_t field = 0; field < 4; ++field)
            EXPECT_EQ(fields[field], findFirstElement(parent, names[field])) << c.name << " field " << field;
    }
    // A null parent gives null in each slot instead of failing.
    EXPECT_EQ(ChildElements(nullptr, names, 4)[0], nullptr);
}
