/*
 * Stores blobs with SQLiteWriter and checks them from two sides: SQLiteReader must give the bytes
 * back, and plain SQL over blobs and blobs_parts shows how they were laid out. The BlobStore
 * fixture opens one database per test and shares its connection between writer, reader and
 * queries, so each sees what the others did. Parameterized suites cover the cutting into parts and
 * the choice to compress; the single tests cover custom preparation and decoding, limits, names,
 * errors, deletion and overwriting. An asynchronous write has to be waited for before its error
 * state or its rows are looked at.
 */
#include "BlobStoreTestHelpers.h"

#include "fileio/sqlite/SQLiteReader.h"
#include "fileio/sqlite/SQLiteWriter.h"

#include <zlib.h>

using namespace BlobStoreTest;
using FileIO::SQLite::SQLiteError;
using FileIO::SQLite::SQLiteReader;
using FileIO::SQLite::SQLiteWriter;

namespace
{

// One row of blobs_parts, in part-number order.
struct PartRow
{
    std::int64_t number;
    std::int64_t stored;
    std::int64_t compressed;
    std::int64_t original;
    // Lets gtest compare whole vectors of rows. The tests fill rows by position, as in {1, 1000,
    // 0, 1000}, so reordering the fields would change what they expect without a compile error.
    bool operator==(PartRow const&) const = default;
};

// The join goes through the blob's name, so a name that is not stored gives an empty vector, not a
// failure. Each call also compares the recorded part size with the real length of the data.
std::vector<PartRow> PartRows(SQLiteConnection const& connection, std::string const& name)
{
    auto statement = connection.CreateStatement();
    statement->Prepare(
        "SELECT blob_part_number, blob_part_size, is_blob_compressed, orig_size, "
        "length(blob_part_data) FROM blobs_parts JOIN blobs USING (blob_id) WHERE blob_name = ? "
        "ORDER BY blob_part_number");
    statement->BindText(1, name);
    std::vector<PartRow> rows;
    while (statement->Step())
    {
        rows.push_back({statement->GetColumnInt64(0), statement->GetColumnInt64(1),
                        statement->GetColumnInt64(2), statement->GetColumnInt64(3)});
        // A non-fatal check, because gtest's ASSERT macros compile only in functions that return
        // void.
        EXPECT_EQ(statement->GetColumnInt64(4), statement->GetColumnInt64(1))
            << "stored size matches the data";
    }
    return rows;
}

// The members depend on their order: each initializer uses the member declared above it, and
// destruction runs backwards, so the reader and the connection are released before the folder.
class BlobStore : public testing::Test
{
protected:
    ScratchFolder folder;
    std::string path = folder.File("blobs.db");
    std::shared_ptr<SQLiteConnection> connection = OpenOrCreate(path);
    SQLiteReader reader{connection};

