#include "fixture.hpp"
#include "test_access.hpp"

#include "jointinfer/constraints2connections.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tavi {
namespace jointinfer {
namespace {

using namespace fixture;
using G = ConstraintGeometry;
using C = Constraint;

// A plane mate between two instances given by their uids, at identity placements.
C mateBetween(const std::vector<std::string>& first, const std::vector<std::string>& second,
              const std::string& name = "mate")
{
    return C(C::Coincident, name, G(G::Plane, first, Transform3_T(), Vector3_T(), Vector3_T::K),
             G(G::Plane, second, Transform3_T(), Vector3_T(0, 1, 0), Vector3_T(0, 0, -1)));
}

// A one-byte uid path: its key is the byte's value.
std::vector<std::string> keyed(char byte)
{
    return {std::string(1, byte)};
}

std::vector<std::vector<std::string>> baseInstancesOf(const Constraints2Connections& engine)
{
    std::vector<std::vector<std::string>> instances;
    for (const Connection& connection : engine.getConnections())
        instances.push_back(connection.getBaseFrame().getInstUids());
    return instances;
}

TEST(Grouping, BothOrdersOfAPairShareOneGroup)
{
    Constraints2Connections engine;
    engine.add(mateBetween(uidsA(), uidsB(), "one"));
    engine.add(C(C::Concentric, "two", G(G::Cylinder, uidsB(), Transform3_T(), Vector3_T(), Vector3_T::K),
                 G(G::Cylinder, uidsA(), Transform3_T(), Vector3_T(), Vector3_T::K)));
    engine.computeConnections();
    ASSERT_EQ(1u, engine.getConnections().size());
    EXPECT_EQ(Connection::Revolute, engine.getConnections()[0].getType());
}

TEST(Grouping, ComputingAppendsAndKeepsTheGroups)
{
    Constraints2Connections engine;
    engine.computeConnections();
    EXPECT_TRUE(engine.getConnections().empty());

    engine.add(mateBetween(uidsA(), uidsB()));
    engine.add(mateBetween({"Root", "PartC:1"}, uidsB()));
    engine.computeConnections();
    EXPECT_EQ(2u, engine.getConnections().size());
    engine.computeConnections();
    ASSERT_EQ(4u, engine.getConnections().size());
    EXPECT_EQ(engine.getConnections()[0].getBaseFrame().getInstUids(),
              engine.getConnections()[2].getBaseFrame().getInstUids());

    Constraints2Connections copy = engine;
    EXPECT_EQ(4u, copy.getConnections().size());
}

TEST(Grouping, GroupsFollowTheTextOfTheirKeys)
{
    struct Case {
        const char* what;
        std::vector<std::pair<char, char>> pairs; // added in this order
        std::vector<char> bases;                  // base instance of each connection, in order
    };
    const Case cases[] = {
        {"\"2100\" before \"712\"", {{7, 12}, {100, 2}}, {100, 7}},
        {"byte order, not numeric order", {{9, 30}, {10, 40}}, {10, 9}},
        {"a prefix first", {{20, 1}, {2, 1}}, {2, 20}},
        {"equal texts of distinct pairs stay apart, smaller keys first", {{11, 23}, {1, 123}}, {1, 11}},
        {"equal texts, both reversed", {{23, 11}, {123, 1}}, {123, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Constraints2Connections engine;
        for (const auto& pair : c.pairs)
            engine.add(mateBetween(keyed(pair.first), keyed(pair.second)));
        engine.computeConnections();
        std::vector<std::vector<std::string>> expected;
        for (const char base : c.bases)
            expected.push_back(keyed(base));
        EXPECT_EQ(expected, baseInstancesOf(engine));
    }
}

// "Aa" and "BB" hash to one key: their constraints still form separate groups, and the
// decisions read each constraint on the right instance.
TEST(Grouping, InstancesWithCollidingKeysAreToldApart)
{
    ASSERT_EQ(G(G::Point, {"Aa"}, Transform3_T(), Vector3_T()).getKey(),
              G(G::Point, {"BB"}, Transform3_T(), Vector3_T()).getKey());

    Constraints2Connections apart;
    apart.add(mateBetween({"Aa"}, {"C"}));
    apart.add(mateBetween({"BB"}, {"C"}));
    apart.computeConnections();
    EXPECT_EQ(2u, apart.getConnections().size());

    // A hinge between the two colliding instances, the second constraint listing "BB" first,
    // "BB" placed a quarter turn about x so that its local axes differ from "Aa"'s.
    const Transform3_T quarter(rotationAbout(Vector3_T::I, std::acos(0.0)), Vector3_T(0, 0, 1));
    Constraints2Connections hinge;
    hinge.add(C(C::Concentric, "bore", G(G::Cylinder, {"Aa"}, Transform3_T(), Vector3_T(), Vector3_T::K),
                G(G::Cylinder, {"BB"}, quarter, Vector3_T(), Vector3_T(0, -1, 0))));
    hinge.add(C(C::Coincident, "face", G(G::Plane, {"BB"}, quarter, Vector3_T(), Vector3_T(0, 1, 0)),
                G(G::Plane, {"Aa"}, Transform3_T(), Vector3_T(0, 0, 1), Vector3_T::K)));
    hinge.computeConnections();
    ASSERT_EQ(1u, hinge.getConnections().size());
    const Connection& connection = hinge.getConnections()[0];
    EXPECT_EQ(Connection::Revolute, connection.getType());
    EXPECT_EQ(std::vector<std::string>{"Aa"}, connection.getBaseFrame().getInstUids());
    expectSamePose(connection.getBaseFrame().getTransform(),
                   quarter.compose(connection.getFollowerFrame().getTransform()));
}

// Duplicates are found among many constraints exactly as comparing each with every constraint
// kept before it finds them.
TEST(Grouping, DuplicatesAreFoundAmongManyConstraints)
{
    const double tolerance = angleTolerance;
    std::vector<Constraint> group;
    for (int i = 0; i < 120; ++i) {
        const double t = i * 0.37;
        const Vector3_T axis(std::cos(t), std::sin(t * 1.3), std::cos(t * 0.7) + 0.2);
        const Vector3_T base(i * 0.1, 0, 0);
        const std::string name = "line" + std::to_string(i);
        group.push_back(C(C::Perpendicular, name, onA(G::Line, base, axis), onB(G::Line, base, Vector3_T::K)));
        switch (i % 5) {
        case 0: // the same axes, opposite sense
            group.push_back(C(C::Perpendicular, name + "r", onA(G::Line, base + axis, Vector3_T() - axis),
                              onB(G::Line, base, Vector3_T(0, 0, -3))));
            break;
        case 1: // within the angle
            group.push_back(C(C::Perpendicular, name + "n",
                              onA(G::Line, base, axis + Vector3_T(0, tolerance * axis.norm() / 3, 0)),
                              onB(G::Line, base, Vector3_T::K)));
            break;
        case 2: // outside the angle
            group.push_back(C(C::Perpendicular, name + "f",
                              onA(G::Line, base, axis + Vector3_T(0, 0, 4 * tolerance * axis.norm())),
                              onB(G::Line, base, Vector3_T::K)));
            break;
        case 3: // sides swapped
            group.push_back(C(C::Perpendicular, name + "s", onB(G::Line, base, Vector3_T::K), onA(G::Line, base, axis)));
            break;
        default: // a point pair near and far
            group.push_back(C(C::Distance, name + "p", onA(G::Point, base), onB(G::Point, base + Vector3_T::K)));
            group.push_back(C(C::Distance, name + "q", onA(G::Point, base + Vector3_T(3e-9, 0, 0)),
                              onB(G::Point, base + Vector3_T::K)));
            group.push_back(C(C::Distance, name + "x", onA(G::Point, base + Vector3_T(3e-8, 0, 0)),
                              onB(G::Point, base + Vector3_T::K)));
            break;
        }
    }
    group.push_back(C(C::Perpendicular, "zero", onA(G::Line, Vector3_T(), Vector3_T()), onB(G::Line, Vector3_T(), Vector3_T::K)));

    std::vector<std::string> expected;
    std::vector<Constraint> kept;
    for (const Constraint& constraint : group) {
        bool duplicate = false;
        for (const Constraint& earlier : kept)
            duplicate = duplicate || (earlier.getConstraintType() == constraint.getConstraintType() &&
                                      earlier.isEquivalent(constraint));
        if (!duplicate)
            kept.push_back(constraint);
    }
    for (const std::string code : {"LinLinPp", "PntPntDt"}) {
        for (const Constraint& constraint : kept) {
            if (constraint.getConstraintType() == code)
                expected.push_back(constraint.getName());
        }
    }

    Constraints2Connections engine;
    for (const Constraint& constraint : group)
        engine.add(constraint);
    engine.computeConnections();
    ASSERT_EQ(1u, engine.getConnections().size());
    std::vector<std::string> names;
    for (const Constraint& constraint : engine.getConnections()[0].getConstraints())
        names.push_back(constraint.getName());
    EXPECT_EQ(expected, names);
    EXPECT_LT(names.size(), group.size());
    EXPECT_GT(names.size(), 120u);
}

} // namespace
} // namespace jointinfer
} // namespace tavi
