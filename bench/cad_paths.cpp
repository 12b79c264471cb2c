// Building a CAD model the way the C interface does: instances first, then one
// constraint per instance whose path is looked up from its text.

#include "modelcore/cad_model.hpp"

#include "keep_freed_memory.hpp"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <memory>
#include <string>

namespace {

using modelcore::AssemComp;
using modelcore::CadModel;
using modelcore::CadModelRef;
using modelcore::Constrain;

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kZero[3] = {0, 0, 0};
const double kAxis[3] = {0, 0, 1};

boost::shared_ptr<CadModel> makeDefinition(const std::string &name)
{
    const double inertia[6] = {1, 1, 1, 0, 0, 0};
    return boost::make_shared<CadModel>(name, 1.0, inertia, kZero, 1.0, 1.0, name + ".stl", nullptr);
}

void place(const boost::shared_ptr<CadModel> &parent, const std::string &name,
           const boost::shared_ptr<CadModel> &model)
{
    parent->addCadModelRef(boost::make_shared<CadModelRef>(name, "", model, kIdentity, kZero, 1.0,
                                                           false, false, nullptr));
}

/// groups sub-assembly instances of one definition holding partsPerGroup
/// parts each; every part gets a hinge to the first part of its group, found
/// through two path lookups.
void BuildGroupsWithPathLookups(benchmark::State &state)
{
    keepFreedMemory();
    const int groups = static_cast<int>(state.range(0));
    const int partsPerGroup = 100;
    for (auto _ : state) {
        auto part = makeDefinition("part");
        auto group = makeDefinition("group");
        for (int p = 0; p < partsPerGroup; ++p) {
            place(group, "part_" + std::to_string(p), part);
        }
        auto top = makeDefinition("top");
        for (int g = 0; g < groups; ++g) {
            place(top, "group_" + std::to_string(g), group);
        }
        for (int g = 0; g < groups; ++g) {
            const std::string prefix = "group_" + std::to_string(g) + "/part_";
            std::unique_ptr<AssemComp> anchor(AssemComp::createAssemComp(prefix + "0", top));
            for (int p = 1; p < partsPerGroup; ++p) {
                std::unique_ptr<AssemComp> moving(
                    AssemComp::createAssemComp(prefix + std::to_string(p), top));
                top->addConstrain(boost::make_shared<Constrain>(
                    "hinge", TavitConstrainType(1), anchor.get(), moving.get(), TavitGeomType(1),
                    TavitGeomType(1), kZero, kAxis, kZero, kAxis));
            }
        }
        benchmark::DoNotOptimize(top->getConstrainCount());
    }
    state.SetComplexityN(static_cast<int64_t>(groups) * partsPerGroup);
}
BENCHMARK(BuildGroupsWithPathLookups)->RangeMultiplier(10)->Range(1, 100)->Complexity();

/// instances parts placed directly in one assembly, each hinged to the
/// first: the widest shape a caller can build.
void BuildFlatAssemblyWithPathLookups(benchmark::State &state)
{
    keepFreedMemory();
    const int instances = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto part = makeDefinition("part");
        auto top = makeDefinition("top");
        for (int p = 0; p < instances; ++p) {
            place(top, "part_" + std::to_string(p), part);
        }
        std::unique_ptr<AssemComp> anchor(AssemComp::createAssemComp("part_0", top));
        for (int p = 1; p < instances; ++p) {
            std::unique_ptr<AssemComp> moving(
                AssemComp::createAssemComp("part_" + std::to_string(p), top));
            top->addConstrain(boost::make_shared<Constrain>(
                "hinge", TavitConstrainType(1), anchor.get(), moving.get(), TavitGeomType(1),
                TavitGeomType(1), kZero, kAxis, kZero, kAxis));
        }
        benchmark::DoNotOptimize(top->getConstrainCount());
    }
    state.SetComplexityN(instances);
}
BENCHMARK(BuildFlatAssemblyWithPathLookups)->RangeMultiplier(10)->Range(100, 10000)->Complexity();

/// A chain of sub-assemblies depth levels deep, each level holding siblings
/// parts beside the next level; one lookup of every part at every level.
void LookupAlongDeepChain(benchmark::State &state)
{
    keepFreedMemory();
    const int depth = static_cast<int>(state.range(0));
    const int siblings = 10;
    auto part = makeDefinition("part");
    auto levelModel = makeDefinition("level");
    std::string path;
    for (int p = 0; p < siblings; ++p) {
        place(levelModel, "part_" + std::to_string(p), part);
    }
    for (int level = 1; level < depth; ++level) {
        auto outer = makeDefinition("level");
        place(outer, "next", levelModel);
        for (int p = 0; p < siblings; ++p) {
            place(outer, "part_" + std::to_string(p), part);
        }
        levelModel = outer;
        path += "next/";
    }
    const std::string leafPath = path + "part_" + std::to_string(siblings - 1);
    for (auto _ : state) {
        std::unique_ptr<AssemComp> found(AssemComp::createAssemComp(leafPath, levelModel));
        benchmark::DoNotOptimize(found.get());
    }
    state.SetComplexityN(depth);
}
BENCHMARK(LookupAlongDeepChain)->RangeMultiplier(4)->Range(4, 1024)->Complexity();

} // namespace
