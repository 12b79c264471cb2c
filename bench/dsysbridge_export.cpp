// Export of simulated SolidWorks assemblies of growing size: the time per
// component should stay flat (linear cost), flat or nested.

#include <benchmark/benchmark.h>

#include <dsysbridge/sw_export_assembly_xml.hpp>
#include <sldworks_testing/host.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using sldworks_testing::Host;
using sldworks_testing::Transform;

std::string OutputFolder() {
  const auto folder = std::filesystem::temp_directory_path() / "dsysbridge_bench";
  std::filesystem::create_directories(folder);
  return folder.string() + "/";
}

/// `count` part components directly in the top assembly, placing `count / 10` parts in two configurations.
std::unique_ptr<Host> FlatAssembly(int count) {
  auto host = std::make_unique<Host>();
  host->setJournaling(false);
  auto& top = host->assembly("/bench/Flat.SLDASM");
  auto& placements = top.configuration("Default");
  std::vector<sldworks_testing::Document*> parts;
  for (int i = 0; i < count / 10; ++i) {
    auto& part = host->part("/bench/Part" + std::to_string(i) + ".SLDPRT");
    part.configuration("A").mass(1).inertia({1, 0, 0, 0, 1, 0, 0, 0, 1});
    part.configuration("B").mass(2).inertia({1, 0, 0, 0, 1, 0, 0, 0, 1});
    parts.push_back(&part);
  }
  for (int i = 0; i < count; ++i) {
    placements.add(*parts[std::size_t(i) % parts.size()], i % 2 ? "A" : "B", "Part-" + std::to_string(i))
        .transform(Transform::translation(i, 0, 0));
  }
  host->activate(top);
  return host;
}

/// `subAssemblies` sub-assemblies of 100 part components each, using 100 parts in two configurations.
std::unique_ptr<Host> NestedAssembly(int subAssemblies) {
  auto host = std::make_unique<Host>();
  host->setJournaling(false);
  std::vector<sldworks_testing::Document*> parts;
  for (int i = 0; i < 100; ++i) {
    auto& part = host->part("/bench/Part" + std::to_string(i) + ".SLDPRT");
    part.configuration("A").mass(1).inertia({1, 0, 0, 0, 1, 0, 0, 0, 1});
    part.configuration("B").mass(2).inertia({1, 0, 0, 0, 1, 0, 0, 0, 1});
    parts.push_back(&part);
  }
  auto& top = host->assembly("/bench/Nested.SLDASM");
  for (int s = 0; s < subAssemblies; ++s) {
    auto& sub = host->assembly("/bench/Sub" + std::to_string(s) + ".SLDASM");
    auto& held = sub.configuration("Default");
    for (int i = 0; i < 100; ++i) {
      held.add(*parts[std::size_t(i)], i % 2 ? "A" : "B", "Part-" + std::to_string(i))
          .transform(Transform::translation(0, i, 0))
          .fixedFlag(i == 0 ? 1 : 0);
    }
    top.configuration("Default")
        .add(sub, "Default", "Sub-" + std::to_string(s))
        .transform(Transform::rotationZ(0.1 * s))
        .solving(s % 2);
  }
  host->activate(top);
  return host;
}

/// `count` part components in the top assembly, a mate between each and the next (every tenth of a type that
/// is not translated, so the error report grows with the assembly) and `count / 10` coordinate systems.
std::unique_ptr<Host> MatedAssembly(int count) {
  auto host = std::make_unique<Host>();
  host->setJournaling(false);
  auto& top = host->assembly("/bench/Mated.SLDASM");
  auto& placements = top.configuration("Default");
  auto& part = host->part("/bench/Link.SLDPRT");
  part.configuration("A").mass(1).inertia({1, 0, 0, 0, 1, 0, 0, 0, 1});
  for (int i = 0; i < count; ++i) {
    placements.add(part, "A", "Link-" + std::to_string(i)).transform(Transform::translation(0, i, 0));
  }
  for (int i = 0; i < count; ++i) {
    const std::string first = "Link-" + std::to_string(i), second = "Link-" + std::to_string((i + 1) % count);
    top.mate("Mate" + std::to_string(i), i % 10 == 0 ? 9 : i % 7, {first, 4, {0, double(i), 0, 0, 0, 1}},
             {second, 4, {0, double(i + 1), 0, 0, 0, 1}});
  }
  for (int i = 0; i < count / 10; ++i) {
    top.coordinateSystem("VARNLINK_" + std::to_string(i), Transform::translation(i, 0, 0));
  }
  host->activate(top);
  return host;
}

template <std::unique_ptr<Host> (*Build)(int)>
void ExportAssembly(benchmark::State& state) {
  const std::string xmlPath = OutputFolder() + "bench.xml";
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Host> host = Build(int(state.range(0)));
    state.ResumeTiming();
    {
      SwExportAssemblyXML exporter(host->application(), xmlPath);
      exporter.m_exportCoordinateSystems = 1;
      benchmark::DoNotOptimize(exporter.Export());
    }
    state.PauseTiming();
    if (host->outstandingReferences() != 0) state.SkipWithError("references left over");
    host.reset();
    state.ResumeTiming();
  }
}

}  // namespace

// Flat: components directly in the top assembly.
BENCHMARK(ExportAssembly<FlatAssembly>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// Nested: sub-assemblies of 100 parts each (10 and 100 of them: 1,000 and 10,000 components).
BENCHMARK(ExportAssembly<NestedAssembly>)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
// Mated: 1,000 and 10,000 components with as many mates (a tenth reported) and a tenth as many coordinate systems.
BENCHMARK(ExportAssembly<MatedAssembly>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
