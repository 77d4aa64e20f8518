/*
 * Exercises the queued writes of SQLiteWriter: the order and content of the parts, error
 * reporting, transactions and two writers on one connection. The tests queue blobs with
 * AsyncWriteBlob, reach a point where the queue must be drained, and then look at the rows or read
 * the blobs back. A failure in a queued write does not reach the caller as an exception; it is
 * kept in the writer and asked for with GetError, which is meaningful only after waiting.
 * MakeBytes gives the same bytes for the same arguments, so expected data is rebuilt instead of
 * stored.
 */
#include "BlobStoreTestHelpers.h"

#include "fileio/sqlite/SQLiteReader.h"
#include "fileio/sqlite/SQLiteWriter.h"

#include <atomic>

using namespace BlobStoreTest;
using FileIO::SQLite::SQLiteReader;
using FileIO::SQLite::SQLiteWriter;

namespace
{

std::string NameOf(int i)
{
    return "blob_" + std::to_string(i);
}

TEST(SQLiteAsyncWriter, ManyMultiPartBlobsReadBackInOrder)
{
    ScratchFolder folder;
    auto const path = folder.File("async.db");
    auto connection = OpenOrCreate(path);
    {
        SQLiteWriter writer(connection);
        writer.SetCompressionLevel(6);
        writer.SetPartSize(4096);
        writer.BeginTransaction(1 << 20, 65536);
        // The sizes run from 0 to 39000 bytes, so the loop covers an empty blob, blobs that fit in
        // one part and blobs of up to ten parts (nine of 4096 bytes and one of 2136). Even numbers
        // get compressible data and odd ones do not, which mixes both kinds of part in one
        // transaction.
        for (int i = 0; i < 40; ++i)
            writer.AsyncWriteBlob(NameOf(i), MakeBytes(1000u * unsigned(i), unsigned(i), i % 2 == 0),
                                  SQLiteWriter::Overwrite);
        writer.WaitForEndOfWriting();
        EXPECT_FALSE(writer.GetError());
        writer.EndTransaction();
    }
    // A second connection sees only committed rows, so reading through it also checks that
    // EndTransaction did its work.
    SQLiteReader reader(OpenExisting(path));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(reader.ReadBlob(NameOf(i)), MakeBytes(1000u * unsigned(i), unsigned(i), i % 2 == 0)) << i;
    ExpectSoundDatabase(path);
}

TEST(SQLiteAsyncWriter, DestructorWaitsForQueuedWrites)
{
    ScratchFolder folder;
    auto connection = OpenOrCreate(folder.File("wait.db"));
    {
        SQLiteWriter writer(connection);
        writer.SetPartSize(1000);
        // Nothing waits explicitly here. Leaving the block destroys the writer, and all ten blobs
        // of five parts each must be in the database by then.
        for (int i = 0; i < 10; ++i)
            writer.AsyncWriteBlob(NameOf(i), MakeBytes(5000, unsigned(i)), SQLiteWriter::NoOverwrite);
    }
    SQLiteReader reader(connection);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(reader.ReadBlob(NameOf(i)), MakeBytes(5000, unsigned(i)));
}

TEST(SQLiteAsyncWriter, FailedBlobRowStoresNoParts)
{
    ScratchFolder folder;
    auto const path = folder.File("dup.db");
    auto connection = OpenOrCreate(path);
    SQLiteWriter writer(connection);
    writer.SetPartSize(100);
    writer.WriteBlob("taken", MakeBytes(10, 1), SQLiteWriter::NoOverwrite);
    // The name is already taken and the column is unique, so the blob row is refused. Its 450
    // bytes would have made five parts of up to 100 bytes, and none of them may be stored: the
    // count below stays at the single part of the first blob.
    writer.AsyncWriteBlob("taken", MakeBytes(450, 2), SQLiteWriter::NoOverwrite);
    writer.WaitForEndOfWriting();
    EXPECT_TRUE(writer.GetError());
    EXPECT_EQ(QueryIntegers(*connection, "SELECT COUNT(*) FROM blobs_parts"), std::vector<std::int64_t>{1});
    EXPECT_EQ(SQLiteReader(connection).ReadBlob("taken"), MakeBytes(10, 1));
    // Beginning a transaction clears the error left by the failed write, so the writer can be used
    // again.
    writer.BeginTransaction(1024, 1024);
    EXPECT_FALSE(writer.GetError());
    writer.EndTransaction();
    ExpectSoundDatabase(path);
}

TEST(SQLiteAsyncWriter, ThrowingPreparationSetsErrorOnly)
{
    ScratchFolder folder;
    auto connection = OpenOrCreate(folder.File("throw.db"));
    SQLiteWriter writer(connection);
    writer.SetPartSize(10);
    // The counter is atomic so that it stays right even if parts are prepared at the same time on
    // other threads.
    std::atomic<int> calls{0};
    // 35 bytes in parts of 10 make four parts, the last of 5 bytes. The exception from the second
    // call must not stop the callback from running for the others, so four calls are expected, and
    // it must surface only through GetError.
    writer.AsyncWriteBlob("bad", MakeBytes(35, 3), SQLiteWriter::NoOverwrite, [&](Bytes&) -> bool {
        if (++calls == 2)
            throw std::runtime_error("preparation failed");
        return false;
    });
    EXPECT_NO_THROW(writer.WaitForEndOfWriting());
    EXPECT_TRUE(writer.GetError());
    EXPECT_EQ(calls.load(), 4);
}

TEST(SQLiteAsyncWriter, EmptyBlobRunsPreparationOnItsOnlyPart)
{
    ScratchFolder folder;
    auto connection = OpenOrCreate(folder.File("empty.db"));
    SQLiteWriter writer(connection);
    std::atomic<int> calls{0};
    // A blob without bytes is still stored as one part of size zero, so the callback runs once and
    // not zero times.
    writer.AsyncWriteBlob("empty", Bytes(), SQLiteWriter::NoOverwrite, [&](Bytes&) {
        ++calls;
        return false;
    });
    writer.WaitForEndOfWriting();
    EXPECT_EQ(calls.load(), 1);
    SQLiteReader reader(connection);
    EXPECT_EQ(reader.GetBlobSize("empty"), 0u);
    EXPECT_TRUE(reader.ReadBlob("empty").empty());
}

TEST(SQLiteAsyncWriter, RollbackDiscardsQueuedWrites)
{
    ScratchFolder folder;
    auto connection = OpenOrCreate(folder.File("rollback.db"));
    SQLiteWriter writer(connection);
    writer.BeginTransaction(1024, 1024);
    for (int i = 0; i < 5; ++i)
        writer.AsyncWriteBlob(NameOf(i), MakeBytes(2000, unsigned(i)), SQLiteWriter::NoOverwrite);
    writer.RollbackTransaction();
    // The list is read through the same connection, which would see uncommitted rows too, so an
    // empty list means that nothing queued before the rollback is left behind or arrives after it.
    EXPECT_TRUE(SQLiteReader(connection).GetBlobList().empty());
}

// EndTransaction waits for the queued writes before it commits: when it
// returns, every part is stored and committed.
TEST(SQLiteAsyncWriter, EndTransactionCommitsTheQueuedWrites)
{
    ScratchFolder folder;
    auto const path = folder.File("commit.db");
    auto connection = OpenOrCreate(path);
    SQLiteWriter writer(connection);
    writer.SetCompressionLevel(9);
    writer.SetPartSize(20000);
    writer.BeginTransaction(1024, 1024);
    for (int i = 0; i < 4; ++i)
        writer.AsyncWriteBlob(NameOf(i), MakeBytes(200000, unsigned(i), true), SQLiteWriter::NoOverwrite);
    writer.EndTransaction();
    // The count is taken before the slower reads, so a part stored late would be missing from it.
    // Each of the four blobs has 200000 / 20000 = 10 parts, 40 in all.
    auto const parts = QueryIntegers(*connection, "SELECT COUNT(*) FROM blobs_parts");
    SQLiteReader reader(OpenExisting(path));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reader.ReadBlob(NameOf(i)), MakeBytes(200000, unsigned(i), true)) << i;
    EXPECT_EQ(parts, std::vector<std::int64_t>{40});
    EXPECT_FALSE(writer.GetError());
}

