#include "cad/cad_fixture.hpp"

#include "modelcore/assem_comp.hpp"
#include "modelcore/cad_model.hpp"
#include "modelcore/vector_util.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace cadtest;
using modelcore::AssemComp;
using modelcore::Constrain;

std::unique_ptr<AssemComp> find(const std::string &text, const boost::shared_ptr<CadModel> &assembly)
{
    return std::unique_ptr<AssemComp>(AssemComp::createAssemComp(text, assembly));
}

void expectVec3(const double *expected, const double *actual, const char *what)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(expected[i], actual[i], 1e-12) << what << " [" << i << "]";
    }
}

TEST(AssemCompSearch, FindsTheFirstPreOrderMatch)
{
    Car c = makeCar();
    struct Case {
        const char *text;
        std::vector<boost::shared_ptr<CadModelRef>> path;
    };
    // Same-named siblings cannot be told apart by text: the first wins.
    const Case cases[] = {
        {"axle", {c.firstAxle}},
        {"body", {c.body}},
        {"axle/wheel", {c.firstAxle, c.firstWheel}},
    };
    for (const Case &item : cases) {
        auto found = find(item.text, c.car);
        ASSERT_NE(nullptr, found) << item.text;
        ASSERT_EQ(item.path.size(), found->getCadModelRefCount()) << item.text;
        for (std::size_t i = 0; i < item.path.size(); ++i) {
            EXPECT_EQ(item.path[i], found->getCadModelRefAt(i)) << item.text << " element " << i;
        }
        EXPECT_EQ(item.text, found->getName());
        EXPECT_EQ(item.path.back(), found->getCadModelRefAtEnd());
    }
}

TEST(AssemCompSearch, FixtureInstancesCarryDisplayNamesButTextUsesNames)
{
    Car c = makeCar();
    EXPECT_EQ("axle", c.firstAxle->getDisplayName());
    EXPECT_EQ("axle-1", c.secondAxle->getDisplayName());
    EXPECT_EQ("wheel", c.firstWheel->getDisplayName());
    EXPECT_EQ("wheel-1", c.secondWheel->getDisplayName());
    EXPECT_EQ("body", c.body->getDisplayName());
    EXPECT_EQ(nullptr, find("axle-1/wheel-1", c.car));
}

TEST(AssemCompSearch, ComparesTheTextUnchanged)
{
    Car c = makeCar();
    const char *misses[] = {"wheel",      "/axle/wheel", "axle/wheel/", "Axle/wheel",
                            "axle//wheel", " axle",      "",            "axle/wheel/x",
                            "axle/whee",   "ax",          "body/wheel"};
    for (const char *text : misses) {
        EXPECT_EQ(nullptr, find(text, c.car)) << '"' << text << '"';
    }
    EXPECT_EQ(nullptr, find("axle", nullptr));
}

TEST(AssemCompSearch, LaterSameNamedSiblingWinsWhenOnlyItHoldsTheRest)
{
    auto leaf = makePart("leaf", 1.0);
    auto holder = makePart("holder", 0.0);
    holder->addCadModelRef(place("x", leaf));
    auto top = makePart("top", 0.0);
    auto empty = place("a", makePart("empty", 0.0));
    auto holding = place("a", holder);
    top->addCadModelRef(empty);
    top->addCadModelRef(holding);

    auto found = find("a/x", top);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(holding, found->getCadModelRefAt(0));
    EXPECT_EQ(empty, find("a", top)->getCadModelRefAt(0));
}

TEST(AssemCompSearch, ShallowInstanceComesBeforeADeeperOneOfTheSameName)
{
    auto inner = makePart("inner", 0.0);
    inner->addCadModelRef(place("a", makePart("deep", 1.0)));
    auto top = makePart("top", 0.0);
    top->addCadModelRef(place("s", inner));
    auto shallow = place("a", makePart("p", 1.0));
    top->addCadModelRef(shallow);

    auto found = find("a", top);
    ASSERT_NE(nullptr, found);
    ASSERT_EQ(1u, found->getCadModelRefCount());
    EXPECT_EQ(shallow, found->getCadModelRefAt(0));
}

