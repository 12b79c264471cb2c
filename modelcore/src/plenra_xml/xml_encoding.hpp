#pragma once

// Shared by every Plenra XML reader and writer inside modelcore: the library
// set-up around one operation, the value encoding of elements, child lookups,
// the material element, and safe file parsing and writing.

#include <memory>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/sax/ErrorHandler.hpp>

#include "modelcore/export.hpp"
#include "modelcore/tavit_types.hpp"
#include "modelcore/xml_numbers.hpp"

namespace modelcore {
namespace util {

/// Keeps the XML library initialised for one read or write; initialises ICU
/// once per process. Operations may overlap on any threads: the library is
/// set up by the first one in flight and shut down by the last one. No DOM
/// object of the operation may outlive it, and neither may the library's
/// exceptions: their destructors need the library, so catch them inside its
/// scope (runWithXmlLibrary does).
class MODELCORE_API init_xml {
public:
    init_xml();
    virtual ~init_xml();
    init_xml(const init_xml &) = delete;
    init_xml &operator=(const init_xml &) = delete;
};

/// Runs the operation (returning bool) while the XML library is initialised;
/// false when anything is thrown. Never throws.
template <typename Operation>
bool runWithXmlLibrary(Operation &&operation) noexcept
{
    try {
        init_xml library;
        try {
            return operation();
        } catch (...) {
            return false;
        }
    } catch (...) {
        return false;
    }
}

/// Error handler of a SAX-style parser: throws the parser's message as a std::string.
class MODELCORE_API XMLErrorHandler : public xercesc::ErrorHandler {
public:
    void warning(const xercesc::SAXParseException &) override;
    void error(const xercesc::SAXParseException &exception) override;
    void fatalError(const xercesc::SAXParseException &exception) override;
    void resetErrors() override;
};

// ---- Writing ---------------------------------------------------------------

/// The text between one pair of double quotes; nothing inside is escaped.
MODELCORE_API std::string quoteString(std::string const &text);

/// A new, unattached element named tag holding one text node; passes on the
/// XML library's exceptions (an invalid tag, for instance).
MODELCORE_API xercesc::DOMElement *createTextElement(xercesc::DOMDocument *doc, std::string const &tag,
                                       std::string const &text);

/// A new, unattached element without children.
MODELCORE_API xercesc::DOMElement *createElement(xercesc::DOMDocument *doc, std::string const &tag);
MODELCORE_API xercesc::DOMElement *createElement(xercesc::DOMDocument *doc, const char *tag);

/// A new, unattached element holding one empty text node, so that it is
/// serialised as a start and an end tag.
MODELCORE_API xercesc::DOMElement *createEmptyListElement(xercesc::DOMDocument *doc, std::string const &tag);

// Create and append take the tag as the library's characters (u"name"): a
// writer of millions of elements then spends nothing on their names.
MODELCORE_API xercesc::DOMElement *createElement(xercesc::DOMDocument *doc, const XMLCh *tag);
MODELCORE_API xercesc::DOMElement *createEmptyListElement(xercesc::DOMDocument *doc, const XMLCh *tag);
/// Appends a child element holding the text in double quotes.
MODELCORE_API void appendQuoted(xercesc::DOMDocument *doc, xercesc::DOMElement *parent, const XMLCh *tag,
                                std::string const &text);
/// Appends a child element holding one real number.
MODELCORE_API void appendReal(xercesc::DOMDocument *doc, xercesc::DOMElement *parent, const XMLCh *tag,
                              double value);
/// Appends a child element holding count real numbers joined by ",", small ones zeroed.
MODELCORE_API void appendReals(xercesc::DOMDocument *doc, xercesc::DOMElement *parent, const XMLCh *tag,
                               const double *values, std::size_t count);
/// Appends a child element holding one whole number.
MODELCORE_API void appendWhole(xercesc::DOMDocument *doc, xercesc::DOMElement *parent, const XMLCh *tag,
                               int value);

/// Sets the element's attribute from local code-page texts.
MODELCORE_API void setAttributeText(xercesc::DOMElement *element, std::string const &name,
                                    std::string const &value);

/// The unattached "MaterialProp" element of the record; null for a null record.
MODELCORE_API xercesc::DOMElement *writeMaterialProp(xercesc::DOMDocument *doc, tavit_vis_mat_prop const *material);

/// Pretty-prints the node onto the target; never throws, false with error set on failure.
MODELCORE_API bool serializeDocument(xercesc::DOMNode *node, xercesc::XMLFormatTarget *target, std::string &error);

/// Releases a DOM document when its owner goes out of scope.
struct MODELCORE_API DocumentRelease {
    void operator()(xercesc::DOMDocument *doc) const;
};
using DocumentPtr = std::unique_ptr<xercesc::DOMDocument, DocumentRelease>;

/// A new document with the root element "PlenraXMLFile", no namespace and no document type.
MODELCORE_API DocumentPtr createPlenraDocument();

/// Writes the document to the file path names, following symbolic links.
/// A regular file (or none) is replaced by a new file written beside it and
/// renamed over it only once everything was written, so a failed write
/// leaves it untouched; the new file takes the old one's permissions (and
/// owner, where allowed). A file the caller may not write is refused. What
/// renaming would change (a pipe, a device, a file of several names) and a
/// file in a folder that takes no new file are written in place. Never throws.
MODELCORE_API bool writeDocumentFile(xercesc::DOMDocument *doc, std::string const &path, std::string &error);

// ---- Reading ---------------------------------------------------------------

// The lookups also take the tag as the library's characters (u"name"), so
// that readers compare names without transcoding them: reading walks
// millions of elements, and a lookup allocates nothing.

/// The first direct child element named tag, in document order; null when none.
MODELCORE_API xercesc::DOMElement *findFirstElement(xercesc::DOMElement *parent, std::string const &tag);
MODELCORE_API xercesc::DOMElement *findFirstElement(xercesc::DOMElement *parent, const char *tag);
MODELCORE_API xercesc::DOMElement *findFirstElement(xercesc::DOMElement *parent, const XMLCh *tag);

/// Appends the direct child elements named tag in document order (only the
/// first when firstOnly); the vector is not cleared.
MODELCORE_API void collectElements(std::vector<xercesc::DOMElement *> &found, xercesc::DOMElement *parent,
                     std::string const &tag, bool firstOnly);
MODELCORE_API void collectElements(std::vector<xercesc::DOMElement *> &found, xercesc::DOMElement *parent,
                     std::string const &tag);
MODELCORE_API void collectElements(std::vector<xercesc::DOMElement *> &found, xercesc::DOMElement *parent,
                     const char *tag, bool firstOnly = false);
MODELCORE_API void collectElements(std::vector<xercesc::DOMElement *> &found, xercesc::DOMElement *parent,
                     const XMLCh *tag, bool firstOnly = false);

/// The element's text with one enclosing pair of double quotes removed;
/// empty when the element (null allowed) or its text is missing.
MODELCORE_API std::string elementText(xercesc::DOMElement *element);
/// The element's text (as elementText gives it) parsed as from_string does;
/// false for a missing element. Allocates nothing for a number's text.
MODELCORE_API bool readElementReal(xercesc::DOMElement *element, double &value);
MODELCORE_API bool readElementReals(xercesc::DOMElement *element, double *values, std::size_t count);

/// A file read as compactly as a reader needs it: every element with its
/// name, its attributes, the value of its first child node (as the DOM of the
/// same file gives it) and its child elements. Reading a model from it takes
/// a fraction of the time and memory of a DOM, while what is read is the same.
class MODELCORE_API ReadTree {
public:
    struct Attribute {
        const XMLCh *name;
        /// In the local code page, as getAttributeText gives it.
        const char *value;
        std::size_t size;
    };
    struct Element {
        /// Shared by every element of the same name.
        const XMLCh *name = nullptr;
        const Element *firstChild = nullptr;
        const Element *nextSibling = nullptr;
        /// The value of the first child node (text, section, comment or
        /// processing instruction) in the local code page, quotes kept; null
        /// when the first child is an element or there is none.
        const char *value = nullptr;
        std::size_t valueSize = 0;
        const Attribute *attributes = nullptr;
        std::size_t attributeCount = 0;
    };

