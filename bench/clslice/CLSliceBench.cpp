// The Concept Laser chain against the generic post-processing on the same layers: the 200,000-facet
// torus of the slicer benchmark, sliced once at 0.2 mm, its first 100 layers processed with a 0.05 mm
// beam compensation, two inside offsets 0.1 mm apart and 0.1 mm hatches. BM_ConceptLaser runs the
// Concept Laser slice processor (islands of 5 mm, hatches, scan order) layer by layer as the slice file
// writer asks for them and writes a version 5 file; BM_Baseline runs the post-processing operator and
// writes CLI. BM_ConceptLaserMemory/N writes N layers (the 100 repeated) in a child process and reports
// the peak memory beyond the input stack.

#include "../slicer/TorusStl.h"

#include "am/buildprocessing/cl/MCLFileIO.h"
#include "am/buildprocessing/cl/MCLSliceProcessor.h"
#include "am/sliceio/M2DSliceContainerIO.h"
#include "common/filesystem/MFile.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "slices/processing/M2DSliceStackPostProcessOperator.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// One stack of torus layers feeds all benchmarks and is built before any timing starts. For the
// Concept Laser runs, WriteConceptLaser connects a writer to a ProcessedLayers source; each slice
// the writer requests is processed at that moment and then written. The baseline instead processes
// a whole stack into a second one and writes that afterwards. The memory benchmark uses the same
// Concept Laser path, but in a forked child that sends its peak growth back through a pipe.
// Lengths are in units of 1/10000 mm.
constexpr long kLayer = 2000;        // 0.2 mm
constexpr long kBeam = 500;          // 0.05 mm
constexpr long kOffsetStep = 1000;   // 0.1 mm
constexpr long kHatchDistance = 1000; // 0.1 mm

// The first 100 layers of the sliced torus, made once.
M2DSliceStack const& Layers()
{
    static M2DSliceStack* layers = nullptr; // kept to the end of the process
    if (layers == nullptr)
    {
        std::string const path = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath() + ".stl";
        if (!TrevSlicerBench::WriteTorusStl(path, 500, 200))
            std::abort();
        MStlBase mesh;
        if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, path))
            std::abort();
        std::remove(path.c_str());
        M2DSliceStack sliced(e2DSliceStackCachingNoTempFiles);
        MStlBaseOperatorCreateSliceStack slicer;
        slicer.mesh = &mesh;
        slicer.zAreaTypeInfo.Thickness = kLayer;
        slicer.SetTarget(&sliced);
        if (!slicer.Operate(nullptr))
            std::abort();
        layers = new M2DSliceStack(e2DSliceStackCachingNoTempFiles);
        layers->SetSliceThickness(kLayer);
        // Stops early if the torus yields fewer than 100 slices. The mesh and the full stack end
        // with this block, so only the layers added here stay in memory.
        for (unsigned long i = 0; i < 100 && i < sliced.GetNumSlices(); ++i)
            layers->AddSlicePosition(sliced.GetSlice(i)->GetZArea())->Add(*sliced.GetSlice(i));
    }
    return *layers;
}

// count layers: the 100 repeated upwards.
M2DSliceStack* RepeatedLayers(unsigned long count)
{
    M2DSliceStack const& base = Layers();
    auto* stack = new M2DSliceStack(e2DSliceStackCachingNoTempFiles);
    stack->SetSliceThickness(kLayer);
    for (unsigned long i = 0; i < count; ++i)
    {
        M2DSlice const& slice = *base.GetSlice(i % base.GetNumSlices());
        // The heights keep rising while the slices repeat: layer 0 lies at 2000, and layer 100
        // shows slice 0 again at 202000.
        stack->AddSlicePosition(long(i) * kLayer + kLayer)->Add(slice);
    }
    return stack;
}

MCLParameters ConceptLaserParameters()
{
    MCLParameters parameters;
    MCLPostProcessParameters& post = parameters.m_platform.GetPostProcessParameters();
    post.m_beamCompensation = kBeam;
    post.SetIncrementalInsideOffset(2, kOffsetStep);
    post.m_islands.m_enabled = true;
    // In the same units as the constants: 50000 is 5 mm for an island, and 2500000 below is 250 mm
    // for each side of the platform.
    post.m_islands.m_sizeX = post.m_islands.m_sizeY = 50000;
    post.m_hatching.SetEnabled(true);
    post.m_hatching.SetDistance(kHatchDistance);
    post.m_hatching.SetOffset(0);
    parameters.m_platform.SetPreprocessSlices(true);
    parameters.m_platform.m_platform[0] = parameters.m_platform.m_platform[1] = 2500000;
    parameters.GetTracingParameters().SetEnabled(false, false);
    return parameters;
}

// Hands out slice i of the input processed on request, so the writer holds one layer at a time.
class ProcessedLayers : public ISource2DSlices
{
public:
    // Keeps references only, so the stack and the processor must outlive this object. The
    // processor is not const because the const _OnGetSlice runs its work through it.
    ProcessedLayers(M2DSliceStack const& input, MCLSliceProcessor& processor) : m_input(input), m_processor(processor) {}

protected:
    long _OnGetSliceThickness() const override { return m_input.GetSliceThickness(); }
    PersistentProperties const* _OnGetProperties() const override { return nullptr; }
    MSliceFileParameters const* _OnGetSliceParameters() const override { return m_input.GetSliceParameters(); }
    M2DSliceIOParameters const* _OnGetSliceIOParameters() const override { return m_input.GetSliceIOParameters(); }
    M2DSliceXYArea _OnGetXYArea() const override { return m_input.GetXYArea(); }
    // The writer is told not to jump between slices. Each request processes its layer anew, and no
    // result is kept here.
    bool _AllowsRandomAccess() const override { return false; }
    unsigned long _OnGetNumSlices() const override { return m_input.GetNumSlices(); }
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override { return M2DSliceZArea(m_input.GetSliceZPosition(i)); }
    void _OnGetSlice(M2DSlice& output, unsigned long i) const override
    {
        // The processor gets a local copy, as the input stack is const and is used again by later
        // iterations.
        M2DSlice input(*m_input.GetSlice(i));
        m_processor.OperateSingleSlice(output, input, i);
    }

private:
    M2DSliceStack const& m_input;
    MCLSliceProcessor& m_processor;
};

