#include "modelcore/compact_text.hpp"
#include "modelcore/varn_base.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using modelcore::CompactText;

namespace {

std::string textOf(std::size_t size, char first)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        text.push_back(static_cast<char>(first + i % 26));
    return text;
}

} // namespace

TEST(CompactText, KeepsEveryLengthAcrossAssignsAndCopies) {
    // Lengths on both sides of the in-place limit, each replacing each, so
    // that every change between in place and on the heap is taken.
    const std::vector<std::size_t> sizes = {0, 1, CompactText::kInPlace - 1, CompactText::kInPlace,
                                            CompactText::kInPlace + 1, 1000};
    for (std::size_t before : sizes) {
        for (std::size_t after : sizes) {
            const std::string first = textOf(before, 'a');
            const std::string second = textOf(after, 'A');
            CompactText text;
            text.assign(first.data(), first.size());
            CompactText copy(text);
            text.assign(second.data(), second.size());
            EXPECT_EQ(second, text.str()) << before << " then " << after;
            EXPECT_EQ(first, copy.str()) << before << " then " << after;

            copy = text;
            EXPECT_EQ(second, copy.str()) << before << " then " << after;
            text.assign(first.data(), first.size());
            EXPECT_EQ(second, copy.str()) << "a copy keeps its own characters";
        }
    }
}

TEST(CompactText, AssignsFromItsOwnCharacters) {
    for (std::size_t size : {std::size_t{10}, CompactText::kInPlace + 20}) {
        const std::string whole = textOf(size, 'a');
        CompactText text;
        text.assign(whole.data(), whole.size());
        text = text;
        EXPECT_EQ(whole, text.str());
        // A tail of itself, in place and from the heap into place.
        text.assign(text.data() + 3, text.size() - 3);
        EXPECT_EQ(whole.substr(3), text.str());
    }
}

TEST(CompactText, NodeIdentifiersOfAnyLengthSurviveCopiesOfTheirElement) {
    // Embedded zeros too: an identifier read from a file is taken as it is.
    const std::vector<std::string> ids = {"", "short", std::string("zero\0inside", 11),
                                          textOf(CompactText::kInPlace, 'k'),
                                          textOf(CompactText::kInPlace + 1, 'k') + "(AUTOGEN)"};
    for (const std::string &id : ids) {
        modelcore::VarnBase element("e");
        element.setNodeID(id);
        modelcore::VarnBase copy(element);
        element.setNodeID("changed");
        EXPECT_EQ(id, copy.getNodeID());
        EXPECT_EQ("changed", element.getNodeID());
        element = copy;
        EXPECT_EQ(id, element.getNodeID());
    }
}
