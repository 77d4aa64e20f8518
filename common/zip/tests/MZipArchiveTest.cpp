/*
 * Archives are written, read back through MZipArchive and, where the format itself matters,
 * examined or altered byte by byte. The tests fix how entries are looked up, which failures are
 * thrown and which are returned as a value, and what the written records contain. One archive
 * object serves either reading or writing at a time, and an archive being written is complete only
 * after CloseArchive or the destructor. Tests that damage an archive therefore finish writing it
 * first, patch the file and then open it again.
 */
#include "ZipArchiveHelpers.h"

#include <zlib.h>

namespace
{

using namespace ZipTestSupport;

class MZipArchiveTest : public TempFolderTest
{
};

TEST_F(MZipArchiveTest, RoundTripFindsEntryWithoutRegardToCase)
{
    std::string const path = Path("a.zip");
    WriteArchive(path, false, {{"a/b.txt", "hello", -1}});

    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    EXPECT_EQ(archive.GetNumFiles(), 1u);
    MZipArchive::MZipFileInfo info;
    // The lookup ignores case, but the info returned holds the name as stored, not as asked for.
    ASSERT_TRUE(archive.GetFileInfo("A/B.TXT", info));
    EXPECT_EQ(info.name, "a/b.txt");
    EXPECT_EQ(info.uncompressedSize, 5u);
    EXPECT_TRUE(info.unicodeName.empty());
    EXPECT_EQ(ReadEntry(archive, "A/B.TXT"), "hello");
    EXPECT_TRUE(archive.CloseArchive());
    EXPECT_FALSE(archive.CloseArchive()) << "nothing is open any more";
}

TEST_F(MZipArchiveTest, OpeningAnotherArchiveShowsOnlyItsEntries)
{
    std::string const first = Path("first.zip");
    std::string const second = Path("second.zip");
    WriteArchive(first, false, {{"one", "1", -1}, {"two", "2", -1}});
    WriteArchive(second, false, {{"three", "3", -1}});

    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(first.c_str()));
    EXPECT_EQ(archive.GetNumFiles(), 2u);
    // The same object is reused without a CloseArchive call. What it knows about the first archive
    // has to go, or the count, the directory and the lookup below would mix both.
    ASSERT_TRUE(archive.OpenArchiveRead(second.c_str())) << "the first is closed on the way";
    EXPECT_EQ(archive.GetNumFiles(), 1u);
    ASSERT_EQ(archive.GetDirectory().size(), 1u);
    EXPECT_EQ(archive.GetDirectory()[0].name, "three");
    MZipArchive::MZipFileInfo info;
    EXPECT_FALSE(archive.GetFileInfo("one", info)) << "an entry of the archive closed before";
}

// One compression level with the result expected of it.
struct LevelCase
{
    // Valid levels run from -1, the default, to 9.
    int level;
    bool stored; // level 0 stores: compressed size equals uncompressed size
};

// Test names and failure messages show the row's purpose, not its bytes.
inline void PrintTo(LevelCase const& row, std::ostream* os)
{
    *os << "level " << row.level;
}

class MZipArchiveLevels : public MZipArchiveTest, public testing::WithParamInterface<LevelCase>
{
};

TEST_P(MZipArchiveLevels, EntriesRoundTripAtLevel)
{
    std::string const path = Path("levels.zip");
    // Text that shrinks, random data that do not and an entry without data take different paths
    // through the compressor, and all three must come back unchanged.
    std::vector<Entry> const entries = {
        {"text.txt", TextBytes(100000), GetParam().level},
        {"random.bin", RandomBytes(5000, 7), GetParam().level},
        {"empty", "", GetParam().level},
    };
    WriteArchive(path, false, entries);
    ExpectArchiveHolds(path, entries);

    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    MZipArchive::MZipFileInfo info;
    ASSERT_TRUE(archive.GetFileInfo("text.txt", info));
    // Only text.txt is measured. At any level but 0 its 100000 bytes must shrink below 10000,
    // which random data could not do and an empty entry could not satisfy either, since 0 is not
    // less than 0.
    if (GetParam().stored)
        EXPECT_EQ(info.compressedSize, info.uncompressedSize);
    else
        EXPECT_LT(info.compressedSize, info.uncompressedSize / 10);
}

