#include "plenra_xml/xml_encoding.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/uclean.h>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/BinFileInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "modelcore/read_helper.hpp"
#include "plenra_xml/number_text.hpp"

using namespace xercesc;

namespace modelcore {

ReadHelper::~ReadHelper() = default;

namespace util {

namespace {

/// The library's set-up is per process and not safe to overlap, while its
/// operations are per operation: the operations in flight are counted under
/// one mutex, so that the library is set up when the first one starts and
/// shut down when the last one ends, whichever threads they run on.
struct LibraryUse {
    std::mutex mutex;
    int operationsInFlight = 0;
    bool unicodeInitialised = false;
};

LibraryUse &libraryUse()
{
    // Never destroyed, so an operation ending during the process's exit still finds it.
    static LibraryUse *const use = new LibraryUse();
    return *use;
}

/// A text transcoded into the XML library's characters, released on scope exit.
class XmlText {
public:
    explicit XmlText(std::string const &text) : chars(XMLString::transcode(text.c_str())) {}
    ~XmlText() { XMLString::release(&chars); }
    XmlText(const XmlText &) = delete;
    XmlText &operator=(const XmlText &) = delete;
    const XMLCh *get() const { return chars; }

private:
    XMLCh *chars;
};

/// True when every byte is ASCII other than 0: such a text reads the same in
/// every local code page, so it is widened or narrowed without a transcoder.
bool isPlainAscii(const char *text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0 || c >= 0x80)
            return false;
    }
    return true;
}

/// A local code-page text, optionally in double quotes, as the XML library's
/// characters: widened into a buffer of its own when it is plain ASCII (names
/// and numbers always are), else transcoded as a whole as it always was.
class WideText {
public:
    WideText(const char *text, std::size_t length, bool quoted = false)
    {
        if (!isPlainAscii(text, length)) {
            transcoded.reset(new XmlText(quoted ? quoteString(std::string(text, length)) : std::string(text, length)));
            chars = transcoded->get();
            return;
        }
        const std::size_t size = length + (quoted ? 2 : 0);
        XMLCh *out = inlineChars;
        if (size >= kInlineSize) {
            heapChars.resize(size + 1);
            out = &heapChars[0];
        }
        chars = out;
        if (quoted)
            *out++ = u'"';
        for (std::size_t i = 0; i < length; ++i)
            *out++ = static_cast<XMLCh>(text[i]);
        if (quoted)
            *out++ = u'"';
        *out = 0;
    }
    explicit WideText(const char *text) : WideText(text, std::strlen(text)) {}
    explicit WideText(std::string const &text, bool quoted = false) : WideText(text.data(), text.size(), quoted) {}
    WideText(const WideText &) = delete;
    WideText &operator=(const WideText &) = delete;

    const XMLCh *get() const { return chars; }

private:
    static constexpr std::size_t kInlineSize = 128;
    XMLCh inlineChars[kInlineSize];
    std::u16string heapChars;
    std::unique_ptr<XmlText> transcoded;
    const XMLCh *chars = nullptr;
};

/// The library's text in the local code page, replacing out: narrowed
/// directly when it is ASCII, else transcoded; empty for no text.
void narrowInto(const XMLCh *chars, std::string &out)
{
    out.clear();
    if (chars == nullptr)
        return;
    for (const XMLCh *at = chars; *at != 0; ++at) {
        if (*at >= 0x80) {
            char *local = XMLString::transcode(chars);
            out = local != nullptr ? local : "";
            XMLString::release(&local);
            return;
        }
        out += static_cast<char>(*at);
    }
}

/// The library's text in the local code page; empty for no text.
std::string toLocal(const XMLCh *chars)
{
    std::string text;
    narrowInto(chars, text);
    return text;
}

/// Drops one enclosing pair of double quotes.
void unquote(std::string &text)
{
    if (text.size() > 1 && text.front() == '"' && text.back() == '"') {
        text.pop_back();
        text.erase(0, 1);
    }
}

/// The element's value text as getChildText gives it, in a buffer reused by
/// the numbers of one thread, so that reading a number allocates nothing.
const std::string &valueText(DOMElement *element)
{
    thread_local std::string text;
    text.clear();
    if (element == nullptr)
        return text;
    const DOMNode *first = element->getFirstChild();
    if (first == nullptr)
        return text;
    narrowInto(first->getNodeValue(), text);
    unquote(text);
    return text;
}

/// Writes the serialiser's bytes to an open file, remembering any failure.
/// The serialiser hands over a few bytes at a time (a tag, a blank, a
/// value), so they are gathered in a fixed buffer with one copy each and
/// written in large blocks.
class DescriptorTarget : public XMLFormatTarget {
public:
    explicit DescriptorTarget(int descriptor) : fd(descriptor), buffer(new char[kBufferSize]) {}

