// Writing and reading SLM layer files: the geometry of the MTT rows (1,000 layers of 2,000 vectors, two
// parts) as code 47 and, compressed, code 48, with a file history and the used material. Goals: writing and
// scanning and loading at most 1.1 times the MTT rows (BM_MttWrite, BM_MttScanAndLoad,
// BM_MttWriteCompressed). Run: TrevSDK.AM.SliceIO.Bench --benchmark_filter='Slm|Mtt'

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIO_slm.h"

#include "BenchScratch.h"
#include "ScanAndLoad.h"
#include "SectionedLayerStacks.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kSlmLayers = 1000;

struct SlmJob
{
    std::unique_ptr<M2DSliceStack> a = MttPartStack(0, kSlmLayers), b = MttPartStack(1, kSlmLayers);
    std::string path = ScratchFile("layers.slm");
    std::string compressedPath = ScratchFile("layers.cslm");
    SlmJob() { Write(false); }
    bool Write(bool compressed) const
    {
        auto* slm = new M2DSliceIO_slm(compressed);
        slm->SetFileType(compressed ? 48 : 47);
        M2DSliceIO_slm::HeaderTexts texts;
        texts.firstHistory = "bench";
        texts.usedMaterialName = "Ti64";
        slm->SetHeaderTexts(texts);
        auto format = boost::shared_ptr<I2DSliceIO>(slm);
        M2DSliceContainerIO io(format);
        return io.WriteContainers({a.get(), b.get()}, compressed ? compressedPath : path, 10000, 1, nullptr);
    }
};

SlmJob const& TheSlmJob()
{
    static SlmJob const job;
    return job;
}

void BM_SlmWrite(benchmark::State& state)
{
    SlmJob const& job = TheSlmJob();
    for (auto _ : state)
        if (!job.Write(false))
            state.SkipWithError("the write failed");
}

void BM_SlmScanAndLoad(benchmark::State& state)
{
    SlmJob const& job = TheSlmJob();
    for (auto _ : state)
        ScanAndLoadOnce(state, job.path, 47, kSlmLayers);
}

void BM_SlmScanAndLoadFromFile(benchmark::State& state)
{
    SlmJob const& job = TheSlmJob();
    for (auto _ : state)
        ScanAndLoadOnce(state, job.path, 47, kSlmLayers, 0);
}

void BM_SlmWriteCompressed(benchmark::State& state)
{
    SlmJob const& job = TheSlmJob();
    for (auto _ : state)
        if (!job.Write(true))
            state.SkipWithError("the write failed");
}
} // namespace

BENCHMARK(BM_SlmWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlmScanAndLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlmScanAndLoadFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlmWriteCompressed)->Unit(benchmark::kMillisecond);
