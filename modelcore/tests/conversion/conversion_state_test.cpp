#include "conversion/constrain_to_joint.hpp"
#include "conversion/constraint_groups.hpp"
#include "conversion/conversion_state.hpp"

#include "modelcore/assem_comp.hpp"
#include "modelcore/cad_model_ref.hpp"
#include "modelcore/subsystem.hpp"
#include "modelcore/varn_base.hpp"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using modelcore::AssemComp;
using modelcore::CadModelRef;
using modelcore::ConnectedSet;
using modelcore::ConstrainToJoint;
using modelcore::ConstraintGroups;
using modelcore::InstanceMap;
using modelcore::VarnBase;

namespace {

boost::shared_ptr<CadModelRef> instance(const std::string &name) {
    const double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double translation[3] = {0, 0, 0};
    return boost::make_shared<CadModelRef>(name, name, nullptr, rotation, translation, 1.0, false,
                                           false, nullptr);
}

std::uint64_t sequenceOf(const boost::shared_ptr<CadModelRef> &ref) {
    return ref->getCreationSequence();
}

} // namespace

TEST(InstanceMap, PlacesAreTheSameWhateverTheTableIsSizedBy) {
    // Made before the others, so below the range of creation numbers.
    const boost::shared_ptr<CadModelRef> outsider = instance("outsider");
    const boost::shared_ptr<CadModelRef> arm = instance("arm");
    const boost::shared_ptr<CadModelRef> leg = instance("leg");
    const boost::shared_ptr<CadModelRef> bolt = instance("bolt"); // inside both arm and leg
    const boost::shared_ptr<CadModelRef> never = instance("never");
    const std::uint64_t first = sequenceOf(arm);
    const std::uint64_t last = sequenceOf(never);

    struct Sizing {
        const char *name;
        bool bySequence;
        std::uint64_t first, last;
    };
    const Sizing sizings[] = {
        {"by count", false, 0, 0},
        {"by creation numbers", true, first, last},
        {"by a range too wide for an array", true, first, first + (std::uint64_t(1) << 40)},
        {"by a range that misses the instances", true, last + 100, last + 200},
    };
    for (const Sizing &sizing : sizings) {
        SCOPED_TRACE(sizing.name);
        InstanceMap map;
        if (sizing.bySequence)
            map.reserve(4, sizing.first, sizing.last);
        else
            map.reserve(4);
        EXPECT_TRUE(map.empty());
        const InstanceMap::Place armPlace = map.enter(InstanceMap::top, arm.get());
        const InstanceMap::Place legPlace = map.enter(InstanceMap::top, leg.get());
        const InstanceMap::Place boltInArm = map.enter(armPlace, bolt.get());
        const InstanceMap::Place boltInLeg = map.enter(legPlace, bolt.get());
        EXPECT_FALSE(map.empty());
        // Numbered in the order entered, the top being 0.
        EXPECT_EQ((std::vector<InstanceMap::Place>{1, 2, 3, 4}),
                  (std::vector<InstanceMap::Place>{armPlace, legPlace, boltInArm, boltInLeg}));
        EXPECT_EQ(boltInLeg, map.enter(legPlace, bolt.get()));
        EXPECT_EQ(armPlace, map.enter(InstanceMap::top, arm.get()));

        EXPECT_EQ(boltInArm, map.find(armPlace, bolt.get()));
        EXPECT_EQ(boltInLeg, map.find(legPlace, bolt.get()));
        EXPECT_EQ(InstanceMap::none, map.find(InstanceMap::top, bolt.get()));
        EXPECT_EQ(InstanceMap::none, map.find(boltInArm, arm.get()));
        EXPECT_EQ(InstanceMap::none, map.find(InstanceMap::top, never.get()));
        EXPECT_EQ(InstanceMap::none, map.find(InstanceMap::top, outsider.get()));
        EXPECT_EQ(InstanceMap::none, map.find(InstanceMap::none, arm.get()));

        const boost::shared_ptr<VarnBase> element = boost::make_shared<VarnBase>();
        map.record(boltInLeg, element);
        EXPECT_EQ(element, map.elementAt(boltInLeg));
        EXPECT_FALSE(map.elementAt(boltInArm));
        EXPECT_EQ(1u, map.count({leg.get(), bolt.get()}));
        EXPECT_EQ(0u, map.count({arm.get(), bolt.get()}));
        EXPECT_EQ(0u, map.count({bolt.get()}));

        // Whether an element is known not to be a subsystem follows what was
        // recorded last; an element handed out to be set is not known.
        EXPECT_TRUE(map.holdsNonSubsystem(boltInLeg));
        map.record(boltInLeg, boost::make_shared<modelcore::Subsystem>("sub"));
        EXPECT_FALSE(map.holdsNonSubsystem(boltInLeg));
        map.record(boltInArm, element);
        EXPECT_TRUE(map.holdsNonSubsystem(boltInArm));
        map[{arm.get(), bolt.get()}] = boost::make_shared<modelcore::Subsystem>("sub");
        EXPECT_FALSE(map.holdsNonSubsystem(boltInArm));
        EXPECT_FALSE(map.holdsNonSubsystem(armPlace));
        EXPECT_FALSE(map.holdsNonSubsystem(InstanceMap::none));
    }
}

