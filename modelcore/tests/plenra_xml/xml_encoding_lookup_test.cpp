// Child lookups run for every value of every element a reader visits; they
// must not allocate, or reading a large file pays for it on every lookup.
// Counting needs the global allocation functions of this program, so these
// cases live in a program of their own.

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plenra_xml/xml_encoding.hpp"

namespace {
std::atomic<long> allocations{0};
}

void *operator new(std::size_t size)
{
    ++allocations;
    if (void *memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void *memory) noexcept { std::free(memory); }
void operator delete(void *memory, std::size_t) noexcept { std::free(memory); }

using namespace modelcore::util;

TEST(XmlLookups, ChildLookupsAllocateNothing)
{
    init_xml library;
    DocumentPtr doc = createPlenraDocument();
    xercesc::DOMElement *root = doc->getDocumentElement();
    for (const char *tag : {"name", "positionReferenceFrame", "Frame", "Frame", "orientationReferenceFrame"})
        root->appendChild(createTextElement(doc.get(), tag, "\"x\""));
    std::vector<xercesc::DOMElement *> found;
    found.reserve(16);

    const long before = allocations;
    for (int i = 0; i < 100; ++i) {
        EXPECT_NE(findFirstElement(root, "orientationReferenceFrame"), nullptr);
        EXPECT_EQ(findFirstElement(root, "missingElementWithALongName"), nullptr);
        found.clear();
        collectElements(found, root, "Frame");
        collectElements(found, root, "positionReferenceFrame", true);
        EXPECT_EQ(getAttributeText(root, "ref"), "");
    }
    EXPECT_EQ(allocations - before, 0);
    EXPECT_EQ(found.size(), 3u);
}
