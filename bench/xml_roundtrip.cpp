// Writing a generated multibody model of N bodies and N joints as a Plenra
// XML file and reading it back with each simplification option. Reading and
// writing must stay linear in the file's size, and so must the grouping of
// welded bodies, however the welds merge.

#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <unistd.h>

#include "modelcore/body.hpp"
#include "modelcore/joint.hpp"
#include "modelcore/mechanism_simplifier.hpp"
#include "modelcore/subsystem.hpp"
#include "modelcore/varn_model.hpp"

namespace {

using namespace modelcore;

/// Bodies per nested subsystem of the generated model.
constexpr int kChunk = 100;

const double kOrigin[3] = {0, 0, 0};
const double kAxis[3] = {0, 0, 1};

boost::shared_ptr<Body> makeBody(int index)
{
    const double inertia[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const tavit_vis_mat_prop material = {{0.5, 0.5, 0.5}, 0.2, 0.8, 0.1, 20, 0, 0};
    const std::string name = "Part" + std::to_string(index);
    return boost::make_shared<Body>(name, 1.0 + index, TAVIT_MASS_KG, inertia, TAVIT_INERTIA_KG_M2, 0.001,
                                    TAVIT_VOL_M3, 0.06, TAVIT_SAREA_M2, name + ".step",
                                    index % 2 == 0 ? &material : nullptr);
}

boost::shared_ptr<Joint> makeJoint(const boost::shared_ptr<VarnModel> &model, const boost::shared_ptr<Body> &base,
                                   const boost::shared_ptr<Body> &follower, bool welded)
{
    if (welded)
        return boost::shared_ptr<Joint>(
            Joint::varnCreateWeldJoint(model, base, follower, kOrigin, kOrigin, TAVIT_LENGTH_M, "weld"));
    boost::shared_ptr<Joint> joint =
        boost::make_shared<Joint>(model, base, follower, kOrigin, kOrigin, TAVIT_LENGTH_M, "hinge");
    joint->addPrimitive(TAVIT_PRIM_REVOLUTE, kAxis, "WORLD");
    return joint;
}

/// N bodies in nested subsystems of kChunk bodies, and N joints: in each
/// subsystem welded pairs first, then links between neighbouring pairs that
/// are welds (merging two groups) or hinges, then one hinge closing the loop.
boost::shared_ptr<VarnModel> makeModel(int count)
{
    boost::shared_ptr<Subsystem> top = boost::make_shared<Subsystem>("Top");
    boost::shared_ptr<VarnModel> model =
        boost::make_shared<VarnModel>("bench", "generated", "now", "bench", "Generated", top);
    for (int first = 0; first < count; first += kChunk) {
        const int size = std::min(kChunk, count - first);
        boost::shared_ptr<Subsystem> chunk = boost::make_shared<Subsystem>("Chunk" + std::to_string(first / kChunk));
        top->addSubsystemRef(boost::make_shared<SubsystemRef>(chunk->getName(), chunk));
        std::vector<boost::shared_ptr<Body>> bodies;
        for (int i = 0; i < size; ++i) {
            bodies.push_back(makeBody(first + i));
            chunk->addBodyRef(boost::make_shared<BodyRef>(bodies.back()->getName(), bodies.back()));
        }
        int joints = 0;
        for (int i = 0; i + 1 < size; i += 2, ++joints)
            chunk->addJoint(makeJoint(model, bodies[i], bodies[i + 1], true));
        for (int i = 1; i + 1 < size && joints + 1 < size; i += 2, ++joints)
            chunk->addJoint(makeJoint(model, bodies[i], bodies[i + 1], (i / 2) % 2 == 0));
        for (; joints < size; ++joints)
            chunk->addJoint(makeJoint(model, bodies[size - 1], bodies[0], false));
    }
    return model;
}

/// A scratch folder for the benchmark's files, removed at the end.
class ScratchFolder {
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/bench_xml_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

void WriteModel(benchmark::State &state)
{
    const boost::shared_ptr<VarnModel> model = makeModel(static_cast<int>(state.range(0)));
    ScratchFolder folder;
    const std::string path = folder.path + "/model.xml";
    for (auto _ : state) {
        if (model->writeToXML(path) != TAVIT_OK)
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ReadModel(benchmark::State &state)
{
    ScratchFolder folder;
    const std::string path = folder.path + "/model.xml";
    if (makeModel(static_cast<int>(state.range(0)))->writeToXML(path) != TAVIT_OK) {
        state.SkipWithError("write failed");
        return;
    }
    const auto option = static_cast<MechanismSimplifier::Option>(state.range(1));
    for (auto _ : state) {
        TavitError error = TAVIT_OK;
        boost::shared_ptr<VarnModel> model = VarnModel::readFromXML(&error, path, option);
        if (!model)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(model);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(WriteModel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadModel)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2, 3}})
    ->ArgNames({"bodies", "option"})
    ->Unit(benchmark::kMillisecond);
