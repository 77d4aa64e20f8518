// Image conversion against a plain copy of the same bytes, on a 4096 x 4096 picture: converting within
// one format and row order should cost about a copy, swapping red and blue while reversing the rows a
// small multiple of it.
#include "rendering/utilities/ImageConversion.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

using namespace TrevSDK::Rendering;

constexpr std::uint32_t kSide = 4096;
// Four bytes per pixel: 4096 * 4096 * 4 = 67,108,864 bytes. Each buffer passed to Describe must
// have this size.
constexpr std::size_t kBytes = std::size_t(kSide) * kSide * 4;

std::vector<unsigned char>& SourceBytes()
{
    static std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(kBytes);
        // The product is taken before the shift, and the cast keeps the low eight bits. For i = 1,
        // 2654435761 >> 13 is 324027, whose low byte is 187.
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
        return b;
    }();
    return bytes;
}

// The description only points into the vector, which must outlive it and must not be resized
// meanwhile.
ImageDescription Describe(std::vector<unsigned char>& bytes, PixelFormats format, std::uint32_t rowOrder)
{
    ImageDescription d;
    d.size = {kSide, kSide};
    d.format = format;
    d.rowOrder = rowOrder;
    d.data = bytes.data();
    return d;
}

void BM_Memcpy(benchmark::State& state)
{
    auto& source = SourceBytes();
    // Filling the target touches its memory before timing starts, so first-use page faults do not
    // count against the copy.
    std::vector<unsigned char> target(kBytes, 1);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), kBytes);
        // Makes the compiler assume that memory is read here, so the writes of an iteration are
        // not dropped as unused.
        benchmark::ClobberMemory();
    }
    // Each picture counts once, not once for reading and once for writing, as in the two
    // conversions, so the three rates compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void BM_ConvertSame(benchmark::State& state)
{
    auto& source = SourceBytes();
    std::vector<unsigned char> target(kBytes, 1);
    // Both descriptions agree in size, format and row order, so no pixel has to change.
    auto const in = Describe(source, PixelFormats::R8G8B8A8, 0);
    auto const out = Describe(target, PixelFormats::R8G8B8A8, 0);
    for (auto _ : state)
    {
        Convert(in, out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void BM_ConvertSwap(benchmark::State& state)
{
    auto& source = SourceBytes();
    std::vector<unsigned char> target(kBytes, 1);
    auto const in = Describe(source, PixelFormats::R8G8B8A8, 0);
    // Format and row order both differ from the input, so bytes change places within each pixel
    // and rows change places within the picture.
    auto const out = Describe(target, PixelFormats::B8G8R8A8, 1);
    for (auto _ : state)
    {
        Convert(in, out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertSame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertSwap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