    void writeChars(const XMLByte *const bytes, const XMLSize_t count, XMLFormatter *const) override
    {
        if (count > kBufferSize - used) {
            flush();
            if (count >= kBufferSize) {
                writeAll(reinterpret_cast<const char *>(bytes), count);
                return;
            }
        }
        std::memcpy(buffer.get() + used, bytes, count);
        used += count;
    }

    void flush() override
    {
        writeAll(buffer.get(), used);
        used = 0;
    }

    bool ok() const { return !failed; }

private:
    static constexpr std::size_t kBufferSize = 1 << 18;

    void writeAll(const char *bytes, std::size_t count)
    {
        std::size_t written = 0;
        while (!failed && written < count) {
            const ssize_t n = ::write(fd, bytes + written, count - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                failed = true;
            else
                written += static_cast<std::size_t>(n);
        }
    }

    int fd;
    std::unique_ptr<char[]> buffer;
    std::size_t used = 0;
    bool failed = false;
};

/// The bytes of a file, ended early (as if the file ended there) once a
/// stretch between two "<" grows past kMaxValueBytes. In ASCII-based and
/// Unicode encodings a "<" always puts its ASCII byte into the file, so the
/// count never runs short; other characters may only cut a stretch early.
class BoundedStream : public BinInputStream {
public:
    BoundedStream(BinInputStream *file, bool &exceeded) : file(file), exceeded(exceeded) {}

    XMLFilePos curPos() const override { return file->curPos(); }
    const XMLCh *getContentType() const override { return file->getContentType(); }

    XMLSize_t readBytes(XMLByte *const toFill, const XMLSize_t maxToRead) override
    {
        if (exceeded)
            return 0;
        const XMLSize_t count = file->readBytes(toFill, maxToRead);
        if (!counted(toFill, count)) {
            exceeded = true;
            return 0;
        }
        return count;
    }

private:
    /// Counts the bytes in; false once a stretch is too long. A stretch
    /// wholly inside a block no longer than the bound cannot be too long,
    /// so only the block's ends are looked at.
    bool counted(const XMLByte *bytes, std::size_t count)
    {
        const XMLByte *const end = bytes + count;
        if (count > kMaxValueBytes) {
            for (const XMLByte *at = bytes; at != end; ++at) {
                stretch = *at == '<' ? 0 : stretch + 1;
                if (stretch > kMaxValueBytes)
                    return false;
            }
            return true;
        }
        const void *first = std::memchr(bytes, '<', count);
        if (first == nullptr) {
            stretch += count;
            return stretch <= kMaxValueBytes;
        }
        stretch += static_cast<std::size_t>(static_cast<const XMLByte *>(first) - bytes);
        if (stretch > kMaxValueBytes)
            return false;
        const XMLByte *last = static_cast<const XMLByte *>(memrchr(bytes, '<', count));
        stretch = static_cast<std::size_t>(end - (last + 1));
        return true;
    }

    std::unique_ptr<BinInputStream> file;
    bool &exceeded;
    std::size_t stretch = 0;
};

/// One local file, read through a BoundedStream; the name is never taken for a URL.
class BoundedFileSource : public InputSource {
public:
    BoundedFileSource(const XMLCh *path, bool &exceeded) : InputSource(path), exceeded(exceeded) {}

    BinInputStream *makeStream() const override
    {
        std::unique_ptr<BinFileInputStream> file(new BinFileInputStream(getSystemId()));
        if (!file->getIsOpen())
            return nullptr;
        return new BoundedStream(file.release(), exceeded);
    }

private:
    bool &exceeded;
};

/// The file that path names once every symbolic link on the way is followed
/// (the file need not exist); false with error set for a loop of links.
bool followLinks(std::string const &path, std::string &target, std::string &error)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096), '\0');
        const ssize_t length = ::readlink(target.c_str(), &link[0], link.size());
        if (length < 0)
            return true;
        link.resize(static_cast<std::size_t>(length));
        const std::size_t slash = target.rfind('/');
        if (link.empty() || link.front() == '/' || slash == std::string::npos)
            target = link;
        else
            target = target.substr(0, slash + 1) + link;
    }
    error = "Too many symbolic links in " + path;
    return false;
}

/// Serialises the document onto an open file and closes it; false with
/// error set when anything failed.
bool serializeToDescriptor(DOMDocument *doc, int fd, std::string const &name, std::string &error)
{
    DescriptorTarget output(fd);
    bool ok = serializeDocument(doc, &output, error);
    output.flush();
    if (!output.ok()) {
        error = "Cannot write " + name;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = "Cannot close " + name;
        ok = false;
    }
    return ok;
}

/// Writes the document straight into an existing target, as the XML
/// library's own file target would: what cannot be replaced by renaming
/// (a pipe, a device, a file of several names) stays what it is.
bool writeInPlace(DOMDocument *doc, std::string const &target, std::string &error)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        error = "Cannot write " + target + ": " + std::strerror(errno);
        return false;
    }
    return serializeToDescriptor(doc, fd, target, error);
}

