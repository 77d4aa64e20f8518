// A stack of 500 layers of 10,000 contour points in 20 contours each: every layer out to the disk cache
// and back (multiple-file strategy; layers that were loaded and touched, and layers written afresh)
// against writing and reading the same coordinate bytes with MFile (into the same file every round, and
// into a new one), and a save and load in the zip container against zipping and unzipping those bytes
// with minizip.
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceStackSax.h"

#include "common/filesystem/MFile.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int kLayers = 500, kContours = 20, kPoints = 500;

std::string TempPath(char const* suffix)
{
    return TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath() + suffix;
}

M2DSliceStack& Stack()
{
    static std::unique_ptr<M2DSliceStack> stack = [] {
        auto s = std::make_unique<M2DSliceStack>(e2DSliceStackCachingMultipleTempFiles);
        // Caching locked for good: the layers stay in memory and the benchmark moves them out and back itself.
        s->GetCachingStrategy()->LockCaching();
        for (int l = 0; l < kLayers; ++l)
        {
            auto border = s->AddSlicePosition(l * 1000)->GetBorderUpdate();
            for (int c = 0; c < kContours; ++c)
            {
                M2DSliceContour* contour = border->AddNewContour();
                for (int p = 0; p < kPoints; ++p)
                    contour->AppendPoint(c * 100000 + p * 13, l + p * 7);
            }
        }
        return s;
    }();
    return *stack;
}

// Coordinate values in room that starts on a page boundary. The kernel, and the C library's copies, move
// memory several times slower into a place that lies a few bytes past the page offset of its source; the
// MFile baseline copies between its buffer (on a page boundary) and these arrays, and a plain vector of
// this size starts 16 bytes past a page boundary.
struct PageAlignedInts
{
    static constexpr std::size_t PageBytes = 4096;
    std::vector<std::int32_t> room;
    std::int32_t* data;
    std::size_t size;
    explicit PageAlignedInts(std::size_t n) : room(n + PageBytes / sizeof(std::int32_t)), size(n)
    {
        std::size_t const past = reinterpret_cast<std::uintptr_t>(room.data()) % PageBytes;
        data = room.data() + (past == 0 ? 0 : (PageBytes - past) / sizeof(std::int32_t));
    }
};

PageAlignedInts const& Bytes()
{
    static PageAlignedInts const values = [] {
        PageAlignedInts v(std::size_t(kLayers) * kContours * kPoints * 2);
        std::int32_t* at = v.data;
        for (int l = 0; l < kLayers; ++l)
            for (int c = 0; c < kContours; ++c)
                for (int p = 0; p < kPoints; ++p)
                {
                    *at++ = c * 100000 + p * 13;
                    *at++ = l + p * 7;
                }
        return v;
    }();
    return values;
}

void DiskCacheStack(benchmark::State& state)
{
    M2DSliceStack& stack = Stack();
    for (auto _ : state)
    {
        auto file = boost::shared_ptr<M2DSliceTempFile>(new M2DSliceTempFile());
        for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
        {
            auto& border = stack.GetStackSlice(i)->GetBorderComponent();
            border.InvalidateDiskState(); // touched: checked against its last record, written only if it differs
            if (!border.ValidateDiskState(file))
                state.SkipWithError("write failed");
        }
        for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
            stack.GetStackSlice(i)->GetBorderComponent().ValidateData();
    }
}

// The same round trip with records written afresh: every layer first forgets its last record (not timed).
void DiskCacheStackFresh(benchmark::State& state)
{
    M2DSliceStack& stack = Stack();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
        {
            auto& border = stack.GetStackSlice(i)->GetBorderComponent();
            M2DSliceContourLayer kept;
            kept.Add(border.GetData(), true);
            border.Clear();
            border.ValidateData(kept, true);
        }
        state.ResumeTiming();
        auto file = boost::shared_ptr<M2DSliceTempFile>(new M2DSliceTempFile());
        for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
            if (!stack.GetStackSlice(i)->GetBorderComponent().ValidateDiskState(file))
                state.SkipWithError("write failed");
        for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
            stack.GetStackSlice(i)->GetBorderComponent().ValidateData();
    }
}

