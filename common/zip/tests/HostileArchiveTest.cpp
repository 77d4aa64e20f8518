/*
 * These tests check that a failing ExtractFiles call is all or nothing. Python writes archives
 * that break one rule each, and a Snapshot of the target folder before and after the call must be
 * equal. Two more fixtures cover a failure while finished files are put in place and the limit on
 * extracted bytes, which is static in MZipArchive and therefore has to be restored after each
 * test. The last test guards the other side: ordinary archives must still pass all these rules.
 */
#include "ZipArchiveHelpers.h"

#include <map>

namespace
{

using namespace ZipTestSupport;

// Makes one hostile archive: python3 hostile.py <kind> <path>. Every kind starts with harmless entries
// ("first.txt", "sub/second.txt" replacing a file the test put there), then the entry that breaks a rule.
char const kMakeHostile[] = R"(
import struct, sys, zipfile, zlib
kind, path = sys.argv[1], sys.argv[2]

def harmless(z):
    z.writestr('first.txt', b'first entry ' * 10)
    z.writestr('sub/second.txt', b'new content')

def patch_sizes(data, name, uncompressed):
    # Sets the declared uncompressed size of `name` in its local and central records.
    b = bytearray(data)
    n = name.encode()
    at = 0
    while True:
        at = b.find(n, at)
        if at < 0:
            return bytes(b)
        if b[at - 30:at - 26] == b'PK\x03\x04':
            struct.pack_into('<I', b, at - 30 + 22, uncompressed)
        if b[at - 46:at - 42] == b'PK\x01\x02':
            struct.pack_into('<I', b, at - 46 + 24, uncompressed)
        at += 1

if kind in ('ratio', 'runs past', 'ends short', 'duplicate', 'bad name'):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        harmless(z)
        if kind == 'ratio':
            z.writestr('zeros.bin', bytes(2 * 1024 * 1024))
        elif kind in ('runs past', 'ends short'):
            z.writestr('liar.txt', b'0123456789' * 100)
        elif kind == 'duplicate':
            z.writestr('first.txt', b'the same name again')
        else:
            z.writestr('../evil.txt', b'evil')
    if kind in ('runs past', 'ends short'):
        made = open(path, 'rb').read()
        open(path, 'wb').write(patch_sizes(made, 'liar.txt', 10 if kind == 'runs past' else 5000))
elif kind == 'overlap':
    # Directory records of the same name length that all point at one local header.
    data = b'the one entry they all share ' * 50
    packed = zlib.compress(data, 9)[2:-4]
    crc = zlib.crc32(data)
    out = b''
    central = b''
    def local(name):
        return struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 8, 0, 0, crc, len(packed), len(data), len(name), 0) + name
    def record(name, offset):
        return struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, 8, 0, 0, crc, len(packed), len(data),
                           len(name), 0, 0, 0, 0, 0, offset) + name
    first = b'first.txt'
    plain_first = b'first entry ' * 10
    crc_first = zlib.crc32(plain_first)
    packed_first = zlib.compress(plain_first)[2:-4]
    out += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 8, 0, 0, crc_first, len(packed_first),
                       len(plain_first), len(first), 0) + first + packed_first
    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, 8, 0, 0, crc_first, len(packed_first),
                           len(plain_first), len(first), 0, 0, 0, 0, 0, 0) + first
    shared = len(out)
    out += local(b'a.txt') + packed
    for name in (b'a.txt', b'b.txt', b'c.txt'):
        central += record(name, shared)
    end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 4, 4, len(central), len(out), 0)
    open(path, 'wb').write(out + central + end)
)";

// The folder's content: every path below it with the bytes of its files ("<folder>" for folders).
std::map<std::string, std::string> Snapshot(std::filesystem::path const& folder)
{
    // Keys are relative to the folder and sorted by the map, so two snapshots compare equal
    // whatever order the directory iterator yields. Folders have entries of their own, so even an
    // empty one left behind changes the result.
    std::map<std::string, std::string> content;
    for (auto const& item : std::filesystem::recursive_directory_iterator(folder))
        content[item.path().lexically_relative(folder).string()] =
            item.is_directory() ? std::string("<folder>") : ReadFile(item.path().string());
    return content;
}

// One kind of hostile archive with the refusal expected for it. The kind is matched by text in the
// Python script: an unknown one makes the script end with status 0 without writing a file, and the
// test then fails at opening the archive.
struct HostileCase
{
    char const* what;   // the kind of archive, also the script's argument
    char const* rule;   // the message of the refusal
    char const* entry;  // the entry it names
    // Also decides, together with the text of the rule, whether the single-entry check at the end
    // of the test runs.
    bool beforeWriting; // refused from the directory alone
};

