/*
 * A blob stored by SQLiteWriter in compressed parts is put back together by a separate Python
 * process that knows only plain SQL and zlib, which shows that the stored format does not depend
 * on the project's own reader. The script is written to a scratch folder, run against the finished
 * database, and its output file is compared with the source bytes. The writer has to be done
 * before the script opens the database, so it lives in a block of its own.
 */
#include "BlobStoreTestHelpers.h"

#include "fileio/sqlite/SQLiteReader.h"
#include "fileio/sqlite/SQLiteWriter.h"

using namespace BlobStoreTest;
using FileIO::SQLite::SQLiteWriter;

namespace
{

// Reassembles a blob with nothing but python3's sqlite3 and zlib modules.
constexpr char kReassemble[] = R"(import sqlite3, sys, zlib
db, name, out = sys.argv[1], sys.argv[2], sys.argv[3]
con = sqlite3.connect(db)
(parts,) = con.execute('SELECT number_of_parts FROM blobs WHERE blob_name = ?', (name,)).fetchone()
rows = con.execute('SELECT blob_part_number, blob_part_size, is_blob_compressed, orig_size, blob_part_data '
                   'FROM blobs_parts JOIN blobs USING (blob_id) WHERE blob_name = ? ORDER BY blob_part_number',
                   (name,)).fetchall()
assert len(rows) == parts, 'part count'
data = b''
compressed = 0
for k, (number, size, is_compressed, orig, blob) in enumerate(rows, 1):
    assert number == k and size == len(blob), 'part layout'
    if is_compressed:
        compressed += 1
        blob = zlib.decompress(blob)
        assert len(blob) == orig, 'original size'
    data += blob
open(out, 'wb').write(data)
print(compressed)
)";

TEST(ExternalReassembly, PythonReassemblesCompressedBlob)
{
    int status = 0;
    RunCommand(std::string(TREV_PYTHON3) + " -c 'import sqlite3, zlib'", status);
    if (status != 0)
        GTEST_SKIP() << "python3 with sqlite3 and zlib is not available";
    ScratchFolder folder;
    auto const path = folder.File("python.db");
    auto const data = MakeBytes(200000, 61, true);
    {
        SQLiteWriter writer(OpenOrCreate(path));
        writer.SetCompressionLevel(-1);
        // 200000 bytes in parts of 30000 give six full parts and a seventh of 20000, hence the
        // count of 7 expected from the script.
        writer.SetPartSize(30000);
        writer.BeginTransaction(1 << 20, 65536);
        writer.AsyncWriteBlob("blob_1", Bytes(data), SQLiteWriter::Overwrite);
        writer.WaitForEndOfWriting();
        ASSERT_FALSE(writer.GetError());
        writer.EndTransaction();
    }
    WriteFile(folder.File("reassemble.py"), kReassemble);
    // Standard error is merged into the output so that a failed Python assert appears in the test
    // message. Anything extra printed there would also break the exact comparison with the count.
    auto const output = RunCommand(std::string(TREV_PYTHON3) + " " + folder.File("reassemble.py") + " " +
                                       path + " blob_1 " + folder.File("out.bin") + " 2>&1",
                                   status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output, "7\n") << "every part compressed";
    auto const bytes = ReadFile(folder.File("out.bin"));
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), data);
    ExpectSoundDatabase(path);
}

} // namespace