/// Creates a new file beside target; -1 when none can be made.
int createSiblingFile(std::string const &target, std::string &name)
{
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(random()));
        name = target + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

// ---- init_xml and error handler ------------------------------------------------

init_xml::init_xml()
{
    LibraryUse &use = libraryUse();
    const std::lock_guard<std::mutex> lock(use.mutex);
    if (use.operationsInFlight == 0) {
        if (!use.unicodeInitialised) {
            UErrorCode status = U_ZERO_ERROR;
            u_init(&status);
            use.unicodeInitialised = true;
        }
        // Counted only once it succeeded: a throwing constructor has no destructor.
        XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale, nullptr, nullptr, nullptr);
    }
    ++use.operationsInFlight;
}

init_xml::~init_xml()
{
    LibraryUse &use = libraryUse();
    const std::lock_guard<std::mutex> lock(use.mutex);
    if (--use.operationsInFlight == 0)
        XMLPlatformUtils::Terminate();
}

void XMLErrorHandler::warning(const SAXParseException &) {}

void XMLErrorHandler::error(const SAXParseException &exception)
{
    throw toLocal(exception.getMessage());
}

void XMLErrorHandler::fatalError(const SAXParseException &exception)
{
    throw toLocal(exception.getMessage());
}

void XMLErrorHandler::resetErrors() {}

// ---- Writing -----------------------------------------------------------------------

std::string quoteString(std::string const &text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

namespace {

/// The fields of a material element, in the order they are written.
enum MaterialField { Color, Ambient, Diffuse, Specular, Shininess, Transparency, Emission, kMaterialFields };
const XMLCh *const kMaterialTags[kMaterialFields] = {u"color",     u"ambient",      u"diffuse", u"specular",
                                                     u"shininess", u"transparency", u"emission"};

/// Appends a child element named tag holding one text node. The element is
/// attached while it is still empty: the library checks a node that has
/// children against every ancestor of its new parent, an empty one not.
void appendText(DOMDocument *doc, DOMElement *parent, const XMLCh *tag, const WideText &value)
{
    DOMElement *element = doc->createElement(tag);
    parent->appendChild(element);
    element->appendChild(doc->createTextNode(value.get()));
}

} // namespace

DOMElement *createTextElement(DOMDocument *doc, std::string const &tag, std::string const &text)
{
    DOMElement *element = doc->createElement(WideText(tag).get());
    element->appendChild(doc->createTextNode(WideText(text).get()));
    return element;
}

DOMElement *createElement(DOMDocument *doc, const XMLCh *tag)
{
    return doc->createElement(tag);
}

DOMElement *createElement(DOMDocument *doc, std::string const &tag)
{
    return createElement(doc, WideText(tag).get());
}

DOMElement *createElement(DOMDocument *doc, const char *tag)
{
    return createElement(doc, WideText(tag).get());
}

DOMElement *createEmptyListElement(DOMDocument *doc, const XMLCh *tag)
{
    DOMElement *element = doc->createElement(tag);
    element->appendChild(doc->createTextNode(u""));
    return element;
}

DOMElement *createEmptyListElement(DOMDocument *doc, std::string const &tag)
{
    return createEmptyListElement(doc, WideText(tag).get());
}

void appendQuoted(DOMDocument *doc, DOMElement *parent, const XMLCh *tag, std::string const &text)
{
    appendText(doc, parent, tag, WideText(text, true));
}

void appendReal(DOMDocument *doc, DOMElement *parent, const XMLCh *tag, double value)
{
    char text[kRealTextSize];
    const std::size_t length = formatReal(text, sizeof text, value);
    appendText(doc, parent, tag, WideText(text, length));
}

void appendReals(DOMDocument *doc, DOMElement *parent, const XMLCh *tag, const double *values, std::size_t count)
{
    constexpr std::size_t kInlineValues = 16;
    if (count > kInlineValues) {
        std::string text;
        to_string(text, values, count);
        appendText(doc, parent, tag, WideText(text));
        return;
    }
    char text[kInlineValues * (kRealTextSize + 1)];
    const std::size_t length = formatReals(text, sizeof text, values, count);
    appendText(doc, parent, tag, WideText(text, length));
}

void appendWhole(DOMDocument *doc, DOMElement *parent, const XMLCh *tag, int value)
{
    char text[kRealTextSize];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    appendText(doc, parent, tag, WideText(text, static_cast<std::size_t>(result.ptr - text)));
}

void setAttributeText(DOMElement *element, std::string const &name, std::string const &value)
{
    element->setAttribute(WideText(name).get(), WideText(value).get());
}

DOMElement *writeMaterialProp(DOMDocument *doc, tavit_vis_mat_prop const *material)
{
    if (material == nullptr)
        return nullptr;
    DOMElement *element = createElement(doc, u"MaterialProp");
    appendReals(doc, element, kMaterialTags[Color], material->color, 3);
    appendReal(doc, element, kMaterialTags[Ambient], material->ambient);
    appendReal(doc, element, kMaterialTags[Diffuse], material->diffuse);
    appendReal(doc, element, kMaterialTags[Specular], material->specular);
    appendReal(doc, element, kMaterialTags[Shininess], material->shininess);
    appendReal(doc, element, kMaterialTags[Transparency], material->transparency);
    appendReal(doc, element, kMaterialTags[Emission], material->emission);
    return element;
}

bool serializeDocument(DOMNode *node, XMLFormatTarget *target, std::string &error)
{
    DOMLSSerializer *serializer = nullptr;
    DOMLSOutput *output = nullptr;
    bool written = false;
    try {
        DOMImplementation *implementation =
            DOMImplementationRegistry::getDOMImplementation(u"LS");
        serializer = implementation->createLSSerializer();
        DOMConfiguration *config = serializer->getDomConfig();
        if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true))
            config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
        output = implementation->createLSOutput();
        output->setByteStream(target);
        written = serializer->write(node, output);
    } catch (const XMLException &exception) {
        error = messageText(exception.getMessage(), "Unspecified XML exception");
    } catch (const DOMException &exception) {
        error = messageText(exception.getMessage(), "Unspecified DOM exception");
    } catch (...) {
        error = "Unspecified XML exception";
    }
    if (output != nullptr)
        output->release();
    if (serializer != nullptr)
        serializer->release();
    return written;
}