INSTANTIATE_TEST_SUITE_P(Levels, MZipArchiveLevels,
                         testing::Values(LevelCase{0, true}, LevelCase{-1, false}, LevelCase{1, false},
                                         LevelCase{9, false}),
                         [](testing::TestParamInfo<LevelCase> const& info) {
                             // A test name cannot contain a minus sign, so level -1 is called
                             // "default"; the others become level0, level1 and level9.
                             return info.param.level < 0 ? std::string("default")
                                                         : "level" + std::to_string(info.param.level);
                         });

TEST_F(MZipArchiveTest, MissingEntryThrowsFileNotFoundWithName)
{
    std::string const path = Path("a.zip");
    WriteArchive(path, false, {{"present", "x", -1}});
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    // Caught by hand because EXPECT_THROW checks only the type, while the message and the detail
    // matter here too.
    try
    {
        archive.FileOpenRead("absent.txt");
        FAIL() << "no exception";
    }
    catch (MZipArchiveError::MFileNotFound const& error)
    {
        EXPECT_EQ(error.GetMessage(), "File not Found");
        EXPECT_EQ(error.GetDetail(), "absent.txt");
    }
    EXPECT_THROW(archive.ExtractFile("absent.txt", Path("out").c_str(), nullptr), MZipArchiveError::MGeneric);
    MZipArchive::MZipFileInfo info;
    EXPECT_FALSE(archive.GetFileInfo("absent.txt", info));
    // Indexes start at 0, so 1 is already past the single entry and answers false instead of
    // throwing. The suffix selects the overload taking an index; a plain 0 would also convert to a
    // null character pointer and be ambiguous.
    EXPECT_FALSE(archive.GetFileInfo(1ul, info));
    EXPECT_TRUE(archive.GetFileInfo(0ul, info));
}

TEST_F(MZipArchiveTest, ErrorFamilyCarriesMessages)
{
    // The errors are held by value as MGeneric, so the derived part is cut off on copying. Message
    // and detail must therefore be kept in the base class and not supplied by an override.
    // MDeflate goes with decompressing and MInflate with compressing, which the extraction and
    // writing tests rely on.
    struct Row
    {
        MZipArchiveError::MGeneric error;
        char const* message;
    } const rows[] = {
        {MZipArchiveError::MFileNotFound("n"), "File not Found"},
        {MZipArchiveError::MFileNotCreated("n"), "Error while creating file"},
        {MZipArchiveError::MDeflate("n"), "Error while decompressing"},
        {MZipArchiveError::MInflate("n"), "Error while compressing"},
    };
    for (Row const& row : rows)
    {
        EXPECT_EQ(row.error.GetMessage(), row.message);
        EXPECT_EQ(row.error.GetDetail(), "n");
    }
}

TEST_F(MZipArchiveTest, LookupFromCurrentEntryWrapsAndFindsDuplicatesInTurn)
{
    std::string const path = Path("dup.zip");
    // Two names differ only in case and so are duplicates for the lookup, while their spelling
    // still tells which one was found.
    WriteArchive(path, false, {{"same", "first", -1}, {"other", "o", -1}, {"SAME", "second", -1}});
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    ASSERT_EQ(archive.GetNumFiles(), 3u);
    MZipArchive::MZipFileInfo info;
    ASSERT_TRUE(archive.GetFileInfo("same", info));
    EXPECT_EQ(info.name, "same");
    // GetFileInfo also moves the current entry, which is why these calls depend on their order.
    // After this one the search starts at index 1, so "same" is met at index 2 before index 0.
    ASSERT_TRUE(archive.GetFileInfo("other", info));
    ASSERT_TRUE(archive.GetFileInfo("same", info)) << "search goes on from 'other' and finds the later one";
    EXPECT_EQ(info.name, "SAME");
    // Lookup by index moves the current entry as well. From index 2 the next search has to pass
    // the end and start over to reach "other" at index 1.
    ASSERT_TRUE(archive.GetFileInfo(2ul, info));
    ASSERT_TRUE(archive.GetFileInfo("other", info)) << "wraps from the last entry to the first";
    EXPECT_EQ(info.name, "other");
}

TEST_F(MZipArchiveTest, NamesLongerThan255BytesAreFound)
{
    // The name is 605 bytes long: 300, a slash, 300 and the four of ".txt".
    std::string const longName = std::string(300, 'd') + "/" + std::string(300, 'f') + ".txt";
    std::string const path = Path("long.zip");
    WriteArchive(path, false, {{"short", "s", -1}, {longName, "long", -1}});
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    MZipArchive::MZipFileInfo info;
    ASSERT_TRUE(archive.GetFileInfo(longName.c_str(), info));
    EXPECT_EQ(info.name, longName);
    // The first 255 bytes are all 'd'. A lookup that compared names in a buffer of that size would
    // wrongly find the entry.
    EXPECT_FALSE(archive.GetFileInfo(longName.substr(0, 255).c_str(), info)) << "a cut name is another name";
    EXPECT_EQ(ReadEntry(archive, longName), "long");
}

