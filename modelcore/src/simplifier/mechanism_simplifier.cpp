/*
 * Reshapes a subsystem tree in place: depending on the option, it folds every nested subsystem's
 * body refs, joints and grounds into the top subsystem under path-prefixed names, and it gathers
 * bodies joined by single-weld joints into new rigid subsystems. Grouping runs in two passes.
 * collectRigidGroups walks the tree and files each welded body and weld joint under the subsystem
 * that holds it, with a group number kept in a union-find over groupLink, groupSize and
 * groupIndex. buildRigidSubsystems then gathers each holder's entries by surviving group and moves
 * each group's body refs and joints into a fresh subsystem flagged rigid. bodyGroups, the
 * union-find vectors and ownerTables are filled by the first pass and read by the second, so the
 * passes must run in that order, as the constructor runs them.
 */
#include "modelcore/mechanism_simplifier.hpp"

#include <utility>
#include <cstdio>
#include <set>
#include <string>
#include <unordered_map>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "modelcore/body.hpp"
#include "modelcore/frame.hpp"
#include "modelcore/joint.hpp"
#include "modelcore/primitive.hpp"

namespace modelcore {

namespace {

/// Separator between a flattened subsystem's name and its elements' names.
const char kPathSeparator = '\\';

/// The body that holds one end frame of a joint; empty for any other end.
boost::shared_ptr<Body> endBody(const boost::shared_ptr<FrameRef> &end)
{
    if (!end)
        return boost::shared_ptr<Body>();
    boost::shared_ptr<Frame> frame = end->getFrame();
    if (!frame)
        return boost::shared_ptr<Body>();
    return boost::dynamic_pointer_cast<Body>(frame->getParent());
}

/// A joint made of one weld primitive and nothing else.
bool isSingleWeld(const Joint &joint)
{
    if (joint.getPrimitiveCount() != 1)
        return false;
    boost::shared_ptr<const Primitive> primitive = joint.getPrimitiveAt(0);
    return primitive && primitive->getType() == TAVIT_PRIM_WELD;
}

// Prepends the prefix to the element's own name; with prefix "A\" a name "b" becomes "A\b".
void prefixName(VarnBase &element, const std::string &prefix)
{
    std::string name = prefix + element.getName();
    element.setName(name);
}

/// Keeps the entries of a list whose flag is not set, in order; rebuilt from
/// the end so that no removal shifts the rest of the list.
template <typename Element, typename Get, typename Remove, typename Add>
void keepUnmoved(std::size_t count, const std::vector<bool> &moved, Get get, Remove remove, Add add)
{
    // Kept entries are gathered before any removal, since removing entries changes what get(i)
    // returns.
    std::vector<boost::shared_ptr<Element>> kept;
    kept.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!moved[i])
            kept.push_back(get(i));
    }
    // Every entry is removed, last first, and then the kept ones are added back; with five entries
    // and flags set at 1 and 3, add is called for entries 0, 2 and 4 in that order.
    for (std::size_t i = count; i > 0; --i)
        remove(i - 1);
    for (const boost::shared_ptr<Element> &element : kept)
        add(element);
}

} // namespace

// A null top leaves everything untouched. Flattening runs before grouping, so with
// FlattenAndGroupRigidBodies the groups are built inside the single level left; GroupRigidBodies
// alone groups within whichever nested subsystem holds each element.
MechanismSimplifier::MechanismSimplifier(boost::shared_ptr<Subsystem> top, Option option)
{
    if (!top)
        return;
    if (option == FlattenAndGroupRigidBodies || option == FlattenSubsystems)
        flattenSubsystems(boost::shared_ptr<Subsystem>(), top);
    if (option == FlattenAndGroupRigidBodies || option == GroupRigidBodies) {
        collectRigidGroups(top);
        buildRigidSubsystems();
    }
}

MechanismSimplifier::~MechanismSimplifier() = default;