void DocumentRelease::operator()(DOMDocument *doc) const
{
    doc->release();
}

DocumentPtr createPlenraDocument()
{
    DOMImplementation *implementation =
        DOMImplementationRegistry::getDOMImplementation(u"LS");
    return DocumentPtr(implementation->createDocument(nullptr, u"PlenraXMLFile", nullptr));
}

bool writeDocumentFile(DOMDocument *doc, std::string const &path, std::string &error)
{
    std::string target;
    if (!followLinks(path, target, error))
        return false;
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        error = "Cannot replace the folder " + path;
        return false;
    }
    // Renaming would turn a pipe or device into a plain file, and give a
    // file of several names a new one that only this name sees.
    if (exists && (!S_ISREG(existing.st_mode) || existing.st_nlink > 1))
        return writeInPlace(doc, target, error);
    if (exists) {
        // A file the caller may not write is not replaced behind its back.
        const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (probe < 0) {
            error = "Cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        ::close(probe);
    }

    std::string temporary;
    const int fd = createSiblingFile(target, temporary);
    if (fd < 0) {
        // A folder that takes no new file may still hold a writable target.
        if (exists)
            return writeInPlace(doc, target, error);
        error = "Cannot create a file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    if (exists) {
        // The replacement keeps the owner where this process may set it, and the permissions.
        const int ownerKept = ::fchown(fd, existing.st_uid, existing.st_gid);
        static_cast<void>(ownerKept);
        ::fchmod(fd, existing.st_mode & 07777);
    }
    bool ok = serializeToDescriptor(doc, fd, temporary, error);
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = "Cannot replace " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

// ---- Reading -----------------------------------------------------------------------

DOMElement *findFirstElement(DOMElement *parent, const XMLCh *tag)
{
    if (parent == nullptr)
        return nullptr;
    for (DOMElement *child = elementFrom(parent->getFirstChild()); child != nullptr;
         child = elementFrom(child->getNextSibling())) {
        if (XMLString::equals(child->getTagName(), tag))
            return child;
    }
    return nullptr;
}

DOMElement *findFirstElement(DOMElement *parent, const char *tag)
{
    return findFirstElement(parent, WideText(tag).get());
}

DOMElement *findFirstElement(DOMElement *parent, std::string const &tag)
{
    return findFirstElement(parent, WideText(tag).get());
}

void collectElements(std::vector<DOMElement *> &found, DOMElement *parent, const XMLCh *tag, bool firstOnly)
{
    if (parent == nullptr)
        return;
    for (DOMElement *child = elementFrom(parent->getFirstChild()); child != nullptr;
         child = elementFrom(child->getNextSibling())) {
        if (XMLString::equals(child->getTagName(), tag)) {
            found.push_back(child);
            if (firstOnly)
                return;
        }
    }
}

void collectElements(std::vector<DOMElement *> &found, DOMElement *parent, const char *tag, bool firstOnly)
{
    collectElements(found, parent, WideText(tag).get(), firstOnly);
}

void collectElements(std::vector<DOMElement *> &found, DOMElement *parent, std::string const &tag,
                     bool firstOnly)
{
    collectElements(found, parent, WideText(tag).get(), firstOnly);
}

void collectElements(std::vector<DOMElement *> &found, DOMElement *parent, std::string const &tag)
{
    collectElements(found, parent, WideText(tag).get(), false);
}

std::string elementText(DOMElement *element)
{
    return valueText(element);
}

bool readElementReal(DOMElement *element, double &value)
{
    const std::string &text = valueText(element);
    return from_string(value, text.data(), text.size());
}

bool readElementReals(DOMElement *element, double *values, std::size_t count)
{
    const std::string &text = valueText(element);
    return from_string(values, count, text.data(), text.size());
}

std::string getChildText(DOMElement *parent, const char *tag)
{
    return valueText(findFirstElement(parent, tag));
}

std::string getChildText(DOMElement *parent, std::string const &tag)
{
    return valueText(findFirstElement(parent, tag));
}

std::string messageText(const XMLCh *message, const char *fallback)
{
    std::string text = toLocal(message);
    return text.empty() ? fallback : text;
}

std::string getAttributeText(DOMElement *element, const XMLCh *name)
{
    if (element == nullptr)
        return std::string();
    const XMLCh *value = element->getAttribute(name);
    // An absent attribute reads as the empty text without a transcoding.
    if (value == nullptr || *value == 0)
        return std::string();
    return toLocal(value);
}

std::string getAttributeText(DOMElement *element, const char *name)
{
    return getAttributeText(element, WideText(name).get());
}

std::string getAttributeText(DOMElement *element, std::string const &name)
{
    return getAttributeText(element, WideText(name).get());
}

std::unique_ptr<tavit_vis_mat_prop> readMaterialProp(DOMElement *parent)
{
    return readMaterialElement(findFirstElement(parent, u"MaterialProp"));
}

namespace {

template <typename ElementPtr>
std::unique_ptr<tavit_vis_mat_prop> readMaterial(ElementPtr element)
{
    if (element == nullptr)
        return nullptr;
    std::unique_ptr<tavit_vis_mat_prop> material(new tavit_vis_mat_prop());
    try {
        const ChildElementsOf<ElementPtr> fields(element, kMaterialTags, kMaterialFields);
        // Values that do not parse are not errors; they stay 0.
        readElementReals(fields[Color], material->color, 3);
        readElementReal(fields[Ambient], material->ambient);
        readElementReal(fields[Diffuse], material->diffuse);
        readElementReal(fields[Specular], material->specular);
        readElementReal(fields[Shininess], material->shininess);
        readElementReal(fields[Transparency], material->transparency);
        readElementReal(fields[Emission], material->emission);
    } catch (...) {
        throw std::string("Error reading material property.");
    }
    return material;
}

} // namespace

std::unique_ptr<tavit_vis_mat_prop> readMaterialElement(DOMElement *element)
{
    return readMaterial(element);
}

std::unique_ptr<tavit_vis_mat_prop> readMaterialElement(const ReadTree::Element *element)
{
    return readMaterial(element);
}

// ---- LocalFileParser -------------------------------------------------------------

/// Keeps the first fatal error; anything less is ignored.
class LocalFileParser::FatalErrorRecorder : public DOMErrorHandler {
public:
    bool handleError(const DOMError &problem) override
    {
        if (problem.getSeverity() != DOMError::DOM_SEVERITY_FATAL_ERROR)
            return true;
        if (!failed)
            message = messageText(problem.getMessage(), "Unspecified XML exception");
        failed = true;
        return false;
    }
    void reset()
    {
        failed = false;
        message.clear();
    }
    bool failed = false;
    std::string message;
};

/// Counts the elements open while the file is parsed and interrupts the
/// parse at the first one nested deeper than kMaxElementDepth, before deep
/// nesting costs time or stack in anything that walks the tree.
class LocalFileParser::DepthLimit : public DOMLSParserFilter {
public:
    FilterAction startElement(DOMElement *) override
    {
        if (++depth > kMaxElementDepth) {
            tooDeep = true;
            return FILTER_INTERRUPT;
        }
        return FILTER_ACCEPT;
    }
    /// Called as each element ends.
    FilterAction acceptNode(DOMNode *) override
    {
        --depth;
        return FILTER_ACCEPT;
    }
    DOMNodeFilter::ShowType getWhatToShow() const override { return DOMNodeFilter::SHOW_ELEMENT; }
    void reset()
    {
        depth = 0;
        tooDeep = false;
    }
    int depth = 0;
    bool tooDeep = false;
};

LocalFileParser::LocalFileParser() : recorder(new FatalErrorRecorder()), depthLimit(new DepthLimit())
{
    DOMImplementation *implementation =
        DOMImplementationRegistry::getDOMImplementation(u"LS");
    parser = implementation->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
    DOMConfiguration *config = parser->getDomConfig();
    // No grammar is ever loaded, so validating could only report every
    // element as undeclared, at a cost, and change nothing that is read.
    config->setParameter(XMLUni::fgDOMValidate, false);
    config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler *>(recorder.get()));
    // Nothing outside the given file is ever read: a document type (and with
    // it every entity declaration) ends the parse, no schema that the file
    // names is loaded, and nothing is resolved.
    config->setParameter(XMLUni::fgDOMDisallowDoctype, true);
    config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
    config->setParameter(XMLUni::fgXercesSchema, false);
    config->setParameter(XMLUni::fgXercesLoadSchema, false);
    config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    // The format uses no namespaces, and resolving prefixes costs time that
    // grows with the nesting of every element.
    config->setParameter(XMLUni::fgDOMNamespaces, false);
    parser->setFilter(depthLimit.get());
}

