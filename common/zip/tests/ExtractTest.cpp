/*
 * Each test builds an archive with WriteArchive or a Python script, opens it with MZipArchive,
 * extracts it and then inspects the disk. ExtractFile is tested for the shape of its target, for
 * replacement and for failure, and ExtractFiles for how folder and entry name are joined and which
 * names it refuses. All paths come from the fixture's folder, so a check that counts directory
 * items has to include the archive and whatever else the test itself put there. An archive is
 * always written and closed before it is opened for reading.
 */
#include "ZipArchiveHelpers.h"

#include <sys/stat.h>

namespace
{

using namespace ZipTestSupport;

class ExtractTest : public TempFolderTest
{
};

TEST_F(ExtractTest, FolderTargetCreatesFolderWithoutFile)
{
    std::string const path = Path("a.zip");
    WriteArchive(path, false, {{"entry", "data", -1}});
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    // The trailing slash is what marks the target as a folder. ExtractFile then creates the whole
    // chain, returns true and writes no data; the same text without the slash would be taken as a
    // file name.
    std::string const folder = Path("deep/er/folder/");
    EXPECT_TRUE(archive.ExtractFile("entry", folder.c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(ExtractTest, FileTargetGetsParentsAndReplacesExistingFile)
{
    std::string const path = Path("a.zip");
    // The new data are far longer than the 11 bytes they replace, so appending to the old file or
    // overwriting just part of it would fail the comparison.
    std::string const data = TextBytes(200000);
    WriteArchive(path, false, {{"entry", data, -1}});
    std::string const target = Path("x/y/z.txt");
    std::filesystem::create_directories(Path("x/y"));
    WriteFile(target, "old content");
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    EXPECT_TRUE(archive.ExtractFile("entry", target.c_str(), nullptr));
    EXPECT_EQ(ReadFile(target), data);
    // One item means z.txt alone: a temporary left beside the target would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("x/y")), {}), 1) << "no temporary left";
}

TEST_F(ExtractTest, FailedExtractionKeepsExistingTarget)
{
    std::string const path = Path("a.zip");
    std::string const payload = "payload bytes here";
    // Level 0 stores the payload unpacked, so its text can be found in the archive and damaged
    // directly.
    WriteArchive(path, false, {{"entry", payload, 0}});
    std::string bytes = ReadFile(path);
    // One flipped bit turns 'p' (0x70) into 'P' (0x50). Lengths and records stay intact, so the
    // archive still opens and the damage shows up only when the data are checked against their
    // CRC.
    bytes[bytes.find(payload)] ^= 0x20;
    WriteFile(path, bytes);
    std::string const target = Path("kept.txt");
    WriteFile(target, "old content");
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    EXPECT_THROW(archive.ExtractFile("entry", target.c_str(), nullptr), MZipArchiveError::MDeflate);
    EXPECT_EQ(ReadFile(target), "old content");
    // The two items are a.zip and kept.txt.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 2) << "no temporary left";
}

TEST_F(ExtractTest, UnwritableTargetThrowsDeflate)
{
    std::string const path = Path("a.zip");
    WriteArchive(path, false, {{"entry", "x", -1}});
    // Named below without a trailing slash, this folder counts as a file target, and a file cannot
    // take its place.
    std::filesystem::create_directories(Path("target-is-a-folder"));
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    EXPECT_THROW(archive.ExtractFile("entry", Path("target-is-a-folder").c_str(), nullptr),
                 MZipArchiveError::MDeflate);
    // Here the parent is the obstacle: plain-file is a regular file, so no folder of that name can
    // be created to hold "below".
    WriteFile(Path("plain-file"), "f");
    EXPECT_THROW(archive.ExtractFile("entry", Path("plain-file/below").c_str(), nullptr),
                 MZipArchiveError::MDeflate);
}

TEST_F(ExtractTest, ExtractFilesWritesTreeAndListsTargets)
{
    std::string const path = Path("tree.zip");
    // The set covers a top-level file, a folder entry, a file inside that folder and a name with a
    // "." part, which is accepted because it does not lead out of the folder.
    std::vector<Entry> const entries = {{"top.txt", "top", -1},
                                        {"sub/", "", 0},
                                        {"sub/inner.bin", RandomBytes(3000, 8), -1},
                                        {"./dot.txt", "d", 0}};
    WriteArchive(path, false, entries);
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    std::vector<std::string> extracted;
    std::string const folder = Path("out");
    ASSERT_TRUE(archive.ExtractFiles(extracted, folder.c_str(), false));
    // Targets are reported in archive order as folder, slash and entry name, without tidying: the
    // last keeps "/./" although the file is then read as out/dot.txt. Folder entries are listed
    // too, with their slash.
    std::vector<std::string> const expected = {folder + "/top.txt", folder + "/sub/",
                                               folder + "/sub/inner.bin", folder + "/./dot.txt"};
    EXPECT_EQ(extracted, expected);
    EXPECT_EQ(ReadFile(folder + "/top.txt"), "top");
    EXPECT_EQ(ReadFile(folder + "/sub/inner.bin"), entries[2].data);
    EXPECT_EQ(ReadFile(folder + "/dot.txt"), "d");

    // With plainJoin the caller's text is the whole prefix.
    extracted.clear();
    // No separator is added in this mode, so the slash has to be part of the prefix.
    std::string const prefix = Path("plain") + "/";
    ASSERT_TRUE(archive.ExtractFiles(extracted, prefix.c_str(), true));
    ASSERT_EQ(extracted.size(), 4u);
    EXPECT_EQ(extracted[0], prefix + "top.txt");
    EXPECT_EQ(ReadFile(prefix + "top.txt"), "top");
    extracted.clear();
    // Without a slash the prefix runs into the name: "stem-" and "top.txt" give stem-top.txt next
    // to the archive.
    ASSERT_TRUE(archive.ExtractFiles(extracted, Path("stem-").c_str(), true));
    EXPECT_EQ(ReadFile(Path("stem-top.txt")), "top");
}

// One table row with a name that ExtractFiles must refuse. Both pointers refer to string literals,
// so rows can be copied freely and nothing has to be released.
struct UnsafeName
{
    char const* what; // what the row probes
    char const* name; // entry name stored in the archive
};

// Test names and failure messages show the row's purpose, not its bytes.
inline void PrintTo(UnsafeName const& row, std::ostream* os)
{
    *os << row.what;
}

class ExtractFilesRefuses : public ExtractTest, public testing::WithParamInterface<UnsafeName>
{
};

TEST_P(ExtractFilesRefuses, NamesThatLeaveTheFolder)
{
    std::string const path = Path("evil.zip");
    // The bad name stands between two good ones, so a check made entry by entry while writing
    // would leave good.txt behind and be noticed.
    WriteArchive(path, false,
                 {{"good.txt", "good", -1}, {GetParam().name, "evil", -1}, {"later.txt", "l", -1}});
    // The extra level "box" keeps an escape observable: "../evil.txt" from box/out would land in
    // box, which the recursive count below still covers.
    std::filesystem::create_directories(Path("box/out"));
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    std::vector<std::string> extracted;
    try
    {
        archive.ExtractFiles(extracted, Path("box/out").c_str(), false);
        FAIL() << "no exception for " << GetParam().what;
    }
    catch (MZipArchiveError::MGeneric const& error)
    {
        EXPECT_EQ(error.GetMessage(), "Entry path leaves the target folder");
        EXPECT_EQ(error.GetDetail(), GetParam().name);
    }
    EXPECT_TRUE(extracted.empty());
    // The refusal comes before anything is written, the good entry in front of it included.
    std::size_t files = 0;
    for (auto const& item : std::filesystem::recursive_directory_iterator(Folder()))
        if (item.is_regular_file())
            ++files;
    EXPECT_EQ(files, 1u) << "only the archive";
    EXPECT_TRUE(std::filesystem::is_empty(Path("box/out")));
}

// Depth decides the parent rows: "a/../../evil.txt" goes 1, 0, -1 and "a/b/../../.." goes 1, 2, 1,
// 0, -1, and falling below zero means leaving the folder. A backslash is refused even without a
// parent step, as "a\\b.txt" shows.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtractFilesRefuses,
    testing::Values(UnsafeName{"parent", "../evil.txt"},
                    UnsafeName{"parent after folder", "a/../../evil.txt"},
                    UnsafeName{"parent at the end", "a/b/../../.."}, UnsafeName{"absolute", "/tmp/evil.txt"},
                    UnsafeName{"backslash parent", "..\\evil.txt"},
                    UnsafeName{"backslash inside", "a\\b.txt"}, UnsafeName{"drive letter", "C:evil.txt"},
                    UnsafeName{"lower case drive letter", "c:evil.txt"}, UnsafeName{"empty", ""}),
    CaseName<UnsafeName>);

TEST_F(ExtractTest, LongEntryNamesAreWrittenUnderTheirWholeName)
{
    // Targets beyond 511 characters keep their whole name instead of being cut.
    std::string name;
    // 150 times 4 characters plus 8 gives a name of 608. Each part stays at three letters, so only
    // the total length is put to the test, not the limit for a single file name.
    for (int i = 0; i < 150; ++i)
        name += "dir/";
    name += "file.txt";
    std::string const path = Path("long.zip");
    WriteArchive(path, false, {{name, "long", -1}});
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    std::vector<std::string> extracted;
    ASSERT_TRUE(archive.ExtractFiles(extracted, Path("out").c_str(), false));
    ASSERT_EQ(extracted.size(), 1u);
    EXPECT_EQ(extracted[0], Path("out") + "/" + name);
    EXPECT_GT(extracted[0].size(), 511u);
    EXPECT_EQ(ReadFile(extracted[0]), "long");
}

TEST_F(ExtractTest, PlainJoinCannotClimbAboveThePrefixFolder)
{
    std::string const path = Path("evil.zip");
    // Joined to the prefix "in/", this name would resolve to x in the test's folder, which is the
    // path checked at the end.
    WriteArchive(path, false, {{"../x", "evil", -1}});
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    std::vector<std::string> extracted;
    EXPECT_THROW(archive.ExtractFiles(extracted, (Path("in") + "/").c_str(), true),
                 MZipArchiveError::MGeneric);
    EXPECT_FALSE(std::filesystem::exists(Path("x")));
}

TEST_F(ExtractTest, UnicodePathNameMustAlsoBeSafe)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    // The entry carries two names: a harmless stored one and, in the 0x7075 extra field, one that
    // climbs out. The CRC in the field matches the stored name, so the field is valid and its name
    // counts. The 5 in the length covers one version byte and four CRC bytes.
    std::string const script = R"(
import struct, sys, zipfile, zlib
stored = b'harmless.txt'
uname = b'../escaped.txt'
extra = struct.pack('<HHBI', 0x7075, 5 + len(uname), 1, zlib.crc32(stored)) + uname
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    info = zipfile.ZipInfo(stored.decode())
    info.extra = extra
    z.writestr(info, b'evil')
)";
    std::string const path = Path("u.zip");
    CommandResult const made = RunPython(Path("make.py"), script, {path});
    ASSERT_EQ(made.status, 0) << made.output;
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    std::vector<std::string> extracted;
    EXPECT_THROW(archive.ExtractFiles(extracted, Path("out").c_str(), false), MZipArchiveError::MGeneric);
    EXPECT_FALSE(std::filesystem::exists(Path("escaped.txt")));
}

TEST_F(ExtractTest, ExtractedFileGetsUsualMode)
{
    std::string const path = Path("a.zip");
    WriteArchive(path, false, {{"entry", "data", -1}});
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    std::string const target = Path("mode.txt");
    ASSERT_TRUE(archive.ExtractFile("entry", target.c_str(), nullptr));
    // The usual mode depends on the umask of the process, so it is taken from a file created by
    // fopen instead of a fixed number. A file made by mkstemp, for instance, has mode 0600 and
    // would usually differ if it were just moved into place.
    std::string const reference = Path("reference.txt");
    std::FILE* file = std::fopen(reference.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    struct stat extractedStat, referenceStat;
    ASSERT_EQ(::stat(target.c_str(), &extractedStat), 0);
    ASSERT_EQ(::stat(reference.c_str(), &referenceStat), 0);
    // The mask keeps the nine permission bits and drops the file type.
    EXPECT_EQ(extractedStat.st_mode & 0777, referenceStat.st_mode & 0777);
}

} // namespace
