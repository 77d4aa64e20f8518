// A part copy against the clone of its mesh alone, on a closed torus of 1,000,000 triangles: the copy
// may add bookkeeping (box, counts, events), not a second pass over the mesh. The copy should cost at
// most 1.2 times the clone.
//   build/bin/TrevBuilder.Core.Bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "app/core/PartDatabase.h"

#include "triangles/data/mesh/MStlBase.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

/// A closed torus of 2 x 1000 x 500 triangles, internal units.
std::unique_ptr<MStlBase> Torus()
{
    int const n = 1000, m = 500;
    double const R = 500000.0, r = 200000.0;
    auto mesh = std::make_unique<MStlBase>();
    std::vector<MStlPoint*> points(static_cast<std::size_t>(n) * m);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            double const u = 2.0 * M_PI * i / n, v = 2.0 * M_PI * j / m;
            long const xyz[3] = {std::lround((R + r * std::cos(v)) * std::cos(u)),
                                 std::lround((R + r * std::cos(v)) * std::sin(u)), std::lround(r * std::sin(v))};
            points[static_cast<std::size_t>(i) * m + j] = mesh->AddPoint(xyz, true);
        }
    auto at = [&](int i, int j) { return points[static_cast<std::size_t>(i % n) * m + (j % m)]; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            mesh->AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), nullptr);
            mesh->AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), nullptr);
        }
    return mesh;
}

std::shared_ptr<Part> const& Source()
{
    static std::shared_ptr<Part> const part = []
    {
        auto made = std::make_shared<Part>();
        auto mesh = Torus();
        made->AttachStl(mesh, false);
        return made;
    }();
    return part;
}

void MeshClone(benchmark::State& state)
{
    Part& part = *Source();
    for (auto _ : state)
    {
        std::unique_ptr<MStlBase> clone;
        {
            auto locked = part.GetLockedStlBase();
            clone.reset(locked->Clone());
        }
        benchmark::DoNotOptimize(clone.get());
        state.PauseTiming();
        clone.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(part.GetNumberOfTriangles());
}

void CreatePartCopy(benchmark::State& state)
{
    PartDatabase parts;
    Part const& source = *Source();
    for (auto _ : state)
    {
        Part& copy = parts.CreatePartCopy(source);
        benchmark::DoNotOptimize(&copy);
        state.PauseTiming();
        parts.RemoveItems([](Part const&) { return true; });
        state.ResumeTiming();
    }
}

BENCHMARK(MeshClone)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(CreatePartCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