LocalFileParser::~LocalFileParser()
{
    if (parser != nullptr)
        parser->release();
}

DOMDocument *LocalFileParser::parse(std::string const &path, std::string &error)
{
    recorder->reset();
    depthLimit->reset();
    // Only a regular file is handed to the library: it leaks when asked to
    // read a folder, and a pipe or device could block or never end.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "Couldn't read file";
        return nullptr;
    }
    DOMDocument *doc = nullptr;
    bool valueTooLong = false;
    std::string thrown;
    try {
        const XmlText fileName(path);
        Wrapper4InputSource input(new BoundedFileSource(fileName.get(), valueTooLong));
        doc = parser->parse(&input);
    } catch (const XMLException &exception) {
        thrown = messageText(exception.getMessage(), "Unspecified XML exception");
    } catch (const DOMException &exception) {
        thrown = messageText(exception.getMessage(), "Unspecified DOM exception");
    } catch (const OutOfMemoryException &) {
        error = "Out of memory";
        return nullptr;
    } catch (...) {
        error = recorder->failed ? recorder->message : "Unspecified XML exception";
        return nullptr;
    }
    // A limit ends the parse early, with whatever message that gives.
    if (depthLimit->tooDeep) {
        error = "Elements nested too deeply";
        return nullptr;
    }
    if (valueTooLong) {
        error = "Value too long";
        return nullptr;
    }
    if (!thrown.empty()) {
        error = thrown;
        return nullptr;
    }
    if (recorder->failed) {
        error = recorder->message;
        return nullptr;
    }
    if (doc == nullptr || doc->getDocumentElement() == nullptr) {
        error = "Couldn't read file";
        return nullptr;
    }
    return doc;
}