TEST_F(MZipArchiveTest, NameTooLongForItsLengthFieldIsRefused)
{
    std::string const path = Path("huge-name.zip");
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveWrite(path.c_str(), false));
    // The zip format keeps the name length in 16 bits, so 65535 is the longest name and 70000
    // would not fit.
    std::string const name(70000, 'n');
    EXPECT_THROW(archive.FileOpenWrite(name.c_str(), -1), MZipArchiveError::MFileNotCreated);
    // Levels 10 and -2 lie just outside the valid range on either side.
    EXPECT_THROW(archive.FileOpenWrite("bad level", 10), MZipArchiveError::MFileNotCreated);
    EXPECT_THROW(archive.FileOpenWrite("bad level", -2), MZipArchiveError::MFileNotCreated);
    std::string const source = Path("source.txt");
    WriteFile(source, "data");
    // AddFile reports the same refusal by returning false, where FileOpenWrite throws.
    EXPECT_FALSE(archive.AddFile(source.c_str(), name.c_str(), -1, nullptr));
    // The refused entries must not have spoiled the archive: it still takes this one and closes
    // properly with it as its only content.
    EXPECT_TRUE(archive.AddFile(source.c_str(), "fine.txt", -1, nullptr));
    ASSERT_TRUE(archive.CloseArchive());
    ExpectArchiveHolds(path, {{"fine.txt", "data", -1}});
}

TEST_F(MZipArchiveTest, EntryOperationsWithoutOpenArchiveFail)
{
    // Nothing is ever opened on this object. Opening and buffer calls throw, AddFile and
    // CloseArchive return false, closing an entry gives a nonzero code, and the directory is
    // simply empty.
    MZipArchive archive(false);
    EXPECT_THROW(archive.FileOpenWrite("x", -1), MZipArchiveError::MFileNotCreated);
    EXPECT_THROW(archive.FileOpenRead("x"), MZipArchiveError::MFileNotFound);
    // A default-constructed MZipFile stands for an entry that is not open.
    MZipFile closed;
    unsigned char byte = 0;
    EXPECT_THROW(archive.FileExtractBuffer(closed, &byte, 1), MZipArchiveError::MDeflate);
    EXPECT_THROW(archive.FileWriteBuffer(closed, &byte, 1), MZipArchiveError::MInflate);
    // A closed entry counts as being at its end, so a loop that reads until the end stops at once.
    EXPECT_TRUE(archive.FileIsEndOfFile(closed));
    EXPECT_NE(archive.FileCloseRead(closed), 0);
    EXPECT_NE(archive.FileCloseWrite(closed), 0);
    EXPECT_EQ(archive.GetNumFiles(), 0u);
    EXPECT_TRUE(archive.GetDirectory().empty());
    std::string const source = Path("s");
    WriteFile(source, "s");
    EXPECT_FALSE(archive.AddFile(source.c_str(), "s", -1, nullptr));
    EXPECT_FALSE(archive.CloseArchive());
}

TEST_F(MZipArchiveTest, OpeningFailuresAnswerFalse)
{
    MZipArchive archive(false);
    EXPECT_FALSE(archive.OpenArchiveRead(Path("missing.zip").c_str()));
    // The three cases are a missing file, one without zip records and one of zero length. The same
    // object is used throughout, so a failed open must leave it able to try again.
    WriteFile(Path("not.zip"), "this is not an archive at all, just some text");
    EXPECT_FALSE(archive.OpenArchiveRead(Path("not.zip").c_str()));
    WriteFile(Path("empty.zip"), "");
    EXPECT_FALSE(archive.OpenArchiveRead(Path("empty.zip").c_str()));
    EXPECT_FALSE(archive.OpenArchiveWrite(Path("no/such/folder/a.zip").c_str(), false));

    ASSERT_TRUE(archive.OpenArchiveWrite(Path("a.zip").c_str(), false));
    EXPECT_FALSE(archive.AddFile(Path("missing-source").c_str(), "x", -1, nullptr));
    WriteFile(Path("src"), "abc");
    // An entry without a name is refused although its source exists. The archive stays open and
    // can still be closed as an empty one.
    EXPECT_FALSE(archive.AddFile(Path("src").c_str(), "", -1, nullptr));
    EXPECT_TRUE(archive.CloseArchive());
}

