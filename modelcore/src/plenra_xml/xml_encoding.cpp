#include "plenra_xml/xml_encoding.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/uclean.h>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/BinFileInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "modelcore/read_helper.hpp"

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

/// Element names are short constants; longer ones cannot match anything.
constexpr XMLSize_t kNameBufferSize = 200;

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

/// An element or attribute name in a fixed buffer, so that lookups allocate nothing.
class ElementName {
public:
    explicit ElementName(const char *tag) : valid(XMLString::transcode(tag, chars, kNameBufferSize - 1)) {}
    bool matches(const DOMElement *element) const
    {
        return valid && XMLString::equals(element->getTagName(), chars);
    }
    /// The name, or null when it does not fit the buffer.
    const XMLCh *get() const { return valid ? chars : nullptr; }

private:
    XMLCh chars[kNameBufferSize] = {};
    bool valid;
};

/// The library's text in the local code page; empty for no text.
std::string toLocal(const XMLCh *chars)
{
    if (chars == nullptr)
        return std::string();
    char *local = XMLString::transcode(chars);
    std::string text = local != nullptr ? local : "";
    XMLString::release(&local);
    return text;
}


/// Writes the serialiser's bytes to an open file, remembering any failure.
class DescriptorTarget : public XMLFormatTarget {
public:
    explicit DescriptorTarget(int descriptor) : fd(descriptor) {}

    void writeChars(const XMLByte *const bytes, const XMLSize_t count, XMLFormatter *const) override
    {
        buffer.append(reinterpret_cast<const char *>(bytes), count);
        if (buffer.size() >= kFlushSize)
            flush();
    }

    void flush() override
    {
        std::size_t written = 0;
        while (!failed && written < buffer.size()) {
            const ssize_t n = ::write(fd, buffer.data() + written, buffer.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                failed = true;
            else
                written += static_cast<std::size_t>(n);
        }
        buffer.clear();
    }

    bool ok() const { return !failed; }

private:
    static constexpr std::size_t kFlushSize = 1 << 16;
    int fd;
    std::string buffer;
    bool failed = false;
};

/// The bytes of a file, ended early (as if the file ended there) once a
/// stretch between two "<" grows past kMaxValueBytes. Every encoding the
/// library reads writes "<" with a byte of its own code, so the count never
/// runs short; it may only cut a stretch earlier than its characters would.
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
        const XMLByte *scan = toFill;
        const XMLByte *const end = toFill + count;
        while (scan < end) {
            const void *open = std::memchr(scan, '<', static_cast<std::size_t>(end - scan));
            const XMLByte *stop = open != nullptr ? static_cast<const XMLByte *>(open) : end;
            stretch += static_cast<std::size_t>(stop - scan);
            if (stretch > kMaxValueBytes) {
                exceeded = true;
                return 0;
            }
            if (open == nullptr)
                break;
            stretch = 0;
            scan = stop + 1;
        }
        return count;
    }

private:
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

DOMElement *createTextElement(DOMDocument *doc, std::string const &tag, std::string const &text)
{
    const XmlText name(tag);
    const XmlText value(text);
    DOMElement *element = doc->createElement(name.get());
    element->appendChild(doc->createTextNode(value.get()));
    return element;
}

DOMElement *createElement(DOMDocument *doc, std::string const &tag)
{
    return doc->createElement(XmlText(tag).get());
}

DOMElement *createEmptyListElement(DOMDocument *doc, std::string const &tag)
{
    return createTextElement(doc, tag, std::string());
}

void appendQuoted(DOMDocument *doc, DOMElement *parent, const char *tag, std::string const &text)
{
    parent->appendChild(createTextElement(doc, tag, quoteString(text)));
}

void appendReal(DOMDocument *doc, DOMElement *parent, const char *tag, double value)
{
    std::string text;
    to_string(text, value);
    parent->appendChild(createTextElement(doc, tag, text));
}

void appendReals(DOMDocument *doc, DOMElement *parent, const char *tag, const double *values, std::size_t count)
{
    std::string text;
    to_string(text, values, count);
    parent->appendChild(createTextElement(doc, tag, text));
}

void appendWhole(DOMDocument *doc, DOMElement *parent, const char *tag, int value)
{
    std::string text;
    to_string(text, value);
    parent->appendChild(createTextElement(doc, tag, text));
}

void setAttributeText(DOMElement *element, std::string const &name, std::string const &value)
{
    element->setAttribute(XmlText(name).get(), XmlText(value).get());
}

