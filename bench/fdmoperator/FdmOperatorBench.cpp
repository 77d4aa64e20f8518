// Slicing the 1,000,000-facet torus of the STL-to-G-code benchmark (R 60 mm, r 25 mm, 50 mm high) at
// 0.2 mm through the part-instance sliceable and the generic slicer, beside the mesh sliceable alone
// under the same slice-stack operator, and again from the unique part's activated slice cache.
// Each round times the compared runs back to back, alternating their order; the counters are the
// medians over the rounds and their ratios, so a noisy shared machine shifts both sides alike.

#include "../slicer/TorusStl.h"

#include "am/buildprocessing/GenericSlicer.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxdatabase/UniquePartSliceDataCache.h"
#include "am/sliceablesqrx/ITrevAMSliceable.h"

#include "common/filesystem/TemporaryDirectory.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MOperatorCreateSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
constexpr std::int64_t kLayer = 2000; // 0.2 mm

/// The torus mesh, read once through the STL import; kept to the end of the process.
MStlBase* Torus()
{
    static MStlBase* const mesh = [] {
        std::string const path = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath() + ".stl";
        if (!TrevSlicerBench::WriteTorusStl(path, 1000, 500))
            std::abort();
        auto* m = new MStlBase();
        if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(m, path))
            std::abort();
        std::remove(path.c_str());
        return m;
    }();
    return mesh;
}

double Seconds(std::function<void()> const& run)
{
    auto const start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// The mesh sliceable alone under the slice-stack operator.
unsigned long SliceMeshAlone(MStlBase const* mesh)
{
    MSliceableStlBase sliceable(mesh, nullptr);
    M2DSliceStack stack;
    stack.SetSliceThickness(kLayer);
    MOperatorCreateSliceStack slicer;
    slicer.zAreaTypeInfo.Thickness = kLayer;
    slicer.sliceable = &sliceable;
    slicer.SetTarget(&stack);
    if (!slicer.Operate(nullptr))
        std::abort();
    return stack.GetNumSlices();
}

/// A build of one instance of the torus, sliced through the generic slicer with no decorator (scale
/// 1, no fixing, filtering or beam compensation), so the difference to the mesh alone is the
/// part-instance, unique-part and mesh adapters.
struct Build
{
    Build()
    {
        part = database.AddUniquePart(Torus(), false);
        platform = database.AddPlatform();
        instance = platform->AddPartInstance(part);
        slicing.Thickness = kLayer;
        slicing.fixing.gapFill.enabled = false;
        slicing.fixing.unify.enabled = false;
        slicing.filtering.pointReduction.enabled = false;
        slicing.filtering.contourFilter.enabled = false;
    }

    unsigned long Slice()
    {
        GenericProcessing::GenericSlicer slicer(preSlicing, slicing);
        std::vector<boost::shared_ptr<M2DSliceStack>> stacks;
        if (!slicer.SliceInstance(stacks, *instance, TrevAM::ITrevAMSliceable::Options(), nullptr) || stacks.empty())
            std::abort();
        return stacks[0]->GetNumSlices();
    }

    TrevAM::Database database;
    std::shared_ptr<TrevAM::UniquePart> part;
    std::shared_ptr<TrevAM::Platform> platform;
    TrevAM::PartInstance* instance = nullptr;
    GenericBuildParameters::ParametersPreSlicing preSlicing;
    GenericBuildParameters::ParametersSlicing slicing;
};

void BM_AdaptersBesideMeshSliceable(benchmark::State& state)
{
    MStlBase* mesh = Torus();
    Build build;
    std::vector<double> alone, adapters;
    unsigned long layers = 0;
    bool adaptersFirst = false;
    for (auto _ : state)
    {
        auto runAlone = [&] { alone.push_back(Seconds([&] { layers = SliceMeshAlone(mesh); })); };
        auto runAdapters = [&] { adapters.push_back(Seconds([&] { benchmark::DoNotOptimize(build.Slice()); })); };
        if (adaptersFirst)
            runAdapters(), runAlone();
        else
            runAlone(), runAdapters();
        adaptersFirst = !adaptersFirst;
    }
    state.counters["triangles"] = double(mesh->GetNumTriangles());
    state.counters["layers"] = double(layers);
    state.counters["alone s"] = Median(alone);
    state.counters["adapters s"] = Median(adapters);
    state.counters["adapters / alone"] = Median(adapters) / Median(alone);
}

void BM_SliceAgainFromUniquePartCache(benchmark::State& state)
{
    Build build;
    std::vector<double> uncached, filling, cached;
    for (auto _ : state)
    {
        build.part->DestroyCachedSliceData();
        uncached.push_back(Seconds([&] { benchmark::DoNotOptimize(build.Slice()); }));
        build.part->GetCachedSliceData(true)->ActivateSliceCaching(true);
        filling.push_back(Seconds([&] { benchmark::DoNotOptimize(build.Slice()); }));
        cached.push_back(Seconds([&] { benchmark::DoNotOptimize(build.Slice()); }));
    }
    build.part->DestroyCachedSliceData();
    state.counters["uncached s"] = Median(uncached);
    state.counters["filling s"] = Median(filling);
    state.counters["cached s"] = Median(cached);
    state.counters["uncached / cached"] = Median(uncached) / Median(cached);
}

} // namespace

BENCHMARK(BM_AdaptersBesideMeshSliceable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);
BENCHMARK(BM_SliceAgainFromUniquePartCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_MAIN();
