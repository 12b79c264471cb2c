// A file is read into a ReadTree, not a DOM, so every element a reader can
// see must read the same from both: the same names in the same order, the
// same attributes and the same value (the first child node's, which may be a
// text, a section, a comment or a processing instruction). Each case is
// parsed both ways and the two trees are walked side by side.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "modelcore/varn_model.hpp"
#include "plenra_xml/varn_xml_read_helper.hpp"
#include "plenra_xml/xml_encoding.hpp"
#include "plenra_xml/xml_test_files.hpp"

using namespace modelcore;
using namespace modelcore::util;
using xercesc::DOMElement;
using xml_test::ScratchFolder;
using xml_test::writeFile;

namespace {

// Keeps only the low byte of each UTF-16 unit, enough for ASCII tag names in failure messages.
std::string narrowName(const XMLCh *name)
{
    std::string text;
    for (; *name != 0; ++name)
        text += static_cast<char>(*name);
    return text;
}

/// Walks both trees at once; where they differ, the failure names the path.
void expectSameTree(DOMElement *dom, const ReadTree::Element *tree, const std::string &path)
{
    // A missing tree element ends this branch, since the checks below would dereference it.
    ASSERT_NE(tree, nullptr) << path;
    EXPECT_TRUE(sameName(dom->getTagName(), tree->name)) << path << " is " << narrowName(tree->name);
    EXPECT_EQ(elementText(tree), elementText(dom)) << path;
    // Only the two attribute names used by the attributes case are compared; an absent attribute
    // must read the same on both sides.
    EXPECT_EQ(getAttributeText(tree, u"ref"), getAttributeText(dom, u"ref")) << path;
    EXPECT_EQ(getAttributeText(tree, u"other"), getAttributeText(dom, u"other")) << path;
    // Tree children advance by nextSibling in step with the DOM's element children. Once the tree
    // runs out, treeChild stays null and the next recursive call fails on it.
    const ReadTree::Element *treeChild = tree->firstChild;
    int index = 0;
    for (DOMElement *domChild = firstChildElement(dom); domChild != nullptr;
         domChild = nextSiblingElement(domChild), treeChild = treeChild != nullptr ? treeChild->nextSibling : nullptr) {
        // Each step is written as tag[index], e.g. r/v[0]/w[0], and the index counts all element
        // children, not only those with that tag.
        expectSameTree(domChild, treeChild, path + "/" + narrowName(domChild->getTagName()) + "[" +
                                                std::to_string(index++) + "]");
    }
    // After the DOM children are done, any extra tree child fails here.
    EXPECT_EQ(treeChild, nullptr) << path << ": more children in the tree";
}

} // namespace

