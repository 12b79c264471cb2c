/*
 * Unit tests for the CAD data classes, built on makePart and place from the fixture header. They
 * check how a CadModelRef is numbered among same-named siblings, what it owns (a copied material)
 * and what it shares (its model). They also check CadModel lists, copies and assignment, and that
 * a very deep assembly is freed without deep recursion. The last groups cover CadBase creation
 * sequences and Constrain keeping its own copies of its component paths.
 */
#include "cad/cad_fixture.hpp"

#include "modelcore/cad_model.hpp"

#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cadtest;
using modelcore::AssemComp;
using modelcore::CadBase;
using modelcore::CadCS;
using modelcore::CadJoint;
using modelcore::Constrain;

// Every field holds a different value, so each test can tell which field it reads: color[0] is 1,
// ambient 0.1, transparency 0.5 and emission 0.6.
const tavit_vis_mat_prop kRed = {{1, 0, 0}, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};

// A reference's number counts the earlier siblings with the same name, so "b" does not advance the
// count for "a". The list a, b, a, a becomes a, b, a-1, a-2.
TEST(CadModelRef, SameNamedSiblingsAreNumberedInAddingOrder)
{
    auto part = makePart("p", 1.0);
    auto parent = makePart("asm", 0.0);
    const std::vector<std::string> names = {"a", "b", "a", "a"};
    const std::vector<std::string> expected = {"a", "b", "a-1", "a-2"};
    std::vector<boost::shared_ptr<CadModelRef>> refs;
    for (const auto &name : names) {
        refs.push_back(place(name, part));
        parent->addCadModelRef(refs.back());
    }
    for (std::size_t i = 0; i < refs.size(); ++i) {
        EXPECT_EQ(expected[i], refs[i]->getDisplayName()) << i;
    }
}

// Two references differ only in their id in the parent, and the second is still numbered w-1.
// Numbering is keyed on the name alone.
TEST(CadModelRef, IdInParentPlaysNoPartInNumbering)
{
    auto part = makePart("p", 1.0);
    auto parent = makePart("asm", 0.0);
    auto first = boost::make_shared<CadModelRef>("w", "id-1", part, kIdentity, kZero3, 1.0, false,
                                                 false, nullptr);
    auto second = boost::make_shared<CadModelRef>("w", "id-2", part, kIdentity, kZero3, 1.0,
                                                  false, false, nullptr);
    parent->addCadModelRef(first);
    parent->addCadModelRef(second);
    EXPECT_EQ("w", first->getDisplayName());
    EXPECT_EQ("w-1", second->getDisplayName());
    EXPECT_EQ("id-2", second->getIdInParent());
}

TEST(CadModelRef, UnaddedReferenceShowsTheUnsetNumber)
{
    auto ref = place("link", makePart("p", 1.0));
    // A reference that was never added shows the largest 64-bit unsigned value as its number. With
    // the number set to 0, no suffix is shown at all.
    EXPECT_EQ("link-18446744073709551615", ref->getDisplayName());
    ref->setInstanceId(0);
    EXPECT_EQ("link", ref->getDisplayName());
}

// One object added twice appears as two list entries holding the same pointer. Its number comes
// from the second addition, which counts the first as an earlier "a", giving a-1.
TEST(CadModelRef, OneObjectAddedTwiceIsListedTwiceAndNumberedLast)
{
    auto parent = makePart("asm", 0.0);
    auto ref = place("a", makePart("p", 1.0));
    parent->addCadModelRef(ref);
    parent->addCadModelRef(ref);
    ASSERT_EQ(2u, parent->getChildModelCount());
    EXPECT_EQ(parent->getChildModelAt(0), parent->getChildModelAt(1));
    EXPECT_EQ("a-1", ref->getDisplayName());
}

// The number is recomputed by the latest parent. The second parent has no earlier "a", so a-1
// turns back into a.
TEST(CadModelRef, AddingToASecondParentRenumbersForThatParent)
{
    auto part = makePart("p", 1.0);
    auto first = makePart("first", 0.0);
    auto second = makePart("second", 0.0);
    first->addCadModelRef(place("a", part));
    auto ref = place("a", part);
    first->addCadModelRef(ref);
    EXPECT_EQ("a-1", ref->getDisplayName());
    second->addCadModelRef(ref);
    EXPECT_EQ("a", ref->getDisplayName());
}