inline void PrintTo(HostileCase const& row, std::ostream* os)
{
    *os << row.what;
}

class HostileArchiveTest : public TempFolderTest, public testing::WithParamInterface<HostileCase>
{
protected:
    // The caller's folder as it was: an older sub/second.txt that the archive would replace.
    void SetUp() override
    {
        // This override replaces the base version, so the base has to be called explicitly, and
        // before the folders below are made.
        TempFolderTest::SetUp();
        std::filesystem::create_directories(Path("out/sub"));
        WriteFile(Path("out/sub/second.txt"), "old content");
        WriteFile(Path("out/kept.txt"), "kept");
    }
};

TEST_P(HostileArchiveTest, RefusedWithTheFolderLeftAsItWas)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    HostileCase const& row = GetParam();
    std::string const path = Path("hostile.zip");
    CommandResult const made = RunPython(Path("hostile.py"), kMakeHostile, {row.what, path});
    ASSERT_EQ(made.status, 0) << made.output;

    auto const before = Snapshot(Path("out"));
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    // A value from before the call shows that a refusal leaves the caller's list alone, neither
    // cleared nor extended.
    std::vector<std::string> extracted{"earlier"};
    try
    {
        archive.ExtractFiles(extracted, Path("out").c_str(), false);
        FAIL() << "no exception for " << row.what;
    }
    catch (MZipArchiveError::MGeneric const& error)
    {
        EXPECT_EQ(error.GetMessage(), row.rule);
        EXPECT_EQ(error.GetDetail(), row.entry);
        // MRefused can be caught as MGeneric, so the catch above does not tell them apart. The
        // cast must succeed for the size, duplicate and overlap rules and fail for the path rule,
        // which throws an MGeneric that is not an MRefused.
        EXPECT_EQ(dynamic_cast<MZipArchiveError::MRefused const*>(&error) != nullptr,
                  std::string(row.rule) != "Entry path leaves the target folder");
    }
    EXPECT_EQ(extracted, std::vector<std::string>{"earlier"});
    EXPECT_EQ(Snapshot(Path("out")), before) << "the folder changed";
    // The three items are hostile.zip, hostile.py and out. Work files placed next to the target
    // folder and not removed would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 3) << "nothing beside it";

    // The single-entry form keeps to the same size rules for the entry that breaks one.
    if (!row.beforeWriting || std::string(row.rule).find("expands") != std::string::npos)
    {
        EXPECT_THROW(archive.ExtractFile(row.entry, Path("single").c_str(), nullptr),
                     MZipArchiveError::MRefused);
        EXPECT_FALSE(std::filesystem::exists(Path("single")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileArchiveTest,
    testing::Values(
        HostileCase{"ratio", "Entry expands to more than 100 times its compressed size", "zeros.bin", true},
        HostileCase{"runs past", "Entry data runs past its declared size", "liar.txt", false},
        HostileCase{"ends short", "Entry data ends before its declared size", "liar.txt", false},
        HostileCase{"duplicate", "Entry name occurs more than once in the archive", "first.txt", true},
        HostileCase{"overlap", "Entry data overlaps the data of another entry", "b.txt", true},
        HostileCase{"bad name", "Entry path leaves the target folder", "../evil.txt", true}),
    CaseName<HostileCase>);

class ExtractRollbackTest : public TempFolderTest
{
};

TEST_F(ExtractRollbackTest, AFailedMoveOverTargetsPutsReplacedFilesBack)
{
    // The last entry cannot replace the folder of its name, after the first has replaced a file.
    std::string const path = Path("a.zip");
    // The entries leave two kinds of traces to undo: a replaced file that must get its old content
    // back, and the folders new/deep, which did not exist before and must be gone again.
    WriteArchive(
        path, false,
        {{"sub/second.txt", "new content", -1}, {"new/deep/file", "x", -1}, {"in-the-way", "file", -1}});
    std::filesystem::create_directories(Path("out/sub"));
    // An existing folder with the name of a file entry makes the failure certain, and only at the
    // point where that target is put in place.
    std::filesystem::create_directories(Path("out/in-the-way"));
    WriteFile(Path("out/sub/second.txt"), "old content");
    auto const before = Snapshot(Path("out"));
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    std::vector<std::string> extracted;
    try
    {
        archive.ExtractFiles(extracted, Path("out").c_str(), false);
        FAIL() << "no exception";
    }
    catch (MZipArchiveError::MDeflate const& error)
    {
        // The detail is the entry's name, not the path of its target.
        EXPECT_EQ(error.GetDetail(), "in-the-way");
    }
    EXPECT_TRUE(extracted.empty());
    EXPECT_EQ(Snapshot(Path("out")), before);
}

// The limit belongs to the class and not to an archive object, so a changed value would reach
// every later test in the same process.
class ExtractionLimitTest : public TempFolderTest
{
protected:
    // Googletest runs TearDown even when an ASSERT has ended the test early, so the limit is
    // restored on that path as well.
    void TearDown() override
    {
        MZipArchive::SetExtractionLimit(_saved);
        TempFolderTest::TearDown();
    }

private:
    // Read while the fixture is constructed, which is before the test body can change the limit.
    // Googletest makes a new fixture object for each test.
    std::uint64_t _saved = MZipArchive::GetExtractionLimit();
};

TEST_F(ExtractionLimitTest, TheWholeCallStopsAtTheLimit)
{
    // This is 4294967296 bytes, one more than 32 bits can hold, so the shift has to be done in a
    // 64-bit type.
    EXPECT_EQ(MZipArchive::GetExtractionLimit(), std::uint64_t(4) << 30);
    std::string const path = Path("a.zip");
    // Random bytes hardly compress, which keeps the ratio rule out of this test. The two entries
    // add up to 1200 bytes.
    WriteArchive(path, false, {{"one", RandomBytes(600, 1), -1}, {"two", RandomBytes(600, 2), -1}});
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    std::vector<std::string> extracted;

    // "one" brings the total to 600 and fits; "two" would bring it to 1200 and is the entry named
    // in the error.
    MZipArchive::SetExtractionLimit(1000);
    try
    {
        archive.ExtractFiles(extracted, Path("out").c_str(), false);
        FAIL() << "no exception";
    }
    catch (MZipArchiveError::MRefused const& error)
    {
        EXPECT_EQ(error.GetMessage(), "Archive exceeds the extraction limit");
        EXPECT_EQ(error.GetDetail(), "two");
    }
    // The target folder did not exist before, so it must not be left behind even empty.
    EXPECT_FALSE(std::filesystem::exists(Path("out")));
    // Each call starts counting from zero: 600 is below 1000 both times, while a sum kept across
    // calls would refuse the second.
    EXPECT_TRUE(archive.ExtractFile("one", Path("one").c_str(), nullptr)) << "one entry alone fits";
    EXPECT_TRUE(archive.ExtractFile("two", Path("two").c_str(), nullptr)) << "the limit counts per call";

    // A total exactly equal to the limit is allowed.
    MZipArchive::SetExtractionLimit(1200);
    ASSERT_TRUE(archive.ExtractFiles(extracted, Path("out").c_str(), false));
    EXPECT_EQ(extracted.size(), 2u);
    // RandomBytes returns the same bytes for the same length and seed, so the expected data can
    // simply be made again.
    EXPECT_EQ(ReadFile(Path("out/two")), RandomBytes(600, 2));
}

TEST_F(ExtractionLimitTest, ArchivesWeWriteStillExtractWhole)
{
    // Highly compressible but small entries, folders and a replaced file land as before.
    std::string const path = Path("ours.zip");
    // The repetitive text at level 9 comes closest to the ratio rule, and the entry without data
    // checks that a size of zero is not mistaken for an error.
    std::vector<Entry> const entries = {{"text.txt", TextBytes(900000), 9},
                                        {"dir/", "", 0},
                                        {"dir/random.bin", RandomBytes(70000, 3), -1},
                                        {"dir/empty", "", -1}};
    WriteArchive(path, true, entries);
    std::filesystem::create_directories(Path("out"));
    WriteFile(Path("out/text.txt"), "older");
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    std::vector<std::string> extracted;
    ASSERT_TRUE(archive.ExtractFiles(extracted, Path("out").c_str(), false));
    EXPECT_EQ(extracted.size(), 4u);
    EXPECT_EQ(ReadFile(Path("out/text.txt")), entries[0].data);
    EXPECT_EQ(ReadFile(Path("out/dir/random.bin")), entries[2].data);
    // An entry without data still becomes a file, because only a trailing slash in the name makes
    // it a folder.
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("out/dir/empty")));
    // The four items are text.txt, dir, dir/random.bin and dir/empty.
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(Path("out")), {}), 4)
        << "no temporary left";
}

} // namespace
