#include "modelcore/cad_model.hpp"

#include "cad/cad_base_renames.hpp"
#include "util/material_copy.hpp"
#include "util/prefetch.hpp"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace modelcore {

namespace {

/// The name up to its first "/", or all of it.
std::string_view leadingSegment(std::string_view name)
{
    return name.substr(0, name.find('/'));
}

std::uint32_t hashText(std::string_view text)
{
    const std::uint64_t full = std::hash<std::string_view>{}(text);
    return static_cast<std::uint32_t>(full ^ (full >> 32));
}

/// The slot holding the key, or the free slot where it belongs. Linear
/// probing in a table that is a power of two in size and never full; the
/// key's text is only compared when the hashes agree.
template <typename Slot, typename Matches>
std::size_t findSlot(const std::vector<Slot> &slots, std::uint32_t hash, std::uint32_t freeSlot,
                     const Matches &matches)
{
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = slots[i];
        if (slot.child == freeSlot || (slot.hash == hash && matches(slot))) {
            return i;
        }
    }
}

/// Makes room for the given number of keys, keeping at most half the slots
/// in use. The slots move by their stored hashes, without reading any name.
template <typename Slot>
void reserveKeys(std::vector<Slot> &slots, std::size_t keys, const Slot &unused)
{
    if (keys * 2 <= slots.size()) {
        return;
    }
    std::size_t size = std::max<std::size_t>(16, slots.size() * 2);
    while (size < keys * 2) {
        size *= 2;
    }
    std::vector<Slot> grown(size, unused);
    const std::size_t mask = grown.size() - 1;
    for (const Slot &slot : slots) {
        if (slot.child == unused.child) {
            continue;
        }
        std::size_t i = slot.hash & mask;
        while (grown[i].child != unused.child) {
            i = (i + 1) & mask;
        }
        grown[i] = slot;
    }
    slots.swap(grown);
}

/// Asks for a child's name and its shared pointer's counts. Paths are mostly
/// looked up in the order the children were placed, long after the child was
/// last touched in a large assembly: fetched while the caller works on the
/// current one, the next lookup finds it ready.
void prefetchChild(const CadModelRef &child)
{
    prefetchBytes(&child, -kCountsBefore, static_cast<std::ptrdiff_t>(sizeof(CadBase)));
}

/// How many constraints ahead of the one being released its parts are asked
/// for: first the constraint with its paths, then the references they hold.
constexpr std::size_t kConstrainAhead = 12;
constexpr std::size_t kReferencesAhead = 4;
/// How many children ahead of the one being released it is asked for.
constexpr std::size_t kChildrenReleasedAhead = 8;

template <typename T>
boost::shared_ptr<T> elementAt(const std::vector<boost::shared_ptr<T>> &list, std::size_t index)
{
    return index < list.size() ? list[index] : boost::shared_ptr<T>();
}

} // namespace

CadModel::CadModel(const std::string &name, double mass, const double inertia[6],
                   const double cg[3], double volume, double surfaceArea,
                   const std::string &geomFileName, const tavit_vis_mat_prop *material)
    : CadBase(name), m_mass(mass), m_volume(volume), m_surfaceArea(surfaceArea),
      m_geomFileName(geomFileName), m_material(copyMaterial(material)), m_lastContinuing(0),
      m_segmentKeys(0), m_slashedNameKeys(0), m_indexedRenameCount(cadRenameCount())
{
    std::copy(inertia, inertia + 6, m_inertia);
    std::copy(cg, cg + 3, m_cg);
}

CadModel::CadModel(const CadModel &other)
    : CadBase(other), m_children(other.m_children), m_constrains(other.m_constrains),
      m_joints(other.m_joints), m_coordinateSystems(other.m_coordinateSystems),
      m_mass(other.m_mass), m_volume(other.m_volume), m_surfaceArea(other.m_surfaceArea),
      m_geomFileName(other.m_geomFileName), m_material(copyMaterial(other.m_material.get())),
      m_segmentSlots(other.m_segmentSlots), m_slashedNameSlots(other.m_slashedNameSlots),
      m_childLinks(other.m_childLinks),
      m_nameHashes(other.m_nameHashes), m_seenNameHashes(other.m_seenNameHashes),
      m_lastContinuing(0), m_segmentKeys(other.m_segmentKeys),
      m_slashedNameKeys(other.m_slashedNameKeys), m_indexedRenameCount(other.m_indexedRenameCount)
{
    std::copy(other.m_inertia, other.m_inertia + 6, m_inertia);
    std::copy(other.m_cg, other.m_cg + 3, m_cg);
}

