/*
 * Checks that FormatTranslationError builds entries of exactly three labelled lines and a dash
 * rule, for both constraints and joints. The cases cover empty and non-empty path lists, empty
 * fields, and markup characters. A second test shows that entries concatenate into a report with
 * no blank lines between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importxml/translation_error.hpp"

namespace {

// Eighty-one dashes and a line feed. The size check in the first test guards this spelling.
const std::string kRule =
    "---------------------------------------------------------------------------------\n";

struct EntryCase {
    const char *label;
    std::vector<std::string> paths;
    std::string name;
    std::string details;
    bool isConstraint;
    std::string expected;
};

TEST(FormatTranslationError, EntriesAreFourLinesEndingInTheRule)
{
    ASSERT_EQ(kRule.size(), 82u);
    // The cases show that an empty string in the path list is still quoted as '' and that an empty
    // list prints Unknown. Empty names and details leave the label followed by nothing. Markup
    // characters and quotes pass through without escaping.
    const EntryCase cases[] = {
        {"two constrained instances", {"Frame:1", "Arm:1/Pin:2"}, "Mate:4",
         "Constraint type is not supported.", true,
         "Constrained Instances: 'Frame:1', 'Arm:1/Pin:2'\n"
         "Constraint Name: Mate:4\n"
         "Error Details: Constraint type is not supported.\n" + kRule},
        {"joint into a sub-assembly", {"Arm:1/Link:1", "Base:1"}, "Rotational:1", "Joint type.",
         false,
         "Jointed Instances: 'Arm:1/Link:1', 'Base:1'\n"
         "Joint Name: Rotational:1\n"
         "Error Details: Joint type.\n" + kRule},
        {"second entity on the top assembly", {"Frame:1", ""}, "Flush:2", "why", true,
         "Constrained Instances: 'Frame:1', ''\n"
         "Constraint Name: Flush:2\n"
         "Error Details: why\n" + kRule},
        {"no path read", {}, "Mate:1", "", true,
         "Constrained Instances: Unknown\n"
         "Constraint Name: Mate:1\n"
         "Error Details: \n" + kRule},
        {"joint without paths", {}, "", "", false,
         "Jointed Instances: Unknown\n"
         "Joint Name: \n"
         "Error Details: \n" + kRule},
        {"one path, nothing escaped", {"A&B:1"}, "<Mate>", "it's \"odd\"", true,
         "Constrained Instances: 'A&B:1'\n"
         "Constraint Name: <Mate>\n"
         "Error Details: it's \"odd\"\n" + kRule},
    };
    for (const EntryCase &c : cases)
        EXPECT_EQ(FormatTranslationError(c.paths, c.name, c.details, c.isConstraint), c.expected)
            << c.label;
}

// Two entries joined with + must read as one report, with each rule followed directly by the next
// entry's first line.
TEST(FormatTranslationError, EntriesFollowOneAnotherWithoutBlankLines)
{
    const std::string report = FormatTranslationError({"A:1"}, "M:1", "x", true) +
                               FormatTranslationError({"B:1"}, "J:1", "y", false);
    EXPECT_EQ(report, "Constrained Instances: 'A:1'\nConstraint Name: M:1\nError Details: x\n" + kRule +
                          "Jointed Instances: 'B:1'\nJoint Name: J:1\nError Details: y\n" + kRule);
}

} // namespace
