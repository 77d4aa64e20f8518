// Writing and reading the BLT, AdditiveIndustries, InternalSLA and Michelin jobs beside the generic job
// of the same stack: 500 layers of 2,000 hatch vectors over 20 parts (one vector block per part and
// layer, the parts alternating between two scan fields). The AdditiveIndustries writer reads its random
// device once per layer. The BLT job is also written with the quad pass over one region per part, each
// waiting on the part upstream in the other field. Goals: writing each family at most 1.3 times the generic
// job, reading at most 1.2 times; the BLT job with the quad pass at most 2 times the BLT job without it. Run:
// taskset -c N TrevSDK.AM.JobFile.Bench --benchmark_filter=Family --benchmark_repetitions=3

#include "am/jobfile/additiveindustries/Job.h"
#include "am/jobfile/blt/Job.h"
#include "am/jobfile/buildjob/JobFile.h"
#include "am/jobfile/internalsla/Job.h"
#include "am/jobfile/michelin/Job.h"

#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include "BenchSlices.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
using namespace TrevAM::BuildJob;

constexpr int kLayers = 500;
// Stack() gives each block kVectorsPerLayer / kParts = 100 vectors. Keep this a multiple of
// kParts, since the integer division would drop the remainder and leave the layers short.
constexpr int kVectorsPerLayer = 2000;
constexpr int kParts = 20;

// Lives as long as the process, so the files stay for the benchmarks and go when static objects
// are destroyed at exit. The prefix differs from those of the other job-file benchmarks, so their
// folders are left alone.
JobFileBench::TemporaryFolders const gFolders("trev-family-bench-");

std::string Folder(std::string const& name)
{
    return gFolders.Folder(name);
}

using JobFileBench::SharedSlices;
using JobFileBench::Z;

// One stack for every family, built at the first call and then shared. FamilyWrite() and
// FamilyRead() both call it ahead of their timing loop, which keeps the building out of the
// measured time.
SharedSlices const& Stack()
{
    static std::unique_ptr<SharedSlices> const stack = [] {
        auto s = std::make_unique<SharedSlices>();
        // The fixed seed repeats the same vectors in each run of the program, so times can be
        // compared between runs.
        std::mt19937 random(115);
        std::uniform_int_distribution<long> jitter(0, 999);
        for (int layer = 0; layer < kLayers; ++layer)
        {
            s->slices.emplace_back(new M2DSlice(Z(layer)));
            auto update = s->slices.back()->GetVectorsUpdate();
            for (int part = 0; part < kParts; ++part)
            {
                M2DSliceVectorBlock* block = update->AddNewBlock();
                block->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
                block->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexModel, part);
                // The field is the parity of the part. MakeBlt() assigns its outlines to fields by
                // the same rule, and the two have to agree for a block to lie in a region of its
                // own field.
                block->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexScanArea, part % 2);
                for (int k = 0; k < kVectorsPerLayer / kParts; ++k)
                {
                    // With k at most 99 and the jitter at most 999, part 3 starts its vectors
                    // between x = 30000 and 34662 and ends them by 34712, while y runs from 0 to
                    // 52000. That stays inside the outline MakeBlt() draws for the part.
                    long const x = 10000 * part + 37 * k + jitter(random);
                    long const y = 1000 * (k % 50);
                    block->emplace_back(x, y, x + 50, y + 3000);
                }
            }
        }
        return s;
    }();
    return *stack;
}

// Makes a job of type J with one named part for each model index the blocks of Stack() carry. The
// reference cast throws std::bad_cast if a family's parts do not derive from Part.
template <class J> std::unique_ptr<J> Parts()
{
    auto job = std::make_unique<J>();
    for (int i = 0; i < kParts; ++i)
        dynamic_cast<Part&>(*job->GetParts()[std::size_t(job->AddDefaultPart())]).Name =
            "part" + std::to_string(i);
    return job;
}

std::unique_ptr<Job> MakeGeneric()
{
    auto job = std::make_unique<Job>();
    for (int i = 0; i < kParts; ++i)
        job->AddDefaultPart();
    return job;
}