TEST(AssemCompSearch, EmptyNamesAndNamesWithSlashesMatchAsWholeText)
{
    auto leaf = makePart("leaf", 1.0);
    auto holder = makePart("holder", 0.0);
    auto x = place("x", leaf);
    holder->addCadModelRef(x);
    auto top = makePart("top", 0.0);
    auto unnamed = place("", holder);
    auto slashed = place("p/q", leaf);
    top->addCadModelRef(unnamed);
    top->addCadModelRef(slashed);

    auto empty = find("", top);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(unnamed, empty->getCadModelRefAtEnd());
    auto belowUnnamed = find("/x", top);
    ASSERT_NE(nullptr, belowUnnamed);
    EXPECT_EQ(x, belowUnnamed->getCadModelRefAtEnd());
    auto withSlash = find("p/q", top);
    ASSERT_NE(nullptr, withSlash);
    EXPECT_EQ(slashed, withSlash->getCadModelRefAtEnd());
}

// A child whose name holds the target's "/" competes, in list order, with a
// holder whose child completes the target below it.
TEST(AssemCompSearch, NameWithASlashCompetesInListOrder)
{
    struct Case {
        const char *target;
        const char *slashedName; // a leaf whose own name is the target
        const char *holderName;  // a holder of a leaf named after the last segment
        const char *innerName;
    };
    const Case cases[] = {
        {"/x", "/x", "", "x"},   // leading slash against an unnamed holder
        {"p/q", "p/q", "p", "q"}, // slash inside a name against holder p
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        auto leaf = makePart("leaf", 1.0);
        auto holder = makePart("holder", 0.0);
        auto inner = place(c.innerName, leaf);
        holder->addCadModelRef(inner);

        auto slashedFirst = makePart("top", 0.0);
        auto slashed = place(c.slashedName, leaf);
        slashedFirst->addCadModelRef(slashed);
        slashedFirst->addCadModelRef(place(c.holderName, holder));
        auto found = find(c.target, slashedFirst);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(1u, found->getCadModelRefCount());
        EXPECT_EQ(slashed, found->getCadModelRefAtEnd());

        auto holderFirst = makePart("top", 0.0);
        holderFirst->addCadModelRef(place(c.holderName, holder));
        holderFirst->addCadModelRef(place(c.slashedName, leaf));
        found = find(c.target, holderFirst);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(2u, found->getCadModelRefCount());
        EXPECT_EQ(inner, found->getCadModelRefAtEnd());
    }
}

// A whole name and another name's leading segment may be the same text
// ("a" and "a/b"): numbering counts whole names only, and a lookup finds the
// first child whose whole name is the text. Each case is run with a lookup
// after every addition, so that children reach the name index one by one,
// and with lookups only at the end, so that they reach it together.
TEST(AssemCompSearch, NamesSharingALeadingSegmentAreNumberedAndFoundByTheWholeName)
{
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> displayed;
    };
    const Case cases[] = {
        {{"a/b", "a", "a/b", "a", "a/c", "a/b/c", "a/b"},
         {"a/b", "a", "a/b-1", "a-1", "a/c", "a/b/c", "a/b-2"}},
        {{"", "/x", "", "/x", "/"}, {"", "/x", "-1", "/x-1", "/"}},
        {{"a", "a/", "a/", "a", "a//"}, {"a", "a/", "a/-1", "a-1", "a//"}},
    };
    for (const Case &c : cases) {
        for (const bool lookupAfterEach : {true, false}) {
            SCOPED_TRACE(c.displayed.back() + (lookupAfterEach ? " one by one" : " together"));
            auto part = makePart("p", 1.0);
            auto top = makePart("top", 0.0);
            std::vector<boost::shared_ptr<CadModelRef>> refs;
            auto expectFound = [&](std::size_t upTo) {
                for (std::size_t i = 0; i < upTo; ++i) {
                    const std::size_t first =
                        std::find(c.names.begin(), c.names.end(), c.names[i]) - c.names.begin();
                    auto found = find(c.names[i], top);
                    ASSERT_NE(nullptr, found) << c.names[i];
                    EXPECT_EQ(1u, found->getCadModelRefCount()) << c.names[i];
                    EXPECT_EQ(refs[first], found->getCadModelRefAtEnd()) << c.names[i];
                }
                EXPECT_EQ(nullptr, find("a/d", top));
            };
            for (std::size_t i = 0; i < c.names.size(); ++i) {
                refs.push_back(place(c.names[i], part));
                top->addCadModelRef(refs.back());
                EXPECT_EQ(c.displayed[i], refs.back()->getDisplayName()) << i;
                if (lookupAfterEach) {
                    expectFound(i + 1);
                }
            }
            expectFound(c.names.size());
        }
    }
}