// ---- ReadTree ---------------------------------------------------------------------

namespace {

/// The value of a tree's element with one enclosing pair of double quotes
/// removed, as valueText gives it for the same element of a DOM.
void unquotedValue(const ReadTree::Element *element, const char *&text, std::size_t &size)
{
    text = "";
    size = 0;
    if (element == nullptr || element->value == nullptr)
        return;
    text = element->value;
    size = element->valueSize;
    if (size > 1 && text[0] == '"' && text[size - 1] == '"') {
        ++text;
        size -= 2;
    }
}

} // namespace

const ReadTree::Element *findFirstElement(const ReadTree::Element *parent, const XMLCh *tag)
{
    if (parent == nullptr)
        return nullptr;
    for (const ReadTree::Element *child = parent->firstChild; child != nullptr; child = child->nextSibling) {
        if (sameName(child->name, tag))
            return child;
    }
    return nullptr;
}

void collectElements(std::vector<const ReadTree::Element *> &found, const ReadTree::Element *parent,
                     const XMLCh *tag, bool firstOnly)
{
    if (parent == nullptr)
        return;
    for (const ReadTree::Element *child = parent->firstChild; child != nullptr; child = child->nextSibling) {
        if (sameName(child->name, tag)) {
            found.push_back(child);
            if (firstOnly)
                return;
        }
    }
}

std::string elementText(const ReadTree::Element *element)
{
    const char *text = nullptr;
    std::size_t size = 0;
    unquotedValue(element, text, size);
    return std::string(text, size);
}

bool readElementReal(const ReadTree::Element *element, double &value)
{
    const char *text = nullptr;
    std::size_t size = 0;
    unquotedValue(element, text, size);
    return from_string(value, text, size);
}

bool readElementReals(const ReadTree::Element *element, double *values, std::size_t count)
{
    const char *text = nullptr;
    std::size_t size = 0;
    unquotedValue(element, text, size);
    return from_string(values, count, text, size);
}

std::string getAttributeText(const ReadTree::Element *element, const XMLCh *name)
{
    if (element == nullptr)
        return std::string();
    for (std::size_t i = 0; i < element->attributeCount; ++i) {
        const ReadTree::Attribute &attribute = element->attributes[i];
        if (sameName(attribute.name, name))
            return std::string(attribute.value, attribute.size);
    }
    return std::string();
}

