/*
 * Checks the multibody building blocks declared in varn.hpp. Body keeps its physical values and
 * holds its own copies of the inertia and material. It names nameless linked frames CS1, CS2 and
 * so on, and a copy carries that count forward. BodyRef places a shared Body with a rotation, a
 * translation and a scale, while Frame stores position, orientation, units and reference-frame
 * texts with fixed defaults. FrameRef borrows its frame's name until it is given one of its own,
 * and Ground names a nameless frame CS1.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "modelcore/varn.hpp"

using namespace modelcore;
using boost::shared_ptr;

namespace {

// A symmetric 3x3 tensor in nine entries; because it is symmetric, these checks cannot show
// whether rows and columns are swapped when the body stores it.
const double kInertia[9] = {1, 2, 3, 2, 4, 5, 3, 5, 6};
// Every field holds a different value, so a value copied into the wrong checked field fails
// expectMaterial.
const tavit_vis_mat_prop kMaterial = {{0.1, 0.2, 0.3}, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};

// Every Body test builds this same body; material defaults to null, so callers get a body with no
// material record unless they pass one.
shared_ptr<Body> makeBody(const tavit_vis_mat_prop *material = nullptr) {
    return shared_ptr<Body>(new Body("Arm", 2.5, TAVIT_MASS_LBM, kInertia, TAVIT_INERTIA_LBM_IN2,
                                     3.0, TAVIT_VOL_IN3, 4.0, TAVIT_SAREA_IN2, "arm.step",
                                     material));
}

// ID -1 in metres; an empty name leaves the frame for Body::addLink or Ground to number.
shared_ptr<Frame> namedFrame(const std::string &name) {
    return shared_ptr<Frame>(new Frame(name, -1, TAVIT_LENGTH_M));
}

// Compares only colour entries 0 and 2, ambient, shininess and emission; on a null record
// ASSERT_NE returns from this helper alone, so the caller's later checks still run.
void expectMaterial(const tavit_vis_mat_prop *actual, const tavit_vis_mat_prop &expected) {
    ASSERT_NE(actual, nullptr);
    EXPECT_EQ(actual->color[0], expected.color[0]);
    EXPECT_EQ(actual->color[2], expected.color[2]);
    EXPECT_EQ(actual->ambient, expected.ambient);
    EXPECT_EQ(actual->shininess, expected.shininess);
    EXPECT_EQ(actual->emission, expected.emission);
}

TEST(Body, StoresValuesAndOwnsACopyOfItsMaterial) {
    shared_ptr<Body> body = makeBody(&kMaterial);
    EXPECT_EQ(body->getName(), "Arm");
    EXPECT_EQ(body->getMass(), 2.5);
    EXPECT_EQ(body->getMassUnits(), TAVIT_MASS_LBM);
    EXPECT_EQ(body->getInertiaUnits(), TAVIT_INERTIA_LBM_IN2);
    EXPECT_EQ(body->getVolume(), 3.0);
    EXPECT_EQ(body->getVolumeUnits(), TAVIT_VOL_IN3);
    EXPECT_EQ(body->getSArea(), 4.0);
    EXPECT_EQ(body->getSAreaUnits(), TAVIT_SAREA_IN2);
    EXPECT_EQ(body->getFileName(), "arm.step");
    // A different pointer with equal contents shows the body stores its own nine inertia values
    // rather than keeping the caller's array.
    EXPECT_NE(body->getInertia(), kInertia);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(body->getInertia()[i], kInertia[i]);
    // The material is copied the same way, so the caller's record may go away after construction.
    EXPECT_NE(body->getMatProps(), &kMaterial);
    expectMaterial(body->getMatProps(), kMaterial);
    // With no material argument the record stays null.
    EXPECT_EQ(makeBody()->getMatProps(), nullptr);

    // Passing null to setMatProp clears an existing record.
    body->setMatProp(nullptr);
    EXPECT_EQ(body->getMatProps(), nullptr);
}

TEST(Body, CopiesOwnIndependentMaterialRecords) {
    tavit_vis_mat_prop other = kMaterial;
    other.ambient = 42;
    Body source = *makeBody(&kMaterial);
    {
        // Copy construction gives the copy a record of its own, so changing or destroying the copy
        // must leave the source's record intact.
        Body copy(source);
        EXPECT_NE(copy.getMatProps(), source.getMatProps());
        copy.setMatProp(&other);
        expectMaterial(source.getMatProps(), kMaterial);
    }
    expectMaterial(source.getMatProps(), kMaterial); // the copy's end left ours valid

    Body target = *makeBody();
    // Assignment copies the record too; the change on target below must not reach source's ambient
    // value.
    target = source;
    expectMaterial(target.getMatProps(), kMaterial);
    target.setMatProp(&other);
    EXPECT_EQ(source.getMatProps()->ambient, kMaterial.ambient);
    target = *makeBody(); // assigning a body without material drops ours
    EXPECT_EQ(target.getMatProps(), nullptr);
    // Self-assignment, forced through a const reference, must keep the null record and not fail.
    target = static_cast<const Body &>(target);
    EXPECT_EQ(target.getMatProps(), nullptr);
}

TEST(Body, AddLinkNamesNamelessFramesInOrder) {
    shared_ptr<Body> body = makeBody();
    auto named = namedFrame("P"), first = namedFrame(""), second = namedFrame("");
    body->addLink(named);
    body->addLink(first);
    body->addLink(second);
    body->addLink(first); // linked again: appended, keeps its name
    EXPECT_EQ(named->getName(), "P");
    // Only nameless frames take a number, and named ones use none: P is skipped, so first becomes
    // CS1 and second CS2.
    EXPECT_EQ(first->getName(), "CS1");
    EXPECT_EQ(second->getName(), "CS2");
    EXPECT_EQ(body->getLinkCount(), 4u);
    EXPECT_EQ(body->getLinkAt(3), first);
    // Four links sit at indices 0 to 3; index 4 gives an empty pointer rather than an exception.
    EXPECT_FALSE(body->getLinkAt(4));
    // Linking a frame does not set its parent.
    EXPECT_FALSE(first->getParent());
    body->addLink(namedFrame(""));
    // This is CS3, not CS4, so linking the already named first frame again used up no number.
    EXPECT_EQ(body->getLinkAt(4)->getName(), "CS3");

    // A copy continues the automatic numbering of its source.
    Body copy(*body);
    auto later = namedFrame("");
    copy.addLink(later);
    // The source numbered three frames, so the copy's next nameless frame becomes CS4.
    EXPECT_EQ(later->getName(), "CS4");
}

TEST(Body, RejectsEmptyFrameWithoutChange) {
    shared_ptr<Body> body = makeBody();
    // An empty frame pointer throws std::invalid_argument and leaves the link list empty.
    EXPECT_THROW(body->addLink(shared_ptr<Frame>()), std::invalid_argument);
    EXPECT_EQ(body->getLinkCount(), 0u);
    auto frame = namedFrame("");
    body->addLink(frame);
    EXPECT_EQ(frame->getName(), "CS1"); // the failed call did not use up a number
}

TEST(Body, CGAndOriginFramesAreNotLinks) {
    shared_ptr<Body> body = makeBody();
    auto cg = namedFrame("CG");
    // One frame may serve as both the CG frame and the origin frame; neither setter adds a link.
    body->setCGFrame(cg);
    body->setOriginFrame(cg);
    EXPECT_EQ(body->getCGFrame(), cg);
    EXPECT_EQ(body->getOriginFrame(), cg);
    EXPECT_EQ(body->getLinkCount(), 0u);
}

TEST(BodyRef, PlacementAndSharedBody) {
    shared_ptr<Body> body = makeBody();
    // The two-argument constructor gives an identity rotation (entries 0 and 1 are checked) and
    // scale 1.
    BodyRef identity("Ref", body);
    EXPECT_EQ(identity.getBody(), body);
    EXPECT_EQ(identity.getRotation()[0], 1.0);
    EXPECT_EQ(identity.getRotation()[1], 0.0);
    EXPECT_EQ(identity.getScale(), 1.0);
    const double rotation[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2}, translation[3] = {1, 2, 3};
    BodyRef placed("Ref", body, rotation, translation, 0.5);
    EXPECT_EQ(placed.getRotation()[0], 2.0); // copied as given, not normalised
    EXPECT_EQ(placed.getTrans()[2], 3.0);
    EXPECT_EQ(placed.getScale(), 0.5);
    // A copy points to the same Body, not to a clone of it.
    BodyRef copy = placed;
    EXPECT_EQ(static_cast<const BodyRef &>(copy).getBody(), body);
    EXPECT_EQ(copy.getTrans()[0], 1.0);
    // An empty body pointer is accepted and read back as empty.
    EXPECT_FALSE(BodyRef("Empty", shared_ptr<Body>()).getBody());
}

TEST(Frame, ShortConstructorDefaults) {
    // ID and units are kept as given; everything else defaults to the origin, an identity 3x3
    // matrix, radians, WORLD for both reference texts and an empty display name.
    Frame frame("F", 7, TAVIT_LENGTH_MM);
    EXPECT_EQ(frame.getID(), 7);
    EXPECT_EQ(frame.getPositionUnits(), TAVIT_LENGTH_MM);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame.getPosition()[i], 0.0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(frame.getOrientation()[i], identity[i]);
    EXPECT_EQ(frame.getOrientationUnits(), TAVIT_ANGLE_RAD);
    EXPECT_EQ(frame.getOrientationType(), TAVIT_ROT_3X3_TRANSFORM);
    EXPECT_EQ(frame.getPosRefFrame(), "WORLD");
    EXPECT_EQ(frame.getOrientationRefFrame(), "WORLD");
    EXPECT_EQ(frame.getDisplayName(), "");
}

TEST(Frame, FullConstructorAndSettersStoreValuesAsGiven) {
    const double position[3] = {1, 2, 3};
    const double orientation[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    Frame frame("F", -1, position, TAVIT_LENGTH_NONE, "Base", orientation, TAVIT_ANGLE_DEG,
                TAVIT_ROT_EULER_ZYX, "Other");
    EXPECT_EQ(frame.getID(), -1);
    EXPECT_EQ(frame.getPosition()[2], 3.0);
    // TAVIT_LENGTH_NONE reads back as -1.
    EXPECT_EQ(frame.getPositionUnits(), -1);
    EXPECT_EQ(frame.getPosRefFrame(), "Base");
    EXPECT_EQ(frame.getOrientation()[0], 9.0);
    EXPECT_EQ(frame.getOrientationUnits(), TAVIT_ANGLE_DEG);
    EXPECT_EQ(frame.getOrientationType(), TAVIT_ROT_EULER_ZYX);
    EXPECT_EQ(frame.getOrientationRefFrame(), "Other");

    const double moved[3] = {4, 5, 6};
    // Each setter overwrites its value; the turned matrix is checked at index 3, where it holds
    // -1.
    frame.setPosition(moved);
    const double turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    frame.setOrientation(turned);
    frame.setPositionUnits(TAVIT_LENGTH_FT);
    frame.setOrientationUnits(TAVIT_ANGLE_REV);
    frame.setOrientationType(TAVIT_ROT_QUATERNION);
    frame.setPosRefFrame("P");
    frame.setOrientationRefFrame("O");
    frame.setDisplayName("Shown");
    EXPECT_EQ(frame.getPosition()[0], 4.0);
    EXPECT_EQ(frame.getOrientation()[3], -1.0);
    EXPECT_EQ(frame.getPositionUnits(), TAVIT_LENGTH_FT);
    EXPECT_EQ(frame.getOrientationUnits(), TAVIT_ANGLE_REV);
    EXPECT_EQ(frame.getOrientationType(), TAVIT_ROT_QUATERNION);
    EXPECT_EQ(frame.getPosRefFrame(), "P");
    EXPECT_EQ(frame.getOrientationRefFrame(), "O");
    EXPECT_EQ(frame.getDisplayName(), "Shown");
    EXPECT_EQ(frame.getName(), "F"); // the display name is independent
}

// Each row sets one of the three texts and lists the values all three should then hold; the
// untouched ones stay at WORLD, WORLD and empty. Rows also cover empty text and setting WORLD
// explicitly.
TEST(Frame, EachTextChangesAloneAndCopiesKeepTheirOwn) {
    enum Text { PosRef, OrientationRef, Display };
    const struct {
        Text text;
        const char *value;
        const char *posRef;
        const char *orientationRef;
        const char *display;
    } cases[] = {
        {PosRef, "P", "P", "WORLD", ""},
        {OrientationRef, "O", "WORLD", "O", ""},
        {Display, "Shown", "WORLD", "WORLD", "Shown"},
        {PosRef, "", "", "WORLD", ""},
        {OrientationRef, "", "WORLD", "", ""},
        {PosRef, "WORLD", "WORLD", "WORLD", ""},
        {Display, "", "WORLD", "WORLD", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        Frame frame("F", 1, TAVIT_LENGTH_M);
        // Sends a value to the text that the row picks, so the same row drives both the source and
        // the copy.
        const auto set = [&c](Frame &target, const std::string &value) {
            if (c.text == PosRef)
                target.setPosRefFrame(value);
            else if (c.text == OrientationRef)
                target.setOrientationRefFrame(value);
            else
                target.setDisplayName(value);
        };
        set(frame, c.value);
        EXPECT_EQ(frame.getPosRefFrame(), c.posRef);
        EXPECT_EQ(frame.getOrientationRefFrame(), c.orientationRef);
        EXPECT_EQ(frame.getDisplayName(), c.display);

        // Copies, made or assigned, change apart from their source.
        Frame copy(frame);
        Frame assigned("G", 2, TAVIT_LENGTH_MM);
        assigned.setDisplayName("Before");
        // Assignment must replace G, millimetres and the display name Before with F's values.
        assigned = frame;
        set(copy, "changed");
        set(frame, "changed too");
        for (const Frame *other : {&copy, &assigned}) {
            EXPECT_EQ(other->getName(), "F");
            EXPECT_EQ(other->getPositionUnits(), TAVIT_LENGTH_M);
        }
        EXPECT_EQ(assigned.getPosRefFrame(), c.posRef);
        EXPECT_EQ(assigned.getOrientationRefFrame(), c.orientationRef);
        EXPECT_EQ(assigned.getDisplayName(), c.display);
        const std::string copyTexts = copy.getPosRefFrame() + "|" + copy.getOrientationRefFrame() +
                                      "|" + copy.getDisplayName();
        EXPECT_NE(copyTexts.find("changed"), std::string::npos);
        // "changed too" contains "changed", so this second search is what proves the source's
        // later text did not reach the copy.
        EXPECT_EQ(copyTexts.find("changed too"), std::string::npos);
    }
}

TEST(Frame, AutoNameIsCSFollowedByCountPlusOne) {
    const struct {
        size_t n;
        const char *name;
    } cases[] = {{0, "CS1"}, {1, "CS2"}, {9, "CS10"}, {41, "CS42"}, {2147483646u, "CS2147483647"}};
    for (const auto &c : cases) {
        Frame frame("old", -1, TAVIT_LENGTH_M);
        frame.setAutoName(c.n);
        EXPECT_EQ(frame.getName(), c.name);
    }
}

TEST(FrameRef, NameFallsBackToTheFrame) {
    auto frame = namedFrame("CS4");
    // With no name of its own, the reference reports its frame's name.
    FrameRef ref(frame);
    EXPECT_EQ(ref.getName(), "CS4");
    EXPECT_EQ(ref.getFrame(), frame);
    std::string own = "Port";
    ref.setName(own);
    EXPECT_EQ(ref.getName(), "Port");
    std::string none;
    // Setting an empty name restores the fallback, so renaming the frame shows through the
    // reference.
    ref.setName(none);
    std::string renamed = "CS5";
    frame->setName(renamed);
    EXPECT_EQ(ref.getName(), "CS5");
    // Through the base class too, since the name is virtual.
    const VarnBase &base = ref;
    EXPECT_EQ(base.getName(), "CS5");

    // An empty frame pointer is accepted; the name reads as empty rather than failing.
    FrameRef empty{shared_ptr<Frame>()};
    EXPECT_EQ(empty.getName(), "");
    EXPECT_FALSE(static_cast<const FrameRef &>(empty).getFrame());
    // A frame set later supplies the name from then on.
    empty.setFrame(frame);
    EXPECT_EQ(empty.getName(), "CS5");
}

TEST(Ground, NamesNamelessFrameCS1AndRejectsEmptyFrame) {
    auto named = namedFrame("F");
    // A named frame is kept as it is, and Ground does not set the frame's parent.
    Ground keep("G", named);
    EXPECT_EQ(named->getName(), "F");
    EXPECT_EQ(keep.getFrame(), named);
    EXPECT_FALSE(named->getParent());

    auto first = namedFrame(""), second = namedFrame("");
    // Each Ground numbers on its own, so both nameless frames become CS1.
    Ground one("G1", first), two("G2", second);
    EXPECT_EQ(first->getName(), "CS1");
    EXPECT_EQ(second->getName(), "CS1");
    EXPECT_EQ(static_cast<const Ground &>(two).getFrame(), second);

    // An empty frame is refused at construction with std::invalid_argument.
    EXPECT_THROW(Ground("G", shared_ptr<Frame>()), std::invalid_argument);
}

} // namespace