    ReadTree();
    ~ReadTree();
    ReadTree(const ReadTree &) = delete;
    ReadTree &operator=(const ReadTree &) = delete;

    /// Parses one local file exactly as LocalFileParser does (the same
    /// settings, limits and failures); the root element, owned by this tree,
    /// or null with error set. Never throws.
    const Element *parse(std::string const &path, std::string &error);

private:
    class Builder;
    friend class Builder;
    /// Room for count objects of type T in the tree's own blocks.
    template <typename T>
    T *allocate(std::size_t count);
    char *allocateBytes(std::size_t size, std::size_t alignment);

    std::vector<std::unique_ptr<char[]>> blocks;
    char *nextFree = nullptr;
    std::size_t freeSize = 0;
    const Element *root = nullptr;
};

// The lookups below are written once for both kinds of element, a DOM's and
// a ReadTree's, through these few steps.

/// The first element among node and its following siblings.
inline xercesc::DOMElement *elementFrom(xercesc::DOMNode *node)
{
    while (node != nullptr && node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
        node = node->getNextSibling();
    return static_cast<xercesc::DOMElement *>(node);
}
inline xercesc::DOMElement *firstChildElement(xercesc::DOMElement *parent)
{
    return elementFrom(parent->getFirstChild());
}
inline xercesc::DOMElement *nextSiblingElement(xercesc::DOMElement *element)
{
    return elementFrom(element->getNextSibling());
}
inline const XMLCh *elementName(xercesc::DOMElement *element) { return element->getTagName(); }
inline const ReadTree::Element *firstChildElement(const ReadTree::Element *parent) { return parent->firstChild; }
inline const ReadTree::Element *nextSiblingElement(const ReadTree::Element *element) { return element->nextSibling; }
inline const XMLCh *elementName(const ReadTree::Element *element) { return element->name; }

inline bool sameName(const XMLCh *name, const XMLCh *other)
{
    while (*name == *other) {
        if (*name == 0)
            return true;
        ++name;
        ++other;
    }
    return false;
}

/// The first direct child element of each name of a table, found in one
/// pass over the children, as a reader of many fields of one element needs.
template <typename ElementPtr>
class ChildElementsOf {
public:
    /// The most names a table may have; later ones are never found.
    static constexpr std::size_t kMaxFields = 16;

    ChildElementsOf(ElementPtr parent, const XMLCh *const *names, std::size_t count)
    {
        count = count < kMaxFields ? count : kMaxFields;
        if (parent == nullptr || count == 0)
            return;
        // Children mostly come in the table's order, so the name after the
        // last one matched is tried first.
        std::size_t next = 0;
        for (ElementPtr child = firstChildElement(parent); child != nullptr; child = nextSiblingElement(child)) {
            const XMLCh *tag = elementName(child);
            std::size_t field = next;
            for (std::size_t tried = 0; tried < count; ++tried) {
                if (sameName(tag, names[field])) {
                    if (found[field] == nullptr)
                        found[field] = child;
                    next = field + 1 == count ? 0 : field + 1;
                    break;
                }
                field = field + 1 == count ? 0 : field + 1;
            }
        }
    }
    /// The first child named by the table's entry; null when there is none.
    ElementPtr operator[](std::size_t field) const { return field < kMaxFields ? found[field] : nullptr; }

private:
    ElementPtr found[kMaxFields] = {};
};
using ChildElements = ChildElementsOf<xercesc::DOMElement *>;

/// The first direct child element of the tree's element named tag; null when none.
MODELCORE_API const ReadTree::Element *findFirstElement(const ReadTree::Element *parent, const XMLCh *tag);
/// Appends the direct child elements named tag in document order.
MODELCORE_API void collectElements(std::vector<const ReadTree::Element *> &found, const ReadTree::Element *parent,
                                   const XMLCh *tag, bool firstOnly = false);
/// As for a DOM element: the value with one pair of quotes removed, numbers parsed from it.
MODELCORE_API std::string elementText(const ReadTree::Element *element);
MODELCORE_API bool readElementReal(const ReadTree::Element *element, double &value);
MODELCORE_API bool readElementReals(const ReadTree::Element *element, double *values, std::size_t count);
MODELCORE_API std::string getAttributeText(const ReadTree::Element *element, const XMLCh *name);
MODELCORE_API std::unique_ptr<tavit_vis_mat_prop> readMaterialElement(const ReadTree::Element *element);

/// The text of the child named tag with one enclosing pair of double quotes
/// removed; empty when the child or its text is missing.
MODELCORE_API std::string getChildText(xercesc::DOMElement *parent, std::string const &tag);
MODELCORE_API std::string getChildText(xercesc::DOMElement *parent, const char *tag);

/// A message of the XML library in the local code page, or fallback when it is empty.
MODELCORE_API std::string messageText(const XMLCh *message, const char *fallback);

/// The element's attribute in the local code page; empty when absent.
MODELCORE_API std::string getAttributeText(xercesc::DOMElement *element, std::string const &name);
MODELCORE_API std::string getAttributeText(xercesc::DOMElement *element, const char *name);
MODELCORE_API std::string getAttributeText(xercesc::DOMElement *element, const XMLCh *name);

/// The parent's "MaterialProp" child as a new record; null when there is
/// none. Fields that are missing or do not parse stay 0. Throws the text
/// "Error reading material property." when reading fails.
MODELCORE_API std::unique_ptr<tavit_vis_mat_prop> readMaterialProp(xercesc::DOMElement *parent);
/// The same from the "MaterialProp" element itself; null for a null element.
MODELCORE_API std::unique_ptr<tavit_vis_mat_prop> readMaterialElement(xercesc::DOMElement *element);

/// Elements nested deeper than this are refused while the file is parsed:
/// room for the deepest nesting of subsystems that is read (two levels each)
/// and the few levels around and inside them.
constexpr int kMaxElementDepth = 1100;

/// The longest stretch of a file, in bytes, between two "<": no single text,
/// attribute value or tag of a file that is read may be longer. Values of the
/// format are names and numbers; a hostile file is refused after reading this
/// much of the stretch instead of after holding all of it several times over.
constexpr std::size_t kMaxValueBytes = 1 << 20;

/// Parses one local file into a DOM document without ever loading anything
/// else: no document type, no external entity, no URL, no namespace
/// processing. A file that is not well-formed, nests elements deeper than
/// kMaxElementDepth or holds a stretch longer than kMaxValueBytes fails
/// instead of giving a partial tree.
class MODELCORE_API LocalFileParser {
public:
    LocalFileParser();
    ~LocalFileParser();
    LocalFileParser(const LocalFileParser &) = delete;
    LocalFileParser &operator=(const LocalFileParser &) = delete;

    /// The document (owned by this parser) with a root element, or null with
    /// error set. Never throws.
    xercesc::DOMDocument *parse(std::string const &path, std::string &error);

private:
    class FatalErrorRecorder;
    class DepthLimit;
    std::unique_ptr<FatalErrorRecorder> recorder;
    std::unique_ptr<DepthLimit> depthLimit;
    xercesc::DOMLSParser *parser = nullptr;
};

} // namespace util
} // namespace modelcore
