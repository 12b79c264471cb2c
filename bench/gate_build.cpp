// Building a model through the C interface: n instances of one part in one
// assembly and n constraints between neighbours, each side found by its path
// text. Expected to grow linearly with n: the counter per_instance (seconds
// per instance) should stay flat from 1k to 1M.

#include "exportgate/tavit.h"

#include "keep_freed_memory.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const double zeros[9] = {};
const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double up[3] = {0, 0, 1};

/// Builds and releases the whole model; non-zero when any call failed.
int buildOnce(const std::vector<std::string> &names)
{
    const int count = static_cast<int>(names.size());
    // Any failing call would make the timing meaningless; results are or-ed and checked once.
    int failed = 0;
    TavitHandle top = nullptr, part = nullptr;
    failed |= tavit_create_cadmodel(&top, "chain", 0, zeros, zeros, 0, 0, "", nullptr);
    failed |= tavit_create_cadmodel(&part, "link", 1, zeros, zeros, 1, 1, "link.step", nullptr);
    for (int i = 0; i < count; ++i) {
        TavitHandle ref = nullptr;
        const double offset[3] = {double(i), 0, 0};
        failed |= tavit_create_cadmodelref(&ref, names[i].c_str(), names[i].c_str(), part, identity, offset, 1, 0,
                                           i == 0, nullptr);
        failed |= tavit_add_refincadmodel(top, ref);
        tavit_release_object(ref);
    }
    for (int i = 0; i < count; ++i) {
        TavitHandle first = nullptr, second = nullptr, constraint = nullptr;
        failed |= tavit_create_assemcomp_fromstr(&first, names[i].c_str(), top);
        failed |= tavit_create_assemcomp_fromstr(&second, names[(i + 1) % count].c_str(), top);
        failed |= tavit_create_constrain(&constraint, "pin", TavitConstrainType(0), first, second, TavitGeomType(0),
                                         TavitGeomType(0), zeros, up, zeros, up);
        failed |= tavit_add_constrain(top, constraint);
        tavit_release_object(first);
        tavit_release_object(second);
        tavit_release_object(constraint);
    }
    tavit_release_object(part);
    tavit_release_object(top);
    return failed;
}

void buildThroughCInterface(benchmark::State &state)
{
    keepFreedMemory();
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("link" + std::to_string(i));

    // One untimed build first, whose pages the timed ones reuse.
    if (buildOnce(names)) {
        state.SkipWithError("a tavit_ call failed");
        return;
    }
    for (auto _ : state) {
        if (buildOnce(names)) {
            state.SkipWithError("a tavit_ call failed");
            break;
        }
    }
    state.SetComplexityN(count);
    state.counters["per_instance"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(buildThroughCInterface)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
