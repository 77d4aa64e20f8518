#pragma once

#include "fileio/sqlite/SQLiteConnection.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace FileIO::SQLite
{

/// Reads named blobs back from a blob database. Keeps the connection open
/// while it exists. Used from one thread; several readers and writers may
/// share a connection. Every failure throws SQLiteError.
class SQLiteReader
{
public:
    /// Turns the stored bytes of one part (pointer and count) into the bytes
    /// the blob held, for parts that are not stored compressed. A decode
    /// function reports a part it cannot decode by throwing; the exception
    /// passes out of ReadBlob unchanged.
    using DecodeFunction = std::function<std::vector<signed char>(signed char const* data, std::size_t size)>;

    /// A reader over `connection`, which it keeps open while it exists.
    explicit SQLiteReader(std::shared_ptr<SQLiteConnections::SQLiteConnection> const& connection);

    /// True when a blob of that name exists.
    bool DoesBlobExist(std::string const& name) const;

    /// Every blob name in SQLite's byte-wise order ("blob_10" before "blob_2").
    std::vector<std::string> GetBlobList() const;

    /// The length in bytes of the blob as ReadBlob returns it: the sum of the
    /// original sizes of its compressed parts and the stored sizes of the
    /// others. Throws SQLiteError for a name without a blob or without parts,
    /// and (code 11) for sizes that cannot be right.
    std::uint64_t GetBlobSize(std::string const& name) const;

    /// The path of the connection.
    std::string GetDatabasePath() const;

    /// Reassembles the blob: parts in ascending part number, compressed parts
    /// inflated, the others passed through `decode` (or taken as stored when
    /// it is empty). The result has GetBlobSize bytes; decoded parts shorter
    /// than their stored form leave zero bytes at its end. Throws SQLiteError
    /// for a missing blob and (code 11, SQLITE_CORRUPT) for damaged rows:
    /// missing or misnumbered parts, a stored size that differs from the
    /// data, a part that does not inflate to its recorded size, or decoded
    /// bytes that do not fit into the recorded size.
    std::vector<signed char> ReadBlob(std::string const& name, DecodeFunction const& decode = {}) const;

    /// Total stored bytes of all parts of the database.
    std::int64_t GetTotalPartSize() const;

private:
    std::shared_ptr<SQLiteConnections::SQLiteConnection> _connection;
};

} // namespace FileIO::SQLite