// Empties each nested subsystem into this one first, then moves this one's contents into parent;
// in the top call the parent is null, so only the nesting is dissolved and nothing leaves the top.
void MechanismSimplifier::flattenSubsystems(const boost::shared_ptr<Subsystem> &parent,
                                            const boost::shared_ptr<Subsystem> &subsystem)
{
    // The deepest levels are emptied first; removing the last entry each
    // time keeps the walk linear.
    for (std::size_t i = subsystem->getSubsystemRefCount(); i > 0; --i) {
        boost::shared_ptr<SubsystemRef> ref = subsystem->getSubsystemRefAt(i - 1);
        if (boost::shared_ptr<Subsystem> nested = ref ? ref->getSubsystem() : boost::shared_ptr<Subsystem>())
            flattenSubsystems(subsystem, nested);
        // The ref is dropped whether or not it named a subsystem, so afterwards this subsystem
        // holds no subsystem refs at all.
        subsystem->removeSubsystemRef(i - 1);
    }
    if (!parent)
        return;

    const std::string &name = subsystem->getName();
    // Names are prefixed at every level they pass through, so body "b" in "B" inside "A" under the
    // top ends as "A\B\b"; an unnamed subsystem passes names up unchanged.
    const bool rename = !name.empty();
    const std::string prefix = name + kPathSeparator;
    for (std::size_t i = subsystem->getBodyRefCount(); i > 0; --i) {
        boost::shared_ptr<BodyRef> ref = subsystem->getBodyRefAt(i - 1);
        boost::shared_ptr<Body> body = ref ? ref->getBody() : boost::shared_ptr<Body>();
        // A null ref is still moved into the parent, only not renamed; otherwise both the body and
        // its ref receive the prefix.
        if (rename && ref) {
            if (body)
                prefixName(*body, prefix);
            prefixName(*ref, prefix);
        }
        parent->addBodyRef(ref);
        // The body's parent follows its ref, so later owner lookups through getParent see the new
        // holder.
        if (body)
            body->setParent(parent);
        subsystem->removeBodyRef(i - 1);
    }
    for (std::size_t i = subsystem->getJointCount(); i > 0; --i) {
        boost::shared_ptr<Joint> joint = subsystem->getJointAt(i - 1);
        if (joint) {
            if (rename)
                prefixName(*joint, prefix);
            joint->setParent(parent);
        }
        // Null joints are carried up as they are, as are null grounds below.
        parent->addJoint(joint);
        subsystem->removeJoint(i - 1);
    }
    for (std::size_t i = subsystem->getGroundCount(); i > 0; --i) {
        boost::shared_ptr<Ground> ground = subsystem->getGroundAt(i - 1);
        if (ground) {
            if (rename)
                prefixName(*ground, prefix);
            ground->setParent(parent);
        }
        parent->addGround(ground);
        subsystem->removeGround(i - 1);
    }
}

// Nested subsystems are visited first; then each joint at this level that is a single weld between
// two bodies joins those bodies into one group, and a weld with either end off a body is ignored.
void MechanismSimplifier::collectRigidGroups(const boost::shared_ptr<Subsystem> &subsystem)
{
    for (std::size_t i = 0; i < subsystem->getSubsystemRefCount(); ++i) {
        boost::shared_ptr<SubsystemRef> ref = subsystem->getSubsystemRefAt(i);
        if (boost::shared_ptr<Subsystem> nested = ref ? ref->getSubsystem() : boost::shared_ptr<Subsystem>())
            collectRigidGroups(nested);
    }
    for (std::size_t i = 0; i < subsystem->getJointCount(); ++i) {
        boost::shared_ptr<Joint> joint = subsystem->getJointAt(i);
        if (!joint || !isSingleWeld(*joint))
            continue;
        boost::shared_ptr<Body> base = endBody(joint->getBaseFrame());
        boost::shared_ptr<Body> follower = endBody(joint->getFollowerFrame());
        if (!base || !follower)
            continue;

        // The numbers in bodyGroups are those the bodies entered with and may since have been
        // merged away; mergeGroups and survivingGroup resolve them to the live set.
        const auto baseEntry = bodyGroups.find(base);
        const auto followerEntry = bodyGroups.find(follower);
        uint64_t group;
        if (baseEntry == bodyGroups.end() && followerEntry == bodyGroups.end()) {
            group = newGroup();
            // A weld whose two ends lie on one body enters that body twice: both
            // entries count when the group is measured against its subsystem.
            enterBody(base, group);
            enterBody(follower, group);
        } else if (followerEntry == bodyGroups.end()) {
            group = baseEntry->second;
            enterBody(follower, group);
        } else if (baseEntry == bodyGroups.end()) {
            group = followerEntry->second;
            enterBody(base, group);
        } else {
            group = baseEntry->second;
            mergeGroups(group, followerEntry->second);
        }
        // The joint is filed under the subsystem holding the joint, which need not be the one
        // holding its bodies.
        findOwnerGroups(joint).entries.push_back(GroupEntry{joint, false, group});
    }
}

