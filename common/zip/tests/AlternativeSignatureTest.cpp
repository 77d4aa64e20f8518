/*
 * Checks that archives written with "QX" signatures differ from ordinary ones in those letters
 * alone, and that MZipArchive reads both forms and mixtures of them. The tests write an archive
 * into a temporary folder, look at its raw bytes by position or by counting signatures, and then
 * read the entries back. Two of them let python3 build or verify an archive and are skipped where
 * it is not available.
 */
#include "ZipArchiveHelpers.h"

#include <algorithm>

namespace
{

using namespace ZipTestSupport;

class AlternativeSignatureTest : public TempFolderTest
{
};

std::size_t _Count(std::string const& haystack, std::string const& needle)
{
    std::size_t count = 0;
    // The search resumes one byte after each hit, so overlapping matches count as well: "aa" is
    // found twice in "aaa".
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++count;
    return count;
}

// The last two bytes name the kind of record and are the same in both forms: 3 and 4 for a local
// header, 1 and 2 for a central one, 5 and 6 for the end record.
std::string const kLocalQX("QX\x03\x04", 4);
std::string const kCentralQX("QX\x01\x02", 4);
std::string const kEndQX("QX\x05\x06", 4);
std::string const kLocalPK("PK\x03\x04", 4);
std::string const kCentralPK("PK\x01\x02", 4);
std::string const kEndPK("PK\x05\x06", 4);

TEST_F(AlternativeSignatureTest, WrittenRecordsUseQXAndAStandardReaderReadsThem)
{
    std::string const path = Path("alt.zip");
    // Text, random bytes and an empty entry, so that the records are found around data of very
    // different kinds and lengths.
    std::vector<Entry> const entries = {
        {"one.txt", TextBytes(3000), -1}, {"two/bin", RandomBytes(2000, 5), 0}, {"three", "", 9}};
    WriteArchive(path, true, entries);

    std::string const bytes = ReadFile(path);
    EXPECT_EQ(bytes.substr(0, 4), kLocalQX);
    // Without an archive comment the end record is the last 22 bytes of the file.
    EXPECT_EQ(bytes.substr(bytes.size() - 22, 4), kEndQX);
    EXPECT_EQ(_Count(bytes, kCentralQX), 3u);
    // The counts cover the whole file, entry data included, so this also needs data that does not
    // spell a signature by chance.
    EXPECT_EQ(_Count(bytes, kLocalPK) + _Count(bytes, kCentralPK) + _Count(bytes, kEndPK), 0u);

    ExpectArchiveHolds(path, entries); // read by an object made with false
    MZipArchive alternative(true);
    ASSERT_TRUE(alternative.OpenArchiveRead(path.c_str()));
    // Asks for "ONE.TXT" although the entry was written as "one.txt": the lookup has to ignore
    // case.
    EXPECT_EQ(ReadEntry(alternative, "ONE.TXT"), entries[0].data);
}

TEST_F(AlternativeSignatureTest, SignatureLikeBytesInsideEntriesAreLeftAlone)
{
    // Stored entries whose data spell every signature: only records change form.
    std::string const tricky = kLocalPK + kCentralPK + kEndPK + kLocalQX + kCentralQX + kEndQX + "PKQX";
    // The second name itself starts with a local signature, so names are covered along with data.
    // The hyphen also ends the \x04 escape, which would swallow a following hex digit.
    std::vector<Entry> const entries = {{"tricky", tricky, 0}, {"PK\x03\x04-named", tricky, 0}};
    for (bool alternative : {false, true})
    {
        std::string const path = Path(alternative ? "alt.zip" : "std.zip");
        WriteArchive(path, alternative, entries);
        std::string const bytes = ReadFile(path);
        // One hit for each entry. Had the rewrite searched for signatures instead of following the
        // directory, the "PK" letters inside the data would have changed and this count would
        // drop.
        EXPECT_EQ(_Count(bytes, tricky), 2u) << "entry data written unchanged";
        ExpectArchiveHolds(path, entries);
    }
}

TEST_F(AlternativeSignatureTest, ArchiveMatchesStandardFormApartFromSignatures)
{
    std::vector<Entry> const entries = {{"a", TextBytes(1000), -1}, {"b", RandomBytes(100, 1), 0}};
    WriteArchive(Path("std.zip"), false, entries);
    WriteArchive(Path("alt.zip"), true, entries);
    std::string standard = ReadFile(Path("std.zip"));
    std::string const alternative = ReadFile(Path("alt.zip"));
    // An assertion, because the loop below indexes both strings by the length of the first.
    ASSERT_EQ(standard.size(), alternative.size());
    std::size_t differences = 0;
    for (std::size_t i = 0; i < standard.size(); ++i)
        if (standard[i] != alternative[i])
        {
            ++differences;
            EXPECT_TRUE((standard[i] == 'P' && alternative[i] == 'Q') ||
                        (standard[i] == 'K' && alternative[i] == 'X'))
                << "byte " << i;
        }
    EXPECT_EQ(differences, 2u * 5u) << "two local, two central and one end record";
}

TEST_F(AlternativeSignatureTest, EmptyArchiveHasOnlyTheEndRecord)
{
    std::string const path = Path("empty.zip");
    WriteArchive(path, true, {});
    std::string const bytes = ReadFile(path);
    // Checked before substr looks at the contents: an archive without entries has no local or
    // central headers, which leaves the 22 bytes of the end record.
    ASSERT_EQ(bytes.size(), 22u);
    EXPECT_EQ(bytes.substr(0, 4), kEndQX);
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    EXPECT_EQ(archive.GetNumFiles(), 0u);
}

TEST_F(AlternativeSignatureTest, ReaderAcceptsEitherLetterPairOnEachRecord)
{
    std::vector<Entry> const entries = {{"a", "alpha", 0}, {"b", "beta", -1}};
    std::string const path = Path("mixed.zip");
    WriteArchive(path, false, entries);
    std::string bytes = ReadFile(path);
    // Only the second local header and the end record take the other form.
    std::size_t const secondLocal = bytes.find(kLocalPK, 1);
    // The search began at 1 to step over the first local header at 0, so its hit is the second
    // one; the short data of "a" holds no signature.
    ASSERT_NE(secondLocal, std::string::npos);
    // Four bytes replace four, so the offsets recorded in the directory stay right.
    bytes.replace(secondLocal, 4, kLocalQX);
    bytes.replace(bytes.size() - 22, 4, kEndQX);
    WriteFile(path, bytes);
    ExpectArchiveHolds(path, entries);
}

TEST_F(AlternativeSignatureTest, WrittenBehindExistingContent)
{
    std::string const path = Path("after.bin");
    std::string const prefix = "a prefix that is not part of the archive\n";
    WriteFile(path, prefix);
    std::vector<Entry> const entries = {{"x.txt", TextBytes(500), -1}, {"y.txt", "y", 0}};
    WriteArchive(path, true, entries, true);
    std::string const bytes = ReadFile(path);
    EXPECT_EQ(bytes.substr(0, prefix.size()), prefix);
    EXPECT_EQ(bytes.substr(prefix.size(), 4), kLocalQX);
    // The prefix is 41 bytes long, so the first local header stands at byte 41 and the reader must
    // find the entries although the archive does not begin the file.
    ExpectArchiveHolds(path, entries);
}

TEST_F(AlternativeSignatureTest, ManyEntriesWithZip64EndRecordsRead)
{
    // python3 adds the Zip64 end records beyond 65535 entries; they keep "PK"
    // while the other records are turned to "QX".
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    // The replacements run over the whole file, not just its records. Entries of a single byte
    // keep the data from spelling a signature, and the assertion beforehand makes sure that the
    // Zip64 end record and its locator are really there to be read.
    std::string const script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for i in range(65600):
        z.writestr('e%d' % i, bytes([i & 0x7F]))
data = open(sys.argv[1], 'rb').read()
assert data.count(b'PK\x06\x06') == 1 and data.count(b'PK\x06\x07') == 1
for a, b in ((b'PK\x03\x04', b'QX\x03\x04'), (b'PK\x01\x02', b'QX\x01\x02'), (b'PK\x05\x06', b'QX\x05\x06')):
    data = data.replace(a, b)
open(sys.argv[1], 'wb').write(data)
)";
    std::string const path = Path("many.zip");
    CommandResult const made = RunPython(Path("make.py"), script, {path});
    ASSERT_EQ(made.status, 0) << made.output;

    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    // The end record's count field has 16 bits, where 65600 would come out as 64, so the right
    // number shows that the Zip64 record was used.
    ASSERT_EQ(archive.GetNumFiles(), 65600u);
    // 65599 is 0x1003F, so its entry holds 0x3F; entry 40000, or 0x9C40, holds 0x40. Reading the
    // first, a middle and the last entry reaches both sides of the 65535 limit.
    EXPECT_EQ(ReadEntry(archive, "e65599"), std::string(1, static_cast<char>(65599 & 0x7F)));
    EXPECT_EQ(ReadEntry(archive, "e0"), std::string(1, '\0'));
    EXPECT_EQ(ReadEntry(archive, "e40000"), std::string(1, static_cast<char>(40000 & 0x7F)));
}

