/*
 * Tests the text dump of connections by adding constraints between instances named by uid paths,
 * computing the connections and capturing what print writes to stdout. Constraints must be added
 * and computeConnections called before print has anything to show. The labels passed to print name
 * the connections in order, and a connection without a label prints an empty name. Each frame is
 * printed as its instance path, three rotation rows and a row for its origin.
 */
#include "jointinfer/constraints2connections.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavi {
namespace jointinfer {
namespace {

using G = ConstraintGeometry;
using C = Constraint;

const std::vector<std::string> kP1 = {"Root", "P1"};
const std::vector<std::string> kP2 = {"Root", "P2"};
const std::vector<std::string> kP3 = {"Root", "P3"};

// Builds geometry on an identity instance pose, so the local position and axis are the assembly
// ones; the axis defaults to +z.
G at(G::Type type, const std::vector<std::string>& uids, const Vector3_T& position, const Vector3_T& axis = Vector3_T::K)
{
    return G(type, uids, Transform3_T(), position, axis);
}

std::string printed(const Constraints2Connections& engine, const std::vector<std::string>& labels)
{
    // Capture starts before print and ends with GetCapturedStdout, which returns everything
    // written in between.
    testing::internal::CaptureStdout();
    engine.print(labels);
    return testing::internal::GetCapturedStdout();
}

TEST(Dump, WithoutConnectionsPrintsOneEmptyLine)
{
    // With no connections, only the closing newline that follows the last connection is printed.
    EXPECT_EQ("\n", printed(Constraints2Connections(), {}));
}

// Three groups, printed in group order: the ball joint between the assembly and P2, the plane
// mate of P1 and P2, and the hinge of P1 and P3 whose redundant axis coincidence was dropped.
// Only two labels are given: the third connection gets an empty one.
TEST(Dump, PrintsEveryConnectionInTheFixedLayout)
{
    const Vector3_T down(0, 0, -1);
    Constraints2Connections engine;
    engine.add(C(C::Concentric, "Bore", at(G::Cylinder, kP1, Vector3_T(0, 0, 5)), at(G::Cylinder, kP3, Vector3_T(0, 0, 5))));
    engine.add(C(C::Coincident, "Face", at(G::Plane, kP1, Vector3_T(1, 2, 3)), at(G::Plane, kP2, Vector3_T(1, 2, 3), down)));
    engine.add(C(C::Coincident, "Seat", at(G::Plane, kP1, Vector3_T(0, 0, 5)), at(G::Plane, kP3, Vector3_T(0, 0, 5), down)));
    engine.add(C(C::Coincident, "Axis", at(G::Line, kP1, Vector3_T(0, 0, 5)), at(G::Line, kP3, Vector3_T(0, 0, 7))));
    engine.add(C(C::Coincident, "Ball", at(G::Sphere, {}, Vector3_T(1, 0, 0)), at(G::Sphere, kP2, Vector3_T(1, 0, 0))));
    // The connections exist only after this call; printing before it gives the empty output of the
    // test above.
    engine.computeConnections();

    // Each number prints as a sign, six decimals and a signed two-digit exponent, so each row is
    // 42 characters long.
    const std::string identityRows = "+1.000000e+00 +0.000000e+00 +0.000000e+00\n"
                                     "+0.000000e+00 +1.000000e+00 +0.000000e+00\n"
                                     "+0.000000e+00 +0.000000e+00 +1.000000e+00\n";
    const std::string rule = "------------------------------------\n";
    // The assembly-side sphere has no uids, so its path line is blank. "Constraints Original" is
    // printed only for the third connection, where Axis was dropped.
    const std::string expected =
        "Connection 1\n"
        "  Name: ball joint\n"
        "  Type: Spherical\n"
        "  Constraints Used\n"
        "  ----------------\n"
        "  Name: Ball\n"
        "  Base Frame\n"
        "  ----------\n"
        "  \n" +
        identityRows + "+1.000000e+00 +0.000000e+00 +0.000000e+00\n" +
        "  Follower Frame\n"
        "  --------------\n"
        "  Root/P2\n" +
        identityRows + "+1.000000e+00 +0.000000e+00 +0.000000e+00\n" + rule +
        "Connection 2\n"
        "  Name: slider\n"
        "  Type: Planar\n"
        "  Constraints Used\n"
        "  ----------------\n"
        "  Name: Face\n"
        "  Base Frame\n"
        "  ----------\n"
        "  Root/P1\n" +
        identityRows + "+1.000000e+00 +2.000000e+00 +3.000000e+00\n" +
        "  Follower Frame\n"
        "  --------------\n"
        "  Root/P2\n" +
        identityRows + "+1.000000e+00 +2.000000e+00 +3.000000e+00\n" + rule +
        "Connection 3\n"
        "  Name: \n"
        "  Type: Revolute\n"
        "  Constraints Used\n"
        "  ----------------\n"
        "  Name: Bore\n"
        "  Name: Seat\n"
        "  Constraints Original\n"
        "  --------------------\n"
        "  Name: Bore\n"
        "  Name: Seat\n"
        "  Name: Axis\n"
        "  Base Frame\n"
        "  ----------\n"
        "  Root/P1\n" +
        identityRows + "+0.000000e+00 +0.000000e+00 +5.000000e+00\n" +
        "  Follower Frame\n"
        "  --------------\n"
        "  Root/P3\n" +
        identityRows + "+0.000000e+00 +0.000000e+00 +5.000000e+00\n" + rule + "\n";
    EXPECT_EQ(expected, printed(engine, {"ball joint", "slider"}));
}

TEST(Dump, RowsShowTheRotationOfTheFrame)
{
    // A plane whose normal is -x: the frame's z axis, the third column, points along -x.
    Constraints2Connections engine;
    // The normal (-2, 0, 0) is not unit length, yet the printed axis is unit length.
    engine.add(C(C::Coincident, "Wall", at(G::Plane, kP1, Vector3_T(), Vector3_T(-2, 0, 0)),
                 at(G::Plane, kP2, Vector3_T(), Vector3_T(1, 0, 0))));
    engine.computeConnections();
    const std::string output = printed(engine, {"wall"});
    const std::size_t base = output.find("  Root/P1\n");
    ASSERT_NE(std::string::npos, base);
    // Skips the 10 characters of the path line and takes four 42-character rows: three rotation
    // rows, then the origin.
    const std::string rows = output.substr(base + 10, 4 * 42);
    // The first row holds the x components of the frame's three axes, so its third entry, -1,
    // shows z along -x.
    EXPECT_EQ("+0.000000e+00 +0.000000e+00 -1.000000e+00\n", rows.substr(0, 42));
    // The fourth row is the origin, which is zero because both planes pass through the assembly
    // origin.
    EXPECT_EQ("+0.000000e+00 +0.000000e+00 +0.000000e+00\n", rows.substr(3 * 42, 42));
}

} // namespace
} // namespace jointinfer
} // namespace tavi