TEST(AssemCompSearch, RenamedChildIsFoundAndNumberedByItsNewName)
{
    auto part = makePart("p", 1.0);
    auto top = makePart("top", 0.0);
    auto first = place("a", part);
    auto renamed = place("b", part);
    top->addCadModelRef(first);
    top->addCadModelRef(renamed);
    std::string newName = "c";
    renamed->setName(newName);

    EXPECT_EQ(nullptr, find("b", top));
    auto found = find("c", top);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(renamed, found->getCadModelRefAtEnd());

    newName = "a";
    renamed->setName(newName);
    auto third = place("a", part);
    top->addCadModelRef(third);
    EXPECT_EQ("a-2", third->getDisplayName());
    EXPECT_EQ(first, find("a", top)->getCadModelRefAtEnd());

    // Assignment renames too.
    *third = *place("d/e", part);
    found = find("d/e", top);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(third, found->getCadModelRefAtEnd());
    auto fourth = place("a", part);
    top->addCadModelRef(fourth);
    EXPECT_EQ("a-2", fourth->getDisplayName());
}

TEST(AssemCompSearch, ManySiblingsAreNumberedAndFoundWhileTheIndexGrows)
{
    // Enough children to regrow the name tables several times; names repeat
    // and some share a leading segment with a name holding a slash.
    auto part = makePart("p", 1.0);
    auto top = makePart("top", 0.0);
    std::vector<boost::shared_ptr<CadModelRef>> refs;
    std::vector<std::string> names;
    for (int i = 0; i < 600; ++i) {
        std::string name = "n" + std::to_string(i % 97);
        if (i % 5 == 0) {
            name += "/x" + std::to_string(i % 3);
        }
        names.push_back(name);
        refs.push_back(place(name, i % 7 == 0 ? part : nullptr));
        top->addCadModelRef(refs.back());
    }
    auto expectIndexAgreesWithAScan = [&](const char *when) {
        for (std::size_t i = 0; i < refs.size(); ++i) {
            std::size_t earlier = 0;
            std::size_t first = i;
            for (std::size_t j = 0; j < i; ++j) {
                if (names[j] == names[i]) {
                    ++earlier;
                    first = std::min(first, j);
                }
            }
            const std::string number = earlier == 0 ? "" : "-" + std::to_string(earlier);
            EXPECT_EQ(names[i] + number, refs[i]->getDisplayName()) << when << " " << i;
            auto found = find(names[i], top);
            ASSERT_NE(nullptr, found) << when << " " << names[i];
            EXPECT_EQ(refs[first], found->getCadModelRefAtEnd()) << when << " " << names[i];
        }
        EXPECT_EQ(nullptr, find("n97", top)) << when;
        EXPECT_EQ(nullptr, find("n1/x", top)) << when;
    };
    expectIndexAgreesWithAScan("as added");

    // A rename anywhere rebuilds the index; numbers given before stay.
    std::string name = "renamed";
    refs[3]->setName(name);
    names[3] = name;
    auto later = place("n5", part);
    top->addCadModelRef(later);
    EXPECT_EQ("n5-5", later->getDisplayName());
    EXPECT_EQ(refs[3], find("renamed", top)->getCadModelRefAtEnd());
    EXPECT_EQ(refs[197], find("n3", top)->getCadModelRefAtEnd());
}

TEST(AssemCompSearch, LargeAssemblyOfMostlyNewNamesNumbersRepeatsFarApart)
{
    // Tens of thousands of children, nearly all with names not seen before,
    // so that the index of names sees few children at a time and grows many
    // times; every thirteenth repeats a name placed thousands of children
    // earlier, before the index last grew. Numbers and lookups must match a
    // plain count.
    auto part = makePart("p", 1.0);
    auto top = makePart("top", 0.0);
    std::vector<boost::shared_ptr<CadModelRef>> refs;
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> seen;
    std::unordered_map<std::string, std::size_t> firstPlaced;
    const int count = 30000;
    for (int i = 0; i < count; ++i) {
        std::string name = i % 13 == 12 ? names[(i * 7) % (i / 2 + 1)] : "part" + std::to_string(i);
        if (i % 101 == 0) {
            name = "sub" + std::to_string(i % 7) + "/" + name;
        }
        names.push_back(name);
        refs.push_back(place(name, part));
        top->addCadModelRef(refs.back());
        const std::size_t earlier = seen[name]++;
        firstPlaced.emplace(name, i);
        ASSERT_EQ(earlier == 0 ? name : name + "-" + std::to_string(earlier),
                  refs.back()->getDisplayName())
            << i;
    }
    for (int i = 0; i < count; i += 7) {
        auto found = find(names[i], top);
        ASSERT_NE(nullptr, found) << names[i];
        EXPECT_EQ(refs[firstPlaced[names[i]]], found->getCadModelRefAtEnd()) << names[i];
    }
    // "sub0" leads only to names below it; "sub7" leads nowhere.
    for (const char *absent : {"part30000", "part", "sub0", "sub0/nothing", "sub7/part0"}) {
        EXPECT_EQ(nullptr, find(absent, top)) << absent;
    }
}

