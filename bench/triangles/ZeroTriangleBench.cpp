// RecalculateNormals(true) against RecalculateNormals(false) on one generated closed mesh of about a
// million triangles holding 10,000 slivers: the repair should cost at most as much again as the normals.
// Beside them, on a second copy of the mesh, the same repair with every sliver going through the border
// grower (the lone-sliver shortcut off), as the repair ran before the shortcut.
//   build/bin/TrevSDK.Triangles.Data.Bench --benchmark_filter=RecalculateNormals --benchmark_repetitions=7

#include "../../triangles/data/tests/editing/SliverSlab.h"

#include "triangles/data/editing/MZeroTriangleRemover.h"
#include "triangles/data/mesh/MStlBase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void RecalculateNormalsWithAndWithoutSliverRepair(benchmark::State& state)
{
    double normalsSeconds = 0, repairSeconds = 0, growerNormalsSeconds = 0, growerRepairSeconds = 0;
    unsigned long triangles = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        MStlBase mesh, other;
        SliverSlab::Build(mesh, 500, 20000, 10000);
        SliverSlab::Build(other, 500, 20000, 10000);
        triangles = mesh.GetNumTriangles();
        state.ResumeTiming();
        auto const t0 = std::chrono::steady_clock::now();
        mesh.RecalculateNormals(false);
        auto const t1 = std::chrono::steady_clock::now();
        mesh.RecalculateNormals(true);
        auto const t2 = std::chrono::steady_clock::now();
        other.RecalculateNormals(false);
        auto const t3 = std::chrono::steady_clock::now();
        std::vector<DLIST_ELEMENT<MStlTriangle>*> collapsed;
        other.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            if (!node->element.CalculateNormal())
                collapsed.push_back(node);
        });
        MZeroTriangleRemover remover;
        remover.SetGrowStl(&other);
        remover.SetShortcutForLoneSlivers(false);
        remover.REMOVE_ZERO_TRIANGLES(std::move(collapsed));
        auto const t4 = std::chrono::steady_clock::now();
        normalsSeconds += Seconds(t0, t1);
        repairSeconds += Seconds(t1, t2);
        growerNormalsSeconds += Seconds(t2, t3);
        growerRepairSeconds += Seconds(t3, t4);
    }
    double const n = static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["false_ms"] = 1000 * normalsSeconds / n;
    state.counters["true_ms"] = 1000 * repairSeconds / n;
    state.counters["ratio"] = repairSeconds / normalsSeconds;
    state.counters["grower_ratio"] = growerRepairSeconds / growerNormalsSeconds;
}
BENCHMARK(RecalculateNormalsWithAndWithoutSliverRepair)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
