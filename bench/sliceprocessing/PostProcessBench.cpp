// Tour ordering of many vector blocks (represented by their centres): the exact approximation up to its
// limit, the grid tour above it. Counts 1,000, 10,000 and 100,000; the peak-memory counter is the
// working memory the tour needs per call. Then one layer of a grid of pins post-processed: borders with
// the layer window's offsets, then sorting by region along a tour.

#include "slices/processing/M2DSliceSortWithTSM.h"
#include "slices/processing/M2DSliceStackPostProcessOperator.h"

#include <benchmark/benchmark.h>

#include <cmath>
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

// One layer of n round pins (0.8 mm across, 32 points each) on a 1.2 mm grid.
void FillPins(M2DSliceStack& stack, std::size_t n)
{
    std::size_t const columns = static_cast<std::size_t>(std::ceil(std::sqrt(double(n))));
    M2DSlice* slice = stack.AddSlicePosition(0L);
    auto border = slice->GetBorderUpdate();
    for (std::size_t k = 0; k < n; ++k)
    {
        double const cx = 12000.0 * double(k % columns), cy = 12000.0 * double(k / columns);
        M2DSliceContour* c = border->AddNewContour();
        c->SetClosed(true);
        c->SetOuter(true);
        for (int i = 0; i < 32; ++i)
        {
            double const a = -2 * M_PI * i / 32; // clockwise: material inside
            c->AppendPoint(std::llround(cx + 4000 * std::cos(a)), std::llround(cy + 4000 * std::sin(a)));
        }
    }
}

void BordersAndSortingOfPins(benchmark::State& state)
{
    std::size_t const n = static_cast<std::size_t>(state.range(0));
    M2DSliceStack input;
    FillPins(input, n);
    M2DSliceStackPostProcess::Parameters p;
    p.SkinFills.Enabled = false;
    p.Borders.NumberOfBorders = 2;
    p.Borders.BorderOffset = 1000;
    p.VectorSorting.VectorBlockGrouping.NewVectorBlockPerContour = true; // one block per pin and border
    p.VectorSorting.ByRegionSorting.Enabled = true;
    p.VectorSorting.ByRegionSorting.CheckRegionPerVector = false;
    p.VectorSorting.ByRegionSorting.PreSortInRegion = true;
    p.VectorSorting.ByRegionSorting.SortRegionsType = M2DSliceStackPostProcess::MVectorSorting::ByRegionSorting::SortTSP;
    std::size_t blocks = 0;
    for (auto _ : state)
    {
        M2DSliceStack out;
        M2DSliceStackPostProcess::Operator op;
        op.SetInput(&input);
        op.SetOutputs({&out});
        op.SetParameters(p);
        if (!op.Operate(nullptr))
            state.SkipWithError(op.GetLastError().c_str());
        blocks = out.GetSlice(0ul)->GetVectors().GetNumBlocks();
        benchmark::DoNotOptimize(blocks);
    }
    state.counters["blocks"] = double(blocks);
    state.SetComplexityN(static_cast<std::int64_t>(n));
}
BENCHMARK(BordersAndSortingOfPins)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
