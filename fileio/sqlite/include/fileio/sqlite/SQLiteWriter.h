#pragma once

#include "fileio/sqlite/SQLiteConnection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace FileIO::SQLite
{

/// Writes named blobs into a blob database, cut into parts (900 MiB by
/// default), each part transformed by a preparation function (by default:
/// deflated when that makes it smaller). Writes run on the calling thread
/// (WriteBlob) or on a pool of one worker per hardware thread
/// (AsyncWriteBlob), whose failures are recorded in the error flag. The
/// writer itself is used from one thread.
class SQLiteWriter
{
public:
    /// 0: plain inserts, a second blob of an existing name fails; 1: the new
    /// blob replaces the old one and its parts.
    enum EOverwriteMode : std::int32_t
    {
        NoOverwrite = 0,
        Overwrite = 1,
    };

    /// Transforms the bytes of one part in place; returns true when the result
    /// is the zlib form of the part (the reader then inflates it), false when
    /// it is to be stored as it is (the reader then hands it to its decode
    /// function). May run on a worker thread, several at once.
    using PreparationFunction = std::function<bool(std::vector<signed char>& part)>;

    /// Starts the worker pool; compression level 0 (none), part size 900 MiB.
    explicit SQLiteWriter(std::shared_ptr<SQLiteConnections::SQLiteConnection> const& connection);
    /// Waits for every queued write, stops the pool and releases the connection.
    ~SQLiteWriter();
    SQLiteWriter(SQLiteWriter const&) = delete;
    SQLiteWriter& operator=(SQLiteWriter const&) = delete;

    /// Writes the blob now. An empty `preparation` means the default one at
    /// the current compression level. Throws SQLiteError from any statement
    /// (a duplicate name with NoOverwrite is SQLite's constraint error) and
    /// what `preparation` throws; the error flag is then set. Rows already
    /// inserted stay; the caller's transaction decides about them.
    void WriteBlob(std::string const& name, std::vector<signed char> const& data, EOverwriteMode mode,
                   PreparationFunction const& preparation = {});

    /// Takes over `name` and `data` and queues the write on the pool; returns
    /// at once. Never throws: failures set the error flag (read it with
    /// GetError after WaitForEndOfWriting). A blob whose row cannot be
    /// inserted stores no parts.
    void AsyncWriteBlob(std::string&& name, std::vector<signed char>&& data, EOverwriteMode mode,
                        PreparationFunction preparation = {});

    /// Deletes the blob and its parts. Does not wait for queued writes.
    void DeleteBlob(std::string const& name);

    /// Waits for queued writes, clears the error flag and begins a
    /// transaction with the two sizing hints in bytes (see SQLiteConnection).
    void BeginTransaction(unsigned long size_hint, unsigned long chunk_size);
    /// Waits for queued writes, then commits.
    void EndTransaction();
    /// Waits for queued writes, then rolls back.
    void RollbackTransaction();
    /// Waits for every queued write. Never throws.
    void WaitForEndOfWriting();

    /// True when a write failed since construction or the last BeginTransaction.
    bool GetError() const;

    /// Sets the zlib level (-1..9) of the default preparation for writes
    /// started afterwards. Other values throw std::invalid_argument and leave
    /// the level unchanged.
    void SetCompressionLevel(int level);
    /// The zlib level of the default preparation (0 until set).
    int GetCompressionLevel() const;

    /// Sets the part size in bytes for writes started afterwards; values
    /// outside 1..2147483647 throw std::invalid_argument.
    void SetPartSize(std::uint64_t bytes);

    /// Runs "VACUUM" on the connection (not inside a transaction).
    void Vacuum();

    class SQLiteWriterImp;

private:
    std::unique_ptr<SQLiteWriterImp> _imp;
};

} // namespace FileIO::SQLite