// Finds or creates the entry table for the element's holding subsystem; an element whose parent is
// not a Subsystem is filed under a null owner. Each table sits behind its own unique_ptr, so the
// returned reference stays valid as more owners are added.
MechanismSimplifier::OwnerGroups &
MechanismSimplifier::findOwnerGroups(const boost::shared_ptr<VarnBase> &element)
{
    boost::shared_ptr<Subsystem> owner = boost::dynamic_pointer_cast<Subsystem>(element->getParent());
    std::unique_ptr<OwnerGroups> &table = ownerTables[owner];
    if (!table) {
        table.reset(new OwnerGroups());
        table->owner = owner;
    }
    return *table;
}

// Group numbers run 0, 1, 2 in creation order; each new group starts as its own root with size 1
// and carries itself as label.
uint64_t MechanismSimplifier::newGroup()
{
    const uint64_t group = groupCount++;
    groupLink.push_back(group);
    groupSize.push_back(1);
    groupIndex.push_back(group);
    return group;
}

// Follows links to the root, then points every group on the path straight at it so later lookups
// take one step; the result is the root's label, which after a merge is the base's label and not
// necessarily the root's own number.
uint64_t MechanismSimplifier::survivingGroup(uint64_t group)
{
    uint64_t root = group;
    while (groupLink[root] != root)
        root = groupLink[root];
    while (groupLink[group] != root) {
        const uint64_t next = groupLink[group];
        groupLink[group] = root;
        group = next;
    }
    return groupIndex[root];
}

void MechanismSimplifier::mergeGroups(uint64_t base, uint64_t follower)
{
    // Entries keep the group they joined; the sets are linked and the merged
    // set survives under the base's index, as if every entry of the follower's
    // group had been filed again under it.
    auto root = [this](uint64_t group) {
        while (groupLink[group] != group)
            group = groupLink[group];
        return group;
    };
    uint64_t baseRoot = root(base);
    uint64_t followerRoot = root(follower);
    if (baseRoot == followerRoot)
        return;
    const uint64_t survivor = groupIndex[baseRoot];
    // The smaller set hangs under the larger, while the base's label moves to whichever root
    // survives. Example: base 0 of size 1 and follower 1 of size 2: the survivor label is 0, the
    // roots swap so 0 links under 1, root 1 grows to size 3 and takes label 0, and survivingGroup
    // gives 0 for both.
    if (groupSize[baseRoot] < groupSize[followerRoot])
        std::swap(baseRoot, followerRoot);
    groupLink[followerRoot] = baseRoot;
    groupSize[baseRoot] += groupSize[followerRoot];
    groupIndex[baseRoot] = survivor;
}

// Records the body's group, replacing any earlier one, and files a body entry under the subsystem
// holding the body.
void MechanismSimplifier::enterBody(const boost::shared_ptr<Body> &body, uint64_t group)
{
    bodyGroups[body] = group;
    findOwnerGroups(body).entries.push_back(GroupEntry{body, true, group});
}

// Builds rigid subsystems holder by holder; a group whose entries sit in several subsystems is
// handled separately in each, with only the entries filed there.
void MechanismSimplifier::buildRigidSubsystems()
{
    for (auto &table : ownerTables) {
        // Elements that no subsystem holds have nowhere to be grouped.
        if (table.first)
            buildOwnerRigidSubsystems(*table.second);
    }
}