TEST(AssemCompSearch, LookupsBetweenAdditionsSeeEveryChildAddedSoFar)
{
    // Lookups come between additions at uneven intervals, so children reach
    // the name tables in batches of different sizes; one child is renamed
    // before any lookup has seen it. Every answer must match a plain scan.
    auto part = makePart("p", 1.0);
    auto top = makePart("top", 0.0);
    std::vector<boost::shared_ptr<CadModelRef>> refs;
    std::vector<std::string> names;
    auto expectFirstNamed = [&](const std::string &name, int step) {
        const auto first = std::find(names.begin(), names.end(), name);
        auto found = find(name, top);
        if (first == names.end()) {
            EXPECT_EQ(nullptr, found) << step << " " << name;
            return;
        }
        ASSERT_NE(nullptr, found) << step << " " << name;
        EXPECT_EQ(refs[first - names.begin()], found->getCadModelRefAtEnd()) << step << " " << name;
    };
    for (int i = 0; i < 400; ++i) {
        std::string name = "s" + std::to_string(i % 11);
        if (i % 4 == 0) {
            name += "/t" + std::to_string(i % 13);
        }
        const auto earlier = std::count(names.begin(), names.end(), name);
        names.push_back(name);
        refs.push_back(place(name, part));
        top->addCadModelRef(refs.back());
        EXPECT_EQ(earlier == 0 ? name : name + "-" + std::to_string(earlier),
                  refs.back()->getDisplayName())
            << i;
        if (i == 150) {
            std::string fresh = "fresh";
            refs[149]->setName(fresh);
            names[149] = fresh;
        }
        if ((i * i) % 17 == 3 || i == 150) {
            expectFirstNamed(names[i], i);
            expectFirstNamed(names[i / 2], i);
            expectFirstNamed("s" + std::to_string(i % 11) + "/t" + std::to_string(i % 13), i);
            expectFirstNamed("fresh", i);
        }
    }
}

/// Models m[0..count-1], each placing the next as "c"; the last places "end",
/// which enters no model.
std::vector<boost::shared_ptr<CadModel>> chainOfModels(int count)
{
    std::vector<boost::shared_ptr<CadModel>> models;
    for (int i = 0; i < count; ++i) {
        models.push_back(makePart("m" + std::to_string(i), 0.0));
    }
    for (int i = 0; i + 1 < count; ++i) {
        models[i]->addCadModelRef(place("c", models[i + 1]));
    }
    models.back()->addCadModelRef(place("end", nullptr));
    return models;
}

std::string repeatedSteps(int count, const std::string &last)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "c/";
    }
    return text + last;
}

TEST(AssemCompSearch, DeepChainsBacktrackAndStopAtLoops)
{
    std::vector<boost::shared_ptr<CadModel>> m = chainOfModels(40);
    // The first "c" enters the chain late and runs out of steps deep down;
    // the second reaches "end" through the very models the first had
    // entered, which are no longer on the chain once it backed out.
    auto top = makePart("top", 0.0);
    top->addCadModelRef(place("c", m[5]));
    auto whole = place("c", m[0]);
    top->addCadModelRef(whole);
    auto found = find(repeatedSteps(40, "end"), top);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(41u, found->getCadModelRefCount());
    EXPECT_EQ(whole, found->getCadModelRefAt(0));
    EXPECT_EQ(m[39]->getChildModelAt(0), found->getCadModelRefAtEnd());

    // A loop closed far below the top: the last model places the tenth.
    std::vector<boost::shared_ptr<CadModel>> loop = chainOfModels(30);
    loop.back()->addCadModelRef(place("c", loop[9]));
    EXPECT_EQ(nullptr, find(repeatedSteps(60, "end"), loop[0]));
    EXPECT_EQ(nullptr, find(repeatedSteps(25, "x"), loop[0]));
    auto end = find(repeatedSteps(29, "end"), loop[0]);
    ASSERT_NE(nullptr, end);
    EXPECT_EQ(30u, end->getCadModelRefCount());
    *loop.back() = *makePart("last", 0.0);
}