DOMElement *writeMaterialProp(DOMDocument *doc, tavit_vis_mat_prop const *material)
{
    if (material == nullptr)
        return nullptr;
    DOMElement *element = createElement(doc, "MaterialProp");
    appendReals(doc, element, "color", material->color, 3);
    appendReal(doc, element, "ambient", material->ambient);
    appendReal(doc, element, "diffuse", material->diffuse);
    appendReal(doc, element, "specular", material->specular);
    appendReal(doc, element, "shininess", material->shininess);
    appendReal(doc, element, "transparency", material->transparency);
    appendReal(doc, element, "emission", material->emission);
    return element;
}

bool serializeDocument(DOMNode *node, XMLFormatTarget *target, std::string &error)
{
    DOMLSSerializer *serializer = nullptr;
    DOMLSOutput *output = nullptr;
    bool written = false;
    try {
        DOMImplementation *implementation =
            DOMImplementationRegistry::getDOMImplementation(XmlText("LS").get());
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
        DOMImplementationRegistry::getDOMImplementation(XmlText("LS").get());
    return DocumentPtr(implementation->createDocument(nullptr, XmlText("PlenraXMLFile").get(), nullptr));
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

DOMElement *findFirstElement(DOMElement *parent, const char *tag)
{
    if (parent == nullptr)
        return nullptr;
    const ElementName name(tag);
    for (DOMElement *child = parent->getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
        if (name.matches(child))
            return child;
    }
    return nullptr;
}

DOMElement *findFirstElement(DOMElement *parent, std::string const &tag)
{
    return findFirstElement(parent, tag.c_str());
}

void collectElements(std::vector<DOMElement *> &found, DOMElement *parent, const char *tag, bool firstOnly)
{
    if (parent == nullptr)
        return;
    const ElementName name(tag);
    for (DOMElement *child = parent->getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
        if (name.matches(child)) {
            found.push_back(child);
            if (firstOnly)
                return;
        }
    }
}

void collectElements(std::vector<DOMElement *> &found, DOMElement *parent, std::string const &tag,
                     bool firstOnly)
{
    collectElements(found, parent, tag.c_str(), firstOnly);
}

void collectElements(std::vector<DOMElement *> &found, DOMElement *parent, std::string const &tag)
{
    collectElements(found, parent, tag.c_str(), false);
}

std::string getChildText(DOMElement *parent, const char *tag)
{
    DOMElement *child = findFirstElement(parent, tag);
    if (child == nullptr)
        return std::string();
    const DOMNode *first = child->getFirstChild();
    if (first == nullptr)
        return std::string();
    std::string text = toLocal(first->getNodeValue());
    if (text.size() > 1 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

std::string getChildText(DOMElement *parent, std::string const &tag)
{
    return getChildText(parent, tag.c_str());
}

std::string messageText(const XMLCh *message, const char *fallback)
{
    std::string text = toLocal(message);
    return text.empty() ? fallback : text;
}

std::string getAttributeText(DOMElement *element, const char *name)
{
    if (element == nullptr)
        return std::string();
    const ElementName attribute(name);
    if (attribute.get() == nullptr)
        return std::string();
    const XMLCh *value = element->getAttribute(attribute.get());
    // An absent attribute reads as the empty text without a transcoding.
    if (value == nullptr || *value == 0)
        return std::string();
    return toLocal(value);
}

std::string getAttributeText(DOMElement *element, std::string const &name)
{
    return getAttributeText(element, name.c_str());
}

std::unique_ptr<tavit_vis_mat_prop> readMaterialProp(DOMElement *parent)
{
    DOMElement *element = findFirstElement(parent, "MaterialProp");
    if (element == nullptr)
        return nullptr;
    std::unique_ptr<tavit_vis_mat_prop> material(new tavit_vis_mat_prop());
    try {
        // Values that do not parse are not errors; they stay 0.
        from_string(material->color, 3, getChildText(element, "color"));
        from_string(material->ambient, getChildText(element, "ambient"));
        from_string(material->diffuse, getChildText(element, "diffuse"));
        from_string(material->specular, getChildText(element, "specular"));
        from_string(material->shininess, getChildText(element, "shininess"));
        from_string(material->transparency, getChildText(element, "transparency"));
        from_string(material->emission, getChildText(element, "emission"));
    } catch (...) {
        throw std::string("Error reading material property.");
    }
    return material;
}

// ---- LocalFileParser -------------------------------------------------------------

/// Keeps the first fatal error; validity messages are ignored because the
/// file has no grammar to be valid against.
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
        DOMImplementationRegistry::getDOMImplementation(XmlText("LS").get());
    parser = implementation->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
    DOMConfiguration *config = parser->getDomConfig();
    if (config->canSetParameter(XMLUni::fgDOMValidate, true))
        config->setParameter(XMLUni::fgDOMValidate, true);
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

} // namespace util
} // namespace modelcore
