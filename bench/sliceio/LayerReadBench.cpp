// Reading CLI layer files. A file of 1,000,000 empty layers (the header and one layer command each, 6
// bytes a layer) is read through ReadContainer into a slice stack and through the lazy iterator's scan,
// beside a baseline that reads the file's bytes into memory once; the goal is at most 2 times its time and
// 3 times its memory. A real file of 1,000 layers (an outline of 400 points, a hole of 100 and a block of
// 300 hatch lines each, written by the CLI writer) is read through ReadContainer, the figure to keep.
// Memory is the growth of the peak resident size while one read runs ("peakMiB"). Run side by side:
// taskset -c N TrevSDK.AM.SliceIO.Bench --benchmark_filter=Cli --benchmark_repetitions=7
// --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceContainerIterator.h"

#include "slices/slicedata/M2DSliceStack.h"

#include "BenchScratch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include <malloc.h>

namespace
{
constexpr std::uint32_t kEmptyLayers = 1000000;
constexpr int kRealLayers = 1000;

// The resident-size figure of /proc/self/status under `key` ("VmRSS:", "VmHWM:"), in bytes.
long long StatusBytes(char const* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::strlen(key))) * 1024;
    return 0;
}

// Runs one read and reports the growth of the peak resident size over the size before it.
template <typename Read> void MeasuredRead(benchmark::State& state, Read&& read)
{
    double peak = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        long long const before = StatusBytes("VmRSS:");
        state.ResumeTiming();
        read();
        state.PauseTiming();
        peak = double(StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
    state.counters["peakMiB"] = peak;
}

// The CLI file of empty layers, written byte by byte: z rises by one step (0.001 mm) a layer.
std::string const& EmptyLayersFile()
{
    static std::string const path = [] {
        std::string p = ScratchFile("empty-layers.cli");
        std::string bytes = "$$HEADERSTART\n$$BINARY\n$$UNITS/00000000.001000\n$$VERSION/200\n"
                            "$$LABEL/1,part1\n$$LAYERS/" + std::to_string(kEmptyLayers) + "\n$$HEADEREND";
        bytes.reserve(bytes.size() + 6 * std::size_t(kEmptyLayers));
        for (std::uint32_t i = 1; i <= kEmptyLayers; ++i)
        {
            std::uint16_t const code = 127;
            float const z = float(i);
            bytes.append(reinterpret_cast<char const*>(&code), 2);
            bytes.append(reinterpret_cast<char const*>(&z), 4);
        }
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }();
    return path;
}

// The real file: written once by the CLI writer.
std::string const& RealLayersFile()
{
    static std::string const path = [] {
        std::string p = ScratchFile("real-layers.cli");
        M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
        for (int layer = 0; layer < kRealLayers; ++layer)
        {
            M2DSlice& slice = *stack.AddSlicePosition(1000L * (layer + 1));
            auto border = slice.GetBorderUpdate();
            auto ring = [&](int n, double r, bool outer) {
                M2DSliceContour* c = border->AddNewContour();
                for (int k = 0; k < n; ++k)
                {
                    double const a = (outer ? 1 : -1) * 2 * M_PI * k / n;
                    c->AppendPoint(500000 + std::lround(r * std::cos(a)) + layer,
                                   500000 + std::lround(r * std::sin(a)));
                }
                c->SetClosed(true);
                c->SetOuter(outer);
            };
            ring(400, 400000, true);
            ring(100, 100000, false);
            auto vectors = slice.GetVectorsUpdate();
            M2DSliceVectorBlock* block = vectors->AddNewBlock();
            block->SetTypeInfo(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
            for (long i = 0; i < 300; ++i)
                block->emplace_back(200000, 200000 + 2000 * i, 800000, 200000 + 2000 * i + 7);
        }
        M2DSliceContainerIO io(36);
        io.WriteContainer(stack, p, 10000, 1000, nullptr);
        return p;
    }();
    return path;
}

void ReadBytes(benchmark::State& state, std::string const& path)
{
    MeasuredRead(state, [&] {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
    });
}

void ReadContainer(benchmark::State& state, std::string const& path)
{
    MeasuredRead(state, [&] {
        M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
        M2DSliceContainerIO io(36);
        if (!io.ReadContainer(stack, path, true))
            state.SkipWithError("the read failed");
        benchmark::DoNotOptimize(stack.GetNumSlices());
    });
}

void BM_CliEmptyLayersBytes(benchmark::State& state) { ReadBytes(state, EmptyLayersFile()); }
void BM_CliEmptyLayersContainer(benchmark::State& state) { ReadContainer(state, EmptyLayersFile()); }
void BM_CliEmptyLayersIterator(benchmark::State& state)
{
    MeasuredRead(state, [&] {
        M2DSliceContainerIterator it(EmptyLayersFile(), 36, true, 0, true);
        if (it.GetNumSlices() != kEmptyLayers)
            state.SkipWithError("the scan lost layers");
    });
}
void BM_CliRealLayersBytes(benchmark::State& state) { ReadBytes(state, RealLayersFile()); }
void BM_CliRealLayersContainer(benchmark::State& state) { ReadContainer(state, RealLayersFile()); }
} // namespace

BENCHMARK(BM_CliEmptyLayersBytes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CliEmptyLayersContainer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CliEmptyLayersIterator)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CliRealLayersBytes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CliRealLayersContainer)->Unit(benchmark::kMillisecond)->Iterations(1);