TEST(AssemCompSearch, ReferenceWithoutModelIsMatchedButNotEntered)
{
    auto top = makePart("top", 0.0);
    auto hollow = place("hollow", nullptr);
    top->addCadModelRef(hollow);
    top->addCadModelRef(place("after", makePart("p", 1.0)));

    auto found = find("hollow", top);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(hollow, found->getCadModelRefAtEnd());
    EXPECT_EQ(nullptr, find("hollow/x", top));
    EXPECT_NE(nullptr, find("after", top));
}

TEST(AssemCompSearch, ModelThatPlacesItselfGivesNullInsteadOfEndlessWalk)
{
    // Directly: the assembly lists an instance of itself.
    auto loop = makePart("loop", 0.0);
    loop->addCadModelRef(place("self", loop));
    // Through a child: outer places inner, inner places outer.
    auto outer = makePart("outer", 0.0);
    auto inner = makePart("inner", 0.0);
    outer->addCadModelRef(place("in", inner));
    inner->addCadModelRef(place("out", outer));

    EXPECT_EQ(nullptr, find("self/self", loop));
    EXPECT_EQ(nullptr, find("self/self/self/missing", loop));
    EXPECT_EQ(nullptr, find("missing", loop));
    EXPECT_EQ(nullptr, find("in/out/in", outer));
    EXPECT_EQ(nullptr, find("in/out/x", outer));
    // Breaking the loops so the shared owners can be freed.
    *loop = *makePart("loop", 0.0);
    *inner = *makePart("inner", 0.0);
}

TEST(AssemComp, PathEditingAndCopies)
{
    Car c = makeCar();
    AssemComp path;
    path.removeRefFromBack();
    EXPECT_EQ(0u, path.getCadModelRefCount());
    EXPECT_FALSE(path.getCadModelRefAtEnd());
    EXPECT_EQ("", path.getName());

    path.addCadModelRef(c.secondAxle);
    path.addCadModelRef(nullptr);
    path.addCadModelRef(c.secondWheel);
    EXPECT_EQ(2u, path.getCadModelRefCount());
    EXPECT_FALSE(path.getCadModelRefAt(2));
    // Names, not display names, form the text.
    EXPECT_EQ("axle/wheel", path.getName());

    std::unique_ptr<AssemComp> copy(path.copy());
    path.removeRefFromBack();
    EXPECT_EQ(1u, path.getCadModelRefCount());
    EXPECT_EQ(2u, copy->getCadModelRefCount());
    EXPECT_EQ(c.secondWheel, copy->getCadModelRefAtEnd());
}

// The second wheel of the second axle: a quarter turn about z and a lift of 2
// in the axle, inside an axle turned a quarter about x, moved by 10 along x
// and scaled by 2 in the car.
AssemComp pathToSecondWheelOfSecondAxle(const Car &c)
{
    AssemComp path;
    path.addCadModelRef(c.secondAxle);
    path.addCadModelRef(c.secondWheel);
    return path;
}

TEST(AssemCompPlacement, CumulativeTransformComposesTwoTurnedLevels)
{
    Car c = makeCar();
    const AssemComp path = pathToSecondWheelOfSecondAxle(c);
    double rotation[9];
    double translation[3];
    double scale = 0;
    path.getCumulativeTransform(rotation, translation, scale);

    const double expectedRotation[9] = {0, 0, 1, -1, 0, 0, 0, -1, 0};
    const double expectedTranslation[3] = {10, -4, 0};
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(expectedRotation[i], rotation[i], 1e-12) << i;
    }
    expectVec3(expectedTranslation, translation, "translation");
    EXPECT_NEAR(2.0, scale, 1e-12);
}

TEST(AssemCompPlacement, PointsAndDirectionsMapThroughEveryLevel)
{
    Car c = makeCar();
    const AssemComp path = pathToSecondWheelOfSecondAxle(c);
    const double unitX[3] = {1, 0, 0};
    double point[3];
    double direction[3];
    path.transformToAssemCS(unitX, point, false);
    path.transformToAssemCS(unitX, direction, true);
    const double expectedPoint[3] = {10, -4, 2};
    const double expectedDirection[3] = {0, 0, 2};
    expectVec3(expectedPoint, point, "point");
    expectVec3(expectedDirection, direction, "direction (scaled, not normalised)");

    // The cumulative placement and the level-by-level mapping agree.
    const double sample[3] = {0.3, -1.7, 4.2};
    double rotation[9];
    double translation[3];
    double scale = 0;
    path.getCumulativeTransform(rotation, translation, scale);
    double viaCumulative[3];
    modelcore::util::transformPoint(sample, rotation, translation, scale, viaCumulative);
    double viaLevels[3];
    path.transformToAssemCS(sample, viaLevels, false);
    expectVec3(viaCumulative, viaLevels, "cumulative vs levels");
}

