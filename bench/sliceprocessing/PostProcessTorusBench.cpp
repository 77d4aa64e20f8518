// Slicing plus post-processing of the slicer benchmark's torus (1,000,000 facets, 50 mm high: 250 layers
// of 0.2 mm) with 2 borders, a 0.45 mm hatch alternating 0/90 degrees by layer, 3 + 3 skin layers and the
// default sorting. BM_PostProcessFile does the same for the STL named by TREV_POSTPROCESS_BENCH_FILE and
// labels its result with the layers that carry skin vectors (bench/sliceprocessing/compare_prusa.sh).

#include "../slicer/TorusStl.h"

#include "common/filesystem/TemporaryDirectory.h"
#include "common/shared/MInternalUnits.h"
#include "slices/processing/M2DSliceStackPostProcessOperator.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
using namespace M2DSliceStackPostProcess;

Parameters BenchParameters()
{
    Parameters p;
    p.Borders.NumberOfBorders = 2;
    p.Borders.BorderOffset = MmToUnits(0.45);
    p.Hatching.DistanceX = p.Hatching.DistanceY = MmToUnits(0.45);
    p.Hatching.AlternateXandYLayers = true; // 0 degrees on even layers, 90 on odd ones
    p.SkinFills.Enabled = true;
    // Down and up skins get identical settings, so both kinds of surface cost the same kind of
    // work.
    for (MSkinfills::MSingle* s : {&p.SkinFills.Down, &p.SkinFills.Up})
    {
        s->NumLayers = 3;
        s->Hatching.DistanceX = s->Hatching.DistanceY = MmToUnits(0.45);
        s->Hatching.Overlap = false;
    }
    return p;
}

// Result of one run: the two stage times in seconds, and the vector count and skin layer list
// taken from the finished output.
struct Times
{
    double slicing = 0, postProcessing = 0;
    std::size_t vectors = 0;
    std::string skinLayers;
};

// Runs both stages on fresh stacks, so no run reuses layers of an earlier one. A failed stage
// aborts the process, because the time of a partial result would mean nothing.
Times SliceAndPostProcess(MStlBase& mesh)
{
    Times t;
    auto const t0 = std::chrono::steady_clock::now();
    M2DSliceStack sliced(e2DSliceStackCachingNoTempFiles);
    MStlBaseOperatorCreateSliceStack slicer;
    slicer.mesh = &mesh;
    slicer.zAreaTypeInfo.Thickness = MmToUnits(0.2);
    slicer.SetTarget(&sliced);
    if (!slicer.Operate(nullptr))
        std::abort();
    // One clock reading ends the slicing and starts the post-processing, so building the
    // parameters and the output stack counts towards the second stage.
    auto const t1 = std::chrono::steady_clock::now();
    Parameters const p = BenchParameters();
    M2DSliceStack out(e2DSliceStackCachingNoTempFiles);
    Operator op;
    op.SetInput(&sliced);
    op.SetOutputs({&out});
    op.SetParameters(p);
    if (!op.Operate(nullptr))
        std::abort();
    auto const t2 = std::chrono::steady_clock::now();
    t.slicing = std::chrono::duration<double>(t1 - t0).count();
    t.postProcessing = std::chrono::duration<double>(t2 - t1).count();
    // This count runs after t2 and so stays out of both stage times, but it is still part of the
    // iteration time that the benchmark itself reports.
    for (unsigned long i = 0; i < out.GetNumSlices(); ++i)
    {
        bool skin = false;
        for (M2DSliceVectorBlock const* b = out.GetSlice(i)->GetVectors().GetFirstBlock(); b; b = b->next)
        {
            t.vectors += b->size();
            std::int32_t const type = b->GetTypeInfo().GetTypeID();
            // A skin block without vectors does not mark the layer, so the label lists just the
            // layers where skin was really produced.
            skin = skin || ((type == e2DSliceVectorTypeHatchingDown || type == e2DSliceVectorTypeHatchingUp) && !b->empty());
        }
        // Zero-based layer indices joined by commas: skin in layers 0, 1 and 249 gives "0,1,249".
        if (skin)
            t.skinLayers += (t.skinLayers.empty() ? "" : ",") + std::to_string(i);
    }
    return t;
}

// Stage times are averaged over the iterations. The vector count and the skin layers come from the
// last run alone, since adding them up over repeated runs of the same mesh would say nothing. Call
// it after the timing loop, when the iteration count is final.
void Report(benchmark::State& state, Times const& sum, Times const& last)
{
    double const n = static_cast<double>(state.iterations());
    state.counters["slicing s"] = sum.slicing / n;
    state.counters["post-processing s"] = sum.postProcessing / n;
    state.counters["vectors"] = static_cast<double>(last.vectors);
    state.SetLabel("skin layers " + last.skinLayers);
}

void BM_PostProcessTorus(benchmark::State& state)
{
    // The library may call this function more than once; the static pointer makes the costly torus
    // import happen a single time.
    static MStlBase* mesh = nullptr; // kept to the end of the process, as the slicer benchmark keeps its tori
    if (mesh == nullptr)
    {
        std::string const path = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath() + ".stl";
        // 1000 by 500 quads of two triangles each give the 1,000,000 facets.
        if (!TrevSlicerBench::WriteTorusStl(path, 1000, 500))
            std::abort();
        mesh = new MStlBase();
        if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh, path))
            std::abort();
        std::remove(path.c_str());
    }
    Times sum, last;
    // Timing starts with this loop, so writing and importing the torus above is not measured.
    for (auto _ : state)
    {
        last = SliceAndPostProcess(*mesh);
        sum.slicing += last.slicing;
        sum.postProcessing += last.postProcessing;
    }
    state.counters["triangles"] = static_cast<double>(mesh->GetNumTriangles());
    Report(state, sum, last);
}

void BM_PostProcessFile(benchmark::State& state)
{
    char const* path = std::getenv("TREV_POSTPROCESS_BENCH_FILE");
    if (path == nullptr || *path == '\0')
    {
        state.SkipWithError("TREV_POSTPROCESS_BENCH_FILE is not set");
        return;
    }
    Times sum, last;
    // Unlike the torus, the file is imported anew in each iteration, so the import is part of the
    // iteration time and also gets its own counter.
    double import = 0;
    for (auto _ : state)
    {
        auto const t0 = std::chrono::steady_clock::now();
        MStlBase mesh;
        if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, path))
        {
            // SkipWithError does not leave the loop by itself, hence the return, which also keeps
            // the counters below from being set for a failed run.
            state.SkipWithError("the STL file cannot be read");
            return;
        }
        import += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        last = SliceAndPostProcess(mesh);
        sum.slicing += last.slicing;
        sum.postProcessing += last.postProcessing;
    }
    state.counters["import s"] = import / static_cast<double>(state.iterations());
    Report(state, sum, last);
}
} // namespace

// Wall-clock time matches the steady_clock stage times and also covers work done on other threads.
// The fixed iteration count keeps the library from repeating such long runs to reach its minimum
// time.
BENCHMARK(BM_PostProcessTorus)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PostProcessFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
