// Writing and reading BLT layer programs (code 53, plain and encrypted) and wza layer files (code 54) on the
// stack of the MTT rows: 1,000 layers, two parts, per part a chain of 500 border vectors and a block of 500
// hatch vectors. Baselines: the finished file's bytes written with one stdio stream, the plain program's text
// formatted with fprintf into one stdio stream, and the bytes read back with fread. Goals: the plain program at most 2 times its baseline, the encrypted one at most 1.5 times the
// plain one; wza, its MD5 pass included, at most 2 times its baseline; reading (scan and load through the
// lazy iterator) at most 3 times the baseline of each. Run: --benchmark_filter=BltWza

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIO_bltlc.h"
#include "am/sliceio/M2DSliceIO_wza.h"

#include "slices/slicedata/M2DSliceBlocks.h"
#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceStack.h"

#include "BenchScratch.h"
#include "ScanAndLoad.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Sets the size of both stacks and is also the layer count handed to ScanAndLoadOnce.
constexpr int kLayers = 1000;

// Builds one part as an unbroken border chain and a block of separate hatch lines, so a program
// writer meets both vectors that continue the last one and vectors that need a jump.
std::unique_ptr<M2DSliceStack> VectorPartStack(long part)
{
    auto stack = std::make_unique<M2DSliceStack>(e2DSliceStackCachingNoTempFiles);
    stack->SetSliceThickness(1000);
    // In units of 1/10000 mm the centres lie at x = 30 mm and 90 mm; with a radius of 25 mm the
    // parts span 5 to 55 and 65 to 115 mm and do not overlap.
    long const cx = 300000 + 600000 * part;
    // The modulo makes point(500) the same as point(0), so the last border vector closes the ring
    // exactly, without a rounding gap.
    auto point = [&](int k) {
        double const a = 2 * M_PI * (k % 500) / 500;
        return std::make_pair(cx + std::lround(250000 * std::cos(a)), 300000 + std::lround(250000 * std::sin(a)));
    };
    for (int layer = 0; layer < kLayers; ++layer)
    {
        M2DSlice& slice = *stack->AddSlicePosition(1000L * (layer + 1));
        auto vectors = slice.GetVectorsUpdate();
        auto typed = [&](e2DSliceVectorType type) {
            M2DSliceVectorBlock* block = vectors->AddNewBlock();
            M2DSliceVectorTypeInfo info(type);
            // The model index counts from 1, as does the part number FormatWithStdio prints.
            info.SetIndex(e2DSliceVectorTypeIndexModel, part + 1);
            block->SetTypeInfo(info);
            return block;
        };
        M2DSliceVectorBlock* border = typed(e2DSliceVectorTypeBorder);
        for (int k = 0; k < 500; ++k)
            border->emplace_back(point(k).first, point(k).second, point(k + 1).first, point(k + 1).second);
        M2DSliceVectorBlock* hatch = typed(e2DSliceVectorTypeHatching);
        // Every line runs from left to right, so none starts where the one before it ended. The
        // lines start 0.08 mm apart, and adding layer to the end's y makes the coordinates differ
        // between layers.
        for (long i = 0; i < 500; ++i)
            hatch->emplace_back(cx - 200000, 100000 + 800 * i, cx + 200000, 100000 + 800 * i + layer);
    }
    return stack;
}

// The values index paths and bytes in VectorJob and are the benchmark arguments 0 to 2, so their
// order must stay in step with both.
enum Kind
{
    BltPlain,
    BltEncrypted,
    Wza
};