TEST(InstanceMap, ManyPlacesOfOneInstanceStayApart) {
    // One instance inside many placements of its sub-assembly: all places
    // but the first live beside the array of first places.
    std::vector<boost::shared_ptr<CadModelRef>> holders;
    for (int i = 0; i < 300; ++i)
        holders.push_back(instance("holder" + std::to_string(i)));
    const boost::shared_ptr<CadModelRef> inner = instance("inner");
    InstanceMap map;
    map.reserve(600, sequenceOf(holders.front()), sequenceOf(inner));
    std::vector<InstanceMap::Place> innerPlaces;
    for (const auto &holder : holders)
        innerPlaces.push_back(map.enter(map.enter(InstanceMap::top, holder.get()), inner.get()));
    for (std::size_t i = 0; i < holders.size(); ++i) {
        const InstanceMap::Place holderPlace = map.find(InstanceMap::top, holders[i].get());
        ASSERT_NE(InstanceMap::none, holderPlace);
        EXPECT_EQ(innerPlaces[i], map.find(holderPlace, inner.get())) << "holder " << i;
    }
    std::vector<InstanceMap::Place> distinct = innerPlaces;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(distinct.end(), std::adjacent_find(distinct.begin(), distinct.end()));
}

TEST(ConnectedSet, MembershipIsIdentityAndSurvivesGrowth) {
    std::vector<boost::shared_ptr<VarnBase>> bodies;
    for (int i = 0; i < 1000; ++i)
        bodies.push_back(boost::make_shared<VarnBase>("body"));
    const boost::shared_ptr<VarnBase> stranger = boost::make_shared<VarnBase>("body");
    ConnectedSet set;
    EXPECT_TRUE(set.empty());
    for (std::size_t i = 0; i < bodies.size(); i += 2)
        EXPECT_TRUE(set.insert(bodies[i]));
    EXPECT_FALSE(set.insert(bodies[0]));
    EXPECT_EQ(500u, set.size());
    for (std::size_t i = 0; i < bodies.size(); ++i)
        EXPECT_EQ(i % 2 == 0 ? 1u : 0u, set.count(bodies[i])) << "body " << i;
    EXPECT_EQ(0u, set.count(stranger));

    // A side that resolved to nothing is entered like a body.
    EXPECT_EQ(0u, set.count(boost::shared_ptr<VarnBase>()));
    EXPECT_TRUE(set.insert(boost::shared_ptr<VarnBase>()));
    EXPECT_FALSE(set.insert(boost::shared_ptr<VarnBase>()));
    EXPECT_EQ(1u, set.count(boost::shared_ptr<VarnBase>()));
    EXPECT_EQ(501u, set.size());
}