    // Runs after the test body, when its local writers are gone, but before the members are
    // destroyed, so the fixture still holds its connection during the check.
    void TearDown() override { ExpectSoundDatabase(path); }
};

// How a blob is cut into parts: part size 1000, uncompressed.
struct LayoutCase
{
    std::size_t size;
    // Expected sizes in part-number order. An empty blob still has one part, of 0 bytes.
    std::vector<std::int64_t> part_sizes;
};

void PrintTo(LayoutCase const& row, std::ostream* os)
{
    *os << row.size << " bytes";
}

class PartLayout : public BlobStore, public testing::WithParamInterface<LayoutCase>
{
};

// Both ways of writing must give the same layout, so each size is stored twice in one database
// under two names. With 2500 bytes the rows are 1, 2 and 3 with 1000, 1000 and 500 bytes; stored
// and original size agree because a new writer has compression level 0.
TEST_P(PartLayout, CutsIntoPartsAndReassembles)
{
    auto const& row = GetParam();
    auto const data = MakeBytes(row.size, 31);
    for (bool asynchronous : {false, true})
    {
        std::string const name = asynchronous ? "async" : "sync";
        SQLiteWriter writer(connection);
        writer.SetPartSize(1000);
        if (asynchronous)
        {
            // The asynchronous call consumes its argument, while the original is still needed for
            // the comparison below.
            auto copy = data;
            writer.AsyncWriteBlob(std::string(name), std::move(copy), SQLiteWriter::NoOverwrite);
            writer.WaitForEndOfWriting();
        }
        else
            writer.WriteBlob(name, data, SQLiteWriter::NoOverwrite);
        ASSERT_FALSE(writer.GetError());

        std::vector<PartRow> expected;
        // Part numbers start at 1, hence k + 1.
        for (std::size_t k = 0; k < row.part_sizes.size(); ++k)
            expected.push_back({std::int64_t(k + 1), row.part_sizes[k], 0, row.part_sizes[k]});
        EXPECT_EQ(PartRows(*connection, name), expected) << name;
        EXPECT_EQ(
            QueryIntegers(*connection, "SELECT number_of_parts FROM blobs WHERE blob_name = '" + name + "'"),
            std::vector<std::int64_t>{std::int64_t(row.part_sizes.size())});
        EXPECT_EQ(reader.GetBlobSize(name), row.size);
        EXPECT_EQ(reader.ReadBlob(name), data) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PartLayout,
                         testing::Values(LayoutCase{0, {0}}, LayoutCase{1, {1}}, LayoutCase{999, {999}},
                                         LayoutCase{1000, {1000}}, LayoutCase{1001, {1000, 1}},
                                         LayoutCase{3000, {1000, 1000, 1000}},
                                         LayoutCase{2500, {1000, 1000, 500}}));

// When the default preparation compresses a part.
struct CompressionCase
{
    char const* what;
    // Handed to SetCompressionLevel: 0 to 9, or -1 for zlib's default level.
    int level;
    std::size_t size;
    bool compressible;
    // The expected is_blob_compressed flag, which also decides how the stored size is checked.
    bool stored_compressed;
};

void PrintTo(CompressionCase const& row, std::ostream* os)
{
    *os << row.what;
}

class DefaultPreparation : public BlobStore, public testing::WithParamInterface<CompressionCase>
{
};

// The part size is left at its default, and every case must fit into one part, so that a single
// row tells whether the blob was compressed. The original size is recorded either way; the stored
// size must be smaller when compressed and identical when not.
TEST_P(DefaultPreparation, CompressesOnlyWhenItHelps)
{
    auto const& row = GetParam();
    auto const data = MakeBytes(row.size, 32, row.compressible);
    SQLiteWriter writer(connection);
    writer.SetCompressionLevel(row.level);
    writer.WriteBlob("b", data, SQLiteWriter::NoOverwrite);
    auto const rows = PartRows(*connection, "b");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].compressed, row.stored_compressed ? 1 : 0);
    EXPECT_EQ(rows[0].original, std::int64_t(row.size));
    if (row.stored_compressed)
        EXPECT_LT(rows[0].stored, std::int64_t(row.size));
    else
        EXPECT_EQ(rows[0].stored, std::int64_t(row.size));
    // The reader reports the size before compression, not the number of bytes stored.
    EXPECT_EQ(reader.GetBlobSize("b"), row.size);
    EXPECT_EQ(reader.ReadBlob("b"), data);
}

// The cases with 100 and 101 bytes sit on both sides of the size limit: at the same level and with
// compressible data, only the longer one is compressed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultPreparation,
    testing::Values(CompressionCase{"level 0 never compresses", 0, 5000, true, false},
                    CompressionCase{"100 bytes are too few", 9, 100, true, false},
                    CompressionCase{"101 compressible bytes", 9, 101, true, true},
                    CompressionCase{"random data does not shrink", 6, 5000, false, false},
                    CompressionCase{"default level compresses text", -1, 50000, true, true}));

