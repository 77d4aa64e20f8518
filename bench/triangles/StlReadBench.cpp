// Reading a binary STL of about a million facets into a mesh, the way an import of a large model does;
// the argument is the mesh's storage (0 standard, 1 compact, 2 on disk). The file is a closed torus written
// in the set-up into a temporary folder; set TREV_STL_BENCH_FILE to a binary STL to time that file instead
// (for side-by-side runs with admesh). After the timed reads the last mesh's facets, extents (mm), signed
// volume (mm^3) and open edges are reported as counters, so that a script can check them against admesh.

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

// Facet edges that no other facet of the mesh shares (whatever the direction), from the corners' triangle
// arrays; the mesh keeps neighbour information after a read.
double OpenEdges(MStlBase const& mesh)
{
    double open = 0;
    mesh.ForEachTriangle([&open](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle const& t = node->element;
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* a = t.GetPoint(k);
            MStlPoint const* b = t.GetPoint((k + 1) % 3);
            bool shared = false;
            for (std::uint32_t i = 0; i < a->GetNumTriangles() && !shared; ++i)
            {
                MStlTriangle const& other = a->GetNeighbour(i)->element;
                if (&other != &t)
                    shared = other.GetPoint(0) == b || other.GetPoint(1) == b || other.GetPoint(2) == b;
            }
            open += shared ? 0 : 1;
        }
    });
    return open;
}

// The figures admesh prints of a file, from the mesh read: extents and signed volume in millimetres.
void ReportFigures(benchmark::State& state, MStlBase const& mesh)
{
    double const unit = 10000.0;
    double volume = 0;
    mesh.ForEachTriangle([&volume](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle const& t = node->element;
        double c[3][3];
        for (int k = 0; k < 3; ++k)
        {
            c[k][0] = static_cast<double>(t.GetPoint(k)->GetX());
            c[k][1] = static_cast<double>(t.GetPoint(k)->GetY());
            c[k][2] = static_cast<double>(t.GetPoint(k)->GetZ());
        }
        volume += (c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) -
                   c[0][1] * (c[1][0] * c[2][2] - c[1][2] * c[2][0]) +
                   c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0])) /
                  6.0;
    });
    state.counters["volume"] = volume / (unit * unit * unit);
    state.counters["min_x"] = mesh.GetXMin() / unit;
    state.counters["min_y"] = mesh.GetYMin() / unit;
    state.counters["min_z"] = mesh.GetZMin() / unit;
    state.counters["max_x"] = mesh.GetXMax() / unit;
    state.counters["max_y"] = mesh.GetYMax() / unit;
    state.counters["max_z"] = mesh.GetZMax() / unit;
    state.counters["open_edges"] = OpenEdges(mesh);
}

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
        if (storage == 0)
            ReportFigures(state, *mesh);
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["facets"] = static_cast<double>(triangles);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(triangles));
}
// With TREV_STL_BENCH_ONCE set each read is timed once per process, on memory as fresh as that of a
// separate program (the script's side-by-side runs with admesh); otherwise the reads repeat for two
// seconds, the later ones on memory the earlier ones gave back.
benchmark::internal::Benchmark* const registered = [] {
    auto* bench = benchmark::RegisterBenchmark("BM_ReadBinaryStlIntoMesh", &BM_ReadBinaryStlIntoMesh)
                      ->ArgName("storage")
                      ->Arg(0)
                      ->Arg(1)
                      ->Arg(2)
                      ->Unit(benchmark::kMillisecond);
    return std::getenv("TREV_STL_BENCH_ONCE") != nullptr ? bench->Iterations(1) : bench->MinTime(2.0);
}();
} // namespace

BENCHMARK_MAIN();