TEST(ReadTree, EveryElementReadsAsFromTheDom)
{
    init_xml library;
    ScratchFolder folder;
    const std::string longText(100000, 'x');
    // 20000 repetitions give a long value built from multibyte UTF-8 sequences.
    std::string wideText;
    for (int i = 0; i < 20000; ++i)
        wideText += "a\xC3\xA9\xF0\x9F\x98\x80"; // a, e acute and a character beyond 16 bits
    // Every case is wrapped in <r>, so one comparison covers the content and the root.
    const struct {
        const char *name;
        std::string body; // inside <r>...</r>
    } cases[] = {
        {"plain", "<v>\"1.5\"</v><w>2</w>"},
        {"empty_and_missing", "<v/><w></w>"},
        {"blanks_before_child", "<v>\n  <w>\"x\"</w>\n</v>"},
        {"element_first", "<v><w>\"in\"</w>\"after\"</v>"},
        {"comment_first", "<v><!--c-->\"text\"</v>"},
        {"empty_comment_first", "<v><!---->\"text\"</v>"},
        {"instruction_first", "<v><?pi \"data\"?>\"text\"</v>"},
        {"instruction_without_data", "<v><?pi?>\"text\"</v>"},
        {"section_first", "<v><![CDATA[\"s\"]]>\"text\"</v>"},
        {"empty_section_first", "<v><![CDATA[]]>\"text\"</v>"},
        {"two_sections", "<v><![CDATA[\"a]]><![CDATA[b\"]]></v>"},
        {"text_then_section", "<v>1<![CDATA[2]]>3</v>"},
        {"text_split_by_comment", "<v>\"a<!--x-->b\"</v>"},
        {"text_split_by_instruction", "<v>1<?x?>2</v>"},
        {"references", "<v>&quot;a&amp;b&#65;&lt;&#x1F600;&quot;</v>"},
        {"line_ends", "<v>\"a\r\nb\rc\"</v>"},
        {"non_ascii", "<v>\"Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\"</v>"},
        {"long_text", "<v>\"" + longText + "&amp;" + longText + "\"</v>"},
        {"long_non_ascii_text", "<v>\"" + wideText + "\"</v>"},
        {"long_section", "<v><![CDATA[" + longText + "]]></v>"},
        {"attributes", "<Frame ref=\"&#50;\" other=\"x\"/><Frame ref=\" 3\t\"/><Frame ref=\"\"/><Frame/>"},
        {"same_names_repeat", "<a><b>1</b><b>2</b></a><a><b>3</b></a><b/>"},
        {"comments_and_instructions_between", "<!--x--><a/><?p q?><a>\"t\"</a><!--y-->"},
    };
    // One DOM parser is reused for every case.
    LocalFileParser parser;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        // A comment before the root and an instruction after it check that content outside the
        // root reaches neither tree.
        writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--before--><r>" + c.body + "</r><?after?>\n");
        std::string domError;
        DOMElement *domRoot = nullptr;
        if (xercesc::DOMDocument *doc = parser.parse(path, domError))
            domRoot = doc->getDocumentElement();
        // Without a DOM root there is nothing to compare, so the case stops with the parser's
        // message.
        ASSERT_NE(domRoot, nullptr) << domError;
        ReadTree tree;
        std::string treeError;
        // The tree's error text is not checked here; a null root fails inside expectSameTree.
        expectSameTree(domRoot, tree.parse(path, treeError), "r");
    }
}

TEST(ReadTree, RefusesWhatTheDomParserRefusesWithItsText)
{
    init_xml library;
    ScratchFolder folder;
    const auto nested = [](int depth, const std::string &inside) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        text += inside;
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    // Cases come in pairs on each side of kMaxElementDepth and kMaxValueBytes, so both parsers
    // must draw each limit at the same place. The rest are documents that either parser may
    // refuse.
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"deepest_nesting", nested(kMaxElementDepth, "")},
        {"one_level_deeper", nested(kMaxElementDepth + 1, "")},
        {"deepest_empty_element", nested(kMaxElementDepth - 1, "<e/>")},
        {"empty_element_deeper", nested(kMaxElementDepth, "<e/>")},
        {"longest_text", "<a>" + std::string(kMaxValueBytes - 2, 'x') + "</a>"},
        {"longer_text", "<a>" + std::string(kMaxValueBytes - 1, 'x') + "</a>"},
        {"document_type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
        {"undeclared_entity", "<a>&e;</a>"},
        {"truncated", "<a><b>"},
        {"two_roots", "<a/><b/>"},
        {"text_after_root", "<a/>junk"},
        {"empty", ""},
        {"other_encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\"\xFC\"</a>"},
        {"unknown_encoding", "<?xml version=\"1.0\" encoding=\"no-such\"?><a/>"},
    };
    LocalFileParser parser;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        writeFile(path, c.text);
        std::string domError;
        const bool domRead = parser.parse(path, domError) != nullptr;
        ReadTree tree;
        std::string treeError;
        const bool treeRead = tree.parse(path, treeError) != nullptr;
        // Success and error text must both match, including the empty text when both succeed.
        EXPECT_EQ(treeRead, domRead);
        EXPECT_EQ(treeError, domError);
    }
    // A directory and a missing file both give a null root and the fixed message "Couldn't read
    // file".
    for (const std::string &path : {folder.path, folder.file("missing")}) {
        ReadTree tree;
        std::string error;
        EXPECT_EQ(tree.parse(path, error), nullptr);
        EXPECT_EQ(error, "Couldn't read file");
    }
}

