/*
 * Implements two lookup structures of one conversion. ConnectedSet keeps member addresses in a
 * linear-probing table whose size is a power of two and which is kept at most half full; the empty
 * pointer is a flag because null marks a free slot. InstanceMap gives each (parent place,
 * instance) a consecutive place number that indexes the parallel elements and nonSubsystems
 * arrays. An instance's first place may sit in an array indexed by creation sequence, and other
 * places sit in a hash table of the same kind. The sequence-range reserve works only before any
 * place is numbered and otherwise falls back to the plain one.
 */
#include "conversion/conversion_state.hpp"

#include "modelcore/cad_model_ref.hpp"
#include "modelcore/subsystem.hpp"

#include <cstdint>

namespace modelcore {

const InstanceMap::Place InstanceMap::top;
const InstanceMap::Place InstanceMap::none;

namespace {

/// Fewest slots of a table; a power of two like every size it grows to.
const std::size_t kMinimumSlots = 16;

/// Sequence numbers per place that the array of first places may span:
/// instances are made among their constraints and other objects.
const std::uint64_t kSequencesPerPlace = 8;
const std::uint64_t kSequenceSlack = 1024;

/// Slots for the given number of entries at most half full, a power of two.
std::size_t slotsFor(std::size_t entries)
{
    // Doubles from 16 until there are at least two slots per entry: 20 entries get 64 slots, and 0
    // entries still get 16.
    std::size_t slots = kMinimumSlots;
    while (slots < 2 * entries)
        slots *= 2;
    return slots;
}

/// Spreads a key over the whole word: addresses differ mostly in their
/// middle bits, and the table takes its slot from the bits of the mask.
std::size_t mix(std::uint64_t key)
{
    // Folds the high bits down, multiplies and folds again, so the masked low bits depend on the
    // whole address.
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<std::size_t>(key);
}

std::uint64_t addressOf(const void *pointer)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

} // namespace

ConnectedSet::ConnectedSet() : memberCount(0), hasEmpty(false) {}

void ConnectedSet::reserve(std::size_t count)
{
    if (slotsFor(count) > slots.size())
        rehash(slotsFor(count));
}

std::size_t ConnectedSet::slotOf(const VarnBase *element) const
{
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = mix(addressOf(element)) & mask;
    // Linear probing. The loop ends because insert grows the table before each new member, so at
    // least half the slots stay free.
    while (slots[slot] != nullptr && slots[slot] != element)
        slot = (slot + 1) & mask;
    return slot;
}

void ConnectedSet::rehash(std::size_t slotCount)
{
    std::vector<const VarnBase *> old(slotCount, nullptr);
    // The swap leaves the new, all-free array in slots and the previous one in old. Each member is
    // then placed again under the new mask.
    old.swap(slots);
    for (const VarnBase *member : old) {
        if (member != nullptr)
            slots[slotOf(member)] = member;
    }
}

bool ConnectedSet::insert(const boost::shared_ptr<VarnBase> &element)
{
    // Null cannot be stored, since it marks a free slot. Its membership is the flag alone, and
    // memberCount counts only non-null members.
    if (!element) {
        const bool added = !hasEmpty;
        hasEmpty = true;
        return added;
    }
    // Grows before probing. With 16 slots the eighth member still fits (2 * 8 = 16); the ninth
    // rehashes into slotsFor(9) = 32 slots.
    if (slots.empty() || 2 * (memberCount + 1) > slots.size())
        rehash(slotsFor(memberCount + 1));
    const std::size_t slot = slotOf(element.get());
    if (slots[slot] != nullptr)
        return false;
    slots[slot] = element.get();
    ++memberCount;
    return true;
}

std::size_t ConnectedSet::count(const boost::shared_ptr<VarnBase> &element) const
{
    if (!element)
        return hasEmpty ? 1 : 0;
    if (slots.empty())
        return 0;
    return slots[slotOf(element.get())] != nullptr ? 1 : 0;
}

void ConnectedSet::prefetch(const boost::shared_ptr<VarnBase> &element) const
{
    if (element && !slots.empty())
        __builtin_prefetch(&slots[mix(addressOf(element.get())) & (slots.size() - 1)]);
}

// Place 0 is the top, so both arrays start with its entry, and empty() compares the size against
// 1.
InstanceMap::InstanceMap() : firstSequence(0), elements(1), nonSubsystems(1, false) {}

std::size_t InstanceMap::slotOf(Place parent, const CadModelRef *instance) const
{
    const std::size_t mask = slots.size() - 1;
    // The parent is shifted above bit 40 before mixing, so one instance under different parents
    // lands in different slots.
    std::size_t slot = mix(addressOf(instance) ^ (static_cast<std::uint64_t>(parent) << 40)) & mask;
    while (slots[slot].place != none &&
           (slots[slot].parent != parent || slots[slot].instance != instance))
        slot = (slot + 1) & mask;
    return slot;
}

void InstanceMap::rehash(std::size_t slotCount)
{
    std::vector<Slot> old(slotCount, Slot{nullptr, none, none});
    old.swap(slots);
    for (const Slot &entry : old) {
        if (entry.place != none)
            slots[slotOf(entry.parent, entry.instance)] = entry;
    }
}

boost::shared_ptr<VarnBase> &InstanceMap::operator[](const InstancePlacement &placement)
{
    // Example: for {a, b} the walk numbers a inside the top, then b inside a's place, creating any
    // place not seen before.
    Place place = top;
    for (const CadModelRef *instance : placement)
        place = enter(place, instance);
    // The caller may store anything through the returned reference, which record never sees, so
    // the place stops claiming a non-Subsystem.
    nonSubsystems[place] = false;
    return elements[place];
}

InstanceMap::FirstPlace *InstanceMap::firstPlaceOf(const CadModelRef *instance)
{
    if (instance == nullptr || firstPlaces.empty())
        return nullptr;
    // Below the first number the difference wraps past every index.
    const std::uint64_t index = instance->getCreationSequence() - firstSequence;
    return index < firstPlaces.size() ? &firstPlaces[static_cast<std::size_t>(index)] : nullptr;
}

const InstanceMap::FirstPlace *InstanceMap::firstPlaceOf(const CadModelRef *instance) const
{
    return const_cast<InstanceMap *>(this)->firstPlaceOf(instance);
}

void InstanceMap::reserve(std::size_t placeCount, std::uint64_t first, std::uint64_t last)
{
    const bool fresh = elements.size() == 1 && firstPlaces.empty();
    // Example: 100 places numbered 1000 to 1500 span 500, which is below 8 * 100 + 1024 = 1824, so
    // the array gets 501 entries. The hash table is left unsized and grows on demand.
    if (fresh && first <= last &&
        last - first < kSequencesPerPlace * placeCount + kSequenceSlack) {
        firstSequence = first;
        firstPlaces.assign(static_cast<std::size_t>(last - first + 1), FirstPlace{none, none});
        elements.reserve(placeCount + 1);
        nonSubsystems.reserve(placeCount + 1);
        return;
    }
    reserve(placeCount);
}

void InstanceMap::reserve(std::size_t placeCount)
{
    if (slotsFor(placeCount) > slots.size())
        rehash(slotsFor(placeCount));
    elements.reserve(placeCount + 1);
    nonSubsystems.reserve(placeCount + 1);
}

std::size_t InstanceMap::count(const InstancePlacement &placement) const
{
    Place place = top;
    for (const CadModelRef *instance : placement)
        place = find(place, instance);
    return elementAt(place) ? 1 : 0;
}

InstanceMap::Place InstanceMap::enter(Place parent, const CadModelRef *instance)
{
    // When the instance's number falls in the array, its first enter under any parent takes the
    // array entry. A later enter under the same parent returns that entry, and one under another
    // parent goes on to the hash table.
    if (FirstPlace *first = firstPlaceOf(instance)) {
        if (first->place == none) {
            *first = FirstPlace{parent, static_cast<Place>(elements.size())};
            nonSubsystems.push_back(false);
            elements.emplace_back();
            return first->place;
        }
        if (first->parent == parent)
            return first->place;
    }
    // At most one slot per element other than the top's.
    if (slots.empty() || 2 * elements.size() > slots.size())
        rehash(slotsFor(elements.size()));
    Slot &slot = slots[slotOf(parent, instance)];
    if (slot.place != none)
        return slot.place;
    // The new place is the next index of elements. Both parallel arrays grow together, so they
    // stay the same length.
    slot = Slot{instance, parent, static_cast<Place>(elements.size())};
    nonSubsystems.push_back(false);
    elements.emplace_back();
    return slot.place;
}

InstanceMap::Place InstanceMap::find(Place parent, const CadModelRef *instance) const
{
    if (parent == none)
        return none;
    if (const FirstPlace *first = firstPlaceOf(instance)) {
        // An instance's first place is always numbered here, so without one
        // it has none.
        if (first->place == none || first->parent == parent)
            return first->place;
    }
    if (slots.empty())
        return none;
    return slots[slotOf(parent, instance)].place;
}

const boost::shared_ptr<VarnBase> &InstanceMap::elementAt(Place place) const
{
    static const boost::shared_ptr<VarnBase> nothing;
    return place < elements.size() ? elements[place] : nothing;
}

void InstanceMap::record(Place place, boost::shared_ptr<VarnBase> element)
{
    const bool nonSubsystem = element && !dynamic_cast<const Subsystem *>(element.get());
    // at throws for a place enter never gave. nonSubsystems has the same length, so the unchecked
    // write after it is in range.
    elements.at(place) = std::move(element);
    nonSubsystems[place] = nonSubsystem;
}

bool InstanceMap::holdsNonSubsystem(Place place) const
{
    return place < nonSubsystems.size() && nonSubsystems[place];
}

} // namespace modelcore
