// Times the storage switches of a mesh of about one million triangles, one benchmark per step.
#include "triangles/data/MStlBase.h"
#include "triangles/data/MStlHybrid.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// A height field of (n - 1)^2 * 2 triangles; n = 708 gives 1,000,000 or so.
void AddGrid(MStlBase& mesh, int n)
{
    std::vector<MStlPoint*> points(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            points[static_cast<std::size_t>(y) * n + x] =
                mesh.GetPointList().AddPoint(x * 1000L, y * 1000L, ((x * 7 + y * 13) % 17) * 100L, false);
    auto at = [&](int x, int y) { return points[static_cast<std::size_t>(y) * n + x]; };
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x)
        {
            mesh.AddTriangle(at(x, y), at(x + 1, y), at(x + 1, y + 1));
            mesh.AddTriangle(at(x, y), at(x + 1, y + 1), at(x, y + 1));
        }
}

void BM_StandardToCompact(benchmark::State& state)
{
    MStlBase mesh;
    AddGrid(mesh, 708);
    for (auto _ : state)
    {
        mesh.GetHybrid().SwitchTo(MStlHybrid::Compact);
        state.PauseTiming();
        mesh.GetHybrid().SwitchTo(MStlHybrid::Standard);
        state.ResumeTiming();
    }
}

void BM_CompactToStandard(benchmark::State& state)
{
    MStlBase mesh;
    AddGrid(mesh, 708);
    for (auto _ : state)
    {
        state.PauseTiming();
        mesh.GetHybrid().SwitchTo(MStlHybrid::Compact);
        state.ResumeTiming();
        mesh.GetHybrid().SwitchTo(MStlHybrid::Standard);
    }
}
} // namespace

BENCHMARK(BM_StandardToCompact)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CompactToStandard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
