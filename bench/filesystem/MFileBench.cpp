// Sequential write and read of a 512 MiB file through MFile, against plain
// fwrite/fread on a stream given a buffer of the same size (256 KiB). Each
// benchmark takes the piece size of one call as its argument: small records
// (64 bytes) and larger blocks (4096 bytes).

#include "common/filesystem/MFile.h"
#include "common/filesystem/TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A multiple of both piece sizes, so the write loops end exactly at this length: 8,388,608 pieces
// of 64 bytes or 131,072 of 4096.
constexpr std::size_t FileBytes = std::size_t{512} << 20;
// Taken from MFile so that the stdio streams get the same buffer size even if that default
// changes.
constexpr std::size_t BufferBytes = MFile::DefaultBufferSize;

// The path is chosen at the first call and kept, so all benchmarks in the process work on one
// file.
std::string const& BenchFilePath()
{
    static std::string const path = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
    return path;
}

// Fills the piece with a fixed pattern that starts 7, 38, 69 and wraps within a byte: index 9
// gives 286, stored as 30. As 31 is odd, the pattern repeats only after 256 bytes.
std::vector<unsigned char> Piece(std::size_t size)
{
    std::vector<unsigned char> piece(size);
    for (std::size_t i = 0; i < size; ++i)
        piece[i] = static_cast<unsigned char>(i * 31 + 7);
    return piece;
}

/// Removes the file outside the timed part, so that no write pays for
/// truncating the pages of the previous one.
void RemoveFile(benchmark::State& state)
{
    state.PauseTiming();
    std::remove(BenchFilePath().c_str());
    state.ResumeTiming();
}

/// Makes sure the file exists with its full length before a read benchmark.
void EnsureFile()
{
    // The static initialiser runs once per process, at the first read benchmark. It replaces
    // whatever the write benchmarks left with 512 blocks of 1 MiB, so both readers see the same
    // content.
    static bool const made = [] {
        std::remove(BenchFilePath().c_str());
        MFile file;
        if (!file.OPEN_WRITE(BenchFilePath().c_str()))
            return false;
        std::vector<unsigned char> const block = Piece(1 << 20);
        for (std::size_t done = 0; done < FileBytes; done += block.size())
            file.WRITE(block.data(), block.size());
        return file.CLOSE();
    }();
    // Ends the whole run, because no read benchmark has anything to measure without the file.
    if (!made)
        std::abort();
}

void BM_MFileWrite(benchmark::State& state)
{
    std::size_t const pieceSize = static_cast<std::size_t>(state.range(0));
    std::vector<unsigned char> const piece = Piece(pieceSize);
    for (auto _ : state)
    {
        RemoveFile(state);
        // Created inside the loop, so setting up the object and its buffer counts towards each
        // round.
        MFile file(BufferBytes);
        if (!file.OPEN_WRITE(BenchFilePath().c_str()))
            state.SkipWithError("cannot open");
        for (std::size_t done = 0; done < FileBytes; done += pieceSize)
            file.WRITE(piece.data(), pieceSize);
        // Closing belongs to the timed part, so data still held in the buffer is paid for in the
        // round that wrote it.
        if (!file.CLOSE())
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileBytes));
}

void BM_StdioWrite(benchmark::State& state)
{
    std::size_t const pieceSize = static_cast<std::size_t>(state.range(0));
    std::vector<unsigned char> const piece = Piece(pieceSize);
    // Declared outside the loop because the stream uses this memory until fclose; it has to
    // outlive every stream it is given to.
    std::vector<char> buffer(BufferBytes);
    for (auto _ : state)
    {
        RemoveFile(state);
        std::FILE* stream = std::fopen(BenchFilePath().c_str(), "wb");
        if (stream == nullptr)
        {
            state.SkipWithError("cannot open");
            // SkipWithError only marks the run as failed and does not leave the loop; without the
            // break the null stream would be used below.
            break;
        }
        // setvbuf has to come after the open and before the first transfer on the stream.
        std::setvbuf(stream, buffer.data(), _IOFBF, buffer.size());
        for (std::size_t done = 0; done < FileBytes; done += pieceSize)
            std::fwrite(piece.data(), 1, pieceSize, stream);
        // fclose flushes the rest of the buffer, so an error in those last bytes shows up only in
        // its result.
        if (std::fclose(stream) != 0)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileBytes));
}

void BM_MFileRead(benchmark::State& state)
{
    // Called ahead of the loop, so making the file is not timed.
    EnsureFile();
    std::size_t const pieceSize = static_cast<std::size_t>(state.range(0));
    std::vector<unsigned char> piece(pieceSize);
    for (auto _ : state)
    {
        MFile file(BufferBytes);
        if (!file.OPEN_READ(BenchFilePath().c_str()))
            state.SkipWithError("cannot open");
        std::size_t total = 0;
        // The first short read ends the loop. Since the file length is a multiple of the piece
        // size, that is the read at the end of the file, one call more than there are pieces.
        while (file.READ(piece.data(), pieceSize) == pieceSize)
            total += pieceSize;
        // Keeps the compiler from dropping the count and the bytes read as unused results.
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(piece.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileBytes));
}

void BM_StdioRead(benchmark::State& state)
{
    EnsureFile();
    std::size_t const pieceSize = static_cast<std::size_t>(state.range(0));
    std::vector<unsigned char> piece(pieceSize);
    std::vector<char> buffer(BufferBytes);
    for (auto _ : state)
    {
        std::FILE* stream = std::fopen(BenchFilePath().c_str(), "rb");
        if (stream == nullptr)
        {
            state.SkipWithError("cannot open");
            break;
        }
        // Has to precede the first fread, or the stream would already have set up a buffer of its
        // own.
        std::setvbuf(stream, buffer.data(), _IOFBF, buffer.size());
        std::size_t total = 0;
        while (std::fread(piece.data(), 1, pieceSize, stream) == pieceSize)
            total += pieceSize;
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(piece.data());
        std::fclose(stream);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileBytes));
}

// Writes first, so that the reads find the file in place.
BENCHMARK(BM_StdioWrite)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// The fixed count of five rounds bounds the run to 2.5 GiB for each piece size, and real time
// includes waiting for the disk, which CPU time would miss.
BENCHMARK(BM_MFileWrite)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_StdioRead)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MFileRead)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
