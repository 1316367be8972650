// The numeric field conversion against the C library's strtof on the same texts: typical answers
// and long lines. Target: no slower than twice strtof per conversion. On a shared machine compare
// the fastest of several interleaved repetitions:
//   numeric_scan_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "numeric/numeric_scan.h"

namespace {

const std::vector<std::string>& typicalAnswers() {
  static const std::vector<std::string> texts = {"0", "1", " 1 ", "0.5", "1E0", "&H1"};
  return texts;
}

const std::vector<std::string>& longInputs() {
  static const std::vector<std::string> texts = {
      "3.14159265358979323846264338327950288419716939937510",
      "0.000000000000000000000000000000000012345678901234567890123",
      "123456789012345678901234567890E-20",
      "-2.7182818284590452353602874713527E+25",
      std::string(200, '0') + "1.5",
      "1.0000001788139343",
  };
  return texts;
}

void scanAll(benchmark::State& state, const std::vector<std::string>& texts) {
  for (auto _ : state) {
    for (const std::string& text : texts) {
      const tarvelo::NumericScanResult result = tarvelo::scanNumericField(text, 0);
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void strtofAll(benchmark::State& state, const std::vector<std::string>& texts) {
  for (auto _ : state) {
    for (const std::string& text : texts) {
      char* end = nullptr;
      const float value = std::strtof(text.c_str(), &end);
      benchmark::DoNotOptimize(value);
      benchmark::DoNotOptimize(end);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void BM_ScanTypicalAnswers(benchmark::State& state) { scanAll(state, typicalAnswers()); }
void BM_StrtofTypicalAnswers(benchmark::State& state) { strtofAll(state, typicalAnswers()); }
void BM_ScanLongInputs(benchmark::State& state) { scanAll(state, longInputs()); }
void BM_StrtofLongInputs(benchmark::State& state) { strtofAll(state, longInputs()); }

// One long input at a time (the argument indexes longInputs()), to find the one that lags.
void BM_ScanOneLongInput(benchmark::State& state) {
  const std::string& text = longInputs()[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) benchmark::DoNotOptimize(tarvelo::scanNumericField(text, 0));
}
void BM_StrtofOneLongInput(benchmark::State& state) {
  const std::string& text = longInputs()[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) {
    char* end = nullptr;
    benchmark::DoNotOptimize(std::strtof(text.c_str(), &end));
    benchmark::DoNotOptimize(end);
  }
}

BENCHMARK(BM_ScanTypicalAnswers);
BENCHMARK(BM_StrtofTypicalAnswers);
BENCHMARK(BM_ScanLongInputs);
BENCHMARK(BM_StrtofLongInputs);
BENCHMARK(BM_ScanOneLongInput)->DenseRange(0, 5);
BENCHMARK(BM_StrtofOneLongInput)->DenseRange(0, 5);

}  // namespace
