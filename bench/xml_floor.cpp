// Reading and writing a chain of N bodies (about 3 KB of XML each) beside
// what the XML library alone needs for the same file, in the same run:
// - read: a bare DOM parse of the file with the reader's settings;
// - write: a bare build of the same DOM (names transcoded once, values
//   through one reused buffer) and the same serialiser onto a file.
// The reported time is ours; "floor_ms" is the library's and "ratio" ours
// over it, both medians of the run's iterations. Reading also reports the
// most memory each side held at once ("floor_peak_mb", "ours_peak_mb") and
// their "memory_ratio", counted by this program's own operator new, which
// every allocation of the model and of the XML library passes through.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "keep_freed_memory.hpp"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileFormatTarget.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "modelcore/body.hpp"
#include "modelcore/frame.hpp"
#include "modelcore/joint.hpp"
#include "modelcore/subsystem.hpp"
#include "modelcore/varn_model.hpp"
#include "plenra_xml/xml_encoding.hpp"

namespace {

/// Bytes held through operator new now, and the most held since the last reset.
std::atomic<std::size_t> heldBytes{0};
std::atomic<std::size_t> peakBytes{0};

void *countedAllocation(std::size_t size)
{
    void *block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    const std::size_t held = heldBytes += malloc_usable_size(block);
    std::size_t peak = peakBytes.load();
    while (held > peak && !peakBytes.compare_exchange_weak(peak, held)) {
    }
    return block;
}

void countedRelease(void *block) noexcept
{
    if (block == nullptr)
        return;
    heldBytes -= malloc_usable_size(block);
    std::free(block);
}

/// Memory freed stays in the heap instead of going back to the system, so
/// that neither side's time depends on what the other left behind: without
/// this, a parse that follows a read holding little memory pays the system
/// for every page of its DOM again, and the floor looks slower than it is.
const bool heapKept = [] {
    keepFreedMemory();
    return true;
}();

/// The most bytes held at once while operation ran, above what was held before it.
template <typename Operation>
double peakMegabytes(Operation &&operation)
{
    const std::size_t before = heldBytes.load();
    peakBytes = before;
    operation();
    return static_cast<double>(peakBytes.load() - before) / (1 << 20);
}

} // namespace

void *operator new(std::size_t size) { return countedAllocation(size); }
void *operator new[](std::size_t size) { return countedAllocation(size); }
void operator delete(void *block) noexcept { countedRelease(block); }
void operator delete[](void *block) noexcept { countedRelease(block); }
void operator delete(void *block, std::size_t) noexcept { countedRelease(block); }
void operator delete[](void *block, std::size_t) noexcept { countedRelease(block); }

namespace {

using namespace modelcore;
using namespace xercesc;
using Clock = std::chrono::steady_clock;

/// N bodies, each with a material and hinged to the one before.
boost::shared_ptr<VarnModel> makeChain(int count)
{
    boost::shared_ptr<Subsystem> top = boost::make_shared<Subsystem>("Top");
    boost::shared_ptr<VarnModel> model = boost::make_shared<VarnModel>("bench", "chain", "now", "bench", "Chain", top);
    const double inertia[9] = {1.25, 0, 0, 0, 2.5, 0, 0, 0, 3.75};
    const tavit_vis_mat_prop material = {{0.5, 0.25, 0.75}, 0.2, 0.8, 0.1, 20, 0, 0};
    const double axis[3] = {0, 0, 1};
    boost::shared_ptr<Body> previous;
    for (int i = 0; i < count; ++i) {
        const std::string name = "Part" + std::to_string(i);
        boost::shared_ptr<Body> body =
            boost::make_shared<Body>(name, 1.0 + i * 0.001, TAVIT_MASS_KG, inertia, TAVIT_INERTIA_KG_M2, 0.00123,
                                     TAVIT_VOL_M3, 0.0614, TAVIT_SAREA_M2, name + ".step", &material);
        body->setNodeID("node:" + name);
        body->setParent(top);
        top->addBodyRef(boost::make_shared<BodyRef>(name, body));
        if (previous) {
            const double at[3] = {0.1 * i, -0.05 * i, 0.333};
            boost::shared_ptr<Joint> hinge =
                boost::make_shared<Joint>(model, previous, body, at, at, TAVIT_LENGTH_M, "hinge:" + name);
            hinge->addPrimitive(TAVIT_PRIM_REVOLUTE, axis, "WORLD");
            hinge->setParent(top);
            top->addJoint(hinge);
        }
        previous = body;
    }
    return model;
}

/// A scratch folder for the benchmark's files, removed at the end. It is in
/// memory where the system has a memory file system: writing 300 MB files
/// over and over onto a shared disk is then throttled by the disk, whose
/// speed, not the XML library's or ours, would decide the 100k times.
class ScratchFolder {
public:
    ScratchFolder()
    {
        struct stat info;
        const bool inMemory = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && ::access("/dev/shm", W_OK) == 0;
        std::string pattern = std::string(inMemory ? "/dev/shm" : "/tmp") + "/bench_xml_floor_XXXXXX";
        path = mkdtemp(&pattern[0]);
    }
    ~ScratchFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Ours and the floor per iteration, reported as the run's counters.
struct SideBySide {
    std::vector<double> ours;
    std::vector<double> floor;

