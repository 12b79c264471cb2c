/*
 * Writes CAD models with writeToXML and reads the files back with Xerces's own DOM parser, so the
 * checks do not rely on the library's reading code. Each test gets a temporary directory named
 * from the process ID and test name, and the directory is removed afterwards. Small DOM helpers
 * list element children in document order, find the first child by tag and return its raw text.
 * With these the tests compare tag sequences and values exactly, including the quotes around
 * strings. The cases cover the expanded instance tree, optional material elements, refused loops,
 * unwritable and symlinked paths, and reads that must fail.
 */
#include "cad/cad_fixture.hpp"

#include "modelcore/cad_model.hpp"
#include "modelcore/read_helper.hpp"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace cadtest;
using modelcore::AssemComp;
using modelcore::Constrain;
using xercesc::DOMElement;

namespace fs = std::filesystem;

// A material with color 0,0,1 and six further values; only the color text is checked.
const tavit_vis_mat_prop kBlue = {{0, 0, 1}, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};

// Xerces returns a buffer the caller owns, so it is copied into a std::string and released before
// returning.
std::string local(const XMLCh *text)
{
    char *chars = xercesc::XMLString::transcode(text);
    std::string result(chars);
    xercesc::XMLString::release(&chars);
    return result;
}

// Only element children are collected, in document order; text, comments and other nodes are
// skipped.
std::vector<DOMElement *> children(DOMElement *parent)
{
    std::vector<DOMElement *> found;
    for (DOMElement *child = parent->getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
        found.push_back(child);
    }
    return found;
}

// Tag names in document order, so a whole element layout can be compared with one vector.
std::vector<std::string> childNames(DOMElement *parent)
{
    std::vector<std::string> names;
    for (DOMElement *child : children(parent)) {
        names.push_back(local(child->getTagName()));
    }
    return names;
}

// Returns the first child with that tag, or nullptr; later children with the same tag are never
// reached.
DOMElement *child(DOMElement *parent, const std::string &tag)
{
    for (DOMElement *element : children(parent)) {
        if (local(element->getTagName()) == tag) {
            return element;
        }
    }
    return nullptr;
}

/// The raw text of the named child, quotes included.
std::string rawText(DOMElement *parent, const std::string &tag)
{
    DOMElement *child = ::child(parent, tag);
    // A missing child yields a marker naming the tag, so the comparison fails with a readable
    // message instead of dereferencing null.
    return child == nullptr ? "<missing " + tag + ">" : local(child->getTextContent());
}

/// Parses a written file with the XML library's own parser, independent of
/// the library's writing code.
class ParsedFile {
public:
    // Initialize and Terminate bracket the parser's lifetime, so the document stays readable while
    // this object lives.
    explicit ParsedFile(const std::string &path)
    {
        xercesc::XMLPlatformUtils::Initialize();
        parser = new xercesc::XercesDOMParser();
        parser->parse(path.c_str());
    }
    ~ParsedFile()
    {
        // The parser goes before Terminate, since Xerces objects must not outlive the platform
        // they were made under.
        delete parser;
        xercesc::XMLPlatformUtils::Terminate();
    }
    // Copies are removed so no two destructors delete one parser or terminate Xerces twice.
    ParsedFile(const ParsedFile &) = delete;
    ParsedFile &operator=(const ParsedFile &) = delete;

    // Returns nullptr when the parse produced no document.
    DOMElement *root() const
    {
        xercesc::DOMDocument *doc = parser->getDocument();
        return doc == nullptr ? nullptr : doc->getDocumentElement();
    }

private:
    xercesc::XercesDOMParser *parser = nullptr;
};

class CadDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process ID plus test name keeps parallel runs and separate tests out of each other's
        // files.
        directory = fs::temp_directory_path() /
                    ("cad_xml_test_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory);
    }
    // Removes everything the test wrote, including the symlink test's link and target.
    void TearDown() override { fs::remove_all(directory); }

    std::string file(const char *name) const { return (directory / name).string(); }

    fs::path directory;
};

// Child order of a model definition that has no material.
const std::vector<std::string> kModelTags = {"name", "mass", "inertia", "volume", "surfaceArea",
                                             "cg", "geometryFileName", "cadmodels", "constrains"};
const std::vector<std::string> kConstrainTags = {
    "name",          "type",         "comp1",         "entity1Type",  "entity1Location",
    "entity1Axis",   "comp2",        "entity2Type",   "entity2Location", "entity2Axis"};

// Child order of a placement; a material, when present, goes between fixed and the nested
// CadModel.
std::vector<std::string> refTags(bool withMaterial)
{
    std::vector<std::string> tags = {"name", "translation", "rotation", "flexible", "fixed"};
    if (withMaterial) {
        tags.push_back("MaterialProp");
    }
    tags.push_back("CadModel");
    return tags;
}

