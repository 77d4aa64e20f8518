// Writing RUVO jobs with the gas-flow sortings, and reading them back. A grid of 2 x 2 scan fields holds
// about 100 regions a layer (25 a field); 8 parts give 500 layers of 400 vector blocks, each in one
// region and tagged with its field. The baseline writes the same job with sorting disabled; the quad and
// super-AGF runs keep the blocks' order and add their sorting. Goals: quad at most 2 times the baseline,
// super-AGF at most 1.1 times, and reading the RUVO job at most 1.1 times reading the same stack stored
// as a generic job.

#include "am/jobfile/buildjob/JobFile.h"
#include "am/jobfile/ruvo/Job.h"

#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include "BenchSlices.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
namespace R = TrevAM::RUVO;
using namespace TrevAM::BuildJob;

constexpr int kLayers = 500;
// Block b goes to field b % 4 and part b % 8, so a layer has 100 blocks in each field, about 4 a
// region, and 50 of each part. Part 5, for example, lies in field 1 throughout.
constexpr int kBlocks = 400;
constexpr int kParts = 8;
constexpr long kCell = 1000000; // a field is 100 mm wide
constexpr int kRegionsPerSide = 5;
// The pitch is 1000000 / 5 = 200000 (20 mm) and the side of a region 180000 (18 mm). The remaining
// 20000 separates neighbours, also across a field border, as the last region of a field ends at
// 980000.
constexpr long kPitch = kCell / kRegionsPerSide;
constexpr long kSide = kPitch - 20000;

JobFileBench::TemporaryFolders const gFolders("trev-ruvo-bench-");

std::string Folder(std::string const& name)
{
    return gFolders.Folder(name);
}

using JobFileBench::SharedSlices;
using JobFileBench::Z;

// Blocks of 6 hatch vectors inside a region of their field.
std::unique_ptr<SharedSlices> MakeStack()
{
    auto stack = std::make_unique<SharedSlices>();
    std::mt19937 random(116);
    // Regions are numbered row by row within a field, 0 to 24.
    std::uniform_int_distribution<long> region(0, kRegionsPerSide * kRegionsPerSide - 1);
    // The largest offset is 160000. A block extends 15000 in x and 5000 in y from there, so it
    // ends at 175000 at most and stays inside the region's side of 180000.
    std::uniform_int_distribution<long> offset(1000, kSide - 20000);
    for (int layer = 0; layer < kLayers; ++layer)
    {
        stack->slices.emplace_back(new M2DSlice(Z(layer)));
        auto update = stack->slices.back()->GetVectorsUpdate();
        for (int b = 0; b < kBlocks; ++b)
        {
            long const field = b % 4;
            long const r = region(random);
            // Field 3 is column 1, row 1 and region 7 is column 2, row 1 within it, so the block's
            // region starts at x = 1000000 + 400000 and y = 1000000 + 200000.
            long const x = (field % 2) * kCell + (r % kRegionsPerSide) * kPitch + offset(random);
            long const y = (field / 2) * kCell + (r / kRegionsPerSide) * kPitch + offset(random);
            M2DSliceVectorBlock* block = update->AddNewBlock();
            block->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
            block->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexModel, b % kParts);
            block->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexScanArea, field);
            for (int k = 0; k < 6; ++k)
                block->emplace_back(x, y + 1000 * k, x + 15000, y + 1000 * k);
        }
    }
    return stack;
}

// One contour layer per field, holding its 25 regions as squares. Numbering and positions follow
// the same formulas as MakeStack(); change both together, or blocks fall outside the regions of
// the field they are tagged with.
std::vector<M2DSliceContourLayer> FieldOutlines()
{
    std::vector<M2DSliceContourLayer> fields(4);
    for (int f = 0; f < 4; ++f)
        for (int r = 0; r < kRegionsPerSide * kRegionsPerSide; ++r)
        {
            long const x = (f % 2) * kCell + (r % kRegionsPerSide) * kPitch;
            long const y = (f / 2) * kCell + (r / kRegionsPerSide) * kPitch;
            M2DSliceContour* c = fields[std::size_t(f)].AddNewContour();
            c->AppendPoint(x, y);
            c->AppendPoint(x, y + kSide);
            c->AppendPoint(x + kSide, y + kSide);
            c->AppendPoint(x + kSide, y);
            c->SetOuter(true);
        }
    return fields;
}

// The 2 x 2 fields match the four entries of FieldOutlines(). The back extension of 50000 crosses
// the gap of 20000 and reaches into the neighbouring region, while the side extension of 10000
// ends within the gap.
AdditionalSortingParameters Grid()
{
    AdditionalSortingParameters p;
    p.FieldRows = 2;
    p.FieldColumns = 2;
    p.GasFlowAngle = 0;
    p.BackExtension = 50000;
    p.SideExtension = 10000;
    return p;
}

enum class Sorting
{
    None,
    Quad,
    SuperAGF
};

