// Writing and reading lmf layer files: 1,000 layers of 2,000 vectors (per part a polygon of 500 points and
// a block of 500 hatch vectors, two parts) written through M2DSliceContainerIO, and scanned and loaded
// layer by layer through the lazy iterator. Baselines: the finished file's bytes written with one buffered
// stdio stream, and read back into floats with fread. Goals: writing at most 2 times, scanning and loading
// at most 3 times the baseline. Run: TrevSDK.AM.SliceIO.Bench --benchmark_filter=Lmf
//
// The MTT rows write the same geometry with each polygon as a chain of 500 border vectors, plain (goals as
// above, the checksum pass included) and compressed (at most 1.3 times M2DSliceIOCompressor::StartCompression
// alone on the same plain file). Run: --benchmark_filter=Mtt
//
// The Write rows write the same stacks again, whose slices keep the extent they measured the first time;
// the WriteFresh rows make them measure it again before each write.

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIOCompressor.h"
#include "am/sliceio/M2DSliceIO_mtt.h"

#include "am/common/properties/IndexedProperties.h"

#include "am/common/properties/PersistentProperties.h"
#include "slices/slicedata/M2DSliceStack.h"

#include "BenchScratch.h"
#include "ScanAndLoad.h"
#include "SectionedLayerStacks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kLayers = 1000;

// The room of the read baselines, on a page boundary: the kernel copies file pages several times slower
// into memory a few bytes past one, which is where an allocation of this size starts in a process whose
// malloc still maps large blocks of their own, so that the baseline would depend on what ran before it.
struct PageAlignedFloats
{
    static constexpr std::size_t PageFloats = 4096 / sizeof(float);
    std::vector<float> room;
    float* data;
    std::size_t size;
    explicit PageAlignedFloats(std::size_t n)
        : room(n + PageFloats),
          data(room.data() +
               (PageFloats - reinterpret_cast<std::uintptr_t>(room.data()) / sizeof(float) % PageFloats) %
                   PageFloats),
          size(n)
    {
    }
};

// Makes every slice of the stacks measure its extent again, as a stack written for the first time does.
void ForgetExtents(std::initializer_list<M2DSliceStack*> stacks)
{
    for (M2DSliceStack* stack : stacks)
        for (unsigned long i = 0; i < stack->GetNumSlices(); ++i)
            stack->GetSlice(i)->InvalidateXYArea();
}

