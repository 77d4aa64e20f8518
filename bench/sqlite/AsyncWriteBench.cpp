// Writing blobs into a blob database on the calling thread against the
// writer's worker pool, with compression on.
//
// Environment:
//   TREV_BLOB_BENCH_MIB    total size written per iteration in MiB (default 1024)
//   TREV_BLOB_BENCH_LEVEL  zlib level of the writer (default -1, zlib's default)
// Blobs are 16 MiB each (smaller when the total is smaller).

#include "fileio/sqlite/SQLiteConnection.h"
#include "fileio/sqlite/SQLiteWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using FileIO::SQLite::SQLiteWriter;
using FileIO::SQLite::SQLiteConnections::SQLiteConnection;
using Bytes = std::vector<signed char>;

// Returns the fallback when the variable is unset, does not start with a number (strtol gives 0),
// or is zero or negative. Leading digits count, so "64x" gives 64. The fallback must be positive,
// because the result is cast to an unsigned type.
std::size_t EnvSize(char const* name, long fallback)
{
    char const* value = std::getenv(name);
    long const parsed = value ? std::strtol(value, nullptr, 10) : fallback;
    return static_cast<std::size_t>(parsed > 0 ? parsed : fallback);
}

// Unlike EnvSize there is no range check. Text without a leading number gives level 0, and -1
// comes back when the variable is unset or says so.
int EnvLevel()
{
    char const* value = std::getenv("TREV_BLOB_BENCH_LEVEL");
    return value ? std::atoi(value) : -1;
}

// Text-like data from a vocabulary of random words: deflates to about a third.
Bytes MakeBlob(std::size_t size, unsigned seed)
{
    // Taking the raw output of a fixed-seed mt19937 with % gives the same bytes in every run,
    // which a standard distribution would not promise across libraries.
    std::mt19937 random(seed);
    std::vector<std::string> words(4096);
    for (auto& word : words)
    {
        // Word lengths run from 3 to 10 letters.
        word.resize(3 + random() % 8);
        for (auto& c : word)
            c = static_cast<char>('a' + random() % 26);
    }
    Bytes blob;
    // The loop stops at most 10 bytes past size (size - 1, plus a 10-letter word and its space),
    // so the reserve rules out reallocation.
    blob.reserve(size + 16);
    while (blob.size() < size)
    {
        auto const& word = words[random() % words.size()];
        blob.insert(blob.end(), word.begin(), word.end());
        blob.push_back(' ');
    }
    blob.resize(size);
    return blob;
}

struct Workload
{
    std::vector<Bytes> templates;
    std::size_t blobs = 0;
    std::size_t total = 0;

    static Workload const& Get()
    {
        // Built on the first call and then shared, so both benchmarks write the same bytes.
        // RunWrite calls it before its loop, which keeps the generation out of the timings.
        static Workload const workload = [] {
            Workload w;
            w.total = EnvSize("TREV_BLOB_BENCH_MIB", 1024) << 20;
            std::size_t const blob_size = std::min<std::size_t>(16u << 20, w.total);
            // Rounds up: 1000 MiB gives 63 blobs of 16 MiB, so 1008 MiB are written while total
            // stays at 1000 MiB.
            w.blobs = (w.total + blob_size - 1) / blob_size;
            // Four different blobs are reused in turn, which holds the templates to 64 MiB at
            // most, whatever the total.
            for (unsigned i = 0; i < 4; ++i)
                w.templates.push_back(MakeBlob(blob_size, i + 1));
            return w;
        }();
        return workload;
    }
};

std::string DatabasePath()
{
    return (std::filesystem::temp_directory_path() / ("trev-blob-bench-" + std::to_string(getpid()) + ".db"))
        .string();
}

void RunWrite(benchmark::State& state, bool asynchronous)
{
    auto const& workload = Workload::Get();
    auto const path = DatabasePath();
    for (auto _ : state)
    {
        // Removing the previous database and opening a new one stay outside the timing. Each
        // iteration starts from an absent file.
        state.PauseTiming();
        std::filesystem::remove(path);
        auto connection = std::make_shared<SQLiteConnection>(
            path, FileIO::SQLite::SQLiteConnections::OpenOrCreate, SQLiteConnection::SharedAccess);
        SQLiteWriter writer(connection);
        writer.SetCompressionLevel(EnvLevel());
        state.ResumeTiming();

        writer.BeginTransaction(workload.total / 2, 1 << 20);
        for (std::size_t i = 0; i < workload.blobs; ++i)
        {
            auto const& blob = workload.templates[i % workload.templates.size()];
            std::string name = "blob_" + std::to_string(i);
            // The asynchronous call gets its own copy of the template, which later blobs use
            // again. That copy is part of the measured time, while the synchronous call passes the
            // template itself.
            if (asynchronous)
                writer.AsyncWriteBlob(std::move(name), Bytes(blob), SQLiteWriter::Overwrite);
            else
                writer.WriteBlob(name, blob, SQLiteWriter::Overwrite);
        }
        // The wait comes before GetError and EndTransaction and inside the timing, so queued work
        // counts towards the asynchronous result.
        writer.WaitForEndOfWriting();
        // SkipWithError does not leave the loop body, so the transaction is still ended below.
        if (writer.GetError())
            state.SkipWithError("a blob write failed");
        writer.EndTransaction();
    }
    std::filesystem::remove(path);
    // Counts the bytes really written, blobs times blob size, rather than total, which is smaller
    // when the blob count was rounded up.
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * workload.blobs * workload.templates.front().size()));
}

void BM_SyncWrite(benchmark::State& state)
{
    RunWrite(state, false);
}

void BM_AsyncWrite(benchmark::State& state)
{
    RunWrite(state, true);
}

// Wall time is used because CPU time of the calling thread would leave out the work of the pool.
BENCHMARK(BM_SyncWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_AsyncWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
