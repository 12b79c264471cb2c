#pragma once

// State that one conversion owns and hands by reference to its steps and to
// the joint inference of every constrained instance pair.

#include "modelcore/export.hpp"

#include <boost/functional/hash.hpp>
#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace modelcore {

class CadModel;
class CadModelRef;
class VarnBase;

/// CAD definition -> the Subsystem or Body made from it; when a definition
/// is placed several times, the element made last is the one kept.
typedef std::unordered_map<boost::shared_ptr<CadModel>, boost::shared_ptr<VarnBase>,
                           boost::hash<boost::shared_ptr<CadModel>>>
    ElementMap;

/// Bodies (and the ground) that a weld or joint made by the conversion
/// already connects; membership is identity of the object. The set does not
/// own its members: the model being built owns them for as long as the set
/// is asked about them. An empty pointer is a member like any other.
///
/// Open addressing over the addresses, so that entering a body allocates
/// nothing and asking costs one probe, however many bodies there are.
class MODELCORE_API ConnectedSet {
public:
    ConnectedSet();

    /// Makes room for the given number of members, so that entering them never rehashes.
    void reserve(std::size_t memberCount);
    /// Enters the object; true when it was not a member yet.
    bool insert(const boost::shared_ptr<VarnBase> &element);
    /// 1 when the object is a member, else 0.
    std::size_t count(const boost::shared_ptr<VarnBase> &element) const;
    /// Starts reading where the object would be, ahead of entering it or
    /// asking about it, so that the work in between hides the wait for memory.
    void prefetch(const boost::shared_ptr<VarnBase> &element) const;
    /// Number of members.
    std::size_t size() const { return memberCount + (hasEmpty ? 1 : 0); }
    /// Whether there is no member.
    bool empty() const { return size() == 0; }

private:
    /// The slot that holds the object or the free slot where it would go.
    std::size_t slotOf(const VarnBase *element) const;
    void rehash(std::size_t slotCount);

    /// Null for a free slot; the empty pointer's membership is hasEmpty.
    std::vector<const VarnBase *> slots;
    std::size_t memberCount;
    bool hasEmpty;
};

/// Where an instance stands: the chain of instances from the top assembly
/// down to it. One instance object inside a flexible sub-assembly that is
/// placed several times stands at several places, one per placement.
typedef std::vector<const CadModelRef *> InstancePlacement;

/// Converted instance, by the place it stands at -> the Subsystem or Body it
/// became. Unlike ElementMap this tells apart several placements of one
/// definition, also of a sub-assembly and of the instances inside it, so
/// constraint sides resolve to the body of the very instance they name.
/// Instances inside a rigid sub-assembly are not converted themselves and
/// have no entry.
///
/// Every place is numbered once: the place of an instance inside the place
/// numbered p is one hash lookup of (p, instance), so a path is found in as
/// many lookups as it is deep, and no key is ever built for a lookup. The
/// table is open-addressed in one array: a lookup is one probe on average
/// and numbering a place allocates nothing once the table is reserved.
class MODELCORE_API InstanceMap {
public:
    /// The number of one place.
    typedef std::uint32_t Place;
    /// The place of the top assembly itself, where every chain starts.
    static const Place top = 0;
    /// No place: a chain that was never numbered.
    static const Place none = 0xFFFFFFFFu;

    InstanceMap();

    /// The element recorded at the end of the chain, numbering its places on first use.
    boost::shared_ptr<VarnBase> &operator[](const InstancePlacement &placement);
    /// Whether no place below the top has been numbered.
    bool empty() const { return elements.size() == 1; }
    /// 1 when an element is recorded at the end of the chain, else 0.
    std::size_t count(const InstancePlacement &placement) const;

    /// Makes room for the given number of places, so that recording them never rehashes.
    void reserve(std::size_t placeCount);
    /// As reserve(placeCount), for instances whose creation sequence numbers
    /// all lie from firstSequence to lastSequence. When that range is not
    /// much wider than the count, the first place of each instance is kept
    /// in an array indexed by the number, so that places looked up in the
    /// order the instances were made are read one after another. Only
    /// before the first place is numbered.
    void reserve(std::size_t placeCount, std::uint64_t firstSequence, std::uint64_t lastSequence);
    /// The place of instance inside parent, numbered on first use.
    Place enter(Place parent, const CadModelRef *instance);
    /// The place of instance inside parent; none when it was never numbered or parent is none.
    Place find(Place parent, const CadModelRef *instance) const;
    /// The element recorded at a place; empty for none and for a place without one.
    const boost::shared_ptr<VarnBase> &elementAt(Place place) const;
    /// Records the element at a place that enter gave.
    void record(Place place, boost::shared_ptr<VarnBase> element);
    /// Whether the element at a place was recorded by record and is not a
    /// Subsystem: then callers that need only to know there is one need not
    /// read the element itself.
    bool holdsNonSubsystem(Place place) const;

private:
    /// One numbered place: instance inside parent; place none marks a free slot.
    struct Slot {
        const CadModelRef *instance;
        Place parent;
        Place place;
    };

    /// The first place of an instance, numbered by its creation sequence.
    struct FirstPlace {
        Place parent;
        Place place;
    };

    /// The slot that holds (parent, instance) or the free slot where it would go.
    std::size_t slotOf(Place parent, const CadModelRef *instance) const;
    void rehash(std::size_t slotCount);
    /// The instance's entry in firstPlaces; null when its number is outside them.
    FirstPlace *firstPlaceOf(const CadModelRef *instance);
    const FirstPlace *firstPlaceOf(const CadModelRef *instance) const;

    /// Places not in firstPlaces: every place when it is empty, else the
    /// further places of instances placed more than once.
    std::vector<Slot> slots;
    /// Indexed by creation sequence minus firstSequence; place none: not yet numbered.
    std::vector<FirstPlace> firstPlaces;
    std::uint64_t firstSequence;
    /// Indexed by place; the top's entry first.
    std::vector<boost::shared_ptr<VarnBase>> elements;
    /// Indexed by place: whether record found the element not to be a
    /// Subsystem. Cleared where operator[] hands out the element to set.
    std::vector<bool> nonSubsystems;
};

} // namespace modelcore