TEST(CadModelRef, HoldsPlacementFlagsAndMaterial)
{
    auto part = makePart("p", 1.0);
    const double translation[3] = {1, 2, 3};
    // The two flags after the scale are flexible (true) and then fixed (false). The material is
    // copied at construction, so the stored pointer differs from &kRed.
    CadModelRef ref("r", "7", part, kQuarterAboutZ, translation, 2.5, true, false, &kRed);
    EXPECT_EQ(part, ref.getCadModel());
    EXPECT_TRUE(ref.isFlexible());
    EXPECT_FALSE(ref.isFixed());
    ref.setFixedFlag(true);
    ref.setFlexibleFlag(false);
    EXPECT_TRUE(ref.isFixed());
    EXPECT_FALSE(ref.isFlexible());
    EXPECT_EQ(2.5, ref.getScale());
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(kQuarterAboutZ[i], ref.getRotation()[i]);
    }
    EXPECT_EQ(3.0, ref.getTrans()[2]);
    ASSERT_NE(nullptr, ref.getMatProps());
    EXPECT_NE(&kRed, ref.getMatProps());
    EXPECT_EQ(0.6, ref.getMatProps()->emission);
    ref.setMatProp(nullptr);
    EXPECT_EQ(nullptr, ref.getMatProps());
}

// The source is the second "a" in its parent, so it is a-1. The copy in the inner block keeps that
// number and shares the model pointer, but gets its own material and a new creation sequence.
// Checking the source's material after the block shows that the copy's destructor frees only the
// copy's own material.
TEST(CadModelRef, CopyKeepsNumberSharesModelAndOwnsItsMaterial)
{
    auto parent = makePart("asm", 0.0);
    auto part = makePart("p", 1.0);
    parent->addCadModelRef(place("a", part));
    auto source = boost::make_shared<CadModelRef>("a", "", part, kIdentity, kZero3, 1.0, false,
                                                  true, &kRed);
    parent->addCadModelRef(source);
    {
        CadModelRef copy(*source);
        EXPECT_EQ("a-1", copy.getDisplayName());
        EXPECT_EQ(part, copy.getCadModel());
        EXPECT_TRUE(copy.isFixed());
        ASSERT_NE(nullptr, copy.getMatProps());
        EXPECT_NE(source->getMatProps(), copy.getMatProps());
        EXPECT_NE(source->getCreationSequence(), copy.getCreationSequence());
    }
    ASSERT_NE(nullptr, source->getMatProps());
    EXPECT_EQ(1.0, source->getMatProps()->color[0]);
}

// Inertia takes six values and the centre of gravity three; the reads check the last element of
// each. A CadCS built without a scale reports 1.0.
TEST(CadModel, HoldsMassPropertiesAndLists)
{
    const double inertia[6] = {1, 2, 3, 4, 5, 6};
    const double cg[3] = {7, 8, 9};
    CadModel model("m", 3.5, inertia, cg, 0.5, 4.0, "m.step", nullptr);
    EXPECT_EQ("m", model.getName());
    EXPECT_EQ("", model.getIdInParent());
    EXPECT_EQ(3.5, model.getMass());
    EXPECT_EQ(0.5, model.getVolume());
    EXPECT_EQ(4.0, model.getSArea());
    EXPECT_EQ(6.0, model.getInertia()[5]);
    EXPECT_EQ(9.0, model.getCG()[2]);
    EXPECT_EQ("m.step", model.getFileName());
    EXPECT_EQ(nullptr, model.getMatProps());
    std::string file = "other.stl";
    model.setGeomFileName(file);
    EXPECT_EQ("other.stl", model.getFileName());

    auto cs = boost::make_shared<CadCS>("cs", "cs-id", kQuarterAboutX, cg);
    model.addCS(cs);
    model.addCadJoint(boost::make_shared<CadJoint>("j"));
    model.addConstrain(boost::make_shared<Constrain>("c", TavitConstrainType(1), nullptr, nullptr,
                                                     TavitGeomType(0), TavitGeomType(0), cg, cg,
                                                     cg, cg));
    EXPECT_EQ(1u, model.getCSCount());
    EXPECT_EQ(1u, model.getCadJointCount());
    EXPECT_EQ(1u, model.getConstrainCount());
    EXPECT_EQ(cs, model.getCSAt(0));
    EXPECT_EQ(1.0, model.getCSAt(0)->getScale());
    EXPECT_EQ("cs-id", model.getCSAt(0)->getIdInParent());
    EXPECT_EQ("j", model.getCadJointAt(0)->getName());
    EXPECT_EQ("c", model.getConstrainAt(0)->getName());
}

