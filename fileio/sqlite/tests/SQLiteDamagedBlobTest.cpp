/*
 * Damages the rows of a stored blob with SQL and checks that SQLiteReader refuses to return it.
 * The fixture writes one sound three-part blob for each test; the parameterised test then applies
 * one damage, reads, and expects the corruption code, not short or wrong data. The remaining tests
 * use the same blob with a faulty decoder, with a surplus row and with no damage at all. The SQL
 * in the table relies on the part layout that the fixture sets up.
 */
#include "BlobStoreTestHelpers.h"

#include "fileio/sqlite/SQLiteReader.h"
#include "fileio/sqlite/SQLiteWriter.h"

using namespace BlobStoreTest;
using FileIO::SQLite::SQLiteError;
using FileIO::SQLite::SQLiteReader;
using FileIO::SQLite::SQLiteWriter;

namespace
{

constexpr int kCorrupt = 11; // SQLITE_CORRUPT

// Damage done to a sound three-part blob "b" (parts of 1000 bytes, the
// second compressed) before it is read.
struct DamageCase
{
    char const* what;
    char const* sql;
    // When this is false the size query is not checked at all, so it does not promise that
    // GetBlobSize succeeds.
    bool size_query_fails; // GetBlobSize notices it too
};

// Gives the test report the description in place of the raw bytes of the struct.
void PrintTo(DamageCase const& row, std::ostream* os)
{
    *os << row.what;
}

class DamagedBlob : public testing::TestWithParam<DamageCase>
{
protected:
    void SetUp() override
    {
        connection = OpenOrCreate(folder.File("damaged.db"));
        SQLiteWriter writer(connection);
        // 2700 bytes of data split into parts of 1000, 1000 and 700, so each piece built below
        // becomes a part of its own.
        writer.SetPartSize(1000);
        writer.SetCompressionLevel(9);
        // Random first and last part, compressible middle part.
        auto data = MakeBytes(1000, 1);
        auto middle = MakeBytes(1000, 2, true);
        auto last = MakeBytes(700, 3);
        data.insert(data.end(), middle.begin(), middle.end());
        data.insert(data.end(), last.begin(), last.end());
        writer.WriteBlob("b", data, SQLiteWriter::NoOverwrite);
        // Makes sure of the layout before any damage is done. The random parts stay uncompressed
        // even at level 9 and only the middle one is compressed; if that changed, the cases aimed
        // at part 2 would test something else.
        ASSERT_EQ(QueryIntegers(*connection,
                                "SELECT is_blob_compressed FROM blobs_parts ORDER BY blob_part_number"),
                  (std::vector<std::int64_t>{0, 1, 0}));
    }

