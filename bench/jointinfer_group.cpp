// One group of 10,000 constraints between one pair of part instances, from adding them to
// the computed connection.

#include "jointinfer/constraints2connections.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using tavi::jointinfer::Connection;
using tavi::jointinfer::Constraint;
using tavi::jointinfer::Constraints2Connections;
using tavi::jointinfer::ConstraintGeometry;
using tavi::jointinfer::Transform3_T;
using tavi::jointinfer::Vector3_T;

constexpr int kGroupSize = 10000;

const std::vector<std::string> kFirst = {"Root", "Frame:1"};
const std::vector<std::string> kSecond = {"Root", "Slider:1"};

// Spread over the sphere, so that no two directions are parallel.
Vector3_T direction(int i)
{
    const double z = 1.0 - 2.0 * (i + 0.5) / kGroupSize;
    const double angle = i * 2.399963229728653;
    const double r = std::sqrt(1.0 - z * z);
    return Vector3_T(r * std::cos(angle), r * std::sin(angle), z);
}

Constraint between(Constraint::Type type, ConstraintGeometry::Type geometry, const Vector3_T& at,
                   const Vector3_T& axis, int i)
{
    return Constraint(type, "c" + std::to_string(i), ConstraintGeometry(geometry, kFirst, Transform3_T(), at, axis),
                      ConstraintGeometry(geometry, kSecond, Transform3_T(), at, axis));
}

void run(benchmark::State& state, const std::vector<Constraint>& group)
{
    for (auto _ : state) {
        Constraints2Connections engine;
        for (const Constraint& constraint : group)
            engine.add(constraint);
        engine.computeConnections();
        benchmark::DoNotOptimize(engine.getConnections().front().getConstraints().size());
    }
}

// No two alike: every duplicate search has to look past all earlier constraints.
void DistinctPlaneMates(benchmark::State& state)
{
    std::vector<Constraint> group;
    for (int i = 0; i < kGroupSize; ++i)
        group.push_back(between(Constraint::Coincident, ConstraintGeometry::Plane, Vector3_T(), direction(i), i));
    run(state, group);
}
BENCHMARK(DistinctPlaneMates)->Unit(benchmark::kMillisecond);

// The same mate over and over: all but one are duplicates.
void RepeatedPlaneMate(benchmark::State& state)
{
    std::vector<Constraint> group;
    for (int i = 0; i < kGroupSize; ++i)
        group.push_back(between(Constraint::Coincident, ConstraintGeometry::Plane, Vector3_T(i, 0, 0), Vector3_T::K, i));
    run(state, group);
}
BENCHMARK(RepeatedPlaneMate)->Unit(benchmark::kMillisecond);

// Half concentric cylinders, half axis coincidences, every other one along a kept axis.
void AxesDroppedByCylinders(benchmark::State& state)
{
    std::vector<Constraint> group;
    for (int i = 0; i < kGroupSize / 2; ++i)
        group.push_back(between(Constraint::Concentric, ConstraintGeometry::Cylinder, Vector3_T(), direction(2 * i), i));
    for (int i = 0; i < kGroupSize / 2; ++i)
        group.push_back(between(Constraint::Coincident, ConstraintGeometry::Line, Vector3_T(0, 0, 1),
                                direction(i % 2 == 0 ? 2 * i : 2 * i + 1), kGroupSize + i));
    run(state, group);
}
BENCHMARK(AxesDroppedByCylinders)->Unit(benchmark::kMillisecond);

// Parallel axis coincidences on distinct lines: one direction, no two alike.
void ParallelDistinctLines(benchmark::State& state)
{
    std::vector<Constraint> group;
    for (int i = 0; i < kGroupSize; ++i)
        group.push_back(between(Constraint::Coincident, ConstraintGeometry::Line, Vector3_T(i % 100, i / 100, 0),
                                Vector3_T::K, i));
    run(state, group);
}
BENCHMARK(ParallelDistinctLines)->Unit(benchmark::kMillisecond);

} // namespace