char *ReadTree::allocateBytes(std::size_t size, std::size_t alignment)
{
    constexpr std::size_t kBlockSize = 1 << 20;
    std::size_t skip = (alignment - reinterpret_cast<std::uintptr_t>(nextFree) % alignment) % alignment;
    if (nextFree == nullptr || skip + size > freeSize) {
        const std::size_t blockSize = std::max(kBlockSize, size + alignment);
        blocks.emplace_back(new char[blockSize]);
        nextFree = blocks.back().get();
        freeSize = blockSize;
        skip = (alignment - reinterpret_cast<std::uintptr_t>(nextFree) % alignment) % alignment;
    }
    char *at = nextFree + skip;
    nextFree = at + size;
    freeSize -= skip + size;
    return at;
}

template <typename T>
T *ReadTree::allocate(std::size_t count)
{
    T *objects = reinterpret_cast<T *>(allocateBytes(sizeof(T) * count, alignof(T)));
    for (std::size_t i = 0; i < count; ++i)
        new (objects + i) T();
    return objects;
}

/// The parser of a tree: the DOM parser's scanner with LocalFileParser's
/// settings, whose events build the tree's elements instead of DOM nodes.
/// Each element's first child node is followed as the DOM builds it: text
/// grows while only text comes, and every other node stands alone.
class ReadTree::Builder : public XercesDOMParser {
public:
    /// Thrown to end the parse at an element nested too deeply.
    struct TooDeep {};

    explicit Builder(ReadTree &tree) : tree(tree)
    {
        setValidationScheme(Val_Never);
        setDoNamespaces(false);
        setDoSchema(false);
        setLoadSchema(false);
        setLoadExternalDTD(false);
        setDisableDefaultEntityResolution(true);
        getScanner()->setDisallowDTD(true);
        setErrorHandler(&recorder);
        open.reserve(64);
    }

    void startElement(const XMLElementDecl &decl, const unsigned int, const XMLCh *const,
                      const RefVectorOf<XMLAttr> &attributes, const XMLSize_t attributeCount, const bool isEmpty,
                      const bool) override
    {
        if (++depth > kMaxElementDepth)
            throw TooDeep();
        Element *element = tree.allocate<Element>(1);
        element->name = intern(decl);
        if (attributeCount > 0) {
            Attribute *list = tree.allocate<Attribute>(attributeCount);
            for (XMLSize_t i = 0; i < attributeCount; ++i) {
                const XMLAttr *attribute = attributes.elementAt(i);
                list[i].name = intern(attribute->getQName());
                const XMLCh *value = attribute->getValue();
                if (value == nullptr || *value == 0) {
                    list[i].value = "";
                    list[i].size = 0;
                } else {
                    list[i].value = narrowed(value, list[i].size);
                }
            }
            element->attributes = list;
            element->attributeCount = attributeCount;
        }
        if (open.empty()) {
            tree.root = element;
        } else {
            OpenElement &parent = open.back();
            endFirstChild(parent);
            if (parent.lastChild != nullptr)
                parent.lastChild->nextSibling = element;
            else
                parent.element->firstChild = element;
            parent.lastChild = element;
        }
        open.push_back({element, nullptr, NoChild});
        if (isEmpty)
            closeElement();
    }

    void endElement(const XMLElementDecl &, const unsigned int, const bool, const XMLCh *const) override
    {
        closeElement();
    }

    void docCharacters(const XMLCh *const chars, const XMLSize_t length, const bool cdataSection) override
    {
        if (open.empty())
            return;
        OpenElement &top = open.back();
        if (top.firstChild == Ended)
            return;
        if (cdataSection) {
            // A section is a node of its own, whatever comes before or after it.
            if (top.firstChild == Text)
                endFirstChild(top);
            else
                setValue(top, chars, length);
            top.firstChild = Ended;
            return;
        }
        if (top.firstChild == NoChild) {
            text.clear();
            top.firstChild = Text;
        }
        text.append(chars, length);
    }

    void ignorableWhitespace(const XMLCh *const chars, const XMLSize_t length, const bool cdataSection) override
    {
        docCharacters(chars, length, cdataSection);
    }

    void docComment(const XMLCh *const comment) override { standAlone(comment); }
    void docPI(const XMLCh *const, const XMLCh *const data) override { standAlone(data); }
    // No document type is allowed, so no entity is ever referred to.
    void startEntityReference(const XMLEntityDecl &) override {}
    void endEntityReference(const XMLEntityDecl &) override {}

    class ErrorRecorder : public ErrorHandler {
    public:
        void warning(const SAXParseException &) override {}
        void error(const SAXParseException &) override {}
        void fatalError(const SAXParseException &exception) override
        {
            if (!failed)
                message = messageText(exception.getMessage(), "Unspecified XML exception");
            failed = true;
        }
        void resetErrors() override {}
        bool failed = false;
        std::string message;
    };
    ErrorRecorder recorder;

private:
    enum FirstChild { NoChild, Text, Ended };
    struct OpenElement {
        Element *element;
        Element *lastChild;
        FirstChild firstChild;
    };