CadModel &CadModel::operator=(const CadModel &other)
{
    if (this == &other) {
        return *this;
    }
    CadBase::operator=(other);
    m_children = other.m_children;
    m_constrains = other.m_constrains;
    m_joints = other.m_joints;
    m_coordinateSystems = other.m_coordinateSystems;
    m_mass = other.m_mass;
    std::copy(other.m_inertia, other.m_inertia + 6, m_inertia);
    std::copy(other.m_cg, other.m_cg + 3, m_cg);
    m_volume = other.m_volume;
    m_surfaceArea = other.m_surfaceArea;
    m_geomFileName = other.m_geomFileName;
    m_material = copyMaterial(other.m_material.get());
    m_segmentSlots = other.m_segmentSlots;
    m_slashedNameSlots = other.m_slashedNameSlots;
    m_childLinks = other.m_childLinks;
    m_nameHashes = other.m_nameHashes;
    m_seenNameHashes = other.m_seenNameHashes;
    m_lastContinuing.store(0, std::memory_order_relaxed);
    m_segmentKeys = other.m_segmentKeys;
    m_slashedNameKeys = other.m_slashedNameKeys;
    m_indexedRenameCount = other.m_indexedRenameCount;
    return *this;
}

CadModel::~CadModel()
{
    // Released level by level rather than through one nested destructor per
    // level, so that no depth of nesting can exhaust the stack: the children
    // of a model that dies with its reference are taken over before it goes.
    // Constraints, CAD joints and coordinate systems go first, as members
    // declared after the children would, so that the paths they hold keep
    // no reference alive.
    m_coordinateSystems.clear();
    m_joints.clear();
    releaseConstrains();
    std::vector<boost::shared_ptr<CadModelRef>> pending;
    pending.swap(m_children);
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        // Children of a large assembly were last touched long ago: asked for
        // a few ahead, their misses overlap.
        if (pending.size() > kChildrenReleasedAhead) {
            prefetchWhole(pending[pending.size() - 1 - kChildrenReleasedAhead].get());
        }
        boost::shared_ptr<CadModelRef> ref = std::move(pending.back());
        pending.pop_back();
        if (ref.use_count() != 1) {
            continue;
        }
        boost::shared_ptr<CadModel> model = ref->getCadModel();
        // Only this reference and the local copy hold the model.
        if (!model || model.use_count() != 2) {
            continue;
        }
        model->m_coordinateSystems.clear();
        model->m_joints.clear();
        model->m_constrains.clear();
        pending.insert(pending.end(), std::make_move_iterator(model->m_children.rbegin()),
                       std::make_move_iterator(model->m_children.rend()));
        model->m_children.clear();
    }
}

void CadModel::releaseConstrains()
{
    // Each constraint and the references its paths hold lie far apart and, in
    // a large assembly, long out of cache; releasing them one after the other
    // would wait for each in turn. The constraint is asked for some way
    // ahead, its references nearer, once the constraint has arrived.
    const std::size_t count = m_constrains.size();
    for (std::size_t k = 0; k < count; ++k) {
        if (k + kConstrainAhead < count) {
            prefetchWhole(m_constrains[k + kConstrainAhead].get());
        }
        if (k + kReferencesAhead < count) {
            const Constrain &ahead = *m_constrains[k + kReferencesAhead];
            for (const AssemComp *path : {ahead.getBody1Comp(), ahead.getBody2Comp()}) {
                if (path != nullptr && path->m_path.size() <= path->m_path.static_capacity) {
                    for (const boost::shared_ptr<CadModelRef> &element : path->m_path) {
                        prefetchShared(element.get());
                    }
                }
            }
        }
        m_constrains[k].reset();
    }
    m_constrains.clear();
}

