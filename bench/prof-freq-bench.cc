// The cost of one __profile_frequency call against its floor: the same two
// setitimer calls made directly.
//
// profile_frequency and setitimer_floor time each on its own. paired times
// them in alternating batches, back to back, so that both see the same
// machine: its ratio counter is the median of the rounds' ratios, which
// drift in clock speed or load between the two benchmarks timed alone cannot
// skew.
#include <prof-freq.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/time.h>

#include "hook.h"
#include "request.h"

namespace {

void call_once() { benchmark::DoNotOptimize(__profile_frequency()); }

void floor_once()
{
  itimerval tim = request();
  const itimerval off{};
  setitimer(ITIMER_REAL, &tim, nullptr);
  setitimer(ITIMER_REAL, &off, &tim);
  benchmark::DoNotOptimize(tim);
}

// cppcheck-suppress constParameterCallback ; the range-for advances the state
void profile_frequency(benchmark::State& state)
{
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused by design
    call_once();
  }
}

// cppcheck-suppress constParameterCallback ; the range-for advances the state
void setitimer_floor(benchmark::State& state)
{
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused by design
    floor_once();
  }
}

template <void (*op)()>
double batch_ns(int n)
{
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    op();
  }
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / n;
}

double median(std::vector<double> v)
{
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

void paired(benchmark::State& state)
{
  constexpr int batch = 32;
  std::vector<double> call_ns;
  std::vector<double> floor_ns;
  std::vector<double> ratio;
  bool call_first = true;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused by design
    double c = 0;
    double f = 0;
    if (call_first) {
      c = batch_ns<call_once>(batch);
      f = batch_ns<floor_once>(batch);
    } else {
      f = batch_ns<floor_once>(batch);
      c = batch_ns<call_once>(batch);
    }
    call_first = !call_first;
    call_ns.push_back(c);
    floor_ns.push_back(f);
    ratio.push_back(c / f);
  }
  if (!ratio.empty()) {
    state.counters["call_ns"] = median(call_ns);
    state.counters["floor_ns"] = median(floor_ns);
    state.counters["ratio"] = median(ratio);
  }
}

}  // namespace

BENCHMARK(profile_frequency);
BENCHMARK(setitimer_floor);
BENCHMARK(paired);

BENCHMARK_MAIN();