TEST_F(MZipArchiveTest, CorruptedStoredDataReportsCrcMismatch)
{
    std::string const path = Path("crc.zip");
    std::string const payload = "0123456789abcdef";
    WriteArchive(path, false, {{"data.bin", payload, 0}});
    std::string bytes = ReadFile(path);
    std::size_t const at = bytes.find(payload);
    ASSERT_NE(at, std::string::npos);
    // This turns the '3' (0x33) into '2' (0x32). The entry is stored, so its length does not
    // change and only its CRC no longer fits.
    bytes[at + 3] ^= 0x01;
    WriteFile(path, bytes);

    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    MZipFile file = archive.FileOpenRead("data.bin");
    unsigned char buffer[64];
    // Reading hands out all 16 bytes without complaint, because the checksum can be judged only at
    // the end. Closing then reports the mismatch, so a caller that ignores the result of
    // FileCloseRead would keep damaged data.
    EXPECT_EQ(archive.FileExtractBuffer(file, buffer, sizeof(buffer)), payload.size());
    EXPECT_EQ(archive.FileCloseRead(file), -105);

    std::string const target = Path("out/data.bin");
    EXPECT_THROW(archive.ExtractFile("data.bin", target.c_str(), nullptr), MZipArchiveError::MDeflate);
    EXPECT_FALSE(std::filesystem::exists(target)) << "a failed extraction leaves no file";
}

TEST_F(MZipArchiveTest, AddFileCopiesWholeSource)
{
    std::string const source = Path("source.bin");
    // Half a million bytes, part random and part text, are added once compressed and once stored,
    // so a copy that stops early or drops a piece is noticed either way.
    std::string const data = RandomBytes(300000, 3) + TextBytes(200000);
    WriteFile(source, data);
    std::string const path = Path("add.zip");
    {
        MZipArchive archive(false);
        ASSERT_TRUE(archive.OpenArchiveWrite(path.c_str(), false));
        ASSERT_TRUE(archive.AddFile(source.c_str(), "dir/source.bin", -1, nullptr));
        ASSERT_TRUE(archive.AddFile(source.c_str(), "stored.bin", 0, nullptr));
    } // the destructor writes the central directory
    // The check has to stay outside the block above, since the archive has no central directory
    // until the object is destroyed.
    ExpectArchiveHolds(path, {{"dir/source.bin", data, -1}, {"stored.bin", data, 0}});
}

TEST_F(MZipArchiveTest, WrittenRecordsCarryTheEntrySettings)
{
    std::string const path = Path("settings.zip");
    // The name holds the two UTF-8 bytes of an a-umlaut, so the flag that marks names as UTF-8 is
    // relevant to this entry.
    WriteArchive(path, false, {{"n\xC3\xA4me.txt", "abc", -1}});
    std::string const bytes = ReadFile(path);
    // 30 bytes is the fixed part of a local header, enough for the offsets read below up to the
    // extra field length at 28.
    ASSERT_GE(bytes.size(), 30u);
    // Reads a little-endian 16-bit value. The casts matter where char is signed: a byte above 0x7F
    // would otherwise become negative and fill the upper bits.
    auto u16 = [&](std::size_t at) { return (unsigned char)bytes[at] | ((unsigned char)bytes[at + 1] << 8); };
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(u16(6) & 0x0800, 0x0800) << "UTF-8 name flag";
    EXPECT_EQ(u16(8), 8) << "deflate";
    EXPECT_EQ(u16(10), 0) << "time";
    // DOS dates count years from 1980 in the bits above 9, months from bit 5 and days from bit 0,
    // so year 0, month 1 and day 1 give 32 + 1 = 0x21.
    EXPECT_EQ(u16(12), 0x0021) << "date 1980-01-01";
    EXPECT_EQ(u16(28), 0) << "no extra field";
    std::size_t const central = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    EXPECT_EQ(u16(central + 4) & 0xFF, 36) << "version made by";
    EXPECT_EQ(u16(central + 30), 0) << "no extra field";
    EXPECT_EQ(u16(central + 32), 0) << "no comment";
    // The end record takes 22 bytes when there is no comment. It must therefore start exactly
    // there, and its last two bytes are the comment length.
    EXPECT_EQ(bytes.substr(bytes.size() - 22, 4), std::string("PK\x05\x06", 4));
    EXPECT_EQ(u16(bytes.size() - 2), 0) << "empty archive comment";
}

