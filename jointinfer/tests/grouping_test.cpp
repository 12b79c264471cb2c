#include "fixture.hpp"
#include "test_access.hpp"

#include "jointinfer/constraints2connections.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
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
        {"keys past 2^31 written unsigned", {{'\xff', '\xfe'}, {5, 1}}, {5, '\xff'}}, // "15", "4294967294..."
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

// The constraints that survive duplicate removal when each is compared with every constraint
// kept before it, in the order of their codes; no redundancy rule may apply to the group.
std::vector<std::string> survivorsComparedOneByOne(const std::vector<Constraint>& group)
{
    std::map<std::string, std::vector<Constraint>> kept;
    for (const Constraint& constraint : group) {
        std::vector<Constraint>& sameCode = kept[constraint.getConstraintType()];
        bool duplicate = false;
        for (const Constraint& earlier : sameCode)
            duplicate = duplicate || earlier.isEquivalent(constraint);
        if (!duplicate)
            sameCode.push_back(constraint);
    }
    std::vector<std::string> names;
    for (const auto& code : kept) {
        for (const Constraint& constraint : code.second)
            names.push_back(constraint.getName());
    }
    return names;
}

std::vector<std::string> survivorsOfTheEngine(const std::vector<Constraint>& group)
{
    Constraints2Connections engine;
    for (const Constraint& constraint : group)
        engine.add(constraint);
    engine.computeConnections();
    EXPECT_EQ(1u, engine.getConnections().size());
    std::vector<std::string> names;
    for (const Constraint& constraint : engine.getConnections().at(0).getConstraints())
        names.push_back(constraint.getName());
    return names;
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

    const std::vector<std::string> names = survivorsOfTheEngine(group);
    EXPECT_EQ(survivorsComparedOneByOne(group), names);
    EXPECT_LT(names.size(), group.size());
    EXPECT_GT(names.size(), 120u);
}