    void report(benchmark::State &state, int bodies) const
    {
        const double oursMedian = median(ours);
        const double floorMedian = median(floor);
        state.counters["floor_ms"] = floorMedian * 1e3;
        state.counters["ours_ms"] = oursMedian * 1e3;
        state.counters["ratio"] = floorMedian > 0 ? oursMedian / floorMedian : 0;
        state.counters["us_per_body"] = oursMedian * 1e6 / bodies;
    }
};

/// Parses the file as the reader does, without building anything from it.
bool bareParse(const std::string &path)
{
    XercesDOMParser parser;
    parser.setDoNamespaces(false);
    parser.setValidationScheme(XercesDOMParser::Val_Never);
    parser.setDoSchema(false);
    parser.setLoadSchema(false);
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.parse(path.c_str());
    return parser.getDocument() != nullptr && parser.getErrorCount() == 0;
}

void ReadBesideBareParse(benchmark::State &state)
{
    const int bodies = static_cast<int>(state.range(0));
    util::init_xml library; // held, so neither side pays the library's set-up
    ScratchFolder folder;
    const std::string path = folder.path + "/chain.xml";
    if (makeChain(bodies)->writeToXML(path) != TAVIT_OK) {
        state.SkipWithError("write failed");
        return;
    }
    // The most memory each side holds, measured once outside the timed runs.
    const double floorPeak = peakMegabytes([&] { bareParse(path); });
    const double oursPeak = peakMegabytes([&] {
        TavitError error = TAVIT_OK;
        VarnModel::readFromXML(&error, path, MechanismSimplifier::NoSimplification);
    });
    state.counters["floor_peak_mb"] = floorPeak;
    state.counters["ours_peak_mb"] = oursPeak;
    state.counters["memory_ratio"] = floorPeak > 0 ? oursPeak / floorPeak : 0;
    SideBySide times;
    for (auto _ : state) {
        const Clock::time_point floorStart = Clock::now();
        if (!bareParse(path))
            state.SkipWithError("bare parse failed");
        times.floor.push_back(secondsSince(floorStart));

        const Clock::time_point start = Clock::now();
        TavitError error = TAVIT_OK;
        boost::shared_ptr<VarnModel> model = VarnModel::readFromXML(&error, path, MechanismSimplifier::NoSimplification);
        if (!model)
            state.SkipWithError("read failed");
        model.reset();
        const double seconds = secondsSince(start);
        times.ours.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    times.report(state, bodies);
}

/// One step of rebuilding a DOM: open an element, set an attribute, add a
/// text, or close the element.
struct Step {
    enum Kind { Open, Attribute, Text, Close } kind;
    int name;          // index into the transcoded names
    std::string value; // attribute value or text, in UTF-8
};

/// The model's document as steps, and its names transcoded once.
class DocumentRecipe {
public:
    explicit DocumentRecipe(const VarnModel &model)
    {
        util::DocumentPtr doc = util::createPlenraDocument();
        model.writeToXMLElement(doc.get());
        for (DOMNode *child = doc->getDocumentElement()->getFirstChild(); child != nullptr;
             child = child->getNextSibling())
            record(child);
    }

    /// Builds the document anew and serialises it onto the file.
    bool build(const std::string &path) const
    {
        DOMImplementation *implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
        DOMDocument *doc = implementation->createDocument(nullptr, u"PlenraXMLFile", nullptr);
        std::vector<DOMElement *> open = {doc->getDocumentElement()};
        std::u16string buffer;
        for (const Step &step : steps) {
            switch (step.kind) {
            case Step::Open: {
                DOMElement *element = doc->createElement(names[step.name].c_str());
                open.back()->appendChild(element);
                open.push_back(element);
                break;
            }
            case Step::Attribute:
                open.back()->setAttribute(names[step.name].c_str(), widened(step.value, buffer));
                break;
            case Step::Text:
                open.back()->appendChild(doc->createTextNode(widened(step.value, buffer)));
                break;
            case Step::Close:
                open.pop_back();
                break;
            }
        }
        DOMLSSerializer *serializer = implementation->createLSSerializer();
        serializer->getDomConfig()->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
        DOMLSOutput *output = implementation->createLSOutput();
        bool written = false;
        {
            LocalFileFormatTarget target(path.c_str());
            output->setByteStream(&target);
            written = serializer->write(doc, output);
        }
        output->release();
        serializer->release();
        doc->release();
        return written;
    }

private:
    static const XMLCh *widened(const std::string &text, std::u16string &buffer)
    {
        buffer.assign(text.begin(), text.end()); // the bench's texts are ASCII
        return buffer.c_str();
    }

    static std::string narrowed(const XMLCh *text)
    {
        std::string result;
        for (; *text != 0; ++text)
            result += static_cast<char>(*text);
        return result;
    }

    int nameIndex(const XMLCh *name)
    {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name)
                return static_cast<int>(i);
        }
        names.emplace_back(name);
        return static_cast<int>(names.size() - 1);
    }