TEST_F(MZipArchiveTest, PasswordsAreRefusedRatherThanWrittenUnreadable)
{
    std::string const source = Path("secret.txt");
    WriteFile(source, TextBytes(5000));
    std::string const path = Path("pw.zip");
    {
        MZipArchive archive(false);
        ASSERT_TRUE(archive.OpenArchiveWrite(path.c_str(), false));
        // A password makes AddFile fail before an entry exists, so the archive later lists only
        // open.txt. The refusal does not stop further entries from being added.
        EXPECT_FALSE(archive.AddFile(source.c_str(), "secret.txt", -1, "pass word"));
        ASSERT_TRUE(archive.AddFile(source.c_str(), "open.txt", -1, nullptr));
        ASSERT_TRUE(archive.CloseArchive());
    }
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    EXPECT_EQ(archive.GetNumFiles(), 1u);
    std::string const target = Path("out/open.txt");
    // A password given for an entry that is not encrypted is ignored.
    EXPECT_TRUE(archive.ExtractFile("open.txt", target.c_str(), "unused")) << "no password needed";
    EXPECT_EQ(ReadFile(target), TextBytes(5000));
}

TEST_F(MZipArchiveTest, EncryptedEntryCannotBeExtracted)
{
    // Flag bit 0 marks an encrypted entry; set it on a stored entry.
    std::string const path = Path("enc.zip");
    WriteArchive(path, false, {{"e", "data", 0}});
    std::string bytes = ReadFile(path);
    // The flags are stored twice, at offset 6 of the local header and offset 8 of the central
    // record. Both are changed so that the two records agree.
    bytes[6] |= 1;
    bytes[bytes.find(std::string("PK\x01\x02", 4)) + 8] |= 1;
    WriteFile(path, bytes);
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    // The refusal arrives as MFileNotFound and not as the MDeflate of damaged data, and it comes
    // before a target file is created.
    EXPECT_THROW(archive.ExtractFile("e", Path("e").c_str(), "pw"), MZipArchiveError::MFileNotFound);
    EXPECT_FALSE(std::filesystem::exists(Path("e")));
}

TEST_F(MZipArchiveTest, DirectoryListsUnicodeNameOnlyForTheEntryThatHasOne)
{
    // An Info-ZIP Unicode Path field (tag 0x7075, version 1, CRC-32 of the stored name).
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    std::string const path = Path("unicode.zip");
    // The three entries have a valid field, none, and one whose CRC belongs to another name. The
    // CRC ties the field to the stored name, so a tool that renames an entry without knowing the
    // field makes it invalid. Each entry's data are its own stored name.
    std::string const script = R"(
import struct, sys, zipfile, zlib
stored = b'caf_.txt'
uname = 'caf\u00e9.txt'.encode('utf-8')
extra = struct.pack('<HHBI', 0x7075, 5 + len(uname), 1, zlib.crc32(stored)) + uname
bad = struct.pack('<HHBI', 0x7075, 5 + len(uname), 1, zlib.crc32(b'other')) + uname
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for name, field in ((stored, extra), (b'plain.txt', b''), (b'badcrc.txt', bad)):
        info = zipfile.ZipInfo(name.decode('ascii'))
        info.extra = field
        z.writestr(info, name)
)";
    CommandResult const made = RunPython(Path("make.py"), script, {path});
    ASSERT_EQ(made.status, 0) << made.output;

    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    std::vector<MZipArchive::MZipFileInfo> const& directory = archive.GetDirectory();
    ASSERT_EQ(directory.size(), 3u);
    EXPECT_EQ(directory[0].name, "caf_.txt");
    EXPECT_EQ(directory[0].unicodeName, "caf\xC3\xA9.txt");
    // The entry after one with a Unicode name must not inherit that name.
    EXPECT_EQ(directory[1].unicodeName, "");
    EXPECT_EQ(directory[2].unicodeName, "") << "a field whose CRC does not match the stored name is ignored";

    std::vector<std::string> extracted;
    EXPECT_TRUE(archive.ExtractFiles(extracted, Path("out").c_str(), false));
    ASSERT_EQ(extracted.size(), 3u);
    // Extraction prefers the Unicode name where there is a valid one. The data still read
    // "caf_.txt", which shows that the file came from the first entry.
    EXPECT_EQ(extracted[0], Path("out") + "/caf\xC3\xA9.txt");
    EXPECT_EQ(ReadFile(extracted[0]), "caf_.txt");
}

} // namespace