TEST(ConstraintGroups, OneGroupPerKeyVisitedInKeyOrder) {
    // Side words are never 0; a 0 parts the two sides. A side that is a
    // prefix of another orders first, and the first side decides before
    // the second.
    const std::vector<ConstraintGroups::Key> inKeyOrder = {
        {3, 0, 9},       {3, 0, 9, 1},    {3, 0, 10},       {3, 1, 0, 2},
        {3, 1, 7, 0, 2}, {3, 1, 7, 0, 3}, {3, 1, 8, 0, 1},  {5, 0, 7},
    };
    std::vector<ConstraintGroups::Key> made = inKeyOrder;
    std::reverse(made.begin(), made.end());
    std::swap(made[1], made[5]);

    ConstraintGroups groups;
    std::vector<const ConstrainToJoint *> groupOfKey(inKeyOrder.size());
    const AssemComp path;
    for (const ConstraintGroups::Key &key : made) {
        const std::size_t rank =
            std::find(inKeyOrder.begin(), inKeyOrder.end(), key) - inKeyOrder.begin();
        groupOfKey[rank] = &groups.groupOf(key, nullptr, path);
    }
    for (std::size_t i = 0; i < inKeyOrder.size(); ++i)
        EXPECT_EQ(groupOfKey[i], &groups.groupOf(inKeyOrder[i], nullptr, path)) << "key " << i;

    const std::vector<ConstrainToJoint *> ordered = groups.inKeyOrder();
    ASSERT_EQ(inKeyOrder.size(), ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i)
        EXPECT_EQ(groupOfKey[i], ordered[i]) << "key " << i;
}

namespace {

/// Makes one group per key, in the order given, and checks that the visit
/// meets each group at the place of its key in key order.
void expectVisitInKeyOrder(const std::vector<ConstraintGroups::Key> &keys, const char *what)
{
    ConstraintGroups groups;
    std::vector<const ConstrainToJoint *> made;
    const AssemComp path;
    for (const ConstraintGroups::Key &key : keys)
        made.push_back(&groups.groupOf(key, nullptr, path));

    std::vector<std::size_t> expected(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        expected[i] = i;
    std::sort(expected.begin(), expected.end(),
              [&](std::size_t left, std::size_t right) { return keys[left] < keys[right]; });
    const std::vector<ConstrainToJoint *> ordered = groups.inKeyOrder();
    ASSERT_EQ(keys.size(), ordered.size()) << what;
    for (std::size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(made[expected[i]], ordered[i]) << what << ", position " << i;
}

} // namespace

TEST(ConstraintGroups, ManyGroupsSharingLeadingWordsKeepTheirOrder) {
    // Keys alike in their first words are told apart by the rest, across
    // the growth of the table and of the blocks the groups live in.
    const std::size_t count = 2000;
    std::vector<ConstraintGroups::Key> keys;
    for (std::size_t i = 0; i < count; ++i)
        keys.push_back({4, 4, 4, 1 + (i * 7919) % count, 0, 2});
    expectVisitInKeyOrder(keys, "shared leading words");
}

TEST(ConstraintGroups, VisitIsInKeyOrderWhateverOrderTheGroupsWereMadeIn) {
    // The sort takes runs made in key order as they come: one run, an odd
    // or even number of them, runs of one group and none at all (a random
    // order) must all come out in key order.
    const std::size_t count = 1000;
    const std::vector<std::pair<const char *, std::function<std::uint64_t(std::size_t)>>> orders = {
        {"in order", [](std::size_t i) { return i; }},
        {"reversed", [](std::size_t i) { return count - i; }},
        {"last one first", [](std::size_t i) { return i + 1 < count ? i + 2 : 1; }},
        {"three runs", [](std::size_t i) { return (i % 334) * 3 + i / 334; }},
        {"five runs", [](std::size_t i) { return (i % 200) * 5 + i / 200; }},
        {"pairs swapped", [](std::size_t i) { return i ^ 1; }},
        {"scattered", [](std::size_t i) { return (i * 7919) % count; }},
    };
    for (const auto &order : orders) {
        std::vector<ConstraintGroups::Key> keys;
        for (std::size_t i = 0; i < count; ++i)
            keys.push_back({1 + order.second(i), 0, 2});
        expectVisitInKeyOrder(keys, order.first);
    }
}
