/*
 * Feeds broken ZIP files to the archive reader and expects each to be turned down in an orderly
 * way. A small good archive is cut short, has bytes overwritten or gets extreme values in its end
 * record, and every variant goes through one shared helper that opens it and uses its entries.
 * Those tests compare no results themselves. A separate test builds a single Zip64 file with
 * python3 and checks how it is refused.
 */
#include "ZipArchiveHelpers.h"

#include <random>

namespace
{

using namespace ZipTestSupport;

class DamagedArchiveTest : public TempFolderTest, public testing::WithParamInterface<bool>
{
protected:
    // Opens `bytes` as an archive and uses everything it offers; any failure
    // must come as a false answer or an MZipArchiveError, never as a crash.
    void UseEverything(std::string const& bytes)
    {
        std::string const path = Path("damaged.zip");
        WriteFile(path, bytes);
        UseEveryEntry(path, Path("out"));
    }

    std::string MakeArchive()
    {
        std::string const path = Path("good.zip");
        // The test parameter picks the form of archive written. The entries mix compression
        // levels, a stored entry and a folder, so the damage can land in different kinds of
        // record.
        WriteArchive(path, GetParam(),
                     {{"a.txt", TextBytes(3000), -1},
                      {"b/c.bin", RandomBytes(500, 3), 0},
                      {"d/", "", 0},
                      {"e.txt", "e", 9}});
        return ReadFile(path);
    }
};

TEST_P(DamagedArchiveTest, EveryTruncationIsHandled)
{
    std::string const good = MakeArchive();
    // Lengths run 0, 7, 14 and so on, starting with an empty file. The bound is exclusive, so the
    // undamaged archive is never among them.
    for (std::size_t length = 0; length < good.size(); length += 7)
        UseEverything(good.substr(0, length));
}

TEST_P(DamagedArchiveTest, FlippedBytesInRecordsAreHandled)
{
    std::string const good = MakeArchive();
    // A fixed seed makes this generator give the same sequence on each run, so a failing round can
    // be repeated.
    std::mt19937 random(1234);
    // The directory and end record sit in the last few hundred bytes; the
    // first bytes hold the first local header.
    std::size_t const tail = std::min<std::size_t>(good.size(), 400);
    for (int round = 0; round < 300; ++round)
    {
        std::string bytes = good;
        for (int flips = 0; flips < 3; ++flips)
        {
            // Even rounds pick one of the last `tail` bytes: a remainder of 0 gives the very last
            // byte, `tail - 1` the earliest. Odd rounds pick offsets 0 to 59.
            std::size_t const at = round % 2 == 0 ? good.size() - 1 - random() % tail : random() % 60;
            bytes[at] = static_cast<char>(random() & 0xFF);
        }
        UseEverything(bytes);
    }
}

TEST_P(DamagedArchiveTest, HugeCountsAndOffsetsInTheEndRecordAreHandled)
{
    std::string const good = MakeArchive();
    // An end record without a comment is 22 bytes long and closes the file, so it starts here.
    std::size_t const end = good.size() - 22;
    // Offsets in the end record: 8 and 10 are the two entry counts, 12 is the directory's size and
    // 16 its offset.
    for (std::size_t field : {8u, 10u, 12u, 16u})
        for (std::uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x00010000u, 0u})
        {
            std::string bytes = good;
            // Counts are two bytes wide, the other two fields four. Bytes go in lowest first, so a
            // count keeps only the low half of the value: 0x7FFFFFFF becomes 0xFFFF and 0x00010000
            // becomes 0.
            std::size_t const width = field < 12 ? 2 : 4;
            for (std::size_t i = 0; i < width; ++i)
                bytes[end + field + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
            UseEverything(bytes);
        }
}

class Zip64OffsetTest : public TempFolderTest
{
};

// A Zip64 local-header offset of 2^63 with the directory offset in the end record one byte off: the
// offsets are checked before they are added, and the entry cannot be used.
TEST_F(Zip64OffsetTest, OffsetsPastTheFileAreRefused)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    // The local part is 30 + 5 + 4 = 39 bytes, yet the end record puts the directory at 40. The
    // 0xFFFFFFFF in the directory entry sends the reader to the extra field for the real offset.
    std::string const script = R"(
import struct, sys
name = b'x.txt'
data = b'data'
import zlib
crc = zlib.crc32(data)
local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, 0, 0, 0, crc, 4, 4, len(name), 0) + name + data
extra = struct.pack('<HHQ', 1, 8, 0x8000000000000000)
central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 45, 45, 0, 0, 0, 0, crc, 4, 4, len(name), len(extra),
                      0, 0, 0, 0, 0xFFFFFFFF) + name + extra
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, len(central), len(local) + 1, 0)
open(sys.argv[1], 'wb').write(local + central + end)
)";
    std::string const path = Path("zip64.zip");
    CommandResult const made = RunPython(Path("make.py"), script, {path});
    ASSERT_EQ(made.status, 0) << made.output;
    for (bool alternative : {false, true})
    {
        MZipArchive archive(alternative);
        // Refusing the whole archive at opening is accepted too; the checks below apply only if it
        // opens.
        if (!archive.OpenArchiveRead(path.c_str()))
            continue;
        EXPECT_THROW(archive.FileOpenRead("x.txt"), MZipArchiveError::MFileNotFound);
        std::vector<std::string> extracted;
        bool extractedAll = true;
        // Extraction may refuse by returning false or by throwing, and both count the same. Either
        // way the target folder must not have been created.
        try
        {
            extractedAll = archive.ExtractFiles(extracted, Path("out").c_str(), false);
        }
        catch (MZipArchiveError::MGeneric const&)
        {
            extractedAll = false;
        }
        EXPECT_FALSE(extractedAll);
        EXPECT_FALSE(std::filesystem::exists(Path("out")));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, DamagedArchiveTest, testing::Bool(),
                         [](testing::TestParamInfo<bool> const& info) {
                             return std::string(info.param ? "alternative" : "standard");
                         });

} // namespace
