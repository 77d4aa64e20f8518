#pragma once

#include "SQLiteStatement.h"
#include "ThreadPool.h"
#include "fileio/sqlite/SQLiteWriter.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <vector>

namespace FileIO::SQLite
{

/// The state behind SQLiteWriter, shared by its synchronous and asynchronous paths.
class SQLiteWriter::SQLiteWriterImp
{
public:
    explicit SQLiteWriterImp(std::shared_ptr<SQLiteConnections::SQLiteConnection> const& connection);

    /// Number of parts of a blob of `size` bytes at the current part size
    /// (one part for an empty blob). Throws SQLiteError (SQLITE_TOOBIG) when
    /// the count does not fit the 32-bit column.
    std::int32_t CountParts(std::uint64_t size) const;

    /// The default preparation with `level` captured: deflate parts of more
    /// than 100 bytes, keep the result only when it is strictly smaller.
    static PreparationFunction DefaultPreparation(int level);

    /// Inserts the blob row and returns its id. The step holds the writer
    /// mutex, and the step with the reading of the id holds the connection's
    /// lock, so that writers sharing one connection each get their own row's id.
    std::int64_t InsertBlobRow(std::string const& name, std::int32_t parts, EOverwriteMode mode);

    /// Inserts one part row; the step holds the writer mutex. `original` is
    /// the length before preparation. Throws SQLiteError (SQLITE_TOOBIG) for
    /// a stored part that does not fit the 32-bit column.
    void InsertPartRow(std::int64_t blob_id, std::int32_t number, std::vector<signed char> const& stored,
                       bool compressed, std::size_t original, EOverwriteMode mode);

    /// Queues the row and part tasks of one blob (see SQLiteAsyncWrite.cpp).
    void QueueBlob(std::string&& name, std::vector<signed char>&& data, EOverwriteMode mode,
                   PreparationFunction preparation);

    /// Waits for every queued future in order and empties the list.
    void WaitAll();

    std::atomic<int> compression_level{0};
    std::shared_ptr<SQLiteConnections::SQLiteConnection> connection;
    std::vector<std::future<void>> futures;
    std::atomic<bool> error{false};
    std::mutex writer_mutex;
    std::uint64_t part_size = 943718400;
    // Declared last so that it is destroyed first: its threads finish every
    // queued task and end before the members those tasks use go away.
    ThreadPool pool;
};

} // namespace FileIO::SQLite
