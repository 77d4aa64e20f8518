// The Concept Laser slicer against slicing first and processing after: the 200,000-facet torus of the
// slicer benchmark at 0.2 mm, processed with a 0.05 mm beam compensation, two inside offsets 0.1 mm
// apart, islands of 5 mm and 0.1 mm hatches, written as one version 5 slice file. BM_Slicer cuts and
// processes each layer as the writer asks for it; BM_Baseline slices the whole mesh into a stack first,
// then processes and writes it layer by layer.

#include "../slicer/TorusStl.h"

#include "am/buildprocessing/cl/MCLFileIO.h"
#include "am/buildprocessing/cl/MCLSliceProcessor.h"
#include "am/buildprocessing/cl/MCLSlicer.h"
#include "common/filesystem/MFile.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Both benchmarks start from the same mesh and parameters and end with one slice file. In
// BM_Slicer a single MCLSlicer takes the mesh through to the file. BM_Baseline performs the stages
// by hand: it sets up a processor, cuts the mesh into a stack, then lets the writer draw processed
// layers from that stack through ProcessedLayers. Report runs after the timed loop in both, reads
// the result back and deletes it, so size and layer count can be compared beside the times.
// Lengths are in units of 1/10000 mm.
constexpr long kLayer = 2000;         // 0.2 mm
constexpr long kBeam = -500;          // -0.05 mm: the slicer grows its boundaries
constexpr long kOffsetStep = 1000;    // 0.1 mm
constexpr long kHatchDistance = 1000; // 0.1 mm

// Returned as a mutable reference because both slicers take a pointer to a non-const mesh. Reading
// happens on the first call, which both benchmarks make ahead of their loops, so it is not timed.
// A failure aborts, as nothing could be measured without the mesh.
MStlBase& Torus()
{
    static MStlBase* mesh = nullptr; // kept to the end of the process
    if (mesh == nullptr)
    {
        std::string const path =
            TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath() + ".stl";
        if (!TrevSlicerBench::WriteTorusStl(path, 500, 200))
            std::abort();
        mesh = new MStlBase();
        if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh, path))
            std::abort();
        std::remove(path.c_str());
    }
    return *mesh;
}

MCLParameters Parameters()
{
    MCLParameters parameters;
    // MCLSlicer cuts the mesh itself and learns the layer thickness from here. The baseline passes
    // the same constant to its separate slicing step, so both cut at the same spacing.
    parameters.m_slice.m_thickness = kLayer;
    MCLPostProcessParameters& post = parameters.m_platform.GetPostProcessParameters();
    post.m_beamCompensation = kBeam;
    post.SetIncrementalInsideOffset(2, kOffsetStep);
    post.m_islands.m_enabled = true;
    // 50000 units are the 5 mm of an island; the 2500000 below make a platform of 250 mm by 250
    // mm.
    post.m_islands.m_sizeX = post.m_islands.m_sizeY = 50000;
    post.m_hatching.SetEnabled(true);
    post.m_hatching.SetDistance(kHatchDistance);
    post.m_hatching.SetOffset(0);
    parameters.m_platform.SetPreprocessSlices(true);
    parameters.m_platform.m_platform[0] = parameters.m_platform.m_platform[1] = 2500000;
    parameters.GetTracingParameters().SetEnabled(false, false);
    return parameters;
}

// The static stem is made on the first call and shared afterwards; the suffix keeps the files of
// the two benchmarks apart.
std::string ScratchFile(char const* name)
{
    static std::string const folder =
        TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
    return folder + "." + name;
}

// Hands out slice i of a stack processed on request.
class ProcessedLayers : public ISource2DSlices
{
public:
    // Stores references, so the stack and the processor have to live until the writing is done. In
    // BM_Baseline both are declared before the source in the same iteration and are therefore
    // destroyed after it.
    ProcessedLayers(M2DSliceStack const& input, MCLSliceProcessor& processor)
        : m_input(input), m_processor(processor)
    {
    }

protected:
    long _OnGetSliceThickness() const override { return m_input.GetSliceThickness(); }
    PersistentProperties const* _OnGetProperties() const override { return nullptr; }
    MSliceFileParameters const* _OnGetSliceParameters() const override
    {
        return m_input.GetSliceParameters();
    }
    M2DSliceIOParameters const* _OnGetSliceIOParameters() const override
    {
        return m_input.GetSliceIOParameters();
    }
    M2DSliceXYArea _OnGetXYArea() const override { return m_input.GetXYArea(); }
    // Refuses random access, so that the writer asks for the slices in sequence. Thickness,
    // heights and area are those of the unprocessed stack; only the slice content passes through
    // the processor.
    bool _AllowsRandomAccess() const override { return false; }
    unsigned long _OnGetNumSlices() const override { return m_input.GetNumSlices(); }
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override
    {
        return M2DSliceZArea(m_input.GetSliceZPosition(i));
    }
    void _OnGetSlice(M2DSlice& output, unsigned long i) const override
    {
        // A local copy, because the stack is held as const and the processor is given an object of
        // its own to work on.
        M2DSlice input(*m_input.GetSlice(i));
        m_processor.OperateSingleSlice(output, input, i);
    }

private:
    M2DSliceStack const& m_input;
    MCLSliceProcessor& m_processor;
};