    void record(DOMNode *node)
    {
        if (node->getNodeType() == DOMNode::TEXT_NODE) {
            steps.push_back({Step::Text, 0, narrowed(node->getNodeValue())});
            return;
        }
        steps.push_back({Step::Open, nameIndex(node->getNodeName()), std::string()});
        DOMNamedNodeMap *attributes = node->getAttributes();
        for (XMLSize_t i = 0; attributes != nullptr && i < attributes->getLength(); ++i) {
            DOMNode *attribute = attributes->item(i);
            steps.push_back({Step::Attribute, nameIndex(attribute->getNodeName()), narrowed(attribute->getNodeValue())});
        }
        for (DOMNode *child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
            record(child);
        steps.push_back({Step::Close, 0, std::string()});
    }

    std::vector<std::u16string> names;
    std::vector<Step> steps;
};

void WriteBesideBareBuild(benchmark::State &state)
{
    const int bodies = static_cast<int>(state.range(0));
    util::init_xml library; // held, so neither side pays the library's set-up
    ScratchFolder folder;
    const boost::shared_ptr<VarnModel> model = makeChain(bodies);
    const DocumentRecipe recipe(*model);
    const std::string ourPath = folder.path + "/ours.xml";
    const std::string barePath = folder.path + "/bare.xml";
    // One untimed write of each side first, as reading has: every timed one
    // then reuses memory already in the process and replaces a file of its
    // own size, at every size alike.
    if (!recipe.build(barePath) || model->writeToXML(ourPath) != TAVIT_OK) {
        state.SkipWithError("first write failed");
        return;
    }
    SideBySide times;
    for (auto _ : state) {
        const Clock::time_point floorStart = Clock::now();
        if (!recipe.build(barePath))
            state.SkipWithError("bare build failed");
        times.floor.push_back(secondsSince(floorStart));

        const Clock::time_point start = Clock::now();
        if (model->writeToXML(ourPath) != TAVIT_OK)
            state.SkipWithError("write failed");
        const double seconds = secondsSince(start);
        times.ours.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    times.report(state, bodies);
}

} // namespace

// Every size is the median of several iterations: small sizes run for a few
// seconds, and 100k bodies, where one iteration takes seconds, three times.
BENCHMARK(ReadBesideBareParse)->Arg(1000)->Arg(10000)->MinTime(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBesideBareParse)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteBesideBareBuild)->Arg(1000)->Arg(10000)->MinTime(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteBesideBareBuild)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