TEST(AssemCompPlacement, EmptyAndOneElementPaths)
{
    AssemComp empty;
    double rotation[9];
    double translation[3] = {7, 7, 7};
    double scale = 0;
    empty.getCumulativeTransform(rotation, translation, scale);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(kIdentity[i], rotation[i]);
    }
    expectVec3(kZero3, translation, "empty translation");
    EXPECT_EQ(1.0, scale);
    const double in[3] = {1, 2, 3};
    double out[3];
    empty.transformToAssemCS(in, out, false);
    expectVec3(in, out, "empty path maps nothing");

    // A rotation that is not orthonormal is handed back unchanged, bit for bit.
    const double skew[9] = {1.1, 0.2, 0, 0, 0.9, 0.3, 0.1, 0, 1.3};
    const double translationIn[3] = {0, 0, 5};
    AssemComp single;
    single.addCadModelRef(place("s", makePart("p", 1.0), skew, translationIn, 2.0));
    single.getCumulativeTransform(rotation, translation, scale);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(skew[i], rotation[i]);
    }
    EXPECT_EQ(5.0, translation[2]);
    EXPECT_EQ(2.0, scale);

    AssemComp scaled;
    scaled.addCadModelRef(place("s", makePart("p", 1.0), kIdentity, translationIn, 2.0));
    const double unitX[3] = {1, 0, 0};
    scaled.transformToAssemCS(unitX, out, true);
    const double scaledDirection[3] = {2, 0, 0};
    expectVec3(scaledDirection, out, "scaled direction");
    scaled.transformToAssemCS(unitX, out, false);
    const double scaledPoint[3] = {2, 0, 5};
    expectVec3(scaledPoint, out, "scaled point");
}

TEST(ConstrainGeometry, SidesAreExpressedInTheAssemblyFrame)
{
    Car c = makeCar();
    const AssemComp wheelPath = pathToSecondWheelOfSecondAxle(c);
    const double loc1[3] = {1, 0, 0};
    const double axis1[3] = {1, 0, 0};
    const double loc2[3] = {3, 4, 5};
    const double axis2[3] = {0, 1, 0};
    auto hinge = boost::make_shared<Constrain>("hinge", TavitConstrainType(1), &wheelPath, nullptr,
                                               TavitGeomType(1), TavitGeomType(1), loc1, axis1,
                                               loc2, axis2);
    c.car->addConstrain(hinge);

    double out[3];
    hinge->getBody1LocationInAssemCS(out);
    const double expectedLocation[3] = {10, -4, 2};
    expectVec3(expectedLocation, out, "location 1");
    hinge->getBody1AxisInAssemCS(out);
    const double expectedAxis[3] = {0, 0, 2};
    expectVec3(expectedAxis, out, "axis 1");
    // The side without a path is already in the assembly frame.
    hinge->getBody2LocationInAssemCS(out);
    expectVec3(loc2, out, "location 2");
    hinge->getBody2AxisInAssemCS(out);
    expectVec3(axis2, out, "axis 2");

    // The same hinge on the first wheel of the first axle, found by text: no turn, no move.
    auto firstWheel = find("axle/wheel", c.car);
    ASSERT_NE(nullptr, firstWheel);
    Constrain onFirst("first", TavitConstrainType(1), nullptr, firstWheel.get(), TavitGeomType(1),
                      TavitGeomType(1), loc2, axis2, loc1, axis1);
    onFirst.getBody2LocationInAssemCS(out);
    expectVec3(loc1, out, "untouched location");
}

TEST(AssemCompPlacement, PathSeesLaterChangesOfItsSharedElements)
{
    Car c = makeCar();
    auto path = find("axle/wheel", c.car);
    ASSERT_NE(nullptr, path);
    *c.firstAxle = *c.secondAxle;
    const double unitX[3] = {1, 0, 0};
    double out[3];
    path->transformToAssemCS(unitX, out, false);
    const double expected[3] = {12, 0, 0};
    expectVec3(expected, out, "after the axle moved");
}

} // namespace