std::unique_ptr<Job> MakeBlt(bool quad)
{
    auto job = Parts<TrevAM::BLT::Job>();
    job->AddDefaultParameterSet();
    // Stack() makes hatching blocks only, so hatching is the one vector type that is given a
    // parameter set.
    for (int i = 0; i < kParts; ++i)
        job->GetPart(std::size_t(i))->ParameterSetIndices[InternalVectorType::Hatching] = 0;
    if (quad)
    {
        // Static, so only the first quad job pays for building the outlines; the jobs of later
        // iterations reuse them.
        static TrevAM::BLT::QuadSortingCreator::FieldLayers const map = [] {
            std::vector<M2DSliceContourLayer> fields(2);
            for (int p = 0; p < kParts; ++p)
            {
                // Part 3 goes to field 1 as the rectangle x 29000 to 36000, y -1000 to 55000. The
                // gap to the next part is 3000 units, the gap to the next part of the same field
                // 13000.
                M2DSliceContour* c = fields[std::size_t(p % 2)].AddNewContour();
                c->AppendPoint(10000L * p - 1000, -1000);
                c->AppendPoint(10000L * p - 1000, 55000);
                c->AppendPoint(10000L * p + 6000, 55000);
                c->AppendPoint(10000L * p + 6000, -1000);
                c->SetOuter(true);
            }
            TrevAM::BLT::QuadSortingCreator::FieldLayers m;
            for (int layer = 0; layer < kLayers; ++layer)
                m.emplace(Z(layer), fields);
            return m;
        }();
        AdditionalSortingParameters grid;
        // One row of two columns, matching the two entries of `fields`. The back extension below
        // bridges the gap of 3000 but not the one of 13000.
        grid.FieldRows = 1;
        grid.FieldColumns = 2;
        grid.BackExtension = 5000; // reaches the region upstream: one dependency a block
        job->SetSortingParameters(TrevAM::BLT::Job::SortingParameters(
            {}, nullptr, std::make_shared<TrevAM::BLT::QuadSortingCreator>(grid, map)));
    }
    return job;
}

std::unique_ptr<Job> MakeAdditiveIndustries()
{
    return Parts<TrevAM::AdditiveIndustries::Job>();
}

std::unique_ptr<Job> MakeInternalSla()
{
    auto job = Parts<TrevAM::InternalSLA::Job>();
    job->AddDefaultParameterSet();
    for (int i = 0; i < kParts; ++i)
        job->GetPart(std::size_t(i))->LaserSettingsID[TrevAM::InternalSLA::CategoryHatching] = 0;
    return job;
}

std::unique_ptr<Job> MakeMichelin()
{
    auto job = Parts<TrevAM::Michelin::Job>();
    std::map<unsigned long, unsigned long> map;
    for (int i = 0; i < kParts; ++i)
    {
        job->GetPart(std::size_t(i))->SkipBinary = false;
        // The identity, because the model index of a block is already the index of its part.
        map.emplace(i, i);
    }
    job->SetIdToIndexMap(map);
    return job;
}

using Maker = std::function<std::unique_ptr<Job>()>;

void FamilyWrite(benchmark::State& state, std::string const& name, Maker const& make)
{
    SharedSlices const& stack = Stack();
    std::size_t dependencies = 0;
    for (auto _ : state)
    {
        // A new job for each iteration, so making it counts towards the time, for the generic job
        // as for the families.
        auto job = make();
        if (!CreateJobFileAndBinaries(*job, stack, Folder(name) + "/job.xml", true))
            state.SkipWithError("the job was not written");
        // Reset in each iteration, so the counter reports one job and does not grow with the
        // number of iterations the library chooses.
        dependencies = 0;
        for (auto const& layer : job->GetLayers().Layers)
            for (auto const& block : layer->DataBlocks)
                dependencies += block.Timing.Dependencies.size();
    }
    state.counters["dependencies"] = double(dependencies);
}

void FamilyRead(benchmark::State& state, std::string const& name, Maker const& make)
{
    // The job is written once, untimed. If that fails, the run is marked as skipped and the timed
    // loop below is not entered.
    std::string const path = Folder(name) + "/job.xml";
    {
        auto job = make();
        if (!CreateJobFileAndBinaries(*job, Stack(), path, true))
            state.SkipWithError("the job was not written");
    }
    for (auto _ : state)
    {
        // The job comes from the maker that also wrote the file, so the family matches; making it
        // is part of the read time.
        JobFromFile source(path, make());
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
} // namespace

// The string names the folder. The write and the read of a family share it, but each read writes
// its own job first and so depends on no earlier benchmark.
BENCHMARK_CAPTURE(FamilyWrite, Generic, "generic", MakeGeneric)->Unit(benchmark::kMillisecond);
// Wrapped in a lambda because a Maker takes no argument and MakeBlt() needs its flag.
BENCHMARK_CAPTURE(FamilyWrite, BLT, "blt", [] { return MakeBlt(false); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FamilyWrite, BLTQuad, "bltquad", [] {
    return MakeBlt(true);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FamilyWrite, AdditiveIndustries, "ai", MakeAdditiveIndustries)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FamilyWrite, InternalSLA, "sla", MakeInternalSla)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FamilyWrite, Michelin, "michelin", MakeMichelin)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FamilyRead, Generic, "generic", MakeGeneric)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FamilyRead, BLT, "blt", [] { return MakeBlt(false); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FamilyRead, AdditiveIndustries, "ai", MakeAdditiveIndustries)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FamilyRead, InternalSLA, "sla", MakeInternalSla)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FamilyRead, Michelin, "michelin", MakeMichelin)->Unit(benchmark::kMillisecond);