// A feature whose kind needs a direction but was given a zero axis would pass every parallel
// test; it neither drops another constraint nor is dropped, and the decisions see it. The
// same groups with real directions show what is removed otherwise.
TEST(Grouping, FeaturesWithoutDirectionNeitherDropNorAreDropped)
{
    const Vector3_T none;
    const Vector3_T n = kAxis;
    const Vector3_T back = Vector3_T() - n;
    const Vector3_T aside = kCentre + kAcross;
    const auto plane = [&](C::Type type, const char* name, const Vector3_T& normalOnA, const Vector3_T& normalOnB,
                           double offset = 0) {
        return C(type, name, onA(G::Plane, kCentre, normalOnA), onB(G::Plane, kCentre + times(n, offset), normalOnB));
    };
    const C mate = plane(C::Coincident, "mate", n, back);
    const C twin = plane(C::Coincident, "twin", n, back);
    const C mateNoNormal = plane(C::Coincident, "mate no normal", none, back);
    const C twinNoNormal = plane(C::Coincident, "twin no normal", none, back);
    const C mateNoNormalOnB = plane(C::Coincident, "mate no normal on B", n, none);
    const C offset = plane(C::Distance, "offset", n, back, 2);
    const C offsetNoNormal = plane(C::Distance, "offset no normal", none, back, 2);
    const C offsetNoNormalOnB = plane(C::Distance, "offset no normal on B", n, none, 2);
    const C axis(C::Coincident, "axis", onA(G::Line, kCentre, n), onB(G::Line, kCentre, n));
    const C axisNoDirection(C::Coincident, "axis no direction", onA(G::Line, kCentre, none), onB(G::Line, kCentre, n));
    const C beside(C::Parallel, "beside", onA(G::Line, aside, n), onB(G::Line, aside, n));
    const C besideNoDirection(C::Parallel, "beside no direction", onA(G::Line, aside, n), onB(G::Line, aside, none));
    const C bore(C::Concentric, "bore", onA(G::Cylinder, kCentre, n), onB(G::Cylinder, kCentre, n));
    const C boreNoAxis(C::Concentric, "bore no axis", onA(G::Cylinder, kCentre, none), onB(G::Cylinder, kCentre, n));
    const C tip(C::Coincident, "tip", onA(G::Point, kCentre, none), onB(G::Point, kCentre, none));
    const C tipAgain(C::Coincident, "tip again", onA(G::Point, kCentre, none), onB(G::Point, kCentre, none));

    const std::pair<const C*, const char*> codes[] = {
        {&mateNoNormal, "PlnPlnCn"}, {&mateNoNormalOnB, "PlnPlnCn"}, {&offset, "PlnPlnDt"},
        {&offsetNoNormal, "PlnPlnDt"}, {&offsetNoNormalOnB, "PlnPlnDt"}, {&axisNoDirection, "LinLinCn"},
        {&besideNoDirection, "LinLinPl"}, {&boreNoAxis, "CylCylCc"}, {&tip, "PntPntCn"},
    };
    for (const auto& code : codes)
        ASSERT_EQ(code.second, code.first->getConstraintType()) << code.first->getName();

    struct Case {
        const char* what;
        std::vector<C> group;
        std::vector<std::string> survivors; // in the order the connection lists them
    };
    const Case cases[] = {
        {"twin mates reduce to one", {mate, twin}, {"mate"}},
        {"a mate without normal after its twin", {mate, mateNoNormal}, {"mate", "mate no normal"}},
        {"a mate without normal before its twin", {mateNoNormal, mate}, {"mate no normal", "mate"}},
        {"twins without normal", {mateNoNormal, twinNoNormal}, {"mate no normal", "twin no normal"}},
        {"without normal on the second instance", {mate, mateNoNormalOnB}, {"mate", "mate no normal on B"}},
        {"a mate implies a parallel offset", {mate, offset}, {"mate"}},
        {"a mate without normal implies nothing", {mateNoNormal, offset}, {"mate no normal", "offset"}},
        {"an offset without normal is not implied", {mate, offsetNoNormal}, {"mate", "offset no normal"}},
        {"nor one without normal on the second instance", {mate, offsetNoNormalOnB},
         {"mate", "offset no normal on B"}},
        {"the rest of the group still reduces", {offsetNoNormal, mate, offset}, {"mate", "offset no normal"}},
        {"an axis implies a parallel line", {axis, beside}, {"axis"}},
        {"an axis without direction implies nothing", {axisNoDirection, beside}, {"axis no direction", "beside"}},
        {"a line without direction is not implied", {axis, besideNoDirection}, {"axis", "beside no direction"}},
        {"a bore implies its axis", {bore, axis}, {"bore"}},
        {"a bore without axis implies nothing", {boreNoAxis, axis}, {"bore no axis", "axis"}},
        {"points need no direction", {tip, tipAgain}, {"tip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.survivors, survivorsOfTheEngine(c.group));
    }
}

// Two alike features are found however their directions and points fall on the filing's
// coordinate boundaries: just inside the angle they are alike, just outside they are not.
TEST(Grouping, FeaturesAtTheEdgeOfTheAngleAreComparedExactly)
{
    const double edge = angleTolerance;
    struct Case {
        G::Type type;
        Vector3_T axis;
        Vector3_T turn;   // square to the axis
        Vector3_T offset; // of the second point, from the first
    };
    const Case cases[] = {
        {G::Line, Vector3_T::K, Vector3_T(-1, 0, 0), Vector3_T()},
        {G::Line, Vector3_T::K, Vector3_T(0, 1, 0), Vector3_T()},
        {G::Line, Vector3_T(0, -1, 0), Vector3_T(0, 0, -1), Vector3_T()},
        {G::Plane, Vector3_T::K, Vector3_T(-1, 0, 0), Vector3_T(5, 5, 5)},
        {G::Plane, Vector3_T(0, -1, 0), Vector3_T(1, 0, 0), Vector3_T()},
        {G::Line, Vector3_T::K, Vector3_T(), Vector3_T(-1e4 * edge, 0, 1e4)},
        {G::Line, Vector3_T::K, Vector3_T(), Vector3_T(0, 1e6 * edge, -1e6)},
    };
    const G partner(G::Line, uidsB(), Transform3_T(), Vector3_T(), Vector3_T::K);
    for (const double share : {0.999, 1.001}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << ", share " << share);
            const Vector3_T first(0, 0, 0);
            const Vector3_T second = first + Vector3_T(c.offset.x() * share, c.offset.y() * share, c.offset.z());
            const std::vector<Constraint> group = {
                C(C::Coincident, "first", G(c.type, uidsA(), Transform3_T(), first, c.axis), partner),
                C(C::Coincident, "second",
                  G(c.type, uidsA(), Transform3_T(), second, c.axis + times(c.turn, edge * share)), partner),
            };
            const std::vector<std::string> names = survivorsOfTheEngine(group);
            EXPECT_EQ(survivorsComparedOneByOne(group), names);
            EXPECT_EQ(share < 1 ? 1u : 2u, names.size());
        }
    }
}

