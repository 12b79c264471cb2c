// One body given N frames through the host (constructor, addLink), then each
// frame reached again by index with its position read: cost per call must not
// grow with the number of frames.

#include <calvora_testing/host.hpp>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "modelbind/tavim.hpp"

namespace {

using calvora_testing::Host;
using calvora_testing::Object;
using calvora_testing::Value;

// Each call makes a new body, so every timed iteration starts from a body with no links and adds
// exactly `frames` of them.
Object makeBody(Host& host) {
  return host.make("tavimport.Body", {Value::text("B"), Value::number(1), Value::text("kg"),
                                      Value::rows3x3({1, 0, 0, 0, 1, 0, 0, 0, 1}), Value::text("kg*m^2"),
                                      Value::number(1), Value::text("m^3"), Value::number(1), Value::text("m^2"),
                                      Value::text("b.stl")});
}

void FramesOfOneBody(benchmark::State& state) {
  const auto frames = static_cast<int>(state.range(0));
  Host host;
  host.runEntryPoint(CalvoraInitialize_modelbind);
  host.definePackages();
  for (auto _ : state) {
    Object body = makeBody(host);
    for (int i = 0; i < frames; ++i) {
      // Each frame gets its loop index as its integer argument, so the frames differ only in that
      // value.
      Object frame = host.make("tavimport.Frame", {Value::text(""), Value::integer(i), Value::text("m")}, 1);
      host.call("tavimport.Body", "addLink", 0, {Value::object(body), Value::object(frame)});
    }
    double sum = 0;
    for (int i = 0; i < frames; ++i) {
      // Every frame is reached again by its index on the same body, and the first value of its
      // position is summed; DoNotOptimize keeps the sum, and with it the calls, from being
      // dropped.
      Object link = host.call("tavimport.Body", "getLinkAt", 0, {Value::object(body), Value::integer(i)}).outputs[0].object;
      sum += host.call("tavimport.Frame", "getPosition", 0, {Value::object(link)}).outputs[0].doubles.values[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(frames);
  // Each frame costs four host calls (make, addLink, getLinkAt, getPosition), so 1000 frames count
  // as 4000 items per iteration.
  state.SetItemsProcessed(state.iterations() * frames * 4);
}

// The range gives 1000, 10000 and 100000 frames; a linear fit over these means that the cost per
// call stays the same.
BENCHMARK(FramesOfOneBody)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