void CadModel::addCadModelRef(boost::shared_ptr<CadModelRef> ref)
{
    if (!ref) {
        return;
    }
    // The name tables number children in 32 bits.
    if (m_children.size() >= kFreeSlot) {
        throw std::length_error("CadModel: too many children");
    }
    refreshChildIndex();
    const std::string &name = ref->getName();
    const std::uint32_t hash = hashText(name);
    reserveSeenNameHashes(m_children.size() + 1);
    // Most children bring a name not seen before: the bit set says so with
    // one look at a compact table, and the name tables are only filled when
    // they are next needed, many children at once.
    const std::size_t sameName = hasSeenNameHash(hash) ? childCountNamed(name) : 0;
    m_nameHashes.push_back(hash);
    try {
        m_children.push_back(ref);
    } catch (...) {
        m_nameHashes.pop_back();
        throw;
    }
    markSeenNameHash(hash);
    ref->setInstanceId(sameName);
}

void CadModel::addConstrain(boost::shared_ptr<Constrain> constrain)
{
    if (constrain) {
        m_constrains.push_back(constrain);
    }
}

void CadModel::addCadJoint(boost::shared_ptr<CadJoint> joint)
{
    if (joint) {
        m_joints.push_back(joint);
    }
}

void CadModel::addCS(boost::shared_ptr<CadCS> cs)
{
    if (cs) {
        m_coordinateSystems.push_back(cs);
    }
}

boost::shared_ptr<CadModelRef> CadModel::getChildModelAt(std::size_t index)
{
    return elementAt(m_children, index);
}

boost::shared_ptr<const CadModelRef> CadModel::getChildModelAt(std::size_t index) const
{
    return elementAt(m_children, index);
}

boost::shared_ptr<const Constrain> CadModel::getConstrainAt(std::size_t index) const
{
    return elementAt(m_constrains, index);
}

boost::shared_ptr<const CadJoint> CadModel::getCadJointAt(std::size_t index) const
{
    return elementAt(m_joints, index);
}

boost::shared_ptr<CadCS> CadModel::getCSAt(std::size_t index)
{
    return elementAt(m_coordinateSystems, index);
}

boost::shared_ptr<const CadCS> CadModel::getCSAt(std::size_t index) const
{
    return elementAt(m_coordinateSystems, index);
}

std::size_t CadModel::childCountNamed(const std::string &name) const
{
    refreshChildIndex();
    indexPendingChildren();
    const std::uint32_t hash = hashText(name);
    if (name.find('/') != std::string::npos) {
        if (m_slashedNameSlots.empty()) {
            return 0;
        }
        const SlashedNameSlot &slot = m_slashedNameSlots[findSlashedNameSlot(name, hash)];
        return slot.child == kFreeSlot ? 0 : slot.named;
    }
    if (m_segmentSlots.empty()) {
        return 0;
    }
    const SegmentSlot &slot = m_segmentSlots[findSegmentSlot(name, hash)];
    return slot.child == kFreeSlot ? 0 : m_childLinks[slot.child].namedAsSegment;
}

std::size_t CadModel::firstChildContinuing(const std::string &path, std::size_t nameOffset) const
{
    refreshChildIndex();
    indexPendingChildren();
    if (m_segmentSlots.empty()) {
        return kNoChild;
    }
    const std::string_view segment = leadingSegment(std::string_view(path).substr(nameOffset));
    const std::size_t last = m_lastContinuing.load(std::memory_order_relaxed);
    for (const std::size_t guess : {last, last + 1}) {
        if (guess < m_children.size() &&
            leadingSegment(m_children[guess]->getName()) == segment) {
            m_lastContinuing.store(guess, std::memory_order_relaxed);
            if (guess + 1 < m_children.size()) {
                prefetchChild(*m_children[guess + 1]);
            }
            return m_childLinks[guess].firstOfSegment;
        }
    }
    const SegmentSlot &slot = m_segmentSlots[findSegmentSlot(segment, hashText(segment))];
    if (slot.child == kFreeSlot) {
        return kNoChild;
    }
    m_lastContinuing.store(slot.child, std::memory_order_relaxed);
    return slot.child;
}

