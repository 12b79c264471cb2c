#pragma once

// The constraint groups of one conversion, found by key while the
// constraints are collected and visited in key order afterwards.

#include "modelcore/export.hpp"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace modelcore {

class AssemComp;
class CadModel;
class ConstrainToJoint;

/// Constraint groups keyed by the creation order of the two sides' identity
/// objects, lower first, so that visiting them in key order is the same on
/// every run. A key is a run of words: the side that orders first, a 0 word,
/// the other side; side words are never 0. Found by hash while collecting,
/// sorted once for the visit.
///
/// Keys lie back to back in one array and the groups in blocks of many, so a
/// new group costs no allocation of its own and the visit walks memory in
/// the order the groups were made.
class MODELCORE_API ConstraintGroups {
public:
    /// A key as collectConstraints writes it.
    typedef std::vector<std::uint64_t> Key;

    ConstraintGroups();
    ~ConstraintGroups();
    ConstraintGroups(const ConstraintGroups &) = delete;
    ConstraintGroups &operator=(const ConstraintGroups &) = delete;

    /// The group of the key, made for assembly at path on first use.
    ConstrainToJoint &groupOf(const Key &key, const boost::shared_ptr<CadModel> &assembly,
                              const AssemComp &path);
    /// Starts fetching the table slot a later groupOf of the key will read.
    void prefetch(const Key &key) const;
    /// Every group, in key order.
    std::vector<ConstrainToJoint *> inKeyOrder() const;

private:
    /// One group in the order made: where its key lies in keyWords.
    struct Entry {
        std::size_t keyStart;
        std::size_t keyLength;
        ConstrainToJoint *group;
    };
    /// An entry's number plus one (0: free) and the top bits of its key's hash.
    struct Slot {
        std::uint32_t entryPlusOne;
        std::uint32_t hashTag;
    };

    /// The slot that holds the key or the free slot where it would go.
    std::size_t slotOf(const Key &key, std::uint64_t hash) const;
    void rehash(std::size_t slotCount);
    /// Room for the next group, in the current block or a new one.
    void *nextGroupStorage();
    bool keyEquals(const Entry &entry, const Key &key) const;

    std::vector<std::uint64_t> keyWords;
    std::vector<Entry> entries;
    std::vector<std::uint64_t> entryHashes;
    std::vector<Slot> slots;
    /// Raw room for groups, each block a whole number of them.
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    std::size_t usedInBlock;
    /// The entry found or made last; past the end while there is none.
    std::size_t lastFound;
};

} // namespace modelcore
