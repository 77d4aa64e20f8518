// RecalculateNormals(true) against RecalculateNormals(false) on one generated closed mesh of about a
// million triangles holding 10,000 slivers: the repair should cost at most as much again as the normals.
//   build/bin/TrevSDK.Triangles.Data.Bench --benchmark_filter=RecalculateNormals --benchmark_repetitions=5

#include "../../triangles/data/tests/editing/SliverSlab.h"

#include "triangles/data/mesh/MStlBase.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
void RecalculateNormalsWithAndWithoutSliverRepair(benchmark::State& state)
{
    double normalsSeconds = 0, repairSeconds = 0;
    unsigned long triangles = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        MStlBase mesh;
        SliverSlab::Build(mesh, 500, 20000, 10000);
        triangles = mesh.GetNumTriangles();
        state.ResumeTiming();
        auto const t0 = std::chrono::steady_clock::now();
        mesh.RecalculateNormals(false);
        auto const t1 = std::chrono::steady_clock::now();
        mesh.RecalculateNormals(true);
        auto const t2 = std::chrono::steady_clock::now();
        normalsSeconds += std::chrono::duration<double>(t1 - t0).count();
        repairSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["false_s"] = normalsSeconds / static_cast<double>(state.iterations());
    state.counters["true_s"] = repairSeconds / static_cast<double>(state.iterations());
    state.counters["ratio"] = repairSeconds / normalsSeconds;
}
BENCHMARK(RecalculateNormalsWithAndWithoutSliverRepair)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
