/*
 * Checks Connection and Frame as value holders. It covers the type-to-name table and the three
 * constructors, with what each leaves in the frames, constraints, name, translated flag and
 * status. Constraints given to a constructor come back twice: as the kept list and, through the
 * test access helper, as the originals. A name-only connection has neither. Every constructor
 * shown starts the status at Solved, and a setter can overwrite it later.
 */
#include "fixture.hpp"
#include "test_access.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavi {
namespace jointinfer {
namespace {

using namespace fixture;

// One coincident plane pair between the fixture's two instances, used where a connection just
// needs some constraint to carry.
std::vector<Constraint> oneConstraint()
{
    return {Constraint(Constraint::Coincident, "Mate1", onA(ConstraintGeometry::Plane, Vector3_T()),
                       onB(ConstraintGeometry::Plane, Vector3_T()))};
}

TEST(Connection, TypeNamesFollowTheTable)
{
    // The names sit in enum order, so index i names the type whose value is i; Unknown at index 20
    // is a real type here, not the fallback.
    const char* const names[] = {"SixDof",   "Bearing",   "Bushing",     "Cartesian",  "ConstantVelocity",
                                 "Cylindrical", "Gimbal", "LeadScrew",   "PinSlot",    "Planar",
                                 "Prismatic", "Rectangular", "Revolute", "Spherical",  "Telescoping",
                                 "Universal", "Weld",     "Parallel",    "Distance",   "Perpendicular",
                                 "Unknown",   "Failed"};
    for (int type = 0; type < 22; ++type)
        EXPECT_EQ(names[type], Connection(static_cast<Connection::Type>(type), {}).getTypeName());
    // Values past the last type, 22 here, and negative values both fall back to the name Unknown
    // instead of failing.
    EXPECT_EQ("Unknown", Connection(static_cast<Connection::Type>(22), {}).getTypeName());
    EXPECT_EQ("Unknown", Connection(static_cast<Connection::Type>(-1), {}).getTypeName());
}

TEST(Connection, BuiltFromConstraintsIsSolvedAndTranslated)
{
    const Frame base(poseA(), uidsA());
    const Frame follower(poseB(), uidsB());
    Connection connection(Connection::Revolute, base, follower, oneConstraint());
    EXPECT_EQ(Connection::Revolute, connection.getType());
    EXPECT_EQ(Connection::Solved, connection.getConstraintsToConnectionStatus());
    // Building from constraints marks the connection as translated; the name-only constructor
    // below leaves the flag false.
    EXPECT_TRUE(connection.translated());
    EXPECT_TRUE(connection.getName().empty());
    ASSERT_EQ(1u, connection.getConstraints().size());
    EXPECT_EQ("Mate1", connection.getConstraints()[0].getName());
    EXPECT_EQ(1u, JointinferTestAccess::originalConstraints(connection).size());
    EXPECT_EQ(uidsA(), connection.getBaseFrame().getInstUids());
    // The follower frame reports back the pose B it was given, unchanged by the constructor.
    expectSamePose(poseB(), connection.getFollowerFrame().getTransform());

    // Construction does not fix the status: a later stage may overwrite it, and the getter reports
    // the new value.
    connection.setConstraintsToConnectionStatus(Connection::UnsupportedGeometry);
    EXPECT_EQ(Connection::UnsupportedGeometry, connection.getConstraintsToConnectionStatus());
}

TEST(Connection, BuiltFromTypeAloneHasDefaultFrames)
{
    const Connection connection(Connection::Weld, oneConstraint());
    // Both frames of a type-only connection match a default Frame: no instance uids and the
    // identity transform.
    for (const Frame* frame : {&connection.getBaseFrame(), &connection.getFollowerFrame()}) {
        EXPECT_TRUE(frame->getInstUids().empty());
        expectSamePose(Transform3_T(), frame->getTransform());
    }
    EXPECT_EQ(1u, connection.getConstraints().size());
}

TEST(Connection, BuiltFromANameHasNoConstraints)
{
    // The name is a UTF-16 literal holding a non-ASCII letter, so the check shows it comes back
    // unchanged.
    const Connection connection(Connection::Gimbal, Frame(poseA(), uidsA()), Frame(), u"Gelenk \u00e4");
    EXPECT_FALSE(connection.translated());
    EXPECT_EQ(Connection::Solved, connection.getConstraintsToConnectionStatus());
    EXPECT_TRUE(connection.getConstraints().empty());
    EXPECT_TRUE(JointinferTestAccess::originalConstraints(connection).empty());
    EXPECT_EQ(u"Gelenk \u00e4", connection.getName());
    EXPECT_EQ("Gimbal", connection.getTypeName());
}

TEST(Frame, DefaultFrameIsTheIdentityOnNoInstance)
{
    const Frame frame;
    EXPECT_TRUE(frame.getInstUids().empty());
    expectSamePose(Transform3_T(), frame.getTransform());
}

} // namespace
} // namespace jointinfer
} // namespace tavi
