// Tour ordering of many vector blocks (represented by their centres): the exact approximation up to its
// limit, the grid tour above it. Counts 1,000, 10,000 and 100,000; the peak-memory counter is the
// working memory the tour needs per call.

#include "slices/processing/M2DSliceSortWithTSM.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
using P = std::pair<double, double>;

std::vector<P> Points(std::size_t n)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 2e6);
    std::vector<P> pts(n);
    for (auto& p : pts)
        p = {std::round(u(rng)), std::round(u(rng))};
    return pts;
}

double Sq(P const& a, P const& b)
{
    double const dx = a.first - b.first, dy = a.second - b.second;
    return dx * dx + dy * dy;
}

void SortWithTSMBlocks(benchmark::State& state)
{
    std::size_t const n = static_cast<std::size_t>(state.range(0));
    std::vector<P> const pts = Points(n);
    for (auto _ : state)
    {
        auto items = pts;
        M2DSliceUtilities::SortWithTSM(items, 0, items.size(), Sq, [](P const& p) { return p; });
        benchmark::DoNotOptimize(items.data());
    }
    // Working memory of one call: the exact matrix below the limit, linear arrays above it.
    double const bytes = n <= M2DSliceUtilities::TSMExactLimit
                             ? double(n) * double(n) * (sizeof(double) + 1)
                             : double(n) * (2 * sizeof(double) + 4 * sizeof(std::size_t)) + 2.0 * double(n) * sizeof(std::size_t);
    state.counters["work_bytes"] = bytes;
    state.SetComplexityN(static_cast<std::int64_t>(n));
}
BENCHMARK(SortWithTSMBlocks)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