TEST_F(AlternativeSignatureTest, MoreEntriesThanTheCountFieldHoldsStayReadable)
{
    std::string const path = Path("many.zip");
    std::size_t const count = 65600;
    {
        // The inner block ends the writer's life before the file is read back below.
        MZipArchive archive(true);
        ASSERT_TRUE(archive.OpenArchiveWrite(path.c_str(), false));
        for (std::size_t i = 0; i < count; ++i)
        {
            std::string const name = "e" + std::to_string(i);
            MZipFile file = archive.FileOpenWrite(name.c_str(), 0);
            // The cast keeps the low byte of the index, which is 0x3F for entry 65599.
            unsigned char byte = static_cast<unsigned char>(i);
            archive.FileWriteBuffer(file, &byte, 1);
            ASSERT_EQ(archive.FileCloseWrite(file), 0);
        }
        ASSERT_TRUE(archive.CloseArchive());
    }
    std::string const bytes = ReadFile(path);
    // Counted in the raw bytes and therefore independent of any count field: each entry must have
    // its own central header in the alternative form.
    EXPECT_EQ(_Count(bytes, kCentralQX), count);
    EXPECT_EQ(bytes.substr(bytes.size() - 22, 4), kEndQX);
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    ASSERT_EQ(archive.GetNumFiles(), count);
    EXPECT_EQ(ReadEntry(archive, "e65599"), std::string(1, static_cast<char>(65599 & 0xFF)));
}

TEST_F(AlternativeSignatureTest, PythonReadsItOnceSignaturesAreTranslated)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    std::string const path = Path("alt.zip");
    WriteArchive(path, true, {{"doc.txt", TextBytes(4000), -1}, {"raw", RandomBytes(300, 2), 0}});
    // Translates the letters in memory and leaves the file alone. testzip reads each entry and
    // checks its CRC, giving None when none is bad, and infolist keeps directory order, so the
    // printed line fixes both names and their order.
    std::string const script = R"(
import io, sys, zipfile
data = open(sys.argv[1], 'rb').read()
for a, b in ((b'QX\x03\x04', b'PK\x03\x04'), (b'QX\x01\x02', b'PK\x01\x02'), (b'QX\x05\x06', b'PK\x05\x06')):
    data = data.replace(a, b)
with zipfile.ZipFile(io.BytesIO(data)) as z:
    assert z.testzip() is None
    print(' '.join(i.filename for i in z.infolist()))
)";
    CommandResult const result = RunPython(Path("check.py"), script, {path});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "doc.txt raw\n");
}

} // namespace
