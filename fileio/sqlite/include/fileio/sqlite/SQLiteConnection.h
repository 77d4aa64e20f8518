#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace FileIO::SQLite
{

class SQLiteStatement;
class SQLiteHandleHolder;

namespace SQLiteConnections
{

/// How a connection treats the file at its path. Only zero and non-zero are
/// told apart: every non-zero value behaves as OpenOrCreate.
enum EOpenMode : std::int32_t
{
    /// Opens an existing file and leaves its contents alone.
    OpenExisting = 0,
    /// Creates the file when it is missing and the blob schema when it is absent.
    OpenOrCreate = 2,
};

/// One open blob database file, shared through shared pointers by the readers
/// and writers that work on it. Has no lock of its own: transactions are
/// begun and ended by one thread; statements may be made and stepped from
/// several threads (SQLite runs in its serialised mode).
class SQLiteConnection
{
public:
    enum EAccessMode : std::int32_t
    {
        /// SQLite's normal locking.
        SharedAccess = 0,
        /// Takes SQLite's exclusive locking mode at once.
        ExclusiveAccess = 1,
    };

    /// Opens `path` (a byte string). A file that cannot be written is opened
    /// read-only. With OpenOrCreate a missing file is created and the schema
    /// of the tables "blobs" and "blobs_parts" is made when absent. A file that
    /// is not a database is never touched: with OpenOrCreate opening throws
    /// SQLiteError with code 26 (SQLITE_NOTADB); with OpenExisting the first
    /// statement that reads it does. Throws SQLiteError when SQLite cannot open
    /// the file or a set-up statement fails.
    SQLiteConnection(std::string const& path, EOpenMode mode, EAccessMode access);

    /// Rolls back a transaction that is still open (so half-written data is
    /// never committed by accident), ignoring errors, and releases the handle;
    /// SQLite closes it once the last statement made from it is gone.
    ~SQLiteConnection();

    SQLiteConnection(SQLiteConnection const&) = delete;
    SQLiteConnection& operator=(SQLiteConnection const&) = delete;

    /// The path given to the constructor.
    std::string const& GetPath() const;

    /// A new, unprepared statement over this connection's handle.
    std::shared_ptr<SQLiteStatement> CreateStatement() const;

    /// Begins a transaction and gives SQLite a size hint (bytes the file is
    /// expected to reach) and a chunk size (bytes the file grows by). Does
    /// nothing while a transaction is open. Throws SQLiteError when "BEGIN" fails.
    void BeginTransaction(std::uint64_t size_hint, std::uint64_t chunk_size);

    /// Commits the open transaction; does nothing without one. A failing
    /// commit throws SQLiteError and leaves the transaction open.
    void EndTransaction();

    /// Rolls back the open transaction; does nothing without one. A failing
    /// rollback throws SQLiteError and leaves the transaction open.
    void RollbackTransaction();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace SQLiteConnections
} // namespace FileIO::SQLite
