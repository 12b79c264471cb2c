/*
 * Checks the multibody model tree: names, node IDs and weak parent links on VarnBase, VarnModel's
 * frame-ID counter and top subsystem, and Subsystem's indexed lists of body references, grounds,
 * joints, subsystem references and ports. Two helpers build Bodies and wrap them in BodyRefs, so
 * the tests can compare objects by shared pointer and watch their lifetimes through weak pointers.
 * The tests pin several behaviours. Lists keep insertion order, and reads or removals at or past
 * the end have no effect. The root body reference is made once and outlives its list entry. Copies
 * share children but own their lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modelcore/varn.hpp"

using namespace modelcore;
using boost::shared_ptr;

namespace {

// Nine zeros for the inertia matrix of every helper-made Body; the tests check identities and
// lifetimes, never mass properties.
const double kNoInertia[9] = {};

// Each call makes a new Body with mass 1.0 in kilograms, zero inertia, volume and surface area, an
// empty string and a null last argument, so no two BodyRefs from the helpers share a Body.
shared_ptr<Body> makeBody(const std::string &name) {
    return shared_ptr<Body>(new Body(name, 1.0, TAVIT_MASS_KG, kNoInertia, TAVIT_INERTIA_KG_M2, 0.0,
                                     TAVIT_VOL_M3, 0.0, TAVIT_SAREA_M2, "", nullptr));
}

// The reference's name is the body's name plus "Ref", e.g. "A" gives "ARef", and it owns a share
// of a fresh Body.
shared_ptr<BodyRef> makeBodyRef(const std::string &name) {
    return shared_ptr<BodyRef>(new BodyRef(name + "Ref", makeBody(name)));
}

// The child must not keep its parent alive. Once the only outside shared_ptr to the parent goes
// out of scope, getParent() returns empty.
TEST(VarnBase, ParentLinkIsWeak) {
    shared_ptr<VarnBase> child(new VarnBase("child"));
    EXPECT_FALSE(child->getParent());
    {
        shared_ptr<VarnBase> parent(new VarnBase("parent"));
        child->setParent(parent);
        EXPECT_EQ(child->getParent(), parent);
        // Copy construction carries the parent link over instead of clearing it.
        VarnBase copy(*child);
        EXPECT_EQ(copy.getParent(), parent);
    }
    // The parent died at the end of the block, so the stored weak link has expired.
    EXPECT_FALSE(child->getParent());
    // An empty parent is accepted and leaves the link empty.
    child->setParent(shared_ptr<VarnBase>());
    EXPECT_FALSE(child->getParent());

    std::string name = "renamed";
    child->setName(name);
    child->setNodeID("A/B");
    EXPECT_EQ(child->getName(), "renamed");
    EXPECT_EQ(child->getNodeID(), "A/B");
    // A default-constructed node starts with an empty name.
    EXPECT_EQ(VarnBase().getName(), "");
}

// The model takes its name from the fifth constructor argument, has an empty node ID and does not
// set itself as the top subsystem's parent. Each getNextFrameId call consumes one ID, giving 0, 1,
// 2 in turn.
TEST(VarnModel, FrameIdsCountUpFromZeroAndTopKeepsNoParent) {
    shared_ptr<Subsystem> top(new Subsystem("Top"));
    shared_ptr<VarnModel> model(new VarnModel("using", "from", "on", "by", "Model", top));
    EXPECT_EQ(model->getName(), "Model");
    EXPECT_EQ(model->getNodeID(), "");
    EXPECT_EQ(model->getTopSubsystem(), top);
    EXPECT_FALSE(top->getParent());
    EXPECT_EQ(model->getNextFrameId(), 0);
    EXPECT_EQ(model->getNextFrameId(), 1);
    EXPECT_EQ(model->getNextFrameId(), 2);
    // A null top subsystem is accepted and handed back as null.
    VarnModel empty("", "", "", "", "", shared_ptr<Subsystem>());
    EXPECT_FALSE(empty.getTopSubsystem());
}

TEST(Subsystem, ListsKeepInsertionOrderAndReadsPastEndAreEmpty) {
    Subsystem subsystem("S");
    // A new subsystem is not rigid.
    EXPECT_FALSE(subsystem.getRigidFlag());
    auto a = makeBodyRef("A"), b = makeBodyRef("B");
    subsystem.addBodyRef(a);
    subsystem.addBodyRef(b);
    subsystem.addBodyRef(a); // the same owner twice gives two entries
    // The list is now A, B, A, so index 2 holds the second insertion of A.
    ASSERT_EQ(subsystem.getBodyRefCount(), 3u);
    EXPECT_EQ(subsystem.getBodyRefAt(2), a);
    // The const overloads must return the same pointers as the non-const ones.
    const Subsystem &constView = subsystem;
    EXPECT_EQ(constView.getBodyRefAt(1), subsystem.getBodyRefAt(1));
    // Index 3 equals the count, so both overloads return an empty pointer instead of reading past
    // the end.
    EXPECT_FALSE(subsystem.getBodyRefAt(3));
    EXPECT_FALSE(constView.getBodyRefAt(3));
    // For the empty lists, index 0 is already past the end.
    EXPECT_FALSE(subsystem.getGroundAt(0));
    EXPECT_FALSE(constView.getGroundAt(0));
    EXPECT_FALSE(subsystem.getJointAt(0));
    EXPECT_FALSE(constView.getJointAt(0));
    EXPECT_FALSE(subsystem.getSubsystemRefAt(0));
    EXPECT_FALSE(constView.getSubsystemRefAt(0));
    EXPECT_FALSE(constView.getPortAt(0));

    // A port around a null frame is still stored and counted; the list does not look inside the
    // reference.
    shared_ptr<FrameRef> port(new FrameRef(shared_ptr<Frame>()));
    subsystem.addPort(port);
    EXPECT_EQ(subsystem.getPortCount(), 1u);
    EXPECT_EQ(constView.getPortAt(0), port);
}

// Removing shifts later entries down; an index at or past the count does
// nothing rather than corrupting the list.
TEST(Subsystem, RemoveShiftsEntriesAndIgnoresIndexPastEnd) {
    Subsystem subsystem("S");
    auto a = makeBodyRef("A"), b = makeBodyRef("B"), c = makeBodyRef("C");
    for (const auto &ref : {a, b, c})
        subsystem.addBodyRef(ref);
    // Index 3 equals the count and 99 lies far beyond it; neither removes anything.
    subsystem.removeBodyRef(3);
    subsystem.removeBodyRef(99);
    ASSERT_EQ(subsystem.getBodyRefCount(), 3u);
    // Removing index 0 shifts B and C down to indices 0 and 1.
    subsystem.removeBodyRef(0);
    ASSERT_EQ(subsystem.getBodyRefCount(), 2u);
    EXPECT_EQ(subsystem.getBodyRefAt(0), b);
    EXPECT_EQ(subsystem.getBodyRefAt(1), c);

    shared_ptr<Ground> ground(new Ground("G", shared_ptr<Frame>(new Frame("F", -1, TAVIT_LENGTH_M))));
    subsystem.addGround(ground);
    // The same ground added twice gives two entries. Index 5 is ignored, and removing index 1
    // leaves the single remaining entry pointing at that ground.
    subsystem.addGround(ground);
    subsystem.removeGround(5);
    subsystem.removeGround(1);
    ASSERT_EQ(subsystem.getGroundCount(), 1u);
    EXPECT_EQ(subsystem.getGroundAt(0), ground);

    shared_ptr<SubsystemRef> nested(new SubsystemRef("N", shared_ptr<Subsystem>(new Subsystem("N"))));
    subsystem.addSubsystemRef(nested);
    // With one subsystem ref present, index 1 is past the end and is ignored.
    subsystem.removeSubsystemRef(1);
    EXPECT_EQ(subsystem.getSubsystemRefCount(), 1u);
    subsystem.removeSubsystemRef(0);
    EXPECT_EQ(subsystem.getSubsystemRefCount(), 0u);
    // Removing from the empty joint list leaves it empty.
    subsystem.removeJoint(0);
    EXPECT_EQ(subsystem.getJointCount(), 0u);

    const double origin[3] = {0, 0, 0};
    shared_ptr<Joint> joints[3];
    // Three distinct joints, each joining the same ground to itself at the origin, so only their
    // identities tell them apart.
    for (auto &joint : joints) {
        joint.reset(new Joint(shared_ptr<VarnModel>(), ground, ground, origin, origin,
                              TAVIT_LENGTH_M, "J"));
        subsystem.addJoint(joint);
    }
    // Index 3 is past the end; removing index 1 then leaves joints 0 and 2 in that order.
    subsystem.removeJoint(3);
    ASSERT_EQ(subsystem.getJointCount(), 3u);
    subsystem.removeJoint(1);
    ASSERT_EQ(subsystem.getJointCount(), 2u);
    EXPECT_EQ(subsystem.getJointAt(0), joints[0]);
    EXPECT_EQ(subsystem.getJointAt(1), joints[2]);
}

// The subsystem holds the root reference apart from its list. Removing it from the list drops the
// count but getRootBodyRef still returns it, while an ordinary reference with no other owner is
// destroyed on removal.
TEST(Subsystem, RemovingReleasesTheShareButNotTheRootReference) {
    Subsystem subsystem("S");
    shared_ptr<BodyRef> root =
        subsystem.getOrCreateRootBodyRef(TAVIT_MASS_KG, TAVIT_INERTIA_KG_M2, TAVIT_VOL_M3, TAVIT_SAREA_M2);
    boost::weak_ptr<BodyRef> watch = root;
    // Dropping the test's share leaves only the subsystem's shares.
    root.reset();
    // The root reference was placed at index 0 when it was created.
    subsystem.removeBodyRef(0);
    EXPECT_EQ(subsystem.getBodyRefCount(), 0u);
    EXPECT_FALSE(watch.expired()); // still held as the root reference
    EXPECT_EQ(subsystem.getRootBodyRef(), watch.lock());

    auto other = makeBodyRef("X");
    boost::weak_ptr<BodyRef> watchOther = other;
    subsystem.addBodyRef(other);
    // The list is now the only owner of X, so removing it destroys the BodyRef.
    other.reset();
    subsystem.removeBodyRef(0);
    EXPECT_TRUE(watchOther.expired());
}

TEST(Subsystem, ReleasingManyBodiesReleasesEachOnceAmongEmptyEntries) {
    // Released in order while later entries are fetched ahead: empty
    // references and references without a body must be passed over, and
    // every body and frame released once, whatever the spacing.
    std::vector<boost::weak_ptr<Body>> bodies;
    std::vector<boost::weak_ptr<Frame>> frames;
    {
        Subsystem subsystem("S");
        // Of the 100 slots, i % 7 == 3 gives a null reference and otherwise i % 11 == 5 gives a
        // reference without a Body. For example, i = 3 and i = 10 are null, i = 5 and i = 16 have
        // no body, and i = 0 has a real one.
        for (int i = 0; i < 100; ++i) {
            if (i % 7 == 3) {
                subsystem.addBodyRef(shared_ptr<BodyRef>());
            } else if (i % 11 == 5) {
                subsystem.addBodyRef(shared_ptr<BodyRef>(new BodyRef("empty", shared_ptr<Body>())));
            } else {
                shared_ptr<BodyRef> ref = makeBodyRef("B" + std::to_string(i));
                shared_ptr<Frame> frame(new Frame("", -1, TAVIT_LENGTH_M));
                // Each real body also links one frame, so destroying the subsystem must release
                // the frame through the body too.
                ref->getBody()->addLink(frame);
                // Only weak pointers are kept, so the test holds no share that would keep a body
                // or frame alive.
                bodies.push_back(ref->getBody());
                frames.push_back(frame);
                subsystem.addBodyRef(ref);
            }
        }
    }
    // The subsystem went out of scope at the closing brace, and every body and frame must be gone
    // with it.
    for (const auto &body : bodies)
        EXPECT_TRUE(body.expired());
    for (const auto &frame : frames)
        EXPECT_TRUE(frame.expired());
}

// One row of the root-body table: the subsystem's node ID, the frame names to create, whether the
// origin reuses the CG frame, the node IDs those frames must receive and the link count the root
// body must report.
struct RootCase {
    const char *subsystemNodeID;
    const char *cgName;      // nullptr: no CG frame
    const char *originName;  // nullptr: no origin frame
    bool sameFrame;          // CG and origin are one frame
    // Node ID the CG frame must carry once the root body exists; unused when cgName is null.
    const char *cgExpectedNodeID;
    const char *originExpectedNodeID;
    // Each set frame slot counts, so a frame used as both CG and origin counts twice (the third
    // row expects 2).
    size_t links;
};

// Identifiers the subsystem makes for its own root body: "/RootPart",
// "/RootPartRef", "::<frame>(AUTOGEN)", nameless frames named CS<n>.
TEST(Subsystem, RootBodyIdentifiersAndAutoNames) {
    // A named frame keeps its name with "(AUTOGEN)" added, and nameless ones are numbered in
    // CG-then-origin order. Row one names only the origin CS1, row four names CS1 and CS2, and row
    // three's single shared frame is named CS1 once, so both expected IDs match.
    const RootCase cases[] = {
        {"A", "CG", "", false, "A/RootPart::CG(AUTOGEN)", "A/RootPart::CS1(AUTOGEN)", 2},
        {"", nullptr, nullptr, false, nullptr, nullptr, 0},
        {"T", "", "", true, "T/RootPart::CS1(AUTOGEN)", "T/RootPart::CS1(AUTOGEN)", 2},
        {"T", "", "", false, "T/RootPart::CS1(AUTOGEN)", "T/RootPart::CS2(AUTOGEN)", 2},
        {"B", nullptr, "O", false, nullptr, "B/RootPart::O(AUTOGEN)", 1},
    };
    for (const auto &c : cases) {
        // The trace quotes the node ID so failing rows can be told apart; the empty ID shows as
        // ''.
        SCOPED_TRACE(testing::Message() << "node '" << c.subsystemNodeID << "'");
        Subsystem subsystem("S");
        subsystem.setNodeID(c.subsystemNodeID);
        shared_ptr<Frame> cg, origin;
        // A null name means no frame at all for that slot.
        if (c.cgName)
            cg.reset(new Frame(c.cgName, -1, TAVIT_LENGTH_M));
        // With sameFrame the origin is the very CG object, not a second frame with the same name.
        if (c.originName)
            origin = c.sameFrame ? cg : shared_ptr<Frame>(new Frame(c.originName, -1, TAVIT_LENGTH_M));
        // Both frames are set before the root body is created, and the checks below expect them
        // attached and renamed by that creation.
        subsystem.setCGFrame(cg);
        subsystem.setOriginFrame(origin);

        shared_ptr<BodyRef> root = subsystem.getOrCreateRootBodyRef(
            TAVIT_MASS_G, TAVIT_INERTIA_G_CM2, TAVIT_VOL_CM3, TAVIT_SAREA_CM2);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->getName(), "RootPartRef");
        EXPECT_EQ(root->getNodeID(), std::string(c.subsystemNodeID) + "/RootPartRef");
        EXPECT_EQ(subsystem.getBodyRefCount(), 1u);
        EXPECT_EQ(subsystem.getBodyRefAt(0), root);
        // The root reference has no parent, scale 1.0 and 1.0 at rotation index 4, the centre of a
        // 3x3 matrix.
        EXPECT_FALSE(root->getParent());
        EXPECT_EQ(root->getScale(), 1.0);
        EXPECT_EQ(root->getRotation()[4], 1.0);

        // The body starts with zero mass but takes the units of the first call; the later call
        // with kilogram units must not change them.
        shared_ptr<Body> body = root->getBody();
        ASSERT_TRUE(body);
        EXPECT_EQ(body->getName(), "RootPart");
        EXPECT_EQ(body->getNodeID(), std::string(c.subsystemNodeID) + "/RootPart");
        EXPECT_EQ(body->getMass(), 0.0);
        EXPECT_EQ(body->getMassUnits(), TAVIT_MASS_G);
        EXPECT_EQ(body->getInertiaUnits(), TAVIT_INERTIA_G_CM2);
        EXPECT_EQ(body->getVolumeUnits(), TAVIT_VOL_CM3);
        EXPECT_EQ(body->getSAreaUnits(), TAVIT_SAREA_CM2);
        EXPECT_EQ(body->getMatProps(), nullptr);
        EXPECT_EQ(body->getFileName(), "");
        EXPECT_EQ(body->getLinkCount(), c.links);
        EXPECT_EQ(body->getCGFrame(), cg);
        EXPECT_EQ(body->getOriginFrame(), origin);
        if (cg) {
            EXPECT_EQ(cg->getNodeID(), c.cgExpectedNodeID);
            // The CG frame gets a node ID but no parent link.
            EXPECT_FALSE(cg->getParent());
        }
        if (origin) {
            EXPECT_EQ(origin->getNodeID(), c.originExpectedNodeID);
        }

        // A second call returns the same reference whatever its units.
        EXPECT_EQ(subsystem.getOrCreateRootBodyRef(TAVIT_MASS_KG, TAVIT_INERTIA_KG_M2,
                                                   TAVIT_VOL_M3, TAVIT_SAREA_M2),
                  root);
        EXPECT_EQ(subsystem.getBodyRefCount(), 1u);
        // The const overload returns the same root.
        EXPECT_EQ(static_cast<const Subsystem &>(subsystem).getRootBodyRef(), root);
    }
}

// Copying duplicates the lists of shared pointers, not their targets. The copy sees the same
// BodyRef, so renaming the body through the copy shows in the source, while adding to the copy
// leaves the source at one entry.
TEST(Subsystem, CopySharesChildrenButOwnsItsLists) {
    Subsystem source("S");
    auto a = makeBodyRef("A");
    source.addBodyRef(a);
    source.setRigidFlag(true);
    Subsystem copy(source);
    EXPECT_EQ(copy.getBodyRefAt(0), a);
    EXPECT_TRUE(copy.getRigidFlag());
    copy.addBodyRef(makeBodyRef("B"));
    EXPECT_EQ(source.getBodyRefCount(), 1u);
    std::string renamed = "A2";
    copy.getBodyRefAt(0)->getBody()->setName(renamed);
    EXPECT_EQ(source.getBodyRefAt(0)->getBody()->getName(), "A2");

    // Assignment replaces the name "other" with "S" and the list with the source's single entry.
    Subsystem assigned("other");
    assigned = source;
    EXPECT_EQ(assigned.getName(), "S");
    EXPECT_EQ(assigned.getBodyRefCount(), 1u);
    assigned = static_cast<const Subsystem &>(assigned); // self-assignment keeps everything
    EXPECT_EQ(assigned.getBodyRefAt(0), a);
}

// Without a placement a SubsystemRef gets the identity rotation, zero at translation index 2 and
// scale 1. With one it keeps the given values, and a copy keeps them too. In neither case does the
// referenced subsystem get a parent.
TEST(SubsystemRef, PlacementIsIdentityOrCopiedAsGiven) {
    shared_ptr<Subsystem> nested(new Subsystem("N"));
    SubsystemRef identity("R", nested);
    EXPECT_EQ(identity.getSubsystem(), nested);
    const double expectedIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(identity.getRotation()[i], expectedIdentity[i]);
    EXPECT_EQ(identity.getTrans()[2], 0.0);
    EXPECT_EQ(identity.getScale(), 1.0);
    EXPECT_FALSE(nested->getParent());

    // Index 3 of this rotation is -1 and index 1 of the translation is 2; the checks below read
    // those slots back from the ref.
    const double rotation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}, translation[3] = {1, 2, 3};
    SubsystemRef placed("R", nested, rotation, translation, 2.5);
    EXPECT_EQ(placed.getRotation()[3], -1.0);
    EXPECT_EQ(placed.getTrans()[1], 2.0);
    EXPECT_EQ(placed.getScale(), 2.5);
    SubsystemRef copy(placed);
    EXPECT_EQ(copy.getScale(), 2.5);
    EXPECT_EQ(static_cast<const SubsystemRef &>(copy).getSubsystem(), nested);
}

} // namespace
