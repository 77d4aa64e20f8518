#pragma once

#include "fileio/sqlite/SQLiteConnection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace TrevSAX::Database
{

/// The settings that the readers and writers of database containers share.
class IDatabaseContext
{
public:
    virtual ~IDatabaseContext() = default;
    /// Bytes per stored part of a blob.
    virtual void SetChunkSize(unsigned long size) = 0;
    virtual unsigned long GetChunkSize() const = 0;
    /// Expected size of a file in bytes, a hint for the database.
    virtual void SetSizeHint(unsigned long size) = 0;
    virtual unsigned long GetSizeHint() const = 0;
    /// Whether blobs are written by worker threads.
    virtual void SetAsyncWriteBlobs(bool async) = 0;
    virtual bool GetAsyncWriteBlobs() const = 0;
    /// Whether readers and writers of one path share a connection.
    virtual void SetShareConnections(bool share) = 0;
    /// A connection to the database at `path`: the one already held by some
    /// reader or writer of this context when sharing is on (the mode is then
    /// not used), else a new one. Throws FileIO::SQLite::SQLiteError.
    virtual std::shared_ptr<FileIO::SQLite::SQLiteConnections::SQLiteConnection> GetDatabaseConnection(
        std::string const& path, FileIO::SQLite::SQLiteConnections::EOpenMode const& mode) = 0;
};

/// The shared database settings: chunk size 65536, size hint 10485760,
/// asynchronous blob writes and shared connections. Used from one thread at a time.
class DatabaseContext : public IDatabaseContext
{
public:
    void SetChunkSize(unsigned long size) override { m_chunk_size = size; }
    unsigned long GetChunkSize() const override { return static_cast<unsigned long>(m_chunk_size); }
    void SetSizeHint(unsigned long size) override { m_size_hint = size; }
    unsigned long GetSizeHint() const override { return static_cast<unsigned long>(m_size_hint); }
    void SetAsyncWriteBlobs(bool async) override { m_async = async; }
    bool GetAsyncWriteBlobs() const override { return m_async; }
    void SetShareConnections(bool share) override { m_share = share; }
    std::shared_ptr<FileIO::SQLite::SQLiteConnections::SQLiteConnection> GetDatabaseConnection(
        std::string const& path, FileIO::SQLite::SQLiteConnections::EOpenMode const& mode) override;

private:
    std::map<std::string, std::weak_ptr<FileIO::SQLite::SQLiteConnections::SQLiteConnection>> m_connections;
    std::uint64_t m_chunk_size = 65536;
    std::uint64_t m_size_hint = 10485760;
    bool m_async = true;
    bool m_share = true;
};

} // namespace TrevSAX::Database