TEST_F(CadDocument, CarIsWrittenAsTheFullyExpandedInstanceTree)
{
    Car c = makeCar();
    c.secondAxle->setMatProp(&kBlue);
    c.secondAxle->setFlexibleFlag(true);
    c.body->setFixedFlag(true);
    // The path runs through the second axle placement to its second wheel, and the writer joins
    // their names with '/' as "axle/wheel".
    AssemComp wheelPath;
    wheelPath.addCadModelRef(c.secondAxle);
    wheelPath.addCadModelRef(c.secondWheel);
    const double loc1[3] = {1, 2, 3};
    const double axis1[3] = {0, 0, 1};
    // The second component is null, which the writer must turn into an empty quoted string.
    c.car->addConstrain(boost::make_shared<Constrain>("hinge", TavitConstrainType(2), &wheelPath,
                                                      nullptr, TavitGeomType(4), TavitGeomType(5),
                                                      loc1, axis1, loc1, axis1));
    const std::string path = file("car.xml");
    ASSERT_EQ(TAVIT_OK, c.car->writeToXML(path));

    ParsedFile parsed(path);
    DOMElement *root = parsed.root();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ("PlenraXMLFile", local(root->getTagName()));
    // The root holds only the version and one CadModel, in that order; string values keep their
    // quotes.
    EXPECT_EQ((std::vector<std::string>{"formatVersion", "CadModel"}), childNames(root));
    EXPECT_EQ("\"1.0.4\"", rawText(root, "formatVersion"));

    DOMElement *car = child(root, "CadModel");
    EXPECT_EQ(kModelTags, childNames(car));
    EXPECT_EQ("\"car\"", rawText(car, "name"));
    EXPECT_EQ("1,2,3,0.1,0.2,0.3", rawText(car, "inertia"));
    EXPECT_EQ("\"car.stl\"", rawText(car, "geometryFileName"));

    const auto refs = children(child(car, "cadmodels"));
    // Three placements; only the third, the second axle, carries a material, so only it gets a
    // MaterialProp element.
    ASSERT_EQ(3u, refs.size());
    EXPECT_EQ(refTags(false), childNames(refs[0]));
    EXPECT_EQ(refTags(false), childNames(refs[1]));
    EXPECT_EQ(refTags(true), childNames(refs[2]));
    EXPECT_EQ("0", rawText(refs[0], "flexible"));
    EXPECT_EQ("1", rawText(refs[0], "fixed"));
    EXPECT_EQ("\"axle\"", rawText(refs[2], "name"));
    EXPECT_EQ("10,0,0", rawText(refs[2], "translation"));
    // Rotations are written as nine comma-separated numbers in stored order.
    EXPECT_EQ("1,0,0,0,0,1,0,-1,0", rawText(refs[2], "rotation"));
    EXPECT_EQ("1", rawText(refs[2], "flexible"));
    EXPECT_EQ("0", rawText(refs[2], "fixed"));
    EXPECT_EQ("0,0,1", rawText(child(refs[2], "MaterialProp"), "color"));

    // The one axle definition appears once per placement, each with both wheels.
    for (std::size_t i = 1; i <= 2; ++i) {
        // Each placement expands the definition inline, so refs[1] and refs[2] each carry a full
        // axle_asm with both wheels.
        DOMElement *axle = child(refs[i], "CadModel");
        EXPECT_EQ("\"axle_asm\"", rawText(axle, "name")) << i;
        const auto wheels = children(child(axle, "cadmodels"));
        ASSERT_EQ(2u, wheels.size()) << i;
        EXPECT_EQ("\"wheel\"", rawText(wheels[1], "name"));
        EXPECT_EQ("0,1,0,-1,0,0,0,0,1", rawText(wheels[1], "rotation"));
        EXPECT_EQ(kModelTags, childNames(child(wheels[1], "CadModel")));
    }

    // The single constraint is written with every field in a fixed order, with integer types and
    // comma-joined vectors.
    const auto constrains = children(child(car, "constrains"));
    ASSERT_EQ(1u, constrains.size());
    EXPECT_EQ("Constrain", local(constrains[0]->getTagName()));
    EXPECT_EQ(kConstrainTags, childNames(constrains[0]));
    EXPECT_EQ("2", rawText(constrains[0], "type"));
    EXPECT_EQ("\"axle/wheel\"", rawText(constrains[0], "comp1"));
    EXPECT_EQ("4", rawText(constrains[0], "entity1Type"));
    EXPECT_EQ("1,2,3", rawText(constrains[0], "entity1Location"));
    EXPECT_EQ("\"\"", rawText(constrains[0], "comp2"));
    EXPECT_EQ("5", rawText(constrains[0], "entity2Type"));
    EXPECT_EQ("0,0,1", rawText(constrains[0], "entity2Axis"));
}

