/*
 * Reads blobs that are stored as numbered parts, with a new statement on the shared connection for
 * each query. Recorded sizes are treated as claims: ReadBlob adds them up, checks the sum against
 * the size of the database, allocates once and then checks each part again while copying it.
 * Contradictions in the data are thrown as SQLITE_CORRUPT, while a missing required row surfaces
 * as SQLITE_DONE from Step.
 */
#include "fileio/sqlite/SQLiteReader.h"

#include "BlobQueries.h"
#include "SQLiteStatement.h"
#include "common/zip/CompressedVector.h"
#include "fileio/sqlite/SQLiteError.h"

#include <cstring>

namespace FileIO::SQLite
{
namespace
{

// deflate shrinks data by at most about 1032:1; a compressed part that claims
// more is damaged, and reading it would only allocate for nothing.
constexpr std::uint64_t kMaxInflateRatio = 1032;

[[noreturn]] void _Corrupt(std::string const& name, std::string const& what)
{
    throw SQLiteError("blob \"" + name + "\": " + what, SQLITE_CORRUPT);
}

// Size of one part as the reader returns it, from a row of the size query
// (columns: stored size, original size, compressed flag).
std::uint64_t _PartLength(SQLiteStatement const& row, std::string const& name)
{
    std::int64_t const stored = row.GetColumnInt(0);
    bool const compressed = row.GetColumnInt(2) != 0;
    if (stored < 0)
        _Corrupt(name, "negative part size");
    if (!compressed)
        return static_cast<std::uint64_t>(stored);
    // A NULL column reads as 0 through GetColumnInt, so it has to be told apart from a recorded
    // size of 0 by its type.
    if (row.IsColumnNull(1) || row.GetColumnInt(1) < 0)
        _Corrupt(name, "compressed part without original size");
    auto const original = static_cast<std::uint64_t>(row.GetColumnInt(1));
    // The 64 leaves room for very short streams: 10 stored bytes may claim up to 10 * 1032 + 64 =
    // 10384 bytes. A 32-bit stored size cannot overflow this 64-bit product.
    if (original > static_cast<std::uint64_t>(stored) * kMaxInflateRatio + 64)
        _Corrupt(name, "original size of a compressed part is out of reach of its data");
    return original;
}

} // namespace

SQLiteReader::SQLiteReader(std::shared_ptr<SQLiteConnections::SQLiteConnection> const& connection)
    : _connection(connection)
{
}

bool SQLiteReader::DoesBlobExist(std::string const& name) const
{
    auto statement = _connection->CreateStatement();
    statement->Prepare(Queries::kBlobExists);
    statement->BindText(1, name);
    return statement->Step() && statement->GetColumnInt(0) == 1;
}

std::vector<std::string> SQLiteReader::GetBlobList() const
{
    auto statement = _connection->CreateStatement();
    statement->Prepare(Queries::kBlobList);
    std::vector<std::string> names;
    while (statement->Step())
        names.push_back(statement->GetColumnText(0));
    return names;
}

std::uint64_t SQLiteReader::GetBlobSize(std::string const& name) const
{
    auto statement = _connection->CreateStatement();
    statement->Prepare(Queries::kBlobSize);
    statement->BindText(1, name);
    // The first row is required, so a query without rows throws instead of giving size 0. Because
    // that row is already current, the loop adds it before it steps again.
    statement->Step(true);
    std::uint64_t size = 0;
    do
        size += _PartLength(*statement, name);
    while (statement->Step());
    return size;
}

std::string SQLiteReader::GetDatabasePath() const
{
    return _connection->GetPath();
}

std::vector<signed char> SQLiteReader::ReadBlob(std::string const& name, DecodeFunction const& decode) const
{
    auto count = _connection->CreateStatement();
    count->Prepare(Queries::kNumberOfParts);
    count->BindText(1, name);
    count->Step(true);
    std::int32_t const parts = count->GetColumnInt(0);
    if (parts < 1)
        _Corrupt(name, "number of parts below 1");

    // The size of the result, over the parts the blob row announces.
    std::uint64_t size = 0;
    {
        auto sizes = _connection->CreateStatement();
        sizes->Prepare(Queries::kBlobSizeLimited);
        sizes->BindText(1, name);
        sizes->BindInt(2, parts);
        std::int32_t rows = 0;
        while (sizes->Step())
        {
            size += _PartLength(*sizes, name);
            ++rows;
        }
        // Without this check a missing part would show up only after the whole result had been
        // allocated.
        if (rows < parts)
            _Corrupt(name, "fewer part rows than its number of parts");
    }
    // Uncompressed sizes are bounded by the parts' real data, checked below;
    // before allocating, bound the whole by what the database can hold.
    {
        auto pages = _connection->CreateStatement();
        pages->Prepare(Queries::kPageCount);
        pages->Step(true);
        // The value is copied out before the next Prepare, which finalises this query and its row.
        std::uint64_t const page_count = static_cast<std::uint64_t>(pages->GetColumnInt64(0));
        pages->Prepare(Queries::kPageSize);
        pages->Step(true);
        std::uint64_t const bytes = page_count * static_cast<std::uint64_t>(pages->GetColumnInt64(0));
        // With 10 pages of 4096 bytes and one part, the limit is 40960 * 1032 + 64 = 42270784
        // bytes. A larger claim is refused before it can cause a huge allocation.
        if (size > bytes * kMaxInflateRatio + 64 * static_cast<std::uint64_t>(parts))
            _Corrupt(name, "recorded size exceeds what the database holds");
    }

    std::vector<signed char> result(static_cast<std::size_t>(size), 0);
    std::size_t offset = 0;
    auto statement = _connection->CreateStatement();
    statement->Prepare(Queries::kBlobParts);
    statement->BindText(1, name);
    statement->BindInt(2, parts);
    for (std::int32_t k = 1; k <= parts; ++k)
    {
        statement->Step(true);
        // Parts are appended in the order of the rows, so a gap, a duplicate or a wrong order
        // would put bytes in the wrong place. With 3 parts, the numbers 1, 3 stop at the second
        // row.
        if (statement->GetColumnInt(4) != k)
            _Corrupt(name, "parts are not numbered 1 to " + std::to_string(parts));
        auto const stored = static_cast<std::size_t>(statement->GetColumnInt(0));
        auto const* data = static_cast<signed char const*>(statement->GetColumnBlob(3));
        // The pointer is fetched before the byte count, the order SQLite advises, since fetching
        // may convert the value. A negative recorded size has become a huge size_t by now and
        // fails here as well.
        if (statement->GetColumnBytes(3) != stored)
            _Corrupt(name, "part " + std::to_string(k) + " holds another number of bytes than recorded");
        // The sizes were summed by an earlier query, and the rows may have changed since. Each
        // branch therefore compares its length with the space left before it writes.
        std::size_t const room = result.size() - offset;
        if (statement->GetColumnInt(2) != 0)
        {
            auto const original = static_cast<std::size_t>(statement->GetColumnInt(1));
            if (original > room ||
                !TrevSDK::FileIO::Zip::Decompress2(result.data() + offset, original, data, stored))
                _Corrupt(name, "part " + std::to_string(k) + " does not inflate to its recorded size");
            offset += original;
        }
        else if (decode)
        {
            // Only parts not flagged as compressed are passed to the caller's function. The offset
            // then moves by the decoded length, not by the stored one.
            auto const decoded = decode(data, stored);
            if (decoded.size() > room)
                _Corrupt(name, "decoded part " + std::to_string(k) + " exceeds the recorded size");
            if (!decoded.empty())
                std::memcpy(result.data() + offset, decoded.data(), decoded.size());
            offset += decoded.size();
        }
        else
        {
            if (stored > room)
                _Corrupt(name, "part " + std::to_string(k) + " exceeds the recorded size");
            // The data pointer may be null for an empty part, and memcpy must not be given a null
            // pointer even for 0 bytes.
            if (stored > 0)
                std::memcpy(result.data() + offset, data, stored);
            offset += stored;
        }
    }
    return result;
}

std::int64_t SQLiteReader::GetTotalPartSize() const
{
    auto statement = _connection->CreateStatement();
    statement->Prepare(Queries::kTotalPartSize);
    statement->Step(true);
    // A NULL result, such as SQL's SUM gives over no rows, reads as 0 here.
    return statement->GetColumnInt64(0);
}

} // namespace FileIO::SQLite
