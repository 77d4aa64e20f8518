// Reading a binary STL of about a million facets into a mesh, the way an import of a large model does;
// the argument is the mesh's storage (0 standard, 1 compact, 2 on disk). The file is a closed torus written
// in the set-up into a temporary folder; set TREV_STL_BENCH_FILE to a binary STL to time that file instead
// (for side-by-side runs with admesh).

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/MStlReadResults.h"

#include "BenchTorus.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
using TrevBench::Input;

void BM_ReadBinaryStlIntoMesh(benchmark::State& state)
{
    std::string const& path = Input().path;
    if (path.empty())
    {
        state.SkipWithError("cannot write the benchmark file");
        return;
    }
    auto const storage = static_cast<std::uint32_t>(state.range(0));
    std::size_t triangles = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto mesh = std::make_unique<MStlBase>();
        mesh->GetHybrid().SwitchTo(storage);
        state.ResumeTiming();
        MStlReadResults results;
        if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh.get(), path, &results))
        {
            state.SkipWithError(results.error.c_str());
            return;
        }
        triangles = mesh->GetHybrid().GetNumTriangles();
        benchmark::DoNotOptimize(triangles);
        // Only the read is timed, not the release of the mesh.
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["facets"] = static_cast<double>(triangles);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(triangles));
}
BENCHMARK(BM_ReadBinaryStlIntoMesh)
    ->ArgName("storage")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
} // namespace

BENCHMARK_MAIN();
