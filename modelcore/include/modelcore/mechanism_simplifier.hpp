#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "modelcore/export.hpp"
#include "modelcore/subsystem.hpp"

namespace modelcore {

/// Rewrites a model that was read from a file, in place: nested subsystems
/// flattened into the top one, bodies welded together moved into rigid
/// subsystems of their own. All work is done by the constructor.
class MODELCORE_API MechanismSimplifier {
public:
    /// What a read asks for; any other value does nothing.
    enum Option : int32_t {
        NoSimplification = 0,
        FlattenAndGroupRigidBodies = 1,
        GroupRigidBodies = 2,
        FlattenSubsystems = 3,
    };

    /// Simplifies top as the option says; relies on the parent links a read sets.
    MechanismSimplifier(boost::shared_ptr<Subsystem> top, Option option);
    ~MechanismSimplifier();
    MechanismSimplifier(const MechanismSimplifier &) = delete;
    MechanismSimplifier &operator=(const MechanismSimplifier &) = delete;

private:
    /// One body or weld filed under the subsystem that holds it.
    struct GroupEntry {
        boost::shared_ptr<VarnBase> element;
        bool isBody;
        /// Group the entry joined; merged groups are followed to their survivor.
        uint64_t group;
    };
    /// The entries of every group whose elements one subsystem holds.
    struct OwnerGroups {
        boost::shared_ptr<Subsystem> owner;
        std::vector<GroupEntry> entries;
    };

    void flattenSubsystems(const boost::shared_ptr<Subsystem> &parent,
                           const boost::shared_ptr<Subsystem> &subsystem);
    void collectRigidGroups(const boost::shared_ptr<Subsystem> &subsystem);
    OwnerGroups &findOwnerGroups(const boost::shared_ptr<VarnBase> &element);
    void buildRigidSubsystems();
    void buildOwnerRigidSubsystems(OwnerGroups &table);

    uint64_t newGroup();
    uint64_t survivingGroup(uint64_t group);
    void mergeGroups(uint64_t base, uint64_t follower);
    void enterBody(const boost::shared_ptr<Body> &body, uint64_t group);

    /// Number of groups made so far; a new group takes the current value.
    uint64_t groupCount = 0;
    /// The group every body already in a group joined.
    std::map<boost::shared_ptr<Body>, uint64_t> bodyGroups;
    /// Per holding subsystem (the empty owner for elements without one).
    std::map<boost::shared_ptr<Subsystem>, std::unique_ptr<OwnerGroups>> ownerTables;
    /// Merged groups as a disjoint-set forest, so a merge never re-files
    /// entries: link, size and the index under which each set's group survives.
    std::vector<uint64_t> groupLink;
    std::vector<uint64_t> groupSize;
    std::vector<uint64_t> groupIndex;
};

} // namespace modelcore