// The stem is chosen once per process and kept, so the same name always gives the same path, while
// different names keep the benchmarks' files apart.
std::string ScratchFile(char const* name)
{
    static std::string const folder = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
    return folder + "." + name;
}

// Returns true only if both the writing and the closing succeeded.
bool WriteConceptLaser(M2DSliceStack const& input, std::string const& path)
{
    MCLParameters const parameters = ConceptLaserParameters();
    MCLSliceProcessor processor;
    processor.SetParameters(parameters);
    ProcessedLayers source(input, processor);
    MFile file;
    if (!file.OPEN_WRITE(path.c_str()))
        return false;
    bool ok = false;
    {
        MCLFileIO io;
        io.SetMainFile(&file);
        io.SetLayerFile(&file);
        io.SetParameters(&parameters);
        io.SetSliceSource(&source);
        ok = io.Write({});
    }
    // CLOSE stands first so that it runs even after a failed write; the other way round, && would
    // skip it.
    return file.CLOSE() && ok;
}

void BM_ConceptLaser(benchmark::State& state)
{
    M2DSliceStack const& layers = Layers();
    std::string const path = ScratchFile("cls");
    for (auto _ : state)
        if (!WriteConceptLaser(layers, path))
            state.SkipWithError("the Concept Laser file was not written");
    // Measured after the loop on the file of the last iteration. Seeking to the end makes ftell
    // return the size.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f != nullptr)
    {
        std::fseek(f, 0, SEEK_END);
        state.counters["file MB"] = double(std::ftell(f)) / 1e6;
        std::fclose(f);
    }
    std::remove(path.c_str());
    state.counters["layers"] = double(layers.GetNumSlices());
}

void BM_Baseline(benchmark::State& state)
{
    M2DSliceStack const& layers = Layers();
    std::string const path = ScratchFile("cli");
    M2DSliceStackPostProcess::Parameters p;
    // The same two borders, beam compensation, spacing and hatch distance as in
    // ConceptLaserParameters, so that both chains do comparable work; islands are not set here.
    p.Borders.NumberOfBorders = 2;
    p.Borders.BeamCompensation = kBeam;
    p.Borders.BorderOffset = kOffsetStep;
    p.Hatching.DistanceX = p.Hatching.DistanceY = kHatchDistance;
    for (auto _ : state)
    {
        // The operator takes a pointer to a mutable stack, so it works on a copy of the shared
        // layers. That copy is part of the measured time.
        M2DSliceStack input(layers);
        M2DSliceStack out(e2DSliceStackCachingNoTempFiles);
        M2DSliceStackPostProcess::Operator op;
        op.SetInput(&input);
        op.SetOutputs({&out});
        op.SetParameters(p);
        if (!op.Operate(nullptr))
            state.SkipWithError("post-processing failed");
        M2DSliceContainerIO io(8);
        if (!io.WriteContainer(out, path, 10000, 1, nullptr))
            state.SkipWithError("the CLI file was not written");
    }
    std::remove(path.c_str());
}

// On Linux ru_maxrss is in kilobytes. It is a high-water mark that does not fall when memory is
// freed, so within one process a small run after a large one would show no growth.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// In a child process: builds the input of `count` layers, then writes it; the peak growth in kB.
long ChildPeakGrowth(unsigned long count)
{
    // Called before the fork, so the child inherits the finished layers and does not have to slice
    // the torus.
    Layers();
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t const child = fork();
    if (child == 0)
    {
        close(fds[0]);
        std::unique_ptr<M2DSliceStack> input(RepeatedLayers(count));
        // Taken once the input stands, so the stack itself is not counted. A peak going from
        // 300000 to 320000 gives a growth of 20000.
        long const before = PeakKilobytes();
        std::string const path = ScratchFile(("mem" + std::to_string(count)).c_str());
        bool const ok = WriteConceptLaser(*input, path);
        std::remove(path.c_str());
        long const growth = ok ? PeakKilobytes() - before : -1;
        ssize_t const written = write(fds[1], &growth, sizeof growth);
        // _exit leaves without running exit handlers or flushing the stdio buffers inherited from
        // the parent, which could otherwise print pending report text twice.
        _exit(written == sizeof growth ? 0 : 1);
    }
    // The parent has to close its own write end; only then does read report end of file when the
    // child ends without writing, which leaves growth at -1.
    close(fds[1]);
    long growth = -1;
    if (read(fds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return growth;
}

void BM_ConceptLaserMemory(benchmark::State& state)
{
    long growth = 0;
    for (auto _ : state)
        growth = ChildPeakGrowth(static_cast<unsigned long>(state.range(0)));
    // Zero is a valid result, so only negative values count as failure.
    if (growth < 0)
        state.SkipWithError("the child failed");
    state.counters["peak growth MB"] = double(growth) / 1024.0;
}
} // namespace

BENCHMARK(BM_ConceptLaser)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// Comparing 100 with 400 layers shows whether memory follows the layer count. Real time is used
// because the work happens in a child, whose CPU time is not that of this process.
BENCHMARK(BM_ConceptLaserMemory)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
