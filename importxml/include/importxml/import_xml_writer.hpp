#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "importxml/export.hpp"

/// Streams one import XML file, tag by tag, as UTF-8 with line-feed line ends.
/// Every line end is flushed, so an export that stops early leaves on disk
/// what it wrote. The writer does not check nesting: element writers pair
/// their start and end tags. Texts passed in are in the thread's code page.
class IMPORTXML_API ImportXmlWriter {
public:
    /// Opens (truncates) the file and writes the declaration line.
    explicit ImportXmlWriter(const std::string &path);
    /// Writes to a stream the caller opened on the path (binary, truncated),
    /// for callers whose paths need their own opening; a failed stream counts
    /// as a file that could not be opened.
    ImportXmlWriter(std::unique_ptr<std::ostream> opened, const std::string &path);
    /// Closes the file; never throws.
    ~ImportXmlWriter();
    ImportXmlWriter(const ImportXmlWriter &) = delete;
    ImportXmlWriter &operator=(const ImportXmlWriter &) = delete;

    /// True when the file could be opened.
    bool IsOpen() const;
    /// True while the file is open and every write so far reached it.
    bool Good() const;

    /// "<" and the name, leaving the tag open for attributes.
    void OpenStartTag(const std::string &name);
    /// An attribute with an escaped text value.
    void WriteAttribute(const std::string &name, const std::string &value);
    /// An attribute with an escaped text value; a null text is written as empty.
    void WriteAttribute(const std::string &name, const char *value);
    /// An attribute with a number; magnitudes below 1e-16 are written as 0.
    void WriteAttribute(const std::string &name, double value);
    /// An attribute with "true" or "false"; pass a bool, not a VARIANT_BOOL.
    void WriteAttribute(const std::string &name, bool value);
    /// An attribute with a 32-bit integer in decimal.
    void WriteAttribute(const std::string &name, std::int32_t value);
    /// ">" and a line end: content follows.
    void CloseStartTag();
    /// "/>" and a line end: the element has no content.
    void CloseEmptyTag();
    /// A start tag without attributes on a line of its own.
    void WriteStartTag(const std::string &name);
    /// An end tag on a line of its own.
    void WriteEndTag(const std::string &name);

    /// An element with escaped text content on one line.
    void WriteTextElement(const std::string &name, const std::string &text);
    /// An element with one number on one line, written as it is (no small-value rule).
    void WriteDoubleElement(const std::string &name, double value);
    /// An element with three numbers on one line; magnitudes below 1e-16 are written as 0.
    void WriteTripleElement(const std::string &name, double x, double y, double z);
    /// An element with the numbers on one line; magnitudes below 1e-16 are written as 0.
    void WriteVectorElement(const std::string &name, const std::vector<double> &values);

    /// Writes what content writes inside the element whose start tag is
    /// already written, then its end tag. When content throws, the end tag is
    /// written all the same and the same exception travels on, so every open
    /// element is closed on the way out.
    template <class Content>
    void WriteContent(const std::string &name, Content &&content)
    {
        try {
            content();
        } catch (...) {
            WriteEndTag(name);
            throw;
        }
        WriteEndTag(name);
    }

    /// The text as UTF-8 with the XML special characters replaced by entities;
    /// tab, line feed and carriage return become character references so that
    /// a reader keeps them, and the other control characters, which XML
    /// forbids, become U+FFFD.
    static std::string Escape(const std::string &text);

private:
    void WriteText(const std::string &text);
    void WriteNumber(double value);
    void WriteStartTagText(const std::string &name);
    void WriteEndTagText(const std::string &name);
    void EndLine();

    std::unique_ptr<std::ostream> stream;
    std::string fileName;
    bool isOpen = false;
};