std::unique_ptr<M2DSliceStack> PartStack(long part)
{
    auto stack = std::make_unique<M2DSliceStack>(e2DSliceStackCachingNoTempFiles);
    stack->GetProperties()->SetProperty<long>("PartId", part);
    for (int layer = 0; layer < kLayers; ++layer)
    {
        M2DSlice& slice = *stack->AddSlicePosition(1000L * (layer + 1));
        long const cx = 300000 + 600000 * part;
        {
            auto border = slice.GetBorderUpdate();
            M2DSliceContour* c = border->AddNewContour();
            for (int k = 0; k < 500; ++k)
            {
                double const a = 2 * M_PI * k / 500;
                c->AppendPoint(cx + std::lround(250000 * std::cos(a)),
                               300000 + std::lround(250000 * std::sin(a)));
            }
            c->SetClosed(true);
        }
        auto vectors = slice.GetVectorsUpdate();
        M2DSliceVectorBlock* block = vectors->AddNewBlock();
        block->SetTypeInfo(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
        for (long i = 0; i < 500; ++i)
            block->emplace_back(cx - 200000, 100000 + 800 * i, cx + 200000, 100000 + 800 * i + layer);
    }
    return stack;
}

struct Job
{
    std::unique_ptr<M2DSliceStack> a = PartStack(0), b = PartStack(1);
    std::string path = ScratchFile("layers.lmf");
    std::string bytes;
    Job()
    {
        Write();
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Write() const
    {
        M2DSliceContainerIO io(44);
        return io.WriteContainers({a.get(), b.get()}, path, 10000, 1, nullptr);
    }
};

Job const& TheJob()
{
    static Job const job;
    return job;
}

void BM_LmfWriteBaseline(benchmark::State& state)
{
    Job const& job = TheJob();
    std::string const path = ScratchFile("baseline.lmf");
    for (auto _ : state)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(job.bytes.data(), 1, job.bytes.size(), f);
        std::fclose(f);
    }
    state.counters["MB"] = double(job.bytes.size()) / 1e6;
}

void BM_LmfWrite(benchmark::State& state)
{
    Job const& job = TheJob();
    for (auto _ : state)
        if (!job.Write())
            state.SkipWithError("the write failed");
}

void BM_LmfWriteFresh(benchmark::State& state)
{
    Job const& job = TheJob();
    for (auto _ : state)
    {
        state.PauseTiming();
        ForgetExtents({job.a.get(), job.b.get()});
        state.ResumeTiming();
        if (!job.Write())
            state.SkipWithError("the write failed");
    }
}

void BM_LmfReadBaseline(benchmark::State& state)
{
    Job const& job = TheJob();
    PageAlignedFloats floats(job.bytes.size() / 4 + 1);
    for (auto _ : state)
    {
        std::FILE* f = std::fopen(job.path.c_str(), "rb");
        std::size_t const n = std::fread(floats.data, 4, floats.size, f);
        std::fclose(f);
        benchmark::DoNotOptimize(n);
    }
}

void BM_LmfScanAndLoad(benchmark::State& state)
{
    Job const& job = TheJob();
    for (auto _ : state)
        ScanAndLoadOnce(state, job.path, 44, kLayers);
}

void BM_LmfScanAndLoadFromFile(benchmark::State& state)
{
    Job const& job = TheJob();
    for (auto _ : state)
        ScanAndLoadOnce(state, job.path, 44, kLayers, 0);
}

struct MttJob
{
    std::unique_ptr<M2DSliceStack> a = MttPartStack(0, kLayers), b = MttPartStack(1, kLayers);
    std::string path = ScratchFile("layers.mtt");
    std::string compressedPath = ScratchFile("layers.cmtt");
    std::string bytes;
    MttJob()
    {
        Write(false);
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Write(bool compressed) const
    {
        auto format = boost::shared_ptr<I2DSliceIO>(new M2DSliceIO_mtt(compressed));
        M2DSliceContainerIO io(format);
        return io.WriteContainers({a.get(), b.get()}, compressed ? compressedPath : path, 10000, 1, nullptr);
    }
};

MttJob const& TheMttJob()
{
    static MttJob const job;
    return job;
}

void BM_MttWriteBaseline(benchmark::State& state)
{
    MttJob const& job = TheMttJob();
    std::string const path = ScratchFile("baseline.mtt");
    for (auto _ : state)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(job.bytes.data(), 1, job.bytes.size(), f);
        std::fclose(f);
    }
    state.counters["MB"] = double(job.bytes.size()) / 1e6;
}

void BM_MttWrite(benchmark::State& state)
{
    MttJob const& job = TheMttJob();
    for (auto _ : state)
        if (!job.Write(false))
            state.SkipWithError("the write failed");
}

void BM_MttWriteFresh(benchmark::State& state)
{
    MttJob const& job = TheMttJob();
    for (auto _ : state)
    {
        state.PauseTiming();
        ForgetExtents({job.a.get(), job.b.get()});
        state.ResumeTiming();
        if (!job.Write(false))
            state.SkipWithError("the write failed");
    }
}

void BM_MttReadBaseline(benchmark::State& state)
{
    MttJob const& job = TheMttJob();
    PageAlignedFloats floats(job.bytes.size() / 4 + 1);
    for (auto _ : state)
    {
        std::FILE* f = std::fopen(job.path.c_str(), "rb");
        std::size_t const n = std::fread(floats.data, 4, floats.size, f);
        std::fclose(f);
        benchmark::DoNotOptimize(n);
    }
}

void BM_MttScanAndLoad(benchmark::State& state)
{
    MttJob const& job = TheMttJob();
    for (auto _ : state)
        ScanAndLoadOnce(state, job.path, 51, kLayers);
}

void BM_MttScanAndLoadFromFile(benchmark::State& state)
{
    MttJob const& job = TheMttJob();
    for (auto _ : state)
        ScanAndLoadOnce(state, job.path, 51, kLayers, 0);
}

void BM_MttCompressionAlone(benchmark::State& state)
{
    MttJob const& job = TheMttJob();
    std::string const out = ScratchFile("alone.cmtt");
    for (auto _ : state)
    {
        MFile plain, container;
        if (!plain.OPEN_READ(job.path.c_str()) || !container.OPEN_WRITE(out.c_str()))
            state.SkipWithError("no files");
        M2DSliceIOCompressor compressor;
        compressor.SetMTTInputFile(&plain);
        compressor.SetMTTOutputFile(&container);
        if (!compressor.StartCompression() || !container.CLOSE())
            state.SkipWithError("the compression failed");
    }
}

void BM_MttWriteCompressed(benchmark::State& state)
{
    MttJob const& job = TheMttJob();
    for (auto _ : state)
        if (!job.Write(true))
            state.SkipWithError("the write failed");
}
} // namespace

BENCHMARK(BM_MttWriteBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MttWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MttWriteFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MttReadBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MttScanAndLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MttScanAndLoadFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MttCompressionAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MttWriteCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LmfWriteBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LmfWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LmfWriteFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LmfReadBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LmfScanAndLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LmfScanAndLoadFromFile)->Unit(benchmark::kMillisecond);