// Axis coincidences are alike only on one line: parallel lines elsewhere stay, and a point far
// along the line counts as on it when seen from the other point within the angle, also at the
// edge of the angle. Plane mates are alike by their normals alone.
TEST(Grouping, DuplicateLinesAreFoundAmongManyParallelLines)
{
    const double tolerance = angleTolerance;
    const Vector3_T directions[] = {Vector3_T::K, Vector3_T(1, -2, 0.5), Vector3_T(-3, 0.1, 0.2)};
    const G partner(G::Line, uidsB(), Transform3_T(), Vector3_T(), Vector3_T::K);
    // Near the assembly origin, and far from it where rounding is coarser.
    for (const Vector3_T& origin : {Vector3_T(), Vector3_T(3e6, -2e6, 1e6)}) {
        SCOPED_TRACE(origin.x());
        std::vector<Constraint> group;
        std::vector<std::pair<Vector3_T, Vector3_T>> lines; // position and axis of the distinct lines made
        const auto add = [&](const std::string& name, const Vector3_T& position, const Vector3_T& axis) {
            group.push_back(C(C::Coincident, name, G(G::Line, uidsA(), Transform3_T(), position, axis), partner));
        };
        // A unit direction square to the unit axis: the coordinate boundaries of filed directions
        // lie at zero, so turning against x crosses them.
        const auto turn = [](const Vector3_T& unit, int i) {
            const Vector3_T towards = i % 4 < 2 ? Vector3_T(0.3, 0.5, 0.7) : Vector3_T(-1, 0, 0);
            const Vector3_T square = unit.cross(towards).cross(unit);
            return square / square.norm();
        };
        unsigned state = 12345;
        const auto uniform = [&state](double low, double high) {
            state = state * 1103515245u + 12345u;
            return low + (high - low) * ((state >> 8) & 0xffff) / 65535.0;
        };

        add("no axis", origin + Vector3_T(3, 4, 5), Vector3_T());
        for (int i = 0; i < 900; ++i) {
            const std::string name = "l" + std::to_string(i);
            if (i % 3 == 0 || lines.empty()) {
                const Vector3_T& axis = directions[(i / 3) % 3];
                const Vector3_T position = origin + Vector3_T(uniform(-20, 20), uniform(-20, 20), uniform(-1e3, 1e3));
                lines.emplace_back(position, axis);
                add(name, position, axis);
                // Close parallel neighbours make the filing fine around the first lines.
                const Vector3_T aside = axis.cross(Vector3_T(0.3, 0.5, 0.7)).cross(axis);
                for (int k = 1; lines.size() <= 40 && k <= 12; ++k)
                    add(name + "n" + std::to_string(k), position + times(aside, 1e-3 * k / aside.norm()), axis);
                continue;
            }
            const auto& line = lines[static_cast<std::size_t>(uniform(0, 0.999) * lines.size())];
            const Vector3_T unit = line.second / line.second.norm();
            const Vector3_T across = turn(unit, 0);
            const double along = uniform(-1e5, 1e5);
            const double factors[] = {0, 0.5, 0.999, 1.001, 1.5, 3};
            const double factor = factors[i % 6];
            if (i % 2 == 0) // the point off the line by a share of the angle
                add(name, line.first + times(unit, along) + times(across, std::fabs(along) * tolerance * factor), line.second);
            else // the axis turned by a share of the angle, across or against x
                add(name, line.first, line.second + times(turn(unit, i), line.second.norm() * tolerance * factor));
            // A plane mate is alike another of the same normal wherever it lies.
            group.push_back(C(C::Coincident, "p" + name,
                              G(G::Plane, uidsA(), Transform3_T(), line.first,
                                line.second + times(turn(unit, i + 1), line.second.norm() * tolerance * factor)),
                              partner));
        }
        add("through the line without axis", origin + Vector3_T(3, 4, 5) + times(directions[1], 7), directions[1]);
        add("no axis again", origin + Vector3_T(-7, 1, 2), Vector3_T());
        add("not a number", Vector3_T(std::nan(""), 0, 0), Vector3_T::K);
        add("far out", Vector3_T(1e200, 0, 0), Vector3_T::I);
        add("far out, along", Vector3_T(1e200, 0, 0), Vector3_T::I);

        const std::vector<std::string> names = survivorsOfTheEngine(group);
        EXPECT_EQ(survivorsComparedOneByOne(group), names);
        EXPECT_LT(names.size(), group.size() - 200);
        EXPECT_GT(names.size(), 300u);
    }
}

} // namespace
} // namespace jointinfer
} // namespace tavi