// Asking for the element at index equal to the count gives an empty pointer rather than an error,
// for both the const and the non-const getters.
TEST(CadModel, IndexPastTheEndGivesEmptyPointer)
{
    Car c = makeCar();
    const CadModel &readOnly = *c.car;
    EXPECT_FALSE(c.car->getChildModelAt(c.car->getChildModelCount()));
    EXPECT_FALSE(readOnly.getChildModelAt(readOnly.getChildModelCount()));
    EXPECT_FALSE(readOnly.getConstrainAt(0));
    EXPECT_FALSE(readOnly.getCadJointAt(0));
    EXPECT_FALSE(c.car->getCSAt(0));
    EXPECT_FALSE(readOnly.getCSAt(0));
}

// Each add member ignores an empty pointer, so every count stays 0.
TEST(CadModel, EmptyPointersAreNotAdded)
{
    auto model = makePart("m", 1.0);
    model->addCadModelRef(nullptr);
    model->addConstrain(nullptr);
    model->addCadJoint(nullptr);
    model->addCS(nullptr);
    EXPECT_EQ(0u, model->getChildModelCount());
    EXPECT_EQ(0u, model->getConstrainCount());
    EXPECT_EQ(0u, model->getCadJointCount());
    EXPECT_EQ(0u, model->getCSCount());
}

// The model keeps its own copy of the material, so setting ambient to 99 on the local struct
// afterwards leaves the stored 0.1 in place.
TEST(CadModel, MaterialIsOwnedCopyAndCanBeRemoved)
{
    tavit_vis_mat_prop material = kRed;
    auto model = makePart("m", 1.0, &material);
    material.ambient = 99.0;
    ASSERT_NE(nullptr, model->getMatProps());
    EXPECT_EQ(0.1, model->getMatProps()->ambient);
    model->setMatProp(nullptr);
    EXPECT_EQ(nullptr, model->getMatProps());
}

// The copy shares the original's child pointers but numbers new children against its own list. It
// already holds two "axle" references, so the third is axle-2, and the original still has 3
// children.
TEST(CadModel, CopySharesChildrenAndOwnsItsMaterial)
{
    Car c = makeCar();
    c.car->setMatProp(&kRed);
    {
        CadModel copy(*c.car);
        EXPECT_EQ(c.car->getChildModelCount(), copy.getChildModelCount());
        EXPECT_EQ(c.car->getChildModelAt(1), copy.getChildModelAt(1));
        ASSERT_NE(nullptr, copy.getMatProps());
        EXPECT_NE(c.car->getMatProps(), copy.getMatProps());
        auto third = place("axle", c.axle);
        copy.addCadModelRef(third);
        EXPECT_EQ("axle-2", third->getDisplayName());
        EXPECT_EQ(3u, c.car->getChildModelCount());
    }
    ASSERT_NE(nullptr, c.car->getMatProps());
    EXPECT_EQ(0.5, c.car->getMatProps()->transparency);

    CadModel target("t", 0, kIdentity, kZero3, 0, 0, "", &kRed);
    auto bare = makePart("bare", 1.0);
    // Assignment takes the source's name and also its lack of material, which clears the target's
    // kRed.
    target = *bare;
    EXPECT_EQ("bare", target.getName());
    EXPECT_EQ(nullptr, target.getMatProps());
}

// Each level builds an outer model holding a reference to the previous level plus a sibling part.
// It also adds a constraint whose two paths point at those two references, so every nested
// reference is held from two places.
TEST(CadModel, DeeplyNestedAssemblyIsReleasedWithoutExhaustingTheStack)
{
    // Far deeper than any real assembly, and deep enough that releasing it
    // one nested destructor per level would overflow the stack. Every level
    // also has a constrained sibling, whose paths hold the nested reference.
    auto part = makePart("p", 1.0);
    boost::shared_ptr<CadModel> inner = makePart("level", 0.0);
    for (int level = 0; level < 100000; ++level) {
        auto outer = makePart("level", 0.0);
        auto nested = place("sub", inner);
        auto sibling = place("p", part);
        outer->addCadModelRef(nested);
        outer->addCadModelRef(sibling);
        AssemComp first;
        first.addCadModelRef(nested);
        AssemComp second;
        second.addCadModelRef(sibling);
        const double axis[3] = {0, 0, 1};
        // Constrain copies both paths (see the later Constrain test), so the locals first and
        // second can go out of scope at the end of each iteration.
        outer->addConstrain(boost::make_shared<Constrain>(
            "c", static_cast<TavitConstrainType>(0), &first, &second,
            static_cast<TavitGeomType>(0), static_cast<TavitGeomType>(0), kZero3, axis, kZero3,
            axis));
        inner = outer;
    }
    // A weak pointer watches the top model without keeping it alive.
    boost::weak_ptr<CadModel> watch = inner;
    // A model still held elsewhere survives with its children.
    auto kept = inner->getChildModelAt(0)->getCadModel();
    inner.reset();
    EXPECT_TRUE(watch.expired());
    ASSERT_EQ(2u, kept->getChildModelCount());
    EXPECT_EQ("sub", kept->getChildModelAt(0)->getName());
    EXPECT_EQ(2u, kept->getChildModelAt(0)->getCadModel()->getChildModelCount());
    kept.reset();
    // A use count of 1 means only this local part is left. Every sibling reference and every
    // constraint path copy across all 100000 levels has been freed.
    EXPECT_EQ(1, part.use_count());
}

