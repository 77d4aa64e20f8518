// The main program's fallback placement on the bounding-box nester: seeded boxes on a 250 x 210 mm
// platform, mode 1, 10 mm distance, 15 mm margin, no rotation, up to ten searches on a growing
// rectangle. Reports the boxes placed and the bounding rectangle of the layout; with --layout N [budget]
// the layout of N boxes is printed (one "x y dx dy" line per box, millimetres) for the comparison script,
// with --boxes N the box set alone.

#include "NestingBoxes.h"

#include "analysis/nesting/MNesterBoundingBox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr long Unit = 10000; // internal units per millimetre

struct Outcome
{
    unsigned long placed = 0;
    double rectangleMm2 = 0;
    int searches = 0;
};

// The fallback: search, and while not every box is placed grow the rectangle by half in x and y and
// double its height, at most ten searches.
Outcome Fallback(MNesterBoundingBox& n, std::vector<std::array<long, 3>> const& boxes, unsigned long long budget)
{
    long xmin = 0, ymin = 0, xmax = 250 * Unit, ymax = 210 * Unit, height = 250 * Unit;
    n.SetXYDistance(10 * Unit);
    n.SetXYMargin(15 * Unit);
    n.SetZMargin(0);
    n.SetAllowRotation(false);
    n.EnableOptimisationMode(MNesterBoundingBox::SmallestArea);
    n.SetPassProposalBudget(budget);
    for (auto const& b : boxes)
        n.AddBoxToPlace(b[0] * Unit, b[1] * Unit, b[2] * Unit, 0);
    Outcome out;
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        n.SetRectangularContainer(xmin, ymin, xmax, ymax, height);
        n.Search(nullptr);
        ++out.searches;
        if (n.AllPartsArePlaced())
            break;
        xmax += (xmax - xmin) / 2;
        ymax += (ymax - ymin) / 2;
        height *= 2;
    }
    MNestState const& best = n.GetBestState();
    out.placed = best.GetNumberPlaced();
    out.rectangleMm2 = out.placed == 0 ? 0.0 : best.GetArea() / (double(Unit) * double(Unit));
    return out;
}

void BM_Fallback(benchmark::State& state)
{
    auto const boxes = NestingBench::SeededBoxes(static_cast<int>(state.range(0)));
    unsigned long long const budget = static_cast<unsigned long long>(state.range(1));
    Outcome out;
    for (auto _ : state)
    {
        MNesterBoundingBox n;
        out = Fallback(n, boxes, budget);
        benchmark::DoNotOptimize(out);
    }
    state.counters["placed"] = static_cast<double>(out.placed);
    state.counters["rect_mm2"] = out.rectangleMm2;
    state.counters["searches"] = out.searches;
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (long count : {20, 50, 100})
        b->Args({count, static_cast<long>(MNesterBoundingBox::DefaultPassProposalBudget)});
    // The budget's effect.
    for (long budget : {1000, 10000, 100000, 1000000})
        b->Args({100, budget});
}
BENCHMARK(BM_Fallback)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

int PrintLayout(int count, unsigned long long budget)
{
    MNesterBoundingBox n;
    auto const boxes = NestingBench::SeededBoxes(count);
    Outcome const out = Fallback(n, boxes, budget);
    std::printf("# placed %lu of %d, bounding rectangle %.0f mm2, %d searches\n", out.placed, count,
                out.rectangleMm2, out.searches);
    for (unsigned long i = 0; i < boxes.size(); ++i)
        if (n.PartIsPlaced(i))
            std::printf("%g %g %ld %ld\n", n.GetXPositionOfPart(i) / double(Unit),
                        n.GetYPositionOfPart(i) / double(Unit), boxes[i][0], boxes[i][1]);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--layout") == 0)
            return PrintLayout(std::atoi(argv[i + 1]),
                               i + 2 < argc ? std::strtoull(argv[i + 2], nullptr, 10)
                                            : MNesterBoundingBox::DefaultPassProposalBudget);
    if (argc == 3 && std::strcmp(argv[1], "--boxes") == 0)
    {
        // The box set alone, "dx dy dz" per line in millimetres, for the other nesters.
        for (auto const& b : NestingBench::SeededBoxes(std::atoi(argv[2])))
            std::printf("%ld %ld %ld\n", b[0], b[1], b[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
