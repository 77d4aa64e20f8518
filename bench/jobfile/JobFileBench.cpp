// Writing and reading build jobs. A stack of 500 layers with 2,000 vectors a layer, spread over 20 parts
// (one vector block per part and layer), is written by CreateJobFileAndBinaries and read back layer by
// layer through JobFromFile. The baselines write the same bytes to the same files through one buffered
// stream per file, in the same per-layer pieces, and read them back with fread. Goals: writing at most
// 2 times its baseline, reading at most 3 times. The same stack over 150 parts, beyond the limit of open
// binary files, is written in at most 1.5 times the 20-part time. Run:
// taskset -c N TrevSDK.AM.JobFile.Bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "am/jobfile/buildjob/JobFile.h"

#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include "BenchSlices.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
using namespace TrevAM::BuildJob;

constexpr int kLayers = 500;
constexpr int kVectorsPerLayer = 2000;

std::string Folder(int parts)
{
    static std::filesystem::path const root = [] {
        auto f =
            std::filesystem::temp_directory_path() / ("trev-jobfile-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("trev-jobfile-bench-" + std::to_string(::getpid())),
                                        ignored);
        });
        return f;
    }();
    auto const folder = root / ("parts" + std::to_string(parts));
    std::filesystem::create_directories(folder);
    return folder.string();
}

using JobFileBench::SharedSlices;

// Hatch-like vectors, one block per part and layer.
std::unique_ptr<SharedSlices> MakeStack(int parts)
{
    auto stack = std::make_unique<SharedSlices>();
    std::mt19937 random(115);
    std::uniform_int_distribution<long> jitter(0, 999);
    for (int layer = 0; layer < kLayers; ++layer)
    {
        M2DSlice& slice = *stack->AddSlicePosition(500 * (layer + 1));
        auto update = slice.GetVectorsUpdate();
        for (int part = 0; part < parts; ++part)
        {
            M2DSliceVectorBlock* block = update->AddNewBlock();
            block->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexModel, part);
            int const count = kVectorsPerLayer / parts + (part < kVectorsPerLayer % parts ? 1 : 0);
            for (int k = 0; k < count; ++k)
            {
                long const x = 10000 * part + 37 * k + jitter(random);
                long const y = 1000 * (k % 50);
                block->emplace_back(x, y, x + 50, y + 3000);
            }
        }
    }
    return stack;
}

std::unique_ptr<Job> MakeJob(int parts)
{
    auto job = std::make_unique<Job>();
    for (int i = 0; i < parts; ++i)
        job->AddDefaultPart();
    return job;
}

bool Write(int parts, ISource2DSlices const& stack)
{
    auto job = MakeJob(parts);
    return CreateJobFileAndBinaries(*job, stack, Folder(parts) + "/job.xml", true);
}

void JobWrite(benchmark::State& state, int parts)
{
    auto const stack = MakeStack(parts);
    for (auto _ : state)
        if (!Write(parts, *stack))
            state.SkipWithError("the job was not written");
    state.counters["parts"] = parts;
}

// The sizes of one file's layers: the same pieces the job writer produced, per file.
std::map<std::string, std::vector<std::size_t>> Pieces(int parts)
{
    auto const stack = MakeStack(parts);
    auto job = MakeJob(parts);
    CreateJobFileAndBinaries(*job, *stack, Folder(parts) + "/job.xml", true);
    std::map<std::string, std::vector<std::size_t>> pieces;
    for (auto const& file : job->GetBinaries())
    {
        std::size_t const bytes = std::size_t(file->FileCRC.FileSize);
        pieces[file->Path + ".base"] = std::vector<std::size_t>(kLayers, bytes / kLayers);
        pieces[file->Path + ".base"].push_back(bytes % kLayers);
    }
    // The description, written whole at the end.
    std::string const description = Folder(parts) + "/job.xml";
    std::vector<std::size_t> last(kLayers, 0);
    last.push_back(std::size_t(std::filesystem::file_size(description)));
    pieces[description + ".base"] = last;
    return pieces;
}

void BaselineWrite(benchmark::State& state, int parts)
{
    auto const pieces = Pieces(parts);
    std::vector<char> bytes(1 << 20, 'x');
    for (auto _ : state)
    {
        std::vector<std::FILE*> files;
        for (auto const& [path, sizes] : pieces)
            files.push_back(std::fopen(path.c_str(), "wb"));
        for (int layer = 0; layer <= kLayers; ++layer)
        {
            std::size_t i = 0;
            for (auto const& [path, sizes] : pieces)
                std::fwrite(bytes.data(), 1, sizes[std::size_t(layer)], files[i++]);
        }
        for (std::FILE* f : files)
            std::fclose(f);
    }
    state.counters["parts"] = parts;
}

// Every layer of `source` in order, each into a slice of its own, freed before the next.
void ReadEveryLayer(JobFromFile& source)
{
    for (unsigned long i = 0; i < source.GetNumSlices(); ++i)
    {
        M2DSlice slice;
        source.GetSlice(slice, i);
        benchmark::DoNotOptimize(slice.GetVectors().GetNumBlocks());
    }
}

void JobRead(benchmark::State& state)
{
    auto const stack = MakeStack(20);
    Write(20, *stack);
    for (auto _ : state)
    {
        JobFromFile source(Folder(20) + "/job.xml", std::make_unique<Job>());
        if (!source._Initialize())
            state.SkipWithError("the job was not read");
        ReadEveryLayer(source);
    }
}

// The description alone, to show how the read divides between the XML and the binary files.
void JobReadDescription(benchmark::State& state)
{
    auto const stack = MakeStack(20);
    Write(20, *stack);
    for (auto _ : state)
    {
        Job job;
        if (!ReadBuildJob(job, Folder(20) + "/job.xml"))
            state.SkipWithError("the job was not read");
    }
}

void BaselineRead(benchmark::State& state)
{
    auto const pieces = Pieces(20);
    std::vector<char> bytes(1 << 20, 'x');
    for (auto const& [path, sizes] : pieces)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        for (std::size_t s : sizes)
            std::fwrite(bytes.data(), 1, s, f);
        std::fclose(f);
    }
    std::vector<char> buffer(262144);
    for (auto _ : state)
        for (auto const& [path, sizes] : pieces)
        {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            while (std::fread(buffer.data(), 1, buffer.size(), f) > 0)
                benchmark::DoNotOptimize(buffer[0]);
            std::fclose(f);
        }
}

// The layers alone, read in order once the description is read (not timed), for the other share of JobRead.
void JobReadLayersOnly(benchmark::State& state)
{
    auto const stack = MakeStack(20);
    Write(20, *stack);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto source = std::make_unique<JobFromFile>(Folder(20) + "/job.xml", std::make_unique<Job>());
        if (!source->_Initialize())
            state.SkipWithError("the job was not read");
        state.ResumeTiming();
        ReadEveryLayer(*source);
        state.PauseTiming();
        source.reset();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK_CAPTURE(JobWrite, Parts20, 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BaselineWrite, Parts20, 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JobWrite, Parts150, 150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BaselineWrite, Parts150, 150)->Unit(benchmark::kMillisecond);
BENCHMARK(JobRead)->Unit(benchmark::kMillisecond);
BENCHMARK(JobReadDescription)->Unit(benchmark::kMillisecond);
BENCHMARK(JobReadLayersOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BaselineRead)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