// A deflated part exactly as long as the part is not kept: only a strictly
// smaller one is. Random bytes followed by zeros: the zeros cost the deflated
// form almost nothing, so one count of zeros makes both lengths equal.
TEST_F(BlobStore, DeflatedPartOfEqualLengthIsStoredUncompressed)
{
    // Uses level 9 like the writer below; with another level the two could disagree about the
    // length at which the sizes meet.
    auto const deflated_size = [](Bytes const& data) {
        uLongf size = compressBound(static_cast<uLong>(data.size()));
        std::vector<Bytef> out(size);
        // size goes in as the capacity of the buffer and comes back as the length of the deflated
        // data.
        EXPECT_EQ(compress2(out.data(), &size, reinterpret_cast<Bytef const*>(data.data()),
                            static_cast<uLong>(data.size()), 9),
                  Z_OK);
        return static_cast<std::size_t>(size);
    };
    Bytes data = MakeBytes(200, 45);
    // Each zero makes the data one byte longer while the deflated form hardly grows, so the gap
    // closes step by step. The bound of 400 ends the loop if the sizes never meet.
    while (deflated_size(data) > data.size() && data.size() < 400)
        data.push_back(0);
    // The loop also stops when the deflated form is already smaller, so equality has to be
    // confirmed.
    ASSERT_EQ(deflated_size(data), data.size());
    Bytes longer = data;
    longer.push_back(0);
    // One more zero gives the nearest case on the other side of the limit, where compression must
    // be kept.
    ASSERT_LT(deflated_size(longer), longer.size());

    SQLiteWriter writer(connection);
    writer.SetCompressionLevel(9);
    writer.WriteBlob("equal", data, SQLiteWriter::NoOverwrite);
    writer.WriteBlob("smaller", longer, SQLiteWriter::NoOverwrite);
    auto const equal = std::int64_t(data.size());
    EXPECT_EQ(PartRows(*connection, "equal"), (std::vector<PartRow>{{1, equal, 0, equal}}));
    EXPECT_EQ(PartRows(*connection, "smaller").at(0).compressed, 1);
    EXPECT_EQ(reader.ReadBlob("equal"), data);
    EXPECT_EQ(reader.ReadBlob("smaller"), longer);
}

TEST_F(BlobStore, PreparationThatGrowsPartsWithMatchingDecode)
{
    // An encryption-like preparation: 24 bytes longer, stored as not compressed.
    auto const grow = [](Bytes& part) {
        part.insert(part.begin(), 24, static_cast<signed char>(0x55));
        // False marks the part as not compressed, which is why ReadBlob later passes it to the
        // decode function.
        return false;
    };
    // Undoes grow for one part and relies on the part having at least the 24 added bytes.
    auto const shrink = [](signed char const* data, std::size_t size) {
        return Bytes(data + 24, data + size);
    };
    auto const data = MakeBytes(2500, 33);
    SQLiteWriter writer(connection);
    writer.SetPartSize(1000);
    writer.WriteBlob("sync", data, SQLiteWriter::Overwrite, grow);
    writer.AsyncWriteBlob("async", Bytes(data), SQLiteWriter::Overwrite, grow);
    writer.WaitForEndOfWriting();
    ASSERT_FALSE(writer.GetError());
    for (char const* name : {"sync", "async"})
    {
        // 2500 bytes make three parts, each 24 bytes longer when stored: 2500 + 72 = 2572. The
        // size comes from the stored parts and knows nothing of the decoding.
        EXPECT_EQ(reader.GetBlobSize(name), 2500u + 3 * 24);
        auto expected = data;
        // The decoded parts are joined without gaps, but the result keeps the reported size, so 72
        // zero bytes follow the 2500 bytes of data.
        expected.resize(2500 + 3 * 24, 0);
        EXPECT_EQ(reader.ReadBlob(name, shrink), expected) << name;
    }
}

