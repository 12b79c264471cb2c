#include "importxml/import_xml_writer.hpp"

#include <array>
#include <cmath>
#include <locale>
#include <string_view>

#include <boost/lexical_cast.hpp>

#include "modelcore/text_util.hpp"

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>";

/// Values nearer to zero than this are written as 0 where the small-value rule applies.
constexpr double kSmallestWrittenMagnitude = 1e-16;

struct Replacement {
    unsigned char byte;
    std::string_view text;
};

/// What Escape writes in place of a byte; every other byte is kept.
constexpr Replacement kReplacements[] = {
    {'"', "&quot;"},
    {'&', "&amp;"},
    {'\'', "&apos;"},
    {'<', "&lt;"},
    {'>', "&gt;"},
    {'\t', "&#9;"},
    {'\n', "&#10;"},
    {'\r', "&#13;"},
};

/// U+FFFD in UTF-8, written for the control characters XML 1.0 forbids.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

/// Replacement text by byte value, for the bytes below 0x40 (all that are replaced).
constexpr std::array<std::string_view, 0x40> BuildReplacementTable()
{
    std::array<std::string_view, 0x40> table{};
    for (unsigned char byte = 0; byte < 0x20; ++byte)
        table[byte] = kReplacementCharacter;
    for (const Replacement &replacement : kReplacements)
        table[replacement.byte] = replacement.text;
    return table;
}

constexpr std::array<std::string_view, 0x40> kReplacementTable = BuildReplacementTable();

std::string_view ReplacementOf(unsigned char byte)
{
    return byte < kReplacementTable.size() ? kReplacementTable[byte] : std::string_view();
}

/// True when text holds no byte above 0x7F.
bool IsAscii(std::string_view text)
{
    for (const char byte : text)
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    return true;
}

/// Bytes that replacing the special bytes of text adds to it.
std::size_t EscapeGrowth(std::string_view text)
{
    std::size_t growth = 0;
    for (const char byte : text) {
        const std::string_view replacement = ReplacementOf(static_cast<unsigned char>(byte));
        if (!replacement.empty())
            growth += replacement.size() - 1;
    }
    return growth;
}

/// text with its special bytes replaced, built in one allocation.
std::string EscapedCopy(std::string_view text, std::size_t growth)
{
    std::string escaped;
    escaped.reserve(text.size() + growth);
    for (const char byte : text) {
        const std::string_view replacement = ReplacementOf(static_cast<unsigned char>(byte));
        if (replacement.empty())
            escaped += byte;
        else
            escaped += replacement;
    }
    return escaped;
}

double WithoutTinyMagnitude(double value)
{
    return std::fabs(value) < kSmallestWrittenMagnitude ? 0.0 : value;
}

} // namespace

ImportXmlWriter::ImportXmlWriter(const std::string &path)
    : ImportXmlWriter(std::make_unique<std::ofstream>(path, std::ios::out | std::ios::binary | std::ios::trunc),
                      path)
{
}

ImportXmlWriter::ImportXmlWriter(std::unique_ptr<std::ostream> opened, const std::string &path)
    : stream(std::move(opened)), fileName(path)
{
    isOpen = stream && stream->good();
    if (!stream)
        stream = std::make_unique<std::ofstream>();
    stream->imbue(std::locale::classic());
    stream->precision(18);
    *stream << kDeclaration;
    EndLine();
}

ImportXmlWriter::~ImportXmlWriter() = default;

bool ImportXmlWriter::IsOpen() const { return isOpen; }

bool ImportXmlWriter::Good() const { return isOpen && !stream->fail(); }

void ImportXmlWriter::OpenStartTag(const std::string &name)
{
    stream->put('<');
    WriteText(name);
}

void ImportXmlWriter::WriteAttribute(const std::string &name, const std::string &value)
{
    stream->put(' ');
    WriteText(name);
    stream->write("=\"", 2);
    WriteText(Escape(value));
    stream->put('"');
}

