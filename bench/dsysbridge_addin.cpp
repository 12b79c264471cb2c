// The add-in object's host connection with many open documents: connect and
// disconnect, files reported opened one by one, and the number boxes' parse
// of a long text. The time per document (or per character) should stay flat.

#include <benchmark/benchmark.h>

#include <dsysbridge/module.hpp>
#include <dsysbridge/sldwks2varn_app.hpp>
#include <dsysbridge/sldwks2varn_page.hpp>
#include <sldworks_testing/host.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using sldworks_testing::Host;

std::unique_ptr<Host> HostWithParts(int count, std::vector<sldworks_testing::Document*>* documents = nullptr) {
  auto host = std::make_unique<Host>();
  host->setJournaling(false);
  for (int i = 0; i < count; ++i) {
    auto& part = host->part("/bench/Part" + std::to_string(i) + ".SLDPRT");
    if (documents) documents->push_back(&part);
  }
  return host;
}

CComPtr<ISwAddin> NewAddin() {
  CComObject<CSldwks2varnApp>* object = nullptr;
  CComObject<CSldwks2varnApp>::CreateInstance(&object);
  return CComPtr<ISwAddin>(object);
}

void ConnectAndDisconnect(benchmark::State& state) {
  const int count = int(state.range(0));
  auto host = HostWithParts(count);
  for (auto _ : state) {
    CComPtr<ISwAddin> addin = NewAddin();
    VARIANT_BOOL done = VARIANT_FALSE;
    addin->ConnectToHost(host->application(), 1, &done);
    addin->DisconnectFromHost(&done);
    benchmark::DoNotOptimize(done);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ConnectAndDisconnect)->Arg(100)->Arg(1000);

// Each opened file is one event; each event walks the open documents once and looks the map up.
void FilesOpenedOneByOne(benchmark::State& state) {
  const int count = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<Host>();
    host->setJournaling(false);
    CComPtr<ISwAddin> addin = NewAddin();
    VARIANT_BOOL done = VARIANT_FALSE;
    addin->ConnectToHost(host->application(), 1, &done);
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      auto& part = host->part("/bench/Part" + std::to_string(i) + ".SLDPRT");
      host->reportOpened(part);
    }
    state.PauseTiming();
    addin->DisconnectFromHost(&done);
    addin.Release();
    host.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(FilesOpenedOneByOne)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void ParseLongText(benchmark::State& state) {
  std::u16string text = u"0.";
  text.append(std::size_t(state.range(0)), u'0');
  text += u"1";
  CComBSTR bstr(text.c_str());
  for (auto _ : state) {
    double value = 0;
    benchmark::DoNotOptimize(PageNumberBox::Parse(bstr, &value));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ParseLongText)->Arg(1000)->Arg(100000);

}  // namespace