TEST(CadBase, CreationSequenceFollowsCreationOrderAndAssignmentKeepsIt)
{
    auto first = makePart("a", 1.0);
    auto second = makePart("b", 1.0);
    // Sequence numbers grow in the order objects are created.
    EXPECT_LT(first->getCreationSequence(), second->getCreationSequence());
    const auto kept = second->getCreationSequence();
    *second = *first;
    EXPECT_EQ(kept, second->getCreationSequence());
    EXPECT_EQ("a", second->getName());

    CadBase base("n", "id");
    std::string name = "renamed";
    std::string id = "other";
    base.setName(name);
    base.setIdInParent(id);
    EXPECT_EQ("renamed", base.getName());
    EXPECT_EQ("other", base.getIdInParent());
}

TEST(Constrain, KeepsIndependentCopiesOfItsPaths)
{
    Car c = makeCar();
    AssemComp path;
    path.addCadModelRef(c.secondAxle);
    path.addCadModelRef(c.secondWheel);
    const double loc1[3] = {1, 2, 3};
    const double axis1[3] = {0, 0, 1};
    const double loc2[3] = {4, 5, 6};
    const double axis2[3] = {1, 0, 0};
    Constrain constrain("hinge", TavitConstrainType(2), &path, nullptr, TavitGeomType(1),
                        TavitGeomType(3), loc1, axis1, loc2, axis2);
    // Shortening the local path after construction leaves the constraint's copy at two elements.
    // This shows the path was copied, not referenced.
    path.removeRefFromBack();

    ASSERT_NE(nullptr, constrain.getBody1Comp());
    EXPECT_NE(&path, constrain.getBody1Comp());
    EXPECT_EQ(2u, constrain.getBody1Comp()->getCadModelRefCount());
    // A null path given at construction stays null, and the side is then treated as already in the
    // assembly frame.
    EXPECT_EQ(nullptr, constrain.getBody2Comp());
    EXPECT_EQ(2, constrain.getType());
    EXPECT_EQ(1, constrain.getBody1Type());
    EXPECT_EQ(3, constrain.getBody2Type());
    EXPECT_EQ(3.0, constrain.getBody1Location()[2]);
    EXPECT_EQ(1.0, constrain.getBody1Axis()[2]);
    EXPECT_EQ(6.0, constrain.getBody2Location()[2]);
    EXPECT_EQ(1.0, constrain.getBody2Axis()[0]);

    // Copy construction and assignment both deep-copy the paths. The pointers differ, but the text
    // is still axle/wheel.
    Constrain copy(constrain);
    EXPECT_NE(constrain.getBody1Comp(), copy.getBody1Comp());
    EXPECT_EQ("axle/wheel", copy.getBody1Comp()->getName());

    Constrain target("t", TavitConstrainType(0), nullptr, &path, TavitGeomType(0),
                     TavitGeomType(0), loc1, loc1, loc1, loc1);
    target = constrain;
    // Assignment replaces the target's second path, which was non-null, with the source's null
    // one.
    EXPECT_EQ(nullptr, target.getBody2Comp());
    ASSERT_NE(nullptr, target.getBody1Comp());
    EXPECT_NE(constrain.getBody1Comp(), target.getBody1Comp());
}

TEST(Constrain, WithoutComponentsHasBothSidesEmpty)
{
    // A type value of 7 and two null paths still construct, with both sides reporting null.
    Constrain constrain("c", TavitConstrainType(7), nullptr, nullptr, TavitGeomType(0),
                        TavitGeomType(0), kZero3, kZero3, kZero3, kZero3);
    EXPECT_EQ(nullptr, constrain.getBody1Comp());
    EXPECT_EQ(nullptr, constrain.getBody2Comp());
}

} // namespace