TEST_F(BlobStore, DecodeFunctionIsNotCalledForCompressedParts)
{
    SQLiteWriter writer(connection);
    writer.SetCompressionLevel(9);
    auto const data = MakeBytes(4000, 34, true);
    writer.WriteBlob("z", data, SQLiteWriter::NoOverwrite);
    int calls = 0;
    // Returns the bytes unchanged, so only the counter can reveal a call.
    auto const decode = [&](signed char const* p, std::size_t n) {
        ++calls;
        return Bytes(p, p + n);
    };
    EXPECT_EQ(reader.ReadBlob("z", decode), data);
    EXPECT_EQ(calls, 0);
}

TEST_F(BlobStore, DecodeFunctionExceptionPassesThrough)
{
    SQLiteWriter writer(connection);
    // At the default level 0 the part is stored uncompressed, so the decode function is reached.
    writer.WriteBlob("x", MakeBytes(10, 35), SQLiteWriter::NoOverwrite);
    auto const refuse = [](signed char const*, std::size_t) -> Bytes {
        throw std::domain_error("cannot decode");
    };
    EXPECT_THROW(reader.ReadBlob("x", refuse), std::domain_error);
}

TEST_F(BlobStore, CompressionLevelRange)
{
    SQLiteWriter writer(connection);
    EXPECT_EQ(writer.GetCompressionLevel(), 0);
    for (int level : {10, -2})
    {
        try
        {
            writer.SetCompressionLevel(level);
            FAIL() << level;
        }
        catch (std::invalid_argument const& error)
        {
            EXPECT_EQ(std::string(error.what()),
                      "Expected compression level in range from -1 to 9. Got " + std::to_string(level));
        }
        // A rejected level leaves the previous one in force.
        EXPECT_EQ(writer.GetCompressionLevel(), 0);
    }
    writer.SetCompressionLevel(-1);
    EXPECT_EQ(writer.GetCompressionLevel(), -1);
    writer.SetCompressionLevel(9);
    EXPECT_EQ(writer.GetCompressionLevel(), 9);
    EXPECT_THROW(writer.SetPartSize(0), std::invalid_argument);
    // 2^31 is 2147483648, one more than a signed 32-bit integer can hold.
    EXPECT_THROW(writer.SetPartSize(std::uint64_t(1) << 31), std::invalid_argument);
}

TEST_F(BlobStore, PartSizeOfOneByte)
{
    SQLiteWriter writer(connection);
    EXPECT_NO_THROW(writer.SetPartSize(1));
    writer.WriteBlob("bytes", MakeBytes(3, 44), SQLiteWriter::NoOverwrite);
    EXPECT_EQ(PartRows(*connection, "bytes"),
              (std::vector<PartRow>{{1, 1, 0, 1}, {2, 1, 0, 1}, {3, 1, 0, 1}}));
    // The tests call MakeBytes again instead of keeping a copy, which relies on equal arguments
    // giving equal bytes.
    EXPECT_EQ(reader.ReadBlob("bytes"), MakeBytes(3, 44));
}

TEST_F(BlobStore, BlobListIsInByteOrder)
{
    SQLiteWriter writer(connection);
    for (char const* name : {"blob_2", "header.xml", "blob_10", "blob_1"})
        writer.WriteBlob(name, MakeBytes(3, 36), SQLiteWriter::NoOverwrite);
    // Bytes are compared, not numbers: blob_10 comes before blob_2 because '1' is less than '2'.
    EXPECT_EQ(reader.GetBlobList(), (std::vector<std::string>{"blob_1", "blob_10", "blob_2", "header.xml"}));
}

