// The exporter's per-entity and per-occurrence costs: reading one constraint
// entity's geometry does no work that grows with the assembly (what differs
// between 100 and 100,000 entities is the simulated host's objects falling
// out of the cache), and naming the transient part of the n-th placement of
// one part must not grow with n (a sub-assembly placed many times repeats
// its names).
#include <benchmark/benchmark.h>
#include <inventor_testing/model.hpp>

#include <string>
#include <vector>

#include "exportbase.h"

namespace {

/// An exporter whose naming of transient parts a benchmark can reach.
class NamingExport : public ExportBase {
 public:
  using ExportBase::ExportBase;
  void Export() override {}
  using ExportBase::UniqueTransientName;
};

void EntityGeometryAcrossEntities(benchmark::State& state) {
  inventor_testing::Host host;
  inventor_testing::Model model(host);
  host.setJournaling(false);
  std::vector<IDispatch*> faces;
  for (long i = 0; i < state.range(0); ++i) {
    const double at = double(i);
    faces.push_back(&model.face(inventor::surfacetype::Cylinder, &model.cylinder({at, 0, 0}, {0, 0, 1}),
                                i % 2 ? inventor_testing::TypeReport::Proxy : inventor_testing::TypeReport::ById));
  }
  NamingExport exporter(&host.application());
  std::size_t next = 0;
  for (auto _ : state) {
    Vec3 point;
    Vec3 direction;
    int code = 0;
    exporter.GetEntityGeometry(faces[next], point, direction, code);
    benchmark::DoNotOptimize(point);
    next = (next + 1) % faces.size();
  }
}
BENCHMARK(EntityGeometryAcrossEntities)->Arg(100)->Arg(100000);

void TransientNamesOfOnePartPlacedManyTimes(benchmark::State& state) {
  inventor_testing::Host host;
  for (auto _ : state) {
    NamingExport exporter(&host.application());
    for (long i = 0; i < state.range(0); ++i) benchmark::DoNotOptimize(exporter.UniqueTransientName("Bolt_2"));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TransientNamesOfOnePartPlacedManyTimes)->Arg(100)->Arg(10000)->Arg(100000);

}  // namespace