    ScratchFolder folder;
    std::shared_ptr<SQLiteConnection> connection;
};

TEST_P(DamagedBlob, ReadFailsWithCorruptError)
{
    // The SQL runs on the reader's own connection, and some cases hold two statements in one text,
    // both of which must be executed.
    Execute(*connection, GetParam().sql);
    SQLiteReader reader(connection);
    try
    {
        auto const bytes = reader.ReadBlob("b");
        FAIL() << "read " << bytes.size() << " bytes";
    }
    catch (SQLiteError const& error)
    {
        EXPECT_EQ(error.GetErrorCode(), kCorrupt) << error.what();
    }
    // These are the cases where a recorded size is itself impossible or missing (negative, NULL or
    // 2 GB), so the fault shows without the data being decoded.
    if (GetParam().size_query_fails)
    {
        EXPECT_THROW(reader.GetBlobSize("b"), SQLiteError);
    }
}

// Each case breaks one rule and leaves the rest intact where it can. The part that does not
// inflate is overwritten with zeros of the same length, so its stored size still matches and only
// decompression can fail. The wrong original size is 999 where the part really gives 1000 bytes.
// In the last case the old third part becomes number 4 and a 2000-byte row takes its place, so the
// parts read no longer agree with the sizes of the original blob.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedBlob,
    testing::Values(
        DamageCase{"more parts announced than stored", "UPDATE blobs SET number_of_parts = 4", false},
        DamageCase{"no parts announced", "UPDATE blobs SET number_of_parts = 0", false},
        DamageCase{"a part row missing", "DELETE FROM blobs_parts WHERE blob_part_number = 2", false},
        DamageCase{"parts misnumbered",
                   "UPDATE blobs_parts SET blob_part_number = 5 WHERE blob_part_number = 2", false},
        DamageCase{"stored size larger than the data",
                   "UPDATE blobs_parts SET blob_part_size = 1200 WHERE blob_part_number = 1", false},
        DamageCase{"stored size smaller than the data",
                   "UPDATE blobs_parts SET blob_part_size = 10 WHERE blob_part_number = 3", false},
        DamageCase{"negative stored size",
                   "UPDATE blobs_parts SET blob_part_size = -5 WHERE blob_part_number = 3", true},
        DamageCase{
            "compressed part that does not inflate",
            "UPDATE blobs_parts SET blob_part_data = zeroblob(blob_part_size) WHERE blob_part_number = 2",
            false},
        DamageCase{"compressed part with a wrong original size",
                   "UPDATE blobs_parts SET orig_size = 999 WHERE blob_part_number = 2", false},
        DamageCase{"compressed part claiming 2 GB",
                   "UPDATE blobs_parts SET orig_size = 2000000000 WHERE "
                   "blob_part_number = 2",
                   true},
        DamageCase{"compressed part without original size",
                   "UPDATE blobs_parts SET orig_size = NULL WHERE blob_part_number = 2", true},
        DamageCase{"empty compressed part",
                   "UPDATE blobs_parts SET blob_part_data = zeroblob(0), blob_part_size = 0 WHERE "
                   "blob_part_number = 2",
                   false},
        DamageCase{"last part replaced by a longer one, the old one renumbered",
                   "UPDATE blobs_parts SET blob_part_number = 4 WHERE blob_part_number = 3; "
                   "INSERT INTO blobs_parts (blob_id, blob_part_number, blob_part_size, is_blob_compressed, "
                   "orig_size, blob_part_data) SELECT blob_id, 3, 2000, 0, 2000, zeroblob(2000) FROM blobs",
                   false}));

TEST_F(DamagedBlob, DecodedPartLargerThanRecordedSizeIsRefused)
{
    SQLiteReader reader(connection);
    // Takes the place of the real decoder and returns its input two times over: 1000 bytes become
    // 2000, more than the row records for the part. The reader must check the decoded length
    // before it uses the bytes.
    auto const inflate_twice = [](signed char const* data, std::size_t size) {
        Bytes twice(data, data + size);
        twice.insert(twice.end(), data, data + size);
        return twice;
    };
    EXPECT_THROW(reader.ReadBlob("b", inflate_twice), SQLiteError);
}

// A part row beyond the number the blob row announces is not read: neither
// its bytes nor its size reach the result.
TEST_F(DamagedBlob, PartRowsBeyondTheAnnouncedNumberAreIgnored)
{
    Execute(*connection, "INSERT INTO blobs_parts (blob_id, blob_part_number, blob_part_size, "
                         "is_blob_compressed, orig_size, blob_part_data) SELECT blob_id, 4, 5, 0, 5, "
                         "x'0102030405' FROM blobs WHERE blob_name = 'b'");
    SQLiteReader reader(connection);
    auto const bytes = reader.ReadBlob("b");
    // Still 1000 + 1000 + 700. The surplus row would have made it 2705.
    EXPECT_EQ(bytes.size(), 2700u);
    // The last part starts at offset 2000, and its bytes must be the original ones.
    EXPECT_EQ(Bytes(bytes.begin() + 2000, bytes.end()), MakeBytes(700, 3));
}

// The counterpart to the damage cases: the untouched blob reads well, so their failures come from
// the SQL and not from the fixture.
TEST_F(DamagedBlob, SoundBlobReadsBack)
{
    SQLiteReader reader(connection);
    EXPECT_EQ(reader.ReadBlob("b").size(), 2700u);
    EXPECT_EQ(reader.GetBlobSize("b"), 2700u);
}

} // namespace
