// Host calls through the add-in's call helper on the simulated Inventor: the
// cost of one call must not grow with the number of host objects or of armed
// failures, so export benchmarks measure the add-in and not the simulation.
#include <benchmark/benchmark.h>
#include <inventor_testing/host.hpp>

#include <cstdlib>
#include <vector>

#include "hostcall.h"
#include "inventor2varndefines.h"

namespace {

namespace dispid = inventor::dispid;

/// A host with the given number of occurrences, every tenth with an armed failure on another member.
struct Population {
  explicit Population(std::size_t count) {
    occurrences.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      inventor_testing::HostObject& occurrence = host.makeObject("Occurrence");
      occurrence.property(dispid::Occurrence_DefinitionDocumentType, LONG(inventor::documenttype::Part))
          .property(dispid::Occurrence_Name, u"Bolt:1");
      if (i % 10 == 0) occurrence.fail(dispid::Occurrence_Visible, E_FAIL);
      occurrences.push_back(&occurrence);
    }
    collection = &host.makeCollection("Occurrences", occurrences);
  }
  inventor_testing::Host host;
  std::vector<inventor_testing::HostObject*> occurrences;
  inventor_testing::HostObject* collection = nullptr;
};

void keepJournalBounded(inventor_testing::Host& host) {
  if (host.journal().size() > (1u << 20)) host.clearJournal();
}

void HostGetLongAcrossObjects(benchmark::State& state) {
  Population population(std::size_t(state.range(0)));
  std::size_t next = 0;
  for (auto _ : state) {
    LONG type = 0;
    IDispatch* occurrence = population.occurrences[next];
    next = (next + 7919) % population.occurrences.size();
    benchmark::DoNotOptimize(HostGetLong(occurrence, dispid::Occurrence_DefinitionDocumentType, &type));
    keepJournalBounded(population.host);
  }
}
BENCHMARK(HostGetLongAcrossObjects)->Arg(100)->Arg(100000);

void HostGetTextAndItem(benchmark::State& state) {
  Population population(std::size_t(state.range(0)));
  LONG index = 1;
  const LONG count = LONG(population.occurrences.size());
  for (auto _ : state) {
    CComPtr<IDispatch> item;
    HostGetItem(population.collection, index, &item);
    CString name;
    benchmark::DoNotOptimize(HostGetText(item, dispid::Occurrence_Name, &name));
    index = index % count + 1;
    keepJournalBounded(population.host);
  }
}
BENCHMARK(HostGetTextAndItem)->Arg(100)->Arg(100000);

void FailingCallWithLogOff(benchmark::State& state) {
  unsetenv("INVENTOR_DEBUG_FILE");
  CloseDebugLog();
  Population population(std::size_t(state.range(0)));
  for (auto _ : state) {
    VARIANT_BOOL visible = VARIANT_FALSE;
    if (FAILED(HostGetBool(population.occurrences[0], dispid::Occurrence_Visible, &visible))) {
      INVENTOR_DEBUG_LOG("  get_Visible failed.");
    }
    keepJournalBounded(population.host);
  }
  CloseDebugLog();
}
BENCHMARK(FailingCallWithLogOff)->Arg(100)->Arg(100000);

}  // namespace
