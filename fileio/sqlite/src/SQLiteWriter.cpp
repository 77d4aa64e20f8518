/*
 * Splits blobs into parts, prepares each part (by default by deflating it) and inserts one blob
 * row followed by its part rows. WriteBlob does this on the calling thread and throws on failure,
 * while AsyncWriteBlob hands the work to QueueBlob. Both paths share the connection, the settings
 * and an error flag that stays set until the next BeginTransaction. The transaction methods first
 * wait for the queued futures, so queued work does not cross a transaction boundary.
 */
#include "fileio/sqlite/SQLiteWriter.h"

#include "BlobQueries.h"
#include "SQLiteWriterImp.h"
#include "common/zip/CompressedVector.h"
#include "fileio/sqlite/SQLiteError.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <thread>

namespace FileIO::SQLite
{

SQLiteWriter::SQLiteWriterImp::SQLiteWriterImp(std::shared_ptr<SQLiteConnections::SQLiteConnection> const& c)
    : connection(c), pool(std::max(1u, std::thread::hardware_concurrency()))
{
}

std::int32_t SQLiteWriter::SQLiteWriterImp::CountParts(std::uint64_t size) const
{
    // An empty blob still gets a part row, because the reader rejects a part count below 1.
    if (size == 0)
        return 1;
    // Rounds up: with a part size of 4, 10 bytes give (10 + 3) / 4 = 3 parts and 8 bytes give 11 /
    // 4 = 2.
    std::uint64_t const parts = (size + part_size - 1) / part_size;
    if (parts > static_cast<std::uint64_t>(INT32_MAX))
        throw SQLiteError("blob has too many parts", SQLITE_TOOBIG);
    return static_cast<std::int32_t>(parts);
}

SQLiteWriter::PreparationFunction SQLiteWriter::SQLiteWriterImp::DefaultPreparation(int level)
{
    // The level is captured by value, so a later change of the setting does not affect a blob in
    // progress. On each return of false the part is unchanged and is stored as it came.
    return [level](std::vector<signed char>& part) {
        if (level == 0 || part.size() <= 100)
            return false;
        std::vector<signed char> deflated;
        if (!TrevSDK::FileIO::Zip::Compress2(deflated, part, level))
            return false;
        if (deflated.size() >= part.size())
            return false;
        part.swap(deflated);
        return true;
    };
}

std::int64_t SQLiteWriter::SQLiteWriterImp::InsertBlobRow(std::string const& name, std::int32_t parts,
                                                          EOverwriteMode mode)
{
    auto statement = connection->CreateStatement();
    statement->Prepare(mode == Overwrite ? Queries::kReplaceBlob : Queries::kInsertBlob);
    statement->BindText(1, name);
    statement->BindInt(2, parts);
    // Preparing and binding happen before the lock is taken, so writers wait for each other only
    // during the step.
    std::lock_guard lock(writer_mutex);
    return statement->StepInsert();
}

void SQLiteWriter::SQLiteWriterImp::InsertPartRow(std::int64_t blob_id, std::int32_t number,
                                                  std::vector<signed char> const& stored, bool compressed,
                                                  std::size_t original, EOverwriteMode mode)
{
    // The original length is checked apart from the stored one because a preparation may change
    // the length either way.
    if (stored.size() > static_cast<std::size_t>(INT32_MAX) || original > static_cast<std::size_t>(INT32_MAX))
        throw SQLiteError("blob part too large for its 32-bit size column", SQLITE_TOOBIG);
    auto statement = connection->CreateStatement();
    statement->Prepare(mode == Overwrite ? Queries::kReplacePart : Queries::kInsertPart);
    statement->BindInt64(1, blob_id);
    statement->BindInt(2, number);
    statement->BindInt(3, static_cast<std::int32_t>(stored.size()));
    statement->BindInt(4, compressed ? 1 : 0);
    statement->BindInt(5, static_cast<std::int32_t>(original));
    // Bound without a copy, so the caller's vector must stay unchanged until the step below.
    statement->BindBlob(6, stored.data(), stored.size());
    std::lock_guard lock(writer_mutex);
    statement->Step();
}

void SQLiteWriter::SQLiteWriterImp::WaitAll()
{
    for (auto& future : futures)
        future.wait();
    futures.clear();
}

SQLiteWriter::SQLiteWriter(std::shared_ptr<SQLiteConnections::SQLiteConnection> const& connection)
    : _imp(std::make_unique<SQLiteWriterImp>(connection))
{
}

SQLiteWriter::~SQLiteWriter()
{
    _imp->WaitAll();
}

// Opens no transaction of its own. Outside one, each row is committed separately, and rows
// inserted before a failure stay in the database.
void SQLiteWriter::WriteBlob(std::string const& name, std::vector<signed char> const& data,
                             EOverwriteMode mode, PreparationFunction const& preparation)
{
    try
    {
        std::uint64_t const part_size = _imp->part_size;
        std::int32_t const parts = _imp->CountParts(data.size());
        std::int64_t const blob_id = _imp->InsertBlobRow(name, parts, mode);
        PreparationFunction const prepare =
            preparation ? preparation : SQLiteWriterImp::DefaultPreparation(_imp->compression_level);
        for (std::int32_t k = 1; k <= parts; ++k)
        {
            // With a part size of 4, 10 bytes are cut into 0 to 4, 4 to 8 and 8 to 10, the last
            // end being limited by the data. The multiplication is done in 64 bits because
            // part_size is.
            std::size_t const begin = static_cast<std::size_t>((k - 1) * part_size);
            std::size_t const end = std::min(data.size(), static_cast<std::size_t>(k * part_size));
            // A copy, since the preparation may rewrite the part in place and the caller's data is
            // const.
            std::vector<signed char> part(data.begin() + static_cast<std::ptrdiff_t>(begin),
                                          data.begin() + static_cast<std::ptrdiff_t>(end));
            bool compressed = false;
            if (!part.empty())
                compressed = prepare(part);
            // The flag decides how the part is read back. When a preparation returns true, the
            // reader inflates the part to the original length given here, so the bytes must be in
            // the format Decompress2 expects. Bytes changed under a false flag need a matching
            // decode function on reading.
            _imp->InsertPartRow(blob_id, k, part, compressed, end - begin, mode);
        }
    }
    catch (...)
    {
        _imp->error = true;
        throw;
    }
}

void SQLiteWriter::AsyncWriteBlob(std::string&& name, std::vector<signed char>&& data, EOverwriteMode mode,
                                  PreparationFunction preparation)
{
    try
    {
        _imp->QueueBlob(std::move(name), std::move(data), mode, std::move(preparation));
    }
    catch (...)
    {
        // The exception ends here, so a caller learns of the failure only through GetError.
        _imp->error = true;
    }
}

void SQLiteWriter::DeleteBlob(std::string const& name)
{
    auto statement = _imp->connection->CreateStatement();
    statement->Prepare(Queries::kDeleteBlob);
    statement->BindText(1, name);
    statement->Step();
}

void SQLiteWriter::BeginTransaction(unsigned long size_hint, unsigned long chunk_size)
{
    _imp->WaitAll();
    // Cleared after the wait, so that a late failure of earlier work is not charged to the new
    // transaction.
    _imp->error = false;
    _imp->connection->BeginTransaction(size_hint, chunk_size);
}

// Commits whatever the error flag says. A caller that wants all or nothing calls
// WaitForEndOfWriting and GetError first, then chooses between this and a rollback.
void SQLiteWriter::EndTransaction()
{
    _imp->WaitAll();
    _imp->connection->EndTransaction();
}

void SQLiteWriter::RollbackTransaction()
{
    // Without the wait, a task still queued could insert its rows after the rollback, where they
    // would be kept.
    _imp->WaitAll();
    _imp->connection->RollbackTransaction();
}

void SQLiteWriter::WaitForEndOfWriting()
{
    _imp->WaitAll();
}

bool SQLiteWriter::GetError() const
{
    return _imp->error;
}

void SQLiteWriter::SetCompressionLevel(int level)
{
    if (level < -1 || level > 9)
        throw std::invalid_argument("Expected compression level in range from -1 to 9. Got " +
                                    std::to_string(level));
    _imp->compression_level = level;
}

int SQLiteWriter::GetCompressionLevel() const
{
    return _imp->compression_level;
}

void SQLiteWriter::SetPartSize(std::uint64_t bytes)
{
    // The lower limit keeps CountParts from dividing by zero; the upper one keeps each part's
    // original length within its 32-bit column.
    if (bytes < 1 || bytes > static_cast<std::uint64_t>(INT32_MAX))
        throw std::invalid_argument("Expected part size in range from 1 to 2147483647. Got " +
                                    std::to_string(bytes));
    _imp->part_size = bytes;
}

void SQLiteWriter::Vacuum()
{
    // SQLite refuses to vacuum inside an open transaction, and the call then throws SQLiteError.
    auto statement = _imp->connection->CreateStatement();
    statement->Execute(Queries::kVacuum);
}

} // namespace FileIO::SQLite
