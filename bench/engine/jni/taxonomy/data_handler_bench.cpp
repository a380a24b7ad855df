// Cost of building a taxonomy store: once per tagger, on the initialization thread.

#include <benchmark/benchmark.h>

#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"

namespace {

// What the tagger factory does: parse the embedded v8 text and build the store over it.
void BM_BuildStoreFromV8(benchmark::State& state) {
  for (auto _ : state) {
    DataHandler store(DataFactory::get_data(iudl::V8));
    benchmark::DoNotOptimize(store.getBaseCount());
  }
}
BENCHMARK(BM_BuildStoreFromV8)->Unit(benchmark::kMillisecond);

// The two halves apart: parsing the text, and filling the tables from a parsed document.
void BM_ParseV8(benchmark::State& state) {
  for (auto _ : state) {
    nlohmann::json document = get_json_str_v8();
    benchmark::DoNotOptimize(document.size());
  }
}
BENCHMARK(BM_ParseV8)->Unit(benchmark::kMillisecond);

void BM_FillStoreFromParsedV8(benchmark::State& state) {
  const nlohmann::json document = get_json_str_v8();
  for (auto _ : state) {
    DataHandler store(document);
    benchmark::DoNotOptimize(store.getDisplayCount());
  }
}
BENCHMARK(BM_FillStoreFromParsedV8)->Unit(benchmark::kMillisecond);

// The per-frame lookups of the image tag mapper: every display tag's baseline ids and their names.
void BM_MapperLookupsV8(benchmark::State& state) {
  const DataHandler store(get_json_str_v8());
  for (auto _ : state) {
    size_t n = 0;
    for (int d = 0; d < store.getDisplayCount(); ++d) {
      for (int b : store.getBaseIdsFromDisplay(d)) n += store.getBaseTag(b).size();
    }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_MapperLookupsV8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