TEST_F(CadDocument, PartWithoutChildrenHasEmptyListsAndNoMaterial)
{
    // A part with no placements or constraints still gets both list elements, empty, and no
    // MaterialProp.
    auto part = makePart("lonely", 1.5);
    const std::string path = file("part.xml");
    ASSERT_EQ(TAVIT_OK, part->writeToXML(path));

    ParsedFile parsed(path);
    ASSERT_NE(nullptr, parsed.root());
    DOMElement *model = child(parsed.root(), "CadModel");
    EXPECT_EQ(kModelTags, childNames(model));
    EXPECT_EQ("1.5", rawText(model, "mass"));
    EXPECT_TRUE(children(child(model, "cadmodels")).empty());
    EXPECT_TRUE(children(child(model, "constrains")).empty());
}

TEST_F(CadDocument, DefinitionMaterialPrecedesTheListsAndAHollowInstanceIsNotExpanded)
{
    // A material on the definition itself goes after geometryFileName and before the lists; a
    // placement of a null model is written without a nested CadModel.
    auto assembly = makePart("asm", 0.0, &kBlue);
    assembly->addCadModelRef(place("hollow", nullptr));
    const std::string path = file("asm.xml");
    ASSERT_EQ(TAVIT_OK, assembly->writeToXML(path));

    ParsedFile parsed(path);
    ASSERT_NE(nullptr, parsed.root());
    DOMElement *model = child(parsed.root(), "CadModel");
    EXPECT_EQ((std::vector<std::string>{"name", "mass", "inertia", "volume", "surfaceArea", "cg",
                                        "geometryFileName", "MaterialProp", "cadmodels",
                                        "constrains"}),
              childNames(model));
    EXPECT_EQ((std::vector<std::string>{"color", "ambient", "diffuse", "specular", "shininess",
                                        "transparency", "emission"}),
              childNames(child(model, "MaterialProp")));
    const auto refs = children(child(model, "cadmodels"));
    ASSERT_EQ(1u, refs.size());
    EXPECT_EQ((std::vector<std::string>{"name", "translation", "rotation", "flexible", "fixed"}),
              childNames(refs[0]));
}

TEST_F(CadDocument, ModelThatPlacesItselfIsNotWritten)
{
    auto outer = makePart("outer", 0.0);
    auto inner = makePart("inner", 0.0);
    outer->addCadModelRef(place("in", inner));
    inner->addCadModelRef(place("out", outer));
    const std::string path = file("loop.xml");
    // A definition that places itself through another, outer in inner in outer, makes writeToXML
    // return TAVIT_XML_READ_ERROR and leave no file. Overwriting inner with a fresh part then
    // breaks the loop.
    EXPECT_EQ(TAVIT_XML_READ_ERROR, outer->writeToXML(path));
    EXPECT_FALSE(fs::exists(path));
    *inner = *makePart("inner", 0.0);

    // One definition placed twice side by side is a tree, not a loop.
    auto part = makePart("p", 1.0);
    // The same definition placed twice side by side is a tree, so the write succeeds.
    outer->addCadModelRef(place("a", part));
    outer->addCadModelRef(place("b", part));
    EXPECT_EQ(TAVIT_OK, outer->writeToXML(path));
}

// A path into directories that do not exist returns TAVIT_XML_READ_ERROR.
TEST_F(CadDocument, UnwritablePathGivesThree)
{
    auto part = makePart("p", 1.0);
    EXPECT_EQ(TAVIT_XML_READ_ERROR, part->writeToXML(file("missing/dir/p.xml")));
}

// The relative link target is resolved from the link's directory, and the link survives as a link
// while kept/p.xml receives the model.
TEST_F(CadDocument, WriteThroughASymbolicLinkReplacesWhatItPointsTo)
{
    auto part = makePart("p", 1.0);
    fs::create_directories(directory / "kept");
    fs::create_symlink("kept/p.xml", directory / "link.xml");
    ASSERT_EQ(TAVIT_OK, part->writeToXML(file("link.xml")));
    EXPECT_TRUE(fs::is_symlink(directory / "link.xml"));
    ParsedFile parsed(file("kept/p.xml"));
    ASSERT_NE(nullptr, parsed.root());
    EXPECT_EQ("\"p\"", rawText(child(parsed.root(), "CadModel"), "name"));
}

// readFromXML returns false with TAVIT_XML_READ_ERROR both for a file just written and for an
// absent one.
TEST_F(CadDocument, ReadingAlwaysFailsWithThree)
{
    Car c = makeCar();
    const std::string path = file("car.xml");
    ASSERT_EQ(TAVIT_OK, c.car->writeToXML(path));
    for (const std::string &source : {path, file("absent.xml")}) {
        // error starts at TAVIT_OK, so the check proves the call set it.
        TavitError error = TAVIT_OK;
        EXPECT_FALSE(c.car->readFromXML(&error, source)) << source;
        EXPECT_EQ(TAVIT_XML_READ_ERROR, error) << source;
    }
    // Each class's element reader also gives a false result for a null element.
    modelcore::ReadHelper helper;
    EXPECT_FALSE(CadModel::readFromXMLElement(nullptr, helper));
    EXPECT_FALSE(CadModelRef::readFromXMLElement(nullptr, helper));
    EXPECT_FALSE(Constrain::readFromXMLElement(nullptr, helper));
}

} // namespace
