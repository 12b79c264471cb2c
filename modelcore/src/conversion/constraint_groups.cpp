#include "conversion/constraint_groups.hpp"

#include "conversion/constrain_to_joint.hpp"

#include <boost/sort/spinsort/spinsort.hpp>

#include <algorithm>
#include <new>

namespace modelcore {

namespace {

const std::size_t kGroupsPerBlock = 256;
const std::size_t kMinimumSlots = 16;

static_assert(alignof(ConstrainToJoint) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
              "groups are placed in blocks from plain new[]");

std::uint64_t hashOf(const ConstraintGroups::Key &key)
{
    std::uint64_t hash = key.size();
    for (const std::uint64_t word : key) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
        hash ^= hash >> 29;
    }
    return hash;
}

std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

/// The first words of a key beside its entry, so that sorting mostly compares
/// these and reads the key itself only on a tie.
struct SortEntry {
    std::uint64_t lead[3];
    std::uint32_t entry;
};

/// Room for count more elements, growing geometrically as push_back would.
template <typename Element>
void makeRoom(std::vector<Element> &vector, std::size_t count)
{
    if (vector.capacity() - vector.size() < count)
        vector.reserve(std::max(2 * vector.capacity(), vector.size() + count));
}

} // namespace

ConstraintGroups::ConstraintGroups() : usedInBlock(kGroupsPerBlock), lastFound(0) {}

ConstraintGroups::~ConstraintGroups()
{
    for (const Entry &entry : entries)
        entry.group->~ConstrainToJoint();
}

bool ConstraintGroups::keyEquals(const Entry &entry, const Key &key) const
{
    if (entry.keyLength != key.size())
        return false;
    // Keys are a few words: a loop beats a call to compare memory.
    const std::uint64_t *stored = keyWords.data() + entry.keyStart;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (stored[i] != key[i])
            return false;
    }
    return true;
}

std::size_t ConstraintGroups::slotOf(const Key &key, std::uint64_t hash) const
{
    const std::size_t mask = slots.size() - 1;
    const std::uint32_t tag = tagOf(hash);
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (slots[slot].entryPlusOne != 0 &&
           (slots[slot].hashTag != tag || !keyEquals(entries[slots[slot].entryPlusOne - 1], key)))
        slot = (slot + 1) & mask;
    return slot;
}

void ConstraintGroups::prefetch(const Key &key) const
{
    if (!slots.empty())
        __builtin_prefetch(&slots[static_cast<std::size_t>(hashOf(key)) & (slots.size() - 1)]);
}

void ConstraintGroups::rehash(std::size_t slotCount)
{
    std::vector<Slot> old(slotCount, Slot{0, 0});
    old.swap(slots);
    const std::size_t mask = slots.size() - 1;
    for (const Slot &entry : old) {
        if (entry.entryPlusOne == 0)
            continue;
        std::size_t slot = static_cast<std::size_t>(entryHashes[entry.entryPlusOne - 1]) & mask;
        while (slots[slot].entryPlusOne != 0)
            slot = (slot + 1) & mask;
        slots[slot] = entry;
    }
}

void *ConstraintGroups::nextGroupStorage()
{
    if (usedInBlock == kGroupsPerBlock) {
        blocks.emplace_back(new unsigned char[kGroupsPerBlock * sizeof(ConstrainToJoint)]);
        usedInBlock = 0;
    }
    return blocks.back().get() + usedInBlock * sizeof(ConstrainToJoint);
}

ConstrainToJoint &ConstraintGroups::groupOf(const Key &key,
                                            const boost::shared_ptr<CadModel> &assembly,
                                            const AssemComp &path)
{
    // The constraints of one pair mostly follow each other.
    if (lastFound < entries.size() && keyEquals(entries[lastFound], key))
        return *entries[lastFound].group;
    if (2 * (entries.size() + 1) > slots.size())
        rehash(std::max(kMinimumSlots, 2 * slots.size()));
    const std::uint64_t hash = hashOf(key);
    Slot &slot = slots[slotOf(key, hash)];
    if (slot.entryPlusOne != 0) {
        lastFound = slot.entryPlusOne - 1;
        return *entries[lastFound].group;
    }

    // Room first, so that once the group is made nothing can fail to record it.
    makeRoom(entries, 1);
    makeRoom(entryHashes, 1);
    makeRoom(keyWords, key.size());
    ConstrainToJoint *group = new (nextGroupStorage()) ConstrainToJoint(assembly, path);
    ++usedInBlock;
    entries.push_back(Entry{keyWords.size(), key.size(), group});
    entryHashes.push_back(hash);
    keyWords.insert(keyWords.end(), key.begin(), key.end());
    slot = Slot{static_cast<std::uint32_t>(entries.size()), tagOf(hash)};
    lastFound = entries.size() - 1;
    return *group;
}

std::vector<ConstrainToJoint *> ConstraintGroups::inKeyOrder() const
{
    std::vector<SortEntry> order;
    order.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SortEntry sortEntry{{0, 0, 0}, static_cast<std::uint32_t>(i)};
        const std::size_t lead = std::min<std::size_t>(3, entries[i].keyLength);
        std::copy_n(keyWords.begin() + entries[i].keyStart, lead, sortEntry.lead);
        order.push_back(sortEntry);
    }
    const auto keyBegin = [this](const Entry &entry) { return keyWords.begin() + entry.keyStart; };
    // Groups are mostly made in key order already (constraints tend to follow
    // the order their parts were placed, sub-assemblies' own ones first): a
    // sort that takes runs in order as they come is near linear on them,
    // where a plain sort pays n log n. Keys are unique, so stability changes
    // nothing.
    const auto keyLess = [&](const SortEntry &left, const SortEntry &right) {
        for (int i = 0; i < 3; ++i) {
            if (left.lead[i] != right.lead[i])
                return left.lead[i] < right.lead[i];
        }
        const Entry &l = entries[left.entry];
        const Entry &r = entries[right.entry];
        return std::lexicographical_compare(keyBegin(l), keyBegin(l) + l.keyLength, keyBegin(r),
                                            keyBegin(r) + r.keyLength);
    };
    boost::sort::spinsort(order.begin(), order.end(), keyLess);
    std::vector<ConstrainToJoint *> ordered;
    ordered.reserve(order.size());
    for (const SortEntry &sortEntry : order)
        ordered.push_back(entries[sortEntry.entry].group);
    return ordered;
}

} // namespace modelcore
