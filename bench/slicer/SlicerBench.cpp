// Slicing tori of 200,000 and 1,000,000 facets, 50 mm high, at 0.2 mm into one stack through the
// one-call mesh slice-stack operator, next to a brute-force reference that cuts every triangle at every
// layer (the cut segments only, not even joined into contours). BM_ImportAndSlice times the STL import
// plus the slicing of the file named by TREV_SLICER_BENCH_FILE (bench/slicer/compare_slic3r.sh).
#include "TorusStl.h"

#include "common/filesystem/TemporaryDirectory.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlTopologyIterators.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr std::int64_t kLayer = 2000; // 0.2 mm

// The torus of about `facets` facets, read once through the STL import.
MStlBase& Torus(int facets)
{
    // Kept to the end of the process (not destroyed with the statics: the mesh registry may go first).
    static auto* meshes = new std::map<int, std::unique_ptr<MStlBase>>();
    auto& mesh = (*meshes)[facets];
    if (!mesh)
    {
        int const n = facets == 200000 ? 500 : 1000;
        int const m = facets / (2 * n);
        std::string const path = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath() + ".stl";
        if (!TrevSlicerBench::WriteTorusStl(path, n, m))
            std::abort();
        mesh = std::make_unique<MStlBase>();
        if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh.get(), path))
            std::abort();
        std::remove(path.c_str());
    }
    return *mesh;
}

std::size_t SliceIntoStack(MStlBase& mesh)
{
    // The layers stay in memory, as the peer slicer keeps them.
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    MStlBaseOperatorCreateSliceStack op;
    op.mesh = &mesh;
    op.zAreaTypeInfo.Thickness = kLayer;
    op.SetTarget(&stack);
    if (!op.Operate(nullptr))
        std::abort();
    std::size_t points = 0;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
        points += stack.GetSlice(i)->GetBorder().GetNumPointsTotal();
    return points;
}

void BM_SliceStack(benchmark::State& state)
{
    MStlBase& mesh = Torus(static_cast<int>(state.range(0)));
    std::size_t points = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(points = SliceIntoStack(mesh));
    state.counters["triangles"] = static_cast<double>(mesh.GetNumTriangles());
    state.counters["contour points"] = static_cast<double>(points);
}

// Every triangle at every layer: the crossing test and the cut segment, collected per layer.
void BM_BruteForce(benchmark::State& state)
{
    MStlBase& mesh = Torus(static_cast<int>(state.range(0)));
    std::vector<MStlTriangle const*> triangles;
    auto const end = MStlIteratorStlTriangle::End(mesh.GetMainFeature());
    for (auto it = MStlIteratorStlTriangle::Begin(mesh.GetMainFeature()); it != end; ++it)
        triangles.push_back(&(*it)->element);
    std::vector<M2DSliceZArea> areas;
    M2DSliceZAreaTypeInfo info;
    info.Thickness = kLayer;
    Create2DSliceZAreaList(areas, mesh.GetZMin(), mesh.GetZMax(), info);
    std::size_t segments = 0;
    for (auto _ : state)
    {
        segments = 0;
        std::vector<float> cut;
        for (M2DSliceZArea const& area : areas)
        {
            cut.clear();
            std::int64_t const z = area.zEffective;
            for (MStlTriangle const* t : triangles)
            {
                MStlPoint const* p[3] = {t->GetPoint(0), t->GetPoint(1), t->GetPoint(2)};
                for (int k = 0; k < 3; ++k)
                {
                    MStlPoint const* a = p[k];
                    MStlPoint const* b = p[(k + 1) % 3];
                    if ((a->GetZ() <= z) == (b->GetZ() <= z))
                        continue;
                    if (a->GetZ() > z)
                        std::swap(a, b);
                    float const s = float(z - a->GetZ()) / float(b->GetZ() - a->GetZ());
                    cut.push_back(float(b->GetX() - a->GetX()) * s + float(a->GetX()));
                    cut.push_back(float(b->GetY() - a->GetY()) * s + float(a->GetY()));
                }
            }
            segments += cut.size() / 4;
            benchmark::DoNotOptimize(cut.data());
        }
    }
    state.counters["triangles"] = static_cast<double>(triangles.size());
    state.counters["segments"] = static_cast<double>(segments);
}

void BM_ImportAndSlice(benchmark::State& state)
{
    char const* path = std::getenv("TREV_SLICER_BENCH_FILE");
    if (path == nullptr || *path == '\0')
    {
        state.SkipWithError("TREV_SLICER_BENCH_FILE is not set");
        return;
    }
    std::size_t points = 0;
    double import = 0, slicing = 0;
    for (auto _ : state)
    {
        auto const t0 = std::chrono::steady_clock::now();
        MStlBase mesh;
        if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, path))
        {
            state.SkipWithError("the STL file cannot be read");
            return;
        }
        auto const t1 = std::chrono::steady_clock::now();
        points = SliceIntoStack(mesh);
        auto const t2 = std::chrono::steady_clock::now();
        import += std::chrono::duration<double>(t1 - t0).count();
        slicing += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["contour points"] = static_cast<double>(points);
    state.counters["import s"] = import / static_cast<double>(state.iterations());
    state.counters["slicing s"] = slicing / static_cast<double>(state.iterations());
}
} // namespace

BENCHMARK(BM_SliceStack)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BruteForce)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ImportAndSlice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