// Holds the two stacks and, for each kind, the written file and its bytes. The stacks and paths
// are member initialisers because the constructor body already writes with them.
struct VectorJob
{
    std::unique_ptr<M2DSliceStack> a = VectorPartStack(0), b = VectorPartStack(1);
    std::string paths[3] = {ScratchFile("layers.blt"), ScratchFile("layers.eblt"), ScratchFile("layers.wza")};
    std::string bytes[3];
    VectorJob()
    {
        for (Kind k : {BltPlain, BltEncrypted, Wza})
        {
            Write(k);
            std::ifstream in(paths[k], std::ios::binary);
            bytes[k].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    // Writes both parts into one file of the given kind, replacing what is there. The stacks stay
    // owned by the job, and the container gets only their raw pointers.
    bool Write(Kind kind) const
    {
        boost::shared_ptr<I2DSliceIO> format;
        if (kind == Wza)
            format.reset(new M2DSliceIO_wza());
        else
        {
            // The concrete pointer is needed to set the encryption before the format is held
            // through its interface.
            auto* blt = new M2DSliceIO_bltlc();
            blt->SetMakeEncryption(kind == BltEncrypted);
            format.reset(blt);
        }
        M2DSliceContainerIO io(format);
        return io.WriteContainers({a.get(), b.get()}, paths[kind], 10000, 1, nullptr);
    }
};

VectorJob const& TheVectorJob()
{
    // Built on first use. The benchmarks fetch the job before their loops, which keeps building
    // the stacks and writing the first files out of the timings.
    static VectorJob const job;
    return job;
}

void BM_WriteBaseline(benchmark::State& state)
{
    VectorJob const& job = TheVectorJob();
    Kind const kind = Kind(state.range(0));
    // A file of its own, so the job's files stay in place for the reading rows.
    std::string const path = ScratchFile("baseline.layers");
    for (auto _ : state)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(job.bytes[kind].data(), 1, job.bytes[kind].size(), f);
        std::fclose(f);
    }
    state.counters["MB"] = double(job.bytes[kind].size()) / 1e6;
}

// The plain program's text formatted with fprintf ("%.3f") into one stdio stream: the same text the writer
// makes, which is checked once.
bool FormatWithStdio(VectorJob const& job, std::string const& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    // Divides in float, which fixes the rounding of the printed digits, and widens to double for
    // the variadic call. The first border point of part 1, (550000, 300000), prints as X55.000
    // Y30.000.
    auto mm = [](long long v) { return double(float(v) / 10000.0f); };
    for (unsigned long i = 0; i < job.a->GetNumSlices(); ++i)
    {
        std::fprintf(f, ";Layer %lu\n\nG91\nG01 Z%.3f F 100.000\nG90\n\n", i + 1,
                     mm(job.a->GetSliceZPosition(i)));
        int part = 0;
        for (M2DSliceStack const* stack : {job.a.get(), job.b.get()})
        {
            ++part;
            for (M2DSliceVectorBlock const* b = stack->GetSlice(i)->GetVectors().GetFirstBlock(); b != nullptr;
                 b = b->next)
            {
                // Every block that is not a border is labelled as volume.
                char const* name = b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeBorder ? ";Border" : ";Volume";
                for (std::size_t k = 0; k < b->size(); ++k)
                {
                    M2DSliceVector const& v = (*b)[k];
                    // A vector continues the chain when its start equals the previous end in both
                    // axes. Here a border block gets one jump, before its first vector, and a
                    // hatch block gets 500.
                    bool const joined = k > 0 && float(v.x1) / 10000.0f == float((*b)[k - 1].x2) / 10000.0f &&
                                        float(v.y1) / 10000.0f == float((*b)[k - 1].y2) / 10000.0f;
                    // The leading newline is left out for a block's first vector, because the text
                    // before it already ends in a blank line.
                    if (!joined)
                        std::fprintf(f, "%s;Jump\nG01 X%.3f Y%.3f F 2000.000\n\n%s of Part %d\n", k > 0 ? "\n" : "",
                                     mm(v.x1), mm(v.y1), name, part);
                    std::fprintf(f, "G01 X%.3f Y%.3f\n", mm(v.x2), mm(v.y2));
                }
                std::fputs("\n", f);
            }
        }
    }
    // Closing flushes what is still buffered, so a late write error shows up in this result.
    return std::fclose(f) == 0;
}

void BM_BltStdioBaseline(benchmark::State& state)
{
    VectorJob const& job = TheVectorJob();
    std::string const path = ScratchFile("stdio.blt");
    for (auto _ : state)
        if (!FormatWithStdio(job, path))
            state.SkipWithError("the stdio stream failed");
    // The comparison runs after the loop, outside the timing, on the file of the last iteration.
    std::ifstream in(path, std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) != job.bytes[BltPlain])
        state.SkipWithError("the stdio text differs from the writer's");
}

void BM_Write(benchmark::State& state)
{
    VectorJob const& job = TheVectorJob();
    for (auto _ : state)
        if (!job.Write(Kind(state.range(0))))
            state.SkipWithError("the write failed");
}

void BM_ReadBaseline(benchmark::State& state)
{
    VectorJob const& job = TheVectorJob();
    Kind const kind = Kind(state.range(0));
    // Allocated once before the loop. The extra byte makes fread ask for more than the file holds,
    // so it runs to the end of the file.
    std::vector<char> buffer(job.bytes[kind].size() + 1);
    for (auto _ : state)
    {
        std::FILE* f = std::fopen(job.paths[kind].c_str(), "rb");
        std::size_t const n = std::fread(buffer.data(), 1, buffer.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(n);
    }
}

void BM_ScanAndLoad(benchmark::State& state)
{
    VectorJob const& job = TheVectorJob();
    Kind const kind = Kind(state.range(0));
    // Both BLT kinds are read with the same code, 53; only the path tells the plain file from the
    // encrypted one.
    for (auto _ : state)
        ScanAndLoadOnce(state, job.paths[kind], kind == Wza ? 54 : 53, kLayers);
}

void BM_ScanAndLoadFromFile(benchmark::State& state)
{
    VectorJob const& job = TheVectorJob();
    Kind const kind = Kind(state.range(0));
    // Differs from BM_ScanAndLoad only in the trailing 0.
    for (auto _ : state)
        ScanAndLoadOnce(state, job.paths[kind], kind == Wza ? 54 : 53, kLayers, 0);
}
} // namespace

// Argument: 0 the plain BLT program, 1 the encrypted one, 2 the wza file.
BENCHMARK(BM_WriteBaseline)->Name("BltWza/WriteBaseline")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// Takes no argument, since its text is compared with the plain program alone.
BENCHMARK(BM_BltStdioBaseline)->Name("BltWza/BltStdioBaseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Name("BltWza/Write")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBaseline)->Name("BltWza/ReadBaseline")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanAndLoad)->Name("BltWza/ScanAndLoad")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanAndLoadFromFile)->Name("BltWza/ScanAndLoadFromFile")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