// Without a readable file the counters are simply missing from the report; no error is raised
// here.
void Report(benchmark::State& state, std::string const& path)
{
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        std::fseek(f, 0, SEEK_END);
        state.counters["file MB"] = double(std::ftell(f)) / 1e6;
        std::fclose(f);
    }
    // Reading the file back checks more than its size: the layer count appears only if the reader
    // accepts the whole file, and it should agree between the two benchmarks.
    M2DSliceStack back;
    MFile file;
    if (file.OPEN_READ(path.c_str()))
    {
        MCLFileIO io;
        io.SetMainFile(&file);
        io.SetLayerFile(&file);
        io.SetSliceDestination(&back);
        if (io.Read())
            state.counters["layers"] = double(back.GetNumSlices());
        file.CLOSE();
    }
    std::remove(path.c_str());
}

void BM_Slicer(benchmark::State& state)
{
    MStlBase& mesh = Torus();
    std::string const path = ScratchFile("slicer.cls");
    for (auto _ : state)
    {
        // A new slicer for each iteration, so no state carries over from one run to the next.
        // Operate covers cutting, processing and writing, and the path has to be set before it.
        MCLSlicer slicer;
        slicer.AddStl(&mesh, MMTransformMatrix(), false);
        slicer.SetParameters(Parameters());
        slicer.m_outputPath = path;
        if (!slicer.Operate(nullptr))
            state.SkipWithError("the slice file was not written");
    }
    Report(state, path);
}

void BM_Baseline(benchmark::State& state)
{
    MStlBase& mesh = Torus();
    std::string const path = ScratchFile("baseline.cls");
    for (auto _ : state)
    {
        MCLParameters parameters = Parameters();
        // The boundaries the slicer sets: the torus box grown by twice the beam compensation.
        MCLSliceProcessor processor;
        processor.SetParameters(parameters);
        // kBeam is negative, so the minus sign makes the margin positive: -2 * -500 = 1000, or 0.1
        // mm. It is subtracted from the minima and added to the maxima, which widens the box by
        // 2000 units along each axis.
        long const grow = -2 * kBeam;
        processor.UpdateProcessingBoundaries(mesh.GetXMin() - grow, mesh.GetYMin() - grow,
                                             mesh.GetZMin() - grow, mesh.GetXMax() + grow,
                                             mesh.GetYMax() + grow, mesh.GetZMax() + grow, false);
        // Holds all layers of the mesh at once before the first is processed. It lies inside the
        // loop, so filling and freeing it count towards the baseline.
        M2DSliceStack sliced(e2DSliceStackCachingNoTempFiles);
        MStlBaseOperatorCreateSliceStack slicer;
        slicer.mesh = &mesh;
        slicer.zAreaTypeInfo.Thickness = kLayer;
        slicer.zAreaTypeInfo.Type = 2;
        slicer.zAreaTypeInfo.TypeEffective = 2;
        slicer.SetTarget(&sliced);
        if (!slicer.Operate(nullptr))
            state.SkipWithError("slicing failed");
        // No layer is processed yet at this point; that happens during io.Write, one slice at a
        // time. The boundaries must therefore be set on the processor beforehand.
        ProcessedLayers source(sliced, processor);
        MFile file(0x40000);
        if (!file.OPEN_WRITE(path.c_str()))
            state.SkipWithError("cannot open the file");
        bool ok = false;
        {
            MCLFileIO io;
            io.SetMainFile(&file);
            io.SetLayerFile(&file);
            io.SetParameters(&parameters);
            io.SetSliceSource(&source);
            ok = io.Write({});
        }
        // CLOSE comes first in the condition, so the file is closed whether or not the writing
        // succeeded.
        if (!file.CLOSE() || !ok)
            state.SkipWithError("the slice file was not written");
    }
    Report(state, path);
}
} // namespace

// Three fixed iterations for both, measured in real time, so that neither row depends on how many
// runs the library would choose by itself.
BENCHMARK(BM_Slicer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
