// Converting and writing a generated mechanism: a chain of N parts, each
// hinged to the one before it, the first fixed in the assembly, plus a few
// flexible sub-assemblies whose own short chains hang off the main chain.
// The cost should grow linearly with N: the counter per_instance (seconds per
// placed instance) should stay flat from 1k to 1M.

#include "modelcore/assem_comp.hpp"
#include "modelcore/cad2varn.hpp"
#include "modelcore/cad_model.hpp"
#include "modelcore/cad_model_ref.hpp"
#include "modelcore/constrain.hpp"

#include "keep_freed_memory.hpp"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using modelcore::AssemComp;
using modelcore::CadModel;
using modelcore::CadModelRef;

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kZ[3] = {0, 0, 1};
const int kSubAssemblies = 4;
const int kPartsPerSubAssembly = 8;

boost::shared_ptr<CadModel> partDefinition(const std::string &name)
{
    const double inertia[6] = {1, 1, 1, 0, 0, 0};
    const double cg[3] = {0.5, 0, 0};
    return boost::make_shared<CadModel>(name, 1.0, inertia, cg, 1.0, 6.0, name + ".step",
                                        nullptr);
}

boost::shared_ptr<CadModelRef> placeAt(CadModel &parent, const std::string &name,
                                       boost::shared_ptr<CadModel> definition, double x,
                                       bool fixed, bool flexible)
{
    const double translation[3] = {x, 0, 0};
    boost::shared_ptr<CadModelRef> ref = boost::make_shared<CadModelRef>(
        name, name, definition, kIdentity, translation, 1.0, flexible, fixed, nullptr);
    parent.addCadModelRef(ref);
    return ref;
}

/// A hinge about z between the origin of comp1's part and the point (1, 0, 0)
/// of comp2's part (the parts stand one unit apart).
void hinge(CadModel &assembly, const std::string &name, const AssemComp &comp1,
           const AssemComp &comp2)
{
    const double origin[3] = {0, 0, 0};
    const double next[3] = {1, 0, 0};
    assembly.addConstrain(boost::make_shared<modelcore::Constrain>(
        name + "Axis", static_cast<TavitConstrainType>(0), &comp1, &comp2,
        static_cast<TavitGeomType>(1), static_cast<TavitGeomType>(1), origin, kZ, next, kZ));
    assembly.addConstrain(boost::make_shared<modelcore::Constrain>(
        name + "Face", static_cast<TavitConstrainType>(0), &comp1, &comp2,
        static_cast<TavitGeomType>(2), static_cast<TavitGeomType>(2), origin, kZ, next, kZ));
}

AssemComp pathOf(std::initializer_list<boost::shared_ptr<CadModelRef>> refs)
{
    AssemComp path;
    for (const auto &ref : refs) {
        path.addCadModelRef(ref);
    }
    return path;
}

boost::shared_ptr<CadModel> chainAssembly(int count)
{
    boost::shared_ptr<CadModel> top = partDefinition("chain");
    boost::shared_ptr<CadModel> link = partDefinition("link");
    std::vector<boost::shared_ptr<CadModelRef>> chain;
    chain.reserve(count);
    for (int i = 0; i < count; ++i) {
        chain.push_back(placeAt(*top, "link" + std::to_string(i), link, i, i == 0, false));
        if (i > 0) {
            hinge(*top, "hinge" + std::to_string(i), pathOf({chain[i]}), pathOf({chain[i - 1]}));
        }
    }

    for (int s = 0; s < kSubAssemblies; ++s) {
        const std::string name = "arm" + std::to_string(s);
        boost::shared_ptr<CadModel> armDefinition = partDefinition(name);
        std::vector<boost::shared_ptr<CadModelRef>> parts;
        for (int i = 0; i < kPartsPerSubAssembly; ++i) {
            parts.push_back(
                placeAt(*armDefinition, "segment" + std::to_string(i), link, i, false, false));
            if (i > 0) {
                hinge(*armDefinition, "joint" + std::to_string(i), pathOf({parts[i]}),
                      pathOf({parts[i - 1]}));
            }
        }
        const int anchor = (count - 1) * (s + 1) / (kSubAssemblies + 1);
        boost::shared_ptr<CadModelRef> arm = placeAt(*top, name, armDefinition, anchor, false, true);
        hinge(*top, name + "Mount", pathOf({arm, parts[0]}), pathOf({chain[anchor - 1]}));
    }
    return top;
}

/// The complexity, the instances per second and the time per instance.
void reportPerInstance(benchmark::State &state, int count)
{
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_instance"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// Page faults the process has taken so far that needed no disk.
long minorFaults()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

/// Fresh pages touched per instance by the timed passes: near 0 when they
/// reuse the memory of the untimed pass, as they should.
void reportFaultsPerInstance(benchmark::State &state, int count, long faults)
{
    state.counters["faults_per_instance"] =
        static_cast<double>(faults) / static_cast<double>(state.iterations()) / count;
}

void BM_ConvertAndWriteChain(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const boost::shared_ptr<CadModel> top = chainAssembly(count);
    const std::string file =
        (std::filesystem::temp_directory_path() /
         ("convert_chain_" + std::to_string(::getpid()) + ".xml"))
            .string();
    for (auto _ : state) {
        modelcore::Cad2Varn converter(top, "bench", "chain", "today", "bench", "Chain");
        std::string log;
        const TavitError result = converter.writeToXML(log, file);
        if (result != TAVIT_OK) {
            state.SkipWithError("conversion or write failed");
            break;
        }
    }
    std::remove(file.c_str());
    reportPerInstance(state, count);
}

void BM_ConvertChain(benchmark::State &state)
{
    keepFreedMemory();
    const int count = static_cast<int>(state.range(0));
    const boost::shared_ptr<CadModel> top = chainAssembly(count);
    // One untimed conversion first, whose pages the timed ones reuse.
    modelcore::Cad2Varn(top, "bench", "chain", "today", "bench", "Chain").convertToVarnModel();
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        modelcore::Cad2Varn converter(top, "bench", "chain", "today", "bench", "Chain");
        if (converter.convertToVarnModel() != TAVIT_OK) {
            state.SkipWithError("conversion failed");
            break;
        }
        benchmark::DoNotOptimize(converter.getVarnModel());
    }
    reportPerInstance(state, count);
    reportFaultsPerInstance(state, count, minorFaults() - faultsBefore);
}

} // namespace

BENCHMARK(BM_ConvertChain)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ConvertAndWriteChain)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond)->Complexity();