std::unique_ptr<R::Job> MakeJob(Sorting sorting)
{
    auto job = std::make_unique<R::Job>();
    for (int i = 0; i < kParts; ++i)
    {
        R::Part& part = *job->GetPart(std::size_t(job->AddDefaultPart()));
        part.Name = "part" + std::to_string(i);
        // Hatching is the only vector type in the stack, so no other type needs an index. The set
        // itself is added after the loop.
        part.ParameterSetIndices[InternalVectorType::Hatching] = 0;
    }
    job->AddDefaultParameterSet();
    std::shared_ptr<R::IAdditionalSortingCreator> creator;
    if (sorting == Sorting::Quad)
    {
        // 500 layers of 100 outlines, built for the first quad job and kept for later ones. The
        // keys are the Z values MakeStack() gives its slices, 500 to 250000.
        static R::QuadSortingCreator::FieldLayers const map = [] {
            R::QuadSortingCreator::FieldLayers m;
            for (int layer = 0; layer < kLayers; ++layer)
                m.emplace(Z(layer), FieldOutlines());
            return m;
        }();
        creator = std::make_shared<R::QuadSortingCreator>(Grid(), map);
    }
    else if (sorting == Sorting::SuperAGF)
        creator = std::make_shared<R::SuperAGFSortingCreator>(Grid());
    // For Sorting::None the creator is null and the job keeps its default sorting parameters,
    // which makes it the baseline. KeepOrder applies to both other cases, so they differ from each
    // other in the creator alone.
    if (creator)
        job->SetSortingParameters(
            R::Job::SortingParameters({}, 0, R::Job::SortingParameters::KeepOrder, creator));
    return job;
}

// Built at the first call and shared by all benchmarks here, so the RUVO and the generic jobs
// store the same blocks.
SharedSlices const& Stack()
{
    static std::unique_ptr<SharedSlices> const stack = MakeStack();
    return *stack;
}

void RuvoWrite(benchmark::State& state, Sorting sorting)
{
    std::string const path = Folder("write") + "/job.xml";
    std::size_t dependencies = 0;
    for (auto _ : state)
    {
        // Making the job is timed along with writing it, in the baseline too, so the ratios
        // between the sortings include it.
        auto job = MakeJob(sorting);
        if (!CreateJobFileAndBinaries(*job, Stack(), path, true))
            state.SkipWithError("the job was not written");
        // Starts again for each job, so the counter shows the dependencies of a single job, not a
        // sum over the iterations.
        dependencies = 0;
        for (auto const& layer : job->GetLayers().Layers)
            for (DataBlock const& block : layer->DataBlocks)
                dependencies += block.Timing.Dependencies.size();
    }
    state.counters["dependencies"] = double(dependencies);
}

// Times whole reads, the description and then every layer. `ruvo` picks the type of job that is
// filled and has to match the kind written at `path`.
void ReadAll(benchmark::State& state, std::string const& path, bool ruvo)
{
    for (auto _ : state)
    {
        std::unique_ptr<Job> job = ruvo ? std::unique_ptr<Job>(new R::Job()) : std::make_unique<Job>();
        // The source takes ownership of the job, so each iteration needs a new one.
        JobFromFile source(path, std::move(job));
        if (!source._Initialize())
            state.SkipWithError("the job was not read");
        for (unsigned long i = 0; i < source.GetNumSlices(); ++i)
        {
            M2DSlice slice;
            source.GetSlice(slice, i);
            benchmark::DoNotOptimize(slice.GetVectors().GetNumBlocks());
        }
    }
}

// Both sortings and ReadDescription() use the same path. Each writes its own job before its timed
// loop, so none reads what another left behind.
void RuvoRead(benchmark::State& state, Sorting sorting)
{
    std::string const path = Folder("read-ruvo") + "/job.xml";
    auto job = MakeJob(sorting);
    if (!CreateJobFileAndBinaries(*job, Stack(), path, true))
        state.SkipWithError("the job was not written");
    ReadAll(state, path, true);
}

// The yardstick for RuvoRead(): the same stack in a generic job, with a part for each model index
// 0 to 7 of the blocks.
void GenericRead(benchmark::State& state)
{
    std::string const path = Folder("read-generic") + "/job.xml";
    Job job;
    for (int i = 0; i < kParts; ++i)
        job.AddDefaultPart();
    if (!CreateJobFileAndBinaries(job, Stack(), path, true))
        state.SkipWithError("the job was not written");
    ReadAll(state, path, false);
}
// The descriptions alone, to show how the reads divide between the XML and the binary files.
void ReadDescription(benchmark::State& state, bool ruvo)
{
    std::string const path = Folder(ruvo ? "read-ruvo" : "read-generic") + "/job.xml";
    if (ruvo)
    {
        // Unsorted, so the time can be set against RuvoRead() with Sorting::None; what that takes
        // beyond this goes mostly to the layers.
        auto job = MakeJob(Sorting::None);
        CreateJobFileAndBinaries(*job, Stack(), path, true);
    }
    else
    {
        Job job;
        for (int i = 0; i < kParts; ++i)
            job.AddDefaultPart();
        CreateJobFileAndBinaries(job, Stack(), path, true);
    }
    for (auto _ : state)
    {
        std::unique_ptr<Job> job = ruvo ? std::unique_ptr<Job>(new R::Job()) : std::make_unique<Job>();
        if (!ReadBuildJob(*job, path))
            state.SkipWithError("the job was not read");
    }
}
} // namespace

// Run in the order registered here, this builds the shared stack before its timed loop, and the
// write benchmarks below find it ready.
BENCHMARK_CAPTURE(ReadDescription, Ruvo, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadDescription, Generic, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RuvoWrite, Baseline, Sorting::None)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RuvoWrite, Quad, Sorting::Quad)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RuvoWrite, SuperAGF, Sorting::SuperAGF)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RuvoRead, Unsorted, Sorting::None)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RuvoRead, Quad, Sorting::Quad)->Unit(benchmark::kMillisecond);
BENCHMARK(GenericRead)->Unit(benchmark::kMillisecond);