TEST(SQLiteAsyncWriter, SameBytesAsSynchronousWrite)
{
    ScratchFolder folder;
    auto connection = OpenOrCreate(folder.File("same.db"));
    SQLiteWriter writer(connection);
    writer.SetCompressionLevel(1);
    writer.SetPartSize(3000);
    auto const data = MakeBytes(10000, 4, true);
    writer.WriteBlob("sync", data, SQLiteWriter::NoOverwrite);
    // The writer gets its own copy because data is needed again for the comparison at the end.
    writer.AsyncWriteBlob("async", Bytes(data), SQLiteWriter::NoOverwrite);
    writer.WaitForEndOfWriting();
    // Lists the stored size of each part in order. Equal lists mean that both ways of writing
    // split the 10000 bytes alike (three parts of 3000 and one of 1000) and compressed them to the
    // same lengths; the content itself is checked by the read that follows.
    auto const parts = [&](std::string const& name) {
        return QueryIntegers(*connection,
                             "SELECT blob_part_size FROM blobs_parts JOIN blobs USING (blob_id) WHERE "
                             "blob_name = '" +
                                 name + "' ORDER BY blob_part_number");
    };
    EXPECT_EQ(parts("sync"), parts("async"));
    SQLiteReader reader(connection);
    EXPECT_EQ(reader.ReadBlob("async"), data);
}

// Two writers sharing one connection insert blob rows at the same time; each
// must attach its parts to the row it inserted itself, never to the other's.
TEST(SQLiteAsyncWriter, WritersSharingAConnectionKeepTheirOwnBlobIds)
{
    ScratchFolder folder;
    auto const path = folder.File("shared.db");
    auto connection = OpenOrCreate(path);
    constexpr int kBlobsPerWriter = 400;
    {
        SQLiteWriter first(connection);
        SQLiteWriter second(connection);
        for (int i = 0; i < kBlobsPerWriter; ++i)
        {
            // Every blob has the same size but a different seed, even for the first writer and odd
            // for the second. A part attached to the wrong row would therefore show up as
            // different bytes and not go unnoticed.
            first.AsyncWriteBlob("first_" + std::to_string(i), MakeBytes(16, unsigned(2 * i)),
                                 SQLiteWriter::NoOverwrite);
            second.AsyncWriteBlob("second_" + std::to_string(i), MakeBytes(16, unsigned(2 * i + 1)),
                                  SQLiteWriter::NoOverwrite);
        }
        first.WaitForEndOfWriting();
        second.WaitForEndOfWriting();
        EXPECT_FALSE(first.GetError());
        EXPECT_FALSE(second.GetError());
    }
    SQLiteReader reader(OpenExisting(path));
    for (int i = 0; i < kBlobsPerWriter; ++i)
    {
        EXPECT_EQ(reader.ReadBlob("first_" + std::to_string(i)), MakeBytes(16, unsigned(2 * i))) << i;
        EXPECT_EQ(reader.ReadBlob("second_" + std::to_string(i)), MakeBytes(16, unsigned(2 * i + 1))) << i;
    }
}

} // namespace