std::size_t CadModel::nextChildOfSegment(std::size_t position) const
{
    const std::uint32_t next = m_childLinks[position].nextOfSegment;
    return next == kFreeSlot ? kNoChild : next;
}

std::size_t CadModel::findSegmentSlot(std::string_view segment, std::uint32_t hash) const
{
    return findSlot(m_segmentSlots, hash, kFreeSlot, [&](const SegmentSlot &slot) {
        return leadingSegment(m_children[slot.child]->getName()) == segment;
    });
}

std::size_t CadModel::findSlashedNameSlot(std::string_view name, std::uint32_t hash) const
{
    return findSlot(m_slashedNameSlots, hash, kFreeSlot, [&](const SlashedNameSlot &slot) {
        return m_children[slot.child]->getName() == name;
    });
}

void CadModel::indexChild(std::size_t position) const
{
    const auto child = static_cast<std::uint32_t>(position);
    const std::string &name = m_children[position]->getName();
    const std::uint32_t nameHash = m_nameHashes[position];
    const std::string_view segment = leadingSegment(name);
    const bool wholeNameIsSegment = segment.size() == name.size();

    // Everything that may fail is done before the tables change, so that a
    // failure leaves the child to be entered again.
    reserveKeys(m_segmentSlots, m_segmentKeys + 1, SegmentSlot{0, kFreeSlot});
    if (!wholeNameIsSegment) {
        reserveKeys(m_slashedNameSlots, m_slashedNameKeys + 1, SlashedNameSlot{0, kFreeSlot, 0});
    }
    if (m_childLinks.size() == m_childLinks.capacity()) {
        m_childLinks.reserve(2 * m_childLinks.size() + 1);
    }

    // A name holding "/" is counted in a table of its own.
    if (!wholeNameIsSegment) {
        SlashedNameSlot &named = m_slashedNameSlots[findSlashedNameSlot(name, nameHash)];
        if (named.child == kFreeSlot) {
            named = SlashedNameSlot{nameHash, child, 0};
            ++m_slashedNameKeys;
        }
        ++named.named;
    }
    const std::uint32_t segmentHash = wholeNameIsSegment ? nameHash : hashText(segment);
    SegmentSlot &group = m_segmentSlots[findSegmentSlot(segment, segmentHash)];
    const std::uint32_t namedAsSegment = wholeNameIsSegment ? 1 : 0;
    if (group.child == kFreeSlot) {
        group = SegmentSlot{segmentHash, child};
        ++m_segmentKeys;
        m_childLinks.push_back(ChildLinks{child, kFreeSlot, child, namedAsSegment});
        return;
    }
    ChildLinks &first = m_childLinks[group.child];
    m_childLinks[first.lastOfSegment].nextOfSegment = child;
    first.lastOfSegment = child;
    first.namedAsSegment += namedAsSegment;
    m_childLinks.push_back(ChildLinks{group.child, kFreeSlot, kFreeSlot, 0});
}

void CadModel::refreshChildIndex() const
{
    const std::uint64_t renames = cadRenameCount();
    if (renames == m_indexedRenameCount) {
        return;
    }
    std::fill(m_segmentSlots.begin(), m_segmentSlots.end(), SegmentSlot{0, kFreeSlot});
    std::fill(m_slashedNameSlots.begin(), m_slashedNameSlots.end(), SlashedNameSlot{0, kFreeSlot, 0});
    m_segmentKeys = 0;
    m_slashedNameKeys = 0;
    m_childLinks.clear();
    m_nameHashes.clear();
    for (const boost::shared_ptr<CadModelRef> &child : m_children) {
        m_nameHashes.push_back(hashText(child->getName()));
    }
    std::fill(m_seenNameHashes.begin(), m_seenNameHashes.end(), 0);
    for (const std::uint32_t hash : m_nameHashes) {
        markSeenNameHash(hash);
    }
    m_indexedRenameCount = renames;
}

