// Processing and G-code export of the 200,000-triangle torus (R 60 mm, r 25 mm, 0.2 mm layers): the
// slices are made once; each round processes a fresh project and writes its G-code.
// compare_prusa.sh holds the time against prusa-slicer --export-gcode on the same STL.

#include "../slicer/TorusStl.h"

#include "am/build/OperatorExportGcode.h"
#include "am/build/OperatorProcessing.h"

#include "common/filesystem/TemporaryDirectory.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{
constexpr std::int64_t kLayer = 2000; // 0.2 mm

// Builds the slices in the initialiser of a local static, so the first call does all the work and
// later calls return the same shared stack. A failed step aborts the process, since nothing could
// be measured without slices.
boost::shared_ptr<M2DSliceStack> TorusSlices()
{
    static boost::shared_ptr<M2DSliceStack> const slices = [] {
        std::string const path =
            TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath() + ".stl";
        if (!TrevSlicerBench::WriteTorusStl(path, 500, 200))
            std::abort();
        auto* mesh = new MStlBase(); // kept to the end of the process, as the slicer benchmark does
        if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh, path))
            std::abort();
        // The mesh is in memory by now, so the temporary file is no longer needed.
        std::remove(path.c_str());
        boost::shared_ptr<M2DSliceStack> stack(new M2DSliceStack(e2DSliceStackCachingNoTempFiles));
        MStlBaseOperatorCreateSliceStack op;
        op.mesh = mesh;
        op.zAreaTypeInfo.Thickness = kLayer;
        op.SetTarget(stack.get());
        if (!op.Operate(nullptr))
            std::abort();
        return stack;
    }();
    return slices;
}

void BM_ProcessAndExport(benchmark::State& state)
{
    // Fetched before the loop, which keeps writing the STL, reading it and slicing out of the
    // measured time.
    boost::shared_ptr<M2DSliceStack> slices = TorusSlices();
    std::string const out =
        TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath() + ".gcode";
    GenericBuildParametersFDM::TotalStrategy strategy;
    strategy.Resolution.ResolutionZ = kLayer;
    strategy.Resolution.WireWidthDefault = 4000;
    strategy.ToolpathPart.Volume.LineDistance = 500; // 20 % infill
    strategy.SupportAndRaft.Skirt.Enabled = true;
    strategy.SupportAndRaft.Skirt.Extension = 30000;
    for (auto _ : state)
    {
        // Project and instance are built anew in each round, so no round finds results of the one
        // before. Only the slice stack is shared, through its pointer.
        FDMProcessing::BuildProject project;
        project.m_strategy = strategy;
        FDMProcessing::DataInstance instance;
        instance.m_strategy = strategy;
        instance.m_slices = slices;
        // The instance goes in by copy, so its strategy and slices have to be set before this
        // line.
        project.m_instances.push_back(instance);
        FDMProcessing::OperatorProcessing processing;
        processing.SetProject(&project);
        if (!processing.Operate(nullptr))
            std::abort();
        // The exporter works on the same project object that the processing has just run on, so
        // the two steps cannot change places.
        FDMProcessing::OperatorExportGcode exporter;
        exporter.SetProject(&project);
        if (!exporter.WriteFile(out))
            std::abort();
    }
    std::remove(out.c_str());
    state.counters["layers"] = double(slices->GetNumSlices());
    // The rate is layers times iterations divided by the elapsed time, and kInvert turns it into
    // seconds per layer: 250 layers in 5 s would show as 0.02.
    state.counters["s per layer"] =
        benchmark::Counter(double(slices->GetNumSlices()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["threads"] = double(std::thread::hardware_concurrency());
}
// Wall-clock time also covers work done on other threads, which the CPU time of the calling thread
// would leave out.
BENCHMARK(BM_ProcessAndExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace

BENCHMARK_MAIN();