void ImportXmlWriter::WriteAttribute(const std::string &name, const char *value)
{
    WriteAttribute(name, value != nullptr ? std::string(value) : std::string());
}

void ImportXmlWriter::WriteAttribute(const std::string &name, double value)
{
    stream->put(' ');
    WriteText(name);
    stream->write("=\"", 2);
    WriteNumber(WithoutTinyMagnitude(value));
    stream->put('"');
}

void ImportXmlWriter::WriteAttribute(const std::string &name, bool value)
{
    stream->put(' ');
    WriteText(name);
    *stream << (value ? "=\"true\"" : "=\"false\"");
}

void ImportXmlWriter::WriteAttribute(const std::string &name, std::int32_t value)
{
    stream->put(' ');
    WriteText(name);
    stream->write("=\"", 2);
    *stream << value;
    stream->put('"');
}

void ImportXmlWriter::CloseStartTag()
{
    stream->put('>');
    EndLine();
}

void ImportXmlWriter::CloseEmptyTag()
{
    stream->write("/>", 2);
    EndLine();
}

void ImportXmlWriter::WriteStartTag(const std::string &name)
{
    WriteStartTagText(name);
    EndLine();
}

void ImportXmlWriter::WriteEndTag(const std::string &name)
{
    WriteEndTagText(name);
    EndLine();
}

void ImportXmlWriter::WriteTextElement(const std::string &name, const std::string &text)
{
    WriteStartTagText(name);
    WriteText(Escape(text));
    WriteEndTag(name);
}

void ImportXmlWriter::WriteDoubleElement(const std::string &name, double value)
{
    WriteStartTagText(name);
    WriteNumber(value);
    WriteEndTag(name);
}

void ImportXmlWriter::WriteTripleElement(const std::string &name, double x, double y, double z)
{
    WriteStartTagText(name);
    WriteNumber(WithoutTinyMagnitude(x));
    stream->put(' ');
    WriteNumber(WithoutTinyMagnitude(y));
    stream->put(' ');
    WriteNumber(WithoutTinyMagnitude(z));
    WriteEndTag(name);
}

void ImportXmlWriter::WriteVectorElement(const std::string &name, const std::vector<double> &values)
{
    WriteStartTagText(name);
    for (std::size_t index = 0; index < values.size(); ++index) {
        if (index > 0)
            stream->put(' ');
        WriteNumber(WithoutTinyMagnitude(values[index]));
    }
    WriteEndTag(name);
}

std::string ImportXmlWriter::Escape(const std::string &text)
{
    // The conversion reads up to the first NUL; so does the shortcut. Every
    // ANSI code page is ASCII below 0x80, so such text is its own UTF-8 and
    // is escaped in one allocation without converting it.
    const std::string_view visible(text.c_str());
    if (IsAscii(visible))
        return EscapedCopy(visible, EscapeGrowth(visible));
    std::string utf8 = modelcore::util::to_utf8_String(text);
    const std::size_t growth = EscapeGrowth(utf8);
    return growth == 0 ? utf8 : EscapedCopy(utf8, growth);
}

void ImportXmlWriter::WriteText(const std::string &text)
{
    stream->write(text.data(), static_cast<std::streamsize>(text.size()));
}

void ImportXmlWriter::WriteNumber(double value)
{
    // lexical_cast gives 17 significant digits and "nan", "-nan", "inf",
    // "-inf", whatever the stream's locale.
    WriteText(boost::lexical_cast<std::string>(value));
}

void ImportXmlWriter::WriteStartTagText(const std::string &name)
{
    stream->put('<');
    WriteText(name);
    stream->put('>');
}

void ImportXmlWriter::WriteEndTagText(const std::string &name)
{
    stream->write("</", 2);
    WriteText(name);
    stream->put('>');
}

void ImportXmlWriter::EndLine()
{
    stream->put('\n');
    stream->flush();
}