    void closeElement()
    {
        --depth;
        endFirstChild(open.back());
        open.pop_back();
    }

    /// Ends the element's first child node: a text is complete, and no later node counts.
    void endFirstChild(OpenElement &element)
    {
        if (element.firstChild == Text)
            element.element->value = narrowed(text.c_str(), element.element->valueSize);
        element.firstChild = Ended;
    }

    /// A comment or processing instruction: the first child when nothing came before it.
    void standAlone(const XMLCh *value)
    {
        if (open.empty())
            return;
        OpenElement &top = open.back();
        if (top.firstChild == NoChild)
            setValue(top, value, value != nullptr ? XMLString::stringLen(value) : 0);
        endFirstChild(top);
    }

    void setValue(OpenElement &element, const XMLCh *chars, std::size_t length)
    {
        piece.assign(chars != nullptr ? chars : u"", length);
        element.element->value = narrowed(piece.c_str(), element.element->valueSize);
    }

    /// The text in the local code page, copied into the tree.
    const char *narrowed(const XMLCh *chars, std::size_t &size)
    {
        narrowInto(chars, narrow);
        char *copy = tree.allocate<char>(narrow.size() + 1);
        std::memcpy(copy, narrow.c_str(), narrow.size() + 1);
        size = narrow.size();
        return copy;
    }

    /// The tree's one copy of a name. The scanner keeps one declaration per
    /// element name for the whole parse, so a name is looked up by it.
    const XMLCh *intern(const XMLElementDecl &decl)
    {
        const XMLCh *name = decl.getFullName();
        if (&decl == lastDecl && sameName(lastName, name))
            return lastName;
        const auto known = namesByDecl.find(&decl);
        const XMLCh *interned =
            known != namesByDecl.end() && sameName(known->second, name) ? known->second : intern(name);
        namesByDecl[&decl] = interned;
        lastDecl = &decl;
        lastName = interned;
        return interned;
    }

    const XMLCh *intern(const XMLCh *name)
    {
        const std::u16string key(name);
        const auto known = namesByText.find(key);
        if (known != namesByText.end())
            return known->second;
        XMLCh *copy = tree.allocate<XMLCh>(key.size() + 1);
        std::memcpy(copy, key.c_str(), (key.size() + 1) * sizeof(XMLCh));
        namesByText.emplace(key, copy);
        return copy;
    }

    ReadTree &tree;
    std::vector<OpenElement> open;
    int depth = 0;
    /// The text of the innermost element while it is its first child.
    std::u16string text;
    std::u16string piece;
    std::string narrow;
    std::unordered_map<std::u16string, const XMLCh *> namesByText;
    std::unordered_map<const XMLElementDecl *, const XMLCh *> namesByDecl;
    const XMLElementDecl *lastDecl = nullptr;
    const XMLCh *lastName = nullptr;
};

ReadTree::ReadTree() = default;
ReadTree::~ReadTree() = default;

const ReadTree::Element *ReadTree::parse(std::string const &path, std::string &error)
{
    blocks.clear();
    nextFree = nullptr;
    freeSize = 0;
    root = nullptr;
    // Only a regular file is handed to the library: it leaks when asked to
    // read a folder, and a pipe or device could block or never end.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "Couldn't read file";
        return nullptr;
    }
    bool valueTooLong = false;
    bool tooDeep = false;
    std::string thrown;
    try {
        Builder builder(*this);
        try {
            const XmlText fileName(path);
            const BoundedFileSource input(fileName.get(), valueTooLong);
            builder.parse(input);
        } catch (const Builder::TooDeep &) {
            tooDeep = true;
        } catch (const XMLException &exception) {
            thrown = messageText(exception.getMessage(), "Unspecified XML exception");
        } catch (const DOMException &exception) {
            thrown = messageText(exception.getMessage(), "Unspecified DOM exception");
        } catch (const OutOfMemoryException &) {
            error = "Out of memory";
            root = nullptr;
            return nullptr;
        } catch (...) {
            error = builder.recorder.failed ? builder.recorder.message : "Unspecified XML exception";
            root = nullptr;
            return nullptr;
        }
        // A limit ends the parse early, with whatever message that gives.
        if (tooDeep)
            error = "Elements nested too deeply";
        else if (valueTooLong)
            error = "Value too long";
        else if (!thrown.empty())
            error = thrown;
        else if (builder.recorder.failed)
            error = builder.recorder.message;
        else if (root == nullptr)
            error = "Couldn't read file";
        else
            return root;
    } catch (const OutOfMemoryException &) {
        error = "Out of memory";
    } catch (...) {
        error = "Unspecified XML exception";
    }
    root = nullptr;
    return nullptr;
}

} // namespace util
} // namespace modelcore