void CadModel::indexPendingChildren() const
{
    const std::size_t end = m_children.size();
    std::size_t position = m_childLinks.size();
    if (position == end) {
        return;
    }
    // Each child costs a look at its name and at a slot of the segment
    // table, all far apart in a large assembly: asked for a few children
    // ahead, they arrive together instead of one after the other. A name
    // without "/" is its own leading segment, so its slot is known from its
    // hash alone.
    reserveKeys(m_segmentSlots, m_segmentKeys + (end - position), SegmentSlot{0, kFreeSlot});
    const std::size_t mask = m_segmentSlots.size() - 1;
    constexpr std::size_t kChildrenAhead = 32;
    constexpr std::size_t kSlotsAhead = 16;
    // The first few of the batch are asked for before any is entered, so
    // that none of them waits on its own.
    for (std::size_t ahead = position; ahead < std::min(end, position + kChildrenAhead); ++ahead) {
        prefetchChild(*m_children[ahead]);
    }
    for (std::size_t ahead = position; ahead < std::min(end, position + kSlotsAhead); ++ahead) {
        __builtin_prefetch(&m_segmentSlots[m_nameHashes[ahead] & mask]);
    }
    for (; position < end; ++position) {
        if (position + kChildrenAhead < end) {
            prefetchChild(*m_children[position + kChildrenAhead]);
        }
        if (position + kSlotsAhead < end) {
            __builtin_prefetch(&m_segmentSlots[m_nameHashes[position + kSlotsAhead] & mask]);
        }
        indexChild(position);
    }
}

void CadModel::reserveSeenNameHashes(std::size_t children) const
{
    // Eight to thirty-two bits per child, three of them set per name within
    // one word: a name wrongly taken as seen stays rare (one in thirty at
    // most), so the name tables are filled seldom and then for many children
    // at once, whose slots can be fetched ahead; a look at the set touches
    // one cache line, and the set stays small enough (four bytes per child at
    // most) to be found in a cache in a large assembly.
    constexpr std::size_t kBitsPerChild = 8;
    constexpr std::size_t kWordBits = 64;
    if (m_seenNameHashes.size() * kWordBits >= children * kBitsPerChild) {
        return;
    }
    std::size_t words = std::max<std::size_t>(8, m_seenNameHashes.size());
    while (words * kWordBits < children * kBitsPerChild * 2) {
        words *= 2;
    }
    m_seenNameHashes.assign(words, 0);
    for (const std::uint32_t hash : m_nameHashes) {
        markSeenNameHash(hash);
    }
}

namespace {

/// The word of the seen-name set for a hash: its low bits, as many as the set needs.
std::size_t seenWord(std::uint32_t hash, std::size_t words)
{
    return hash & (words - 1);
}

/// The three bits a hash sets in its word. Taken from the hash multiplied
/// by an odd constant, whose high bits depend on all of the hash, so that
/// they stay apart from the bits that pick the word however many words the
/// set has.
std::uint64_t seenBits(std::uint32_t hash)
{
    const std::uint64_t mixed = std::uint64_t(hash) * 0x9E3779B97F4A7C15ull;
    return (std::uint64_t(1) << (mixed >> 58)) | (std::uint64_t(1) << ((mixed >> 52) & 63)) |
           (std::uint64_t(1) << ((mixed >> 46) & 63));
}

} // namespace

bool CadModel::hasSeenNameHash(std::uint32_t hash) const
{
    const std::uint64_t bits = seenBits(hash);
    return (m_seenNameHashes[seenWord(hash, m_seenNameHashes.size())] & bits) == bits;
}

void CadModel::markSeenNameHash(std::uint32_t hash) const
{
    m_seenNameHashes[seenWord(hash, m_seenNameHashes.size())] |= seenBits(hash);
}

void CadModel::setGeomFileName(std::string &fileName)
{
    m_geomFileName = fileName;
}

void CadModel::setMatProp(const tavit_vis_mat_prop *material)
{
    m_material = copyMaterial(material);
}

} // namespace modelcore