void MechanismSimplifier::buildOwnerRigidSubsystems(OwnerGroups &table)
{
    Subsystem &owner = *table.owner;

    // Groups in index order, each with all its entries; an element entered
    // twice counts twice but moves once, as its position is collected in a set.
    std::map<uint64_t, std::vector<const GroupEntry *>> groups;
    // Entries are keyed by surviving label, so bodies welded across merges land in one list; the
    // map visits labels in ascending order, which fixes the numbering of the new subsystems.
    for (const GroupEntry &entry : table.entries)
        groups[survivingGroup(entry.group)].push_back(&entry);

    // Positions in the owner's lists as they stand before anything moves; a
    // moved element leaves the others in order, so descending positions stay
    // descending however much has moved before.
    const std::size_t bodyCount = owner.getBodyRefCount();
    const std::size_t jointCount = owner.getJointCount();
    std::unordered_map<const Body *, std::size_t> firstBodyRef;
    // Walked from the end so that a body held by several refs keeps its lowest position.
    for (std::size_t i = bodyCount; i > 0; --i) {
        if (boost::shared_ptr<BodyRef> ref = owner.getBodyRefAt(i - 1))
            firstBodyRef[ref->getBody().get()] = i - 1;
    }
    std::unordered_map<const VarnBase *, std::size_t> jointPosition;
    // Likewise for joints: a repeated joint keeps its lowest position.
    for (std::size_t i = jointCount; i > 0; --i)
        jointPosition[owner.getJointAt(i - 1).get()] = i - 1;

    // The owner's body and joint lists are only read until the end of this method, so each
    // recorded position keeps naming the same entry through the loop.
    std::vector<bool> bodyMoved(bodyCount, false);
    std::vector<bool> jointMoved(jointCount, false);
    std::size_t bodiesLeft = bodyCount;
    std::size_t jointsLeft = jointCount;
    int rigidCount = 0;
    for (const auto &group : groups) {
        const std::vector<const GroupEntry *> &members = group.second;
        // A group with one entry under this owner has nothing to gather.
        if (members.size() < 2)
            continue;
        // A subsystem that is this one rigid group already stays as it is.
        if (members.size() == bodiesLeft + jointsLeft && owner.getSubsystemRefCount() == 0)
            continue;

        std::set<std::size_t> bodyIndices;
        std::set<std::size_t> jointIndices;
        for (const GroupEntry *entry : members) {
            if (entry->isBody) {
                const auto found = firstBodyRef.find(static_cast<const Body *>(entry->element.get()));
                if (found != firstBodyRef.end())
                    bodyIndices.insert(found->second);
                continue;
            }
            const Joint &joint = static_cast<const Joint &>(*entry->element);
            const boost::shared_ptr<Body> base = endBody(joint.getBaseFrame());
            const boost::shared_ptr<Body> follower = endBody(joint.getFollowerFrame());
            // A weld moves only when both its end bodies have the same parent; otherwise it stays
            // in the owner while its bodies may still move.
            if (!base || !follower || base->getParent() != follower->getParent())
                continue;
            const auto found = jointPosition.find(&joint);
            if (found != jointPosition.end())
                jointIndices.insert(found->second);
        }
        // The sets drop entries that found no position here and repeats of one position; with one
        // position or none left there is nothing to group.
        if (bodyIndices.size() + jointIndices.size() <= 1)
            continue;

        char name[32];
        // Numbering restarts at 1 for each owner; "RigidSubsystem" is 14 characters, so even an
        // 11-character int and the NUL fit within 26 of the 32 bytes.
        std::snprintf(name, sizeof name, "RigidSubsystem%i", ++rigidCount);
        boost::shared_ptr<Subsystem> rigid = boost::make_shared<Subsystem>(name);
        rigid->setRigidFlag(true);
        // The ref and the subsystem share the generated name.
        owner.addSubsystemRef(boost::make_shared<SubsystemRef>(name, rigid));
        rigid->setParent(table.owner);

        // Body refs enter from the highest position down; every stored position came from a
        // non-null ref, so ref is used unchecked.
        for (auto index = bodyIndices.rbegin(); index != bodyIndices.rend(); ++index) {
            boost::shared_ptr<BodyRef> ref = owner.getBodyRefAt(*index);
            rigid->addBodyRef(ref);
            if (boost::shared_ptr<Body> body = ref->getBody())
                body->setParent(rigid);
            bodyMoved[*index] = true;
        }
        // Joints likewise, highest position first.
        for (auto index = jointIndices.rbegin(); index != jointIndices.rend(); ++index) {
            boost::shared_ptr<Joint> joint = owner.getJointAt(*index);
            rigid->addJoint(joint);
            joint->setParent(rigid);
            jointMoved[*index] = true;
        }
        // The remaining counts feed the whole-subsystem test above for later groups.
        bodiesLeft -= bodyIndices.size();
        jointsLeft -= jointIndices.size();
    }

    // The lists are rebuilt only when something moved, and unmoved entries keep their relative
    // order.
    if (bodiesLeft != bodyCount) {
        keepUnmoved<BodyRef>(
            bodyCount, bodyMoved, [&](std::size_t i) { return owner.getBodyRefAt(i); },
            [&](std::size_t i) { owner.removeBodyRef(i); },
            [&](const boost::shared_ptr<BodyRef> &ref) { owner.addBodyRef(ref); });
    }
    if (jointsLeft != jointCount) {
        keepUnmoved<Joint>(
            jointCount, jointMoved, [&](std::size_t i) { return owner.getJointAt(i); },
            [&](std::size_t i) { owner.removeJoint(i); },
            [&](const boost::shared_ptr<Joint> &joint) { owner.addJoint(joint); });
    }
}

} // namespace modelcore