// Names are byte strings: a zero byte inside one is kept.
TEST_F(BlobStore, NamesAreByteStrings)
{
    // The length is given because the constructor would otherwise stop at the zero byte: 4 + 1 + 6
    // = 11.
    std::string const name("zero\0inside", 11);
    SQLiteWriter writer(connection);
    writer.WriteBlob(name, MakeBytes(3, 46), SQLiteWriter::NoOverwrite);
    EXPECT_EQ(reader.GetBlobList(), std::vector<std::string>{name});
    EXPECT_TRUE(reader.DoesBlobExist(name));
    EXPECT_FALSE(reader.DoesBlobExist("zero"));
    EXPECT_EQ(reader.ReadBlob(name), MakeBytes(3, 46));
}

TEST_F(BlobStore, ExistsAndDelete)
{
    SQLiteWriter writer(connection);
    // Cuts the 10 bytes into parts of 4, 4 and 2, so the deletion has several rows to remove.
    writer.SetPartSize(4);
    writer.WriteBlob("doomed", MakeBytes(10, 37), SQLiteWriter::NoOverwrite);
    EXPECT_TRUE(reader.DoesBlobExist("doomed"));
    EXPECT_FALSE(reader.DoesBlobExist("Doomed"));
    writer.DeleteBlob("doomed");
    EXPECT_FALSE(reader.DoesBlobExist("doomed"));
    EXPECT_EQ(QueryIntegers(*connection, "SELECT COUNT(*) FROM blobs_parts"), std::vector<std::int64_t>{0});
    // A missing blob is an error, not an empty result.
    EXPECT_THROW(reader.ReadBlob("doomed"), SQLiteError);
    EXPECT_THROW(reader.GetBlobSize("doomed"), SQLiteError);
}

TEST_F(BlobStore, DuplicateNameWithoutOverwriteFailsAndSetsError)
{
    SQLiteWriter writer(connection);
    writer.WriteBlob("name", MakeBytes(3, 38), SQLiteWriter::NoOverwrite);
    try
    {
        writer.WriteBlob("name", MakeBytes(4, 39), SQLiteWriter::NoOverwrite);
        FAIL();
    }
    catch (SQLiteError const& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 19); // SQLITE_CONSTRAINT
    }
    // The failure is both thrown and remembered by the writer; the blob stored first stays as it
    // was.
    EXPECT_TRUE(writer.GetError());
    EXPECT_EQ(reader.ReadBlob("name"), MakeBytes(3, 38));
    // Beginning a transaction clears the remembered error.
    writer.BeginTransaction(1024, 1024);
    EXPECT_FALSE(writer.GetError());
    writer.EndTransaction();
}

TEST_F(BlobStore, OverwriteReplacesBlobAndItsParts)
{
    SQLiteWriter writer(connection);
    writer.SetPartSize(10);
    writer.WriteBlob("name", MakeBytes(45, 40), SQLiteWriter::Overwrite);
    writer.WriteBlob("name", MakeBytes(12, 41), SQLiteWriter::Overwrite);
    EXPECT_EQ(reader.ReadBlob("name"), MakeBytes(12, 41));
    // The first blob had five parts and the second has two (10 and 2 bytes), so a count of 2 shows
    // that no old part was left behind.
    EXPECT_EQ(QueryIntegers(*connection, "SELECT COUNT(*) FROM blobs_parts"), std::vector<std::int64_t>{2});
    EXPECT_EQ(reader.GetTotalPartSize(), 12);
}

TEST_F(BlobStore, VacuumKeepsBlobs)
{
    SQLiteWriter writer(connection);
    writer.WriteBlob("a", MakeBytes(100000, 42), SQLiteWriter::NoOverwrite);
    writer.WriteBlob("b", MakeBytes(10, 43), SQLiteWriter::NoOverwrite);
    // Removing the large blob leaves free space in the file for the vacuum to work on.
    writer.DeleteBlob("a");
    writer.Vacuum();
    EXPECT_EQ(reader.ReadBlob("b"), MakeBytes(10, 43));
    EXPECT_EQ(reader.GetDatabasePath(), path);
}

} // namespace
