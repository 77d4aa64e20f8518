// Times the storage switches of a mesh of about one million triangles, one benchmark per step, and the
// round trip Standard -> Compact -> OnDisk -> Standard with the time of each step as counters.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlHybrid.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
// A height field of (n - 1)^2 * 2 triangles; n = 708 gives 1,000,000 or so.
void AddGrid(MStlBase& mesh, int n)
{
    // Row-major, point (x, y) at y * n + x. The cast makes the multiplication run in size_t
    // instead of int.
    std::vector<MStlPoint*> points(static_cast<std::size_t>(n) * n);
    // Heights repeat in 17 steps from 0 to 1600, so the surface is not flat: (3, 2) gives 47 % 17
    // = 13, a height of 1300.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            points[static_cast<std::size_t>(y) * n + x] =
                mesh.GetPointList().AddPoint(x * 1000L, y * 1000L, ((x * 7 + y * 13) % 17) * 100L, false);
    auto at = [&](int x, int y) { return points[static_cast<std::size_t>(y) * n + x]; };
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x)
        {
            // Both triangles use the diagonal from (x, y) to (x + 1, y + 1), in opposite
            // directions, so their orientation agrees across it.
            mesh.AddTriangle(at(x, y), at(x + 1, y), at(x + 1, y + 1));
            mesh.AddTriangle(at(x, y), at(x + 1, y + 1), at(x, y + 1));
        }
}

// 707 * 707 * 2 = 999,698 triangles.
constexpr int GridSize = 708;

// Reports a failed switch but does not stop the caller: the remaining switches of that iteration
// still run, and the benchmark loop ends after it.
void Switch(benchmark::State& state, MStlBase& mesh, MStlHybrid::MState target)
{
    if (!mesh.GetHybrid().SwitchTo(target))
        state.SkipWithError(mesh.GetHybrid().GetLastError().c_str());
}

void BM_StandardToCompact(benchmark::State& state)
{
    MStlBase mesh;
    AddGrid(mesh, GridSize);
    for (auto _ : state)
    {
        Switch(state, mesh, MStlHybrid::Compact);
        // The way back to Standard is not timed. It is needed so that the next iteration again has
        // a real switch to Compact to measure.
        state.PauseTiming();
        Switch(state, mesh, MStlHybrid::Standard);
        state.ResumeTiming();
    }
}

void BM_CompactToStandard(benchmark::State& state)
{
    MStlBase mesh;
    AddGrid(mesh, GridSize);
    for (auto _ : state)
    {
        // The preparation comes first here, because the mesh is built, and left by each iteration,
        // in Standard storage.
        state.PauseTiming();
        Switch(state, mesh, MStlHybrid::Compact);
        state.ResumeTiming();
        Switch(state, mesh, MStlHybrid::Standard);
    }
}

// Every iteration writes the files: the trip through Standard storage changes the mesh's point list.
void BM_CompactToOnDisk(benchmark::State& state)
{
    MStlBase mesh;
    AddGrid(mesh, GridSize);
    for (auto _ : state)
    {
        state.PauseTiming();
        Switch(state, mesh, MStlHybrid::Compact);
        state.ResumeTiming();
        Switch(state, mesh, MStlHybrid::OnDisk);
        // Going back to Standard returns the mesh to the state in which the iteration found it, so
        // the next one can repeat the same route.
        state.PauseTiming();
        Switch(state, mesh, MStlHybrid::Standard);
        state.ResumeTiming();
    }
}

void BM_OnDiskToStandard(benchmark::State& state)
{
    MStlBase mesh;
    AddGrid(mesh, GridSize);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Two untimed switches lead up to the measured one, by the same route through Compact as
        // in BM_CompactToOnDisk.
        Switch(state, mesh, MStlHybrid::Compact);
        Switch(state, mesh, MStlHybrid::OnDisk);
        state.ResumeTiming();
        Switch(state, mesh, MStlHybrid::Standard);
    }
}

// Standard -> Compact -> OnDisk -> Standard; the counters give the milliseconds of each step.
void BM_RoundTrip(benchmark::State& state)
{
    MStlBase mesh;
    AddGrid(mesh, GridSize);
    using Clock = std::chrono::steady_clock;
    // Sums in milliseconds over all iterations, in the order of targets. They are divided by the
    // iteration count after the loop.
    double steps[3] = {0, 0, 0};
    // The last target is Standard, the storage the mesh was built in, so each iteration starts
    // where the first one did.
    MStlHybrid::MState const targets[3] = {MStlHybrid::Compact, MStlHybrid::OnDisk, MStlHybrid::Standard};
    for (auto _ : state)
        for (int i = 0; i < 3; ++i)
        {
            // A separate clock splits the trip into steps, since the benchmark's own time covers
            // the three switches together.
            auto const start = Clock::now();
            Switch(state, mesh, targets[i]);
            steps[i] += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    double const n = static_cast<double>(state.iterations());
    state.counters["StandardToCompact_ms"] = steps[0] / n;
    state.counters["CompactToOnDisk_ms"] = steps[1] / n;
    state.counters["OnDiskToStandard_ms"] = steps[2] / n;
    // Read after the last trip, so it shows the size of the mesh that came back rather than the
    // size that was built.
    state.counters["triangles"] = static_cast<double>(mesh.GetNumTriangles());
}
} // namespace

// With a fixed count the library does not call the function repeatedly to find a suitable one, and
// each such call would build the grid again.
BENCHMARK(BM_StandardToCompact)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CompactToStandard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CompactToOnDisk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OnDiskToStandard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