// What the round trip costs in memory alone, without any file: every point of the stack walked once
// (as a layer going out is) and as many points built again in a layer of the same shape (as a layer
// coming back is).
void DiskCacheMemoryOnly(benchmark::State& state)
{
    M2DSliceStack& stack = Stack();
    for (auto _ : state)
    {
        std::int64_t sum = 0;
        for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
        {
            M2DSliceContourLayer const& layer = stack.GetStackSlice(i)->GetBorderComponent().GetData();
            M2DSliceContourLayer built;
            for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            {
                M2DSliceContourPoint const* p = c->GetFirstPoint();
                for (std::uint64_t k = 0; k < c->GetNumPoints(); ++k, p = p->next)
                    sum += p->x ^ p->y;
                built.AddNewContour()->AppendPoints(c->GetNumPoints(), [](std::uint64_t k, M2DSliceContourPoint& q) {
                    q.x = static_cast<std::int64_t>(k);
                    q.y = static_cast<std::int64_t>(k);
                });
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

// Writes the coordinate bytes v to path with MFile, layer by layer, and reads them back into `back`.
void MFileRoundTrip(std::string const& path, PageAlignedInts const& v, PageAlignedInts& back)
{
    MFile file(262144);
    file.OPEN_UPDATE(path.c_str());
    std::size_t const chunk = std::size_t(kContours) * kPoints * 2;
    for (std::size_t at = 0; at < v.size; at += chunk)
        file.WriteInt32(const_cast<int*>(v.data + at), static_cast<unsigned long>(chunk));
    file.FLUSH();
    file.SEEK(0, 0);
    for (std::size_t at = 0; at < back.size; at += chunk)
        file.ReadInt32(back.data + at, static_cast<unsigned long>(chunk));
    file.CLOSE();
}

void DiskCacheMFile(benchmark::State& state)
{
    auto const& v = Bytes();
    PageAlignedInts back(v.size);
    std::string const path = TempPath(".bin");
    for (auto _ : state)
        MFileRoundTrip(path, v, back);
    std::remove(path.c_str());
}

// As DiskCacheMFile, into a new file every time (as the disk cache writes each round into a new temporary
// file): the file system then finds room for the bytes instead of overwriting those of the last round.
void DiskCacheMFileNewFile(benchmark::State& state)
{
    auto const& v = Bytes();
    PageAlignedInts back(v.size);
    for (auto _ : state)
    {
        std::string const path = TempPath(".bin");
        MFileRoundTrip(path, v, back);
        std::remove(path.c_str());
    }
}

struct StackDoc : ISAXPersist
{
    M2DSliceStack* stack;
    bool Write(MSAXWriter& writer) const override
    {
        MSAXTagWriter tag(writer, "SliceStack");
        return MSaxM2DSliceStack(stack).Write(writer);
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "SliceStack")
            reader.PushTagHandlerHelper(new MSaxM2DSliceStack(stack));
        return true;
    }
};

void ZipStack(benchmark::State& state)
{
    M2DSliceStack& stack = Stack();
    std::string const path = TempPath(".zip");
    for (auto _ : state)
    {
        {
            TrevSAX::SAXWriter writer(nullptr);
            writer.Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone, eSAXCompressionDefault, false);
            StackDoc doc;
            doc.stack = &stack;
            if (!doc.Write(writer) || !writer.Close())
                state.SkipWithError("save failed");
        }
        M2DSliceStack back(e2DSliceStackCachingNoTempFiles);
        StackDoc doc;
        doc.stack = &back;
        TrevSAX::SAXReader reader(nullptr);
        reader.Parse(path.c_str(), &doc);
        if (back.GetNumSlices() != stack.GetNumSlices())
            state.SkipWithError("load failed");
    }
    std::remove(path.c_str());
}

void ZipMinizip(benchmark::State& state)
{
    auto const& v = Bytes();
    PageAlignedInts back(v.size);
    std::string const path = TempPath(".zip");
    for (auto _ : state)
    {
        zipFile z = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        zipOpenNewFileInZip(z, "data", nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(z, v.data, static_cast<unsigned>(v.size * 4));
        zipCloseFileInZip(z);
        zipClose(z, nullptr);
        unzFile u = unzOpen(path.c_str());
        unzLocateFile(u, "data", 0);
        unzOpenCurrentFile(u);
        unzReadCurrentFile(u, back.data, static_cast<unsigned>(back.size * 4));
        unzCloseCurrentFile(u);
        unzClose(u);
    }
    std::remove(path.c_str());
}
} // namespace

// The disk cache's large layers and the zip container work on several threads: their processor time is
// the whole process's.
BENCHMARK(DiskCacheStack)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(DiskCacheStackFresh)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(DiskCacheMemoryOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(DiskCacheMFile)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(DiskCacheMFileNewFile)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ZipStack)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(ZipMinizip)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