// Every file that reading is known to meet, odd and hostile ones included:
// the fuzz corpus of the reader and the tests' data.
TEST(ReadTree, EveryKnownFileReadsAsFromTheDom)
{
    init_xml library;
    // Folders are found relative to this source file, so the source tree must be present at run
    // time.
    const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
    int compared = 0;
    for (const auto &folder : {here / "../../../fuzz/corpus/varn_xml_read", here / "varn_xml_data"}) {
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            const std::string path = entry.path().string();
            SCOPED_TRACE(path);
            LocalFileParser parser;
            std::string domError;
            xercesc::DOMDocument *doc = parser.parse(path, domError);
            ReadTree tree;
            std::string treeError;
            const ReadTree::Element *root = tree.parse(path, treeError);
            EXPECT_EQ(treeError, domError);
            // If only one side produced a document, the walk below would dereference null.
            ASSERT_EQ(root != nullptr, doc != nullptr);
            if (doc != nullptr)
                expectSameTree(doc->getDocumentElement(), root, narrowName(root->name));
            ++compared;
        }
    }
    // Fails if the folders were empty or not found, which would otherwise let the loop pass
    // without comparing anything.
    EXPECT_GT(compared, 10);
}

// The model's classes read DOM elements, a file is read from its tree: both
// must give the same model, written here to compare.
TEST(ReadTree, ElementReadersOfTheClassesGiveTheFilesModel)
{
    ScratchFolder folder;
    // Frame ID 4 is declared once in the body and referenced from both joint sides.
    const std::string frame = "<Frame ref=\"4\"><name>\"F\"</name><position>1,2,3</position>"
                              "<orientation>1,0,0,0,1,0,0,0,1</orientation></Frame>";
    const std::string side = "<JointSide><connection><Frame ref=\"4\"/></connection></JointSide>";
    const std::string file =
        "<PlenraXMLFile><formatVersion>\"1.0.4\"</formatVersion><internalVersion>1</internalVersion>"
        "<name>\"M\"</name><Fyrnis><name>\"Top\"</name><bodies><Body><name>\"B\"</name><mass>2</mass>"
        "<inertia>1,0,0,0,1,0,0,0,1</inertia><volume>1</volume><surfaceArea>1</surfaceArea><frames>" +
        frame +
        "</frames><MaterialProp><color>0.5,0.5,0.5</color></MaterialProp></Body></bodies>"
        "<joints><MasslessConnector><name>\"J\"</name><base>" +
        side + "</base><follower>" + side +
        "</follower><primitives><Primitive><name>\"revolute\"</name><axis>0,0,2</axis></Primitive>"
        "</primitives></MasslessConnector></joints><subsystems><Subsystem><name>\"N\"</name></Subsystem>"
        "</subsystems></Fyrnis></PlenraXMLFile>";
    const std::string path = folder.file("model.xml");
    writeFile(path, file);

    TavitError error = TAVIT_XML_READ_ERROR;
    const boost::shared_ptr<VarnModel> fromFile =
        VarnModel::readFromXML(&error, path, MechanismSimplifier::NoSimplification);
    ASSERT_TRUE(fromFile);
    boost::shared_ptr<VarnModel> fromDom;
    {
        init_xml library;
        LocalFileParser parser;
        std::string parseError;
        xercesc::DOMDocument *doc = parser.parse(path, parseError);
        ASSERT_NE(doc, nullptr) << parseError;
        // A single element read needs the versions set by hand to match the file's own header
        // elements.
        VarnReadHelper state;
        state.formatVersion = "1.0.4";
        state.internalVersion = 1;
        fromDom = VarnModel::readFromXMLElement(doc->getDocumentElement(), state);
        ASSERT_TRUE(fromDom);
        // Frame references are left pending during the element read and resolved here from
        // framesById; at() throws if one names an ID no frame declared.
        for (const auto &pending : state.pendingRefs)
            pending.first->setFrame(state.framesById.at(pending.second));
    }
    // Both models are written and compared byte for byte, so any difference in what was read shows
    // up.
    ASSERT_EQ(fromFile->writeToXML(folder.file("from_file.xml")), TAVIT_OK);
    ASSERT_EQ(fromDom->writeToXML(folder.file("from_dom.xml")), TAVIT_OK);
    EXPECT_EQ(xml_test::readFile(folder.file("from_file.xml")), xml_test::readFile(folder.file("from_dom.xml")));
    // The file's only frame ID is 4, and both reads must leave the counter at 5.
    EXPECT_EQ(fromFile->getNextFrameId(), 5);
    EXPECT_EQ(fromDom->getNextFrameId(), 5);
}
