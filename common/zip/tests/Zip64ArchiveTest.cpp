#include "ZipArchiveHelpers.h"

#include <sstream>

namespace
{

using namespace ZipTestSupport;

struct Zip64Entry
{
    std::string name;
    std::string data;
    bool deflated;
};

std::vector<Zip64Entry> Entries()
{
    return {{"a.txt", TextBytes(100000), true},
            {"d/", "", false},
            {"d/b.bin", RandomBytes(3000, 7), false},
            {"e.txt", "", true},
            {"f.bin", RandomBytes(20000, 8), true}};
}

// What python3's zipfile tells about one entry of the archive it wrote.
struct Listed
{
    std::string name;
    std::uint64_t compressedSize = 0;
    bool zip64Extra = false; // its central header has a Zip64 extra field
};

class Zip64Archives : public TempFolderTest
{
protected:
    // Writes `entries` with make_zip64.py as an archive of `kind`; answers its output.
    CommandResult Make(std::string const& kind, std::vector<Zip64Entry> const& entries,
                       std::string const& path)
    {
        std::filesystem::create_directories(Path("data"));
        std::string command = std::string("'") + TREV_PYTHON3 + "' '" ZIP_TEST_DIR "/make_zip64.py' '" +
                              kind + "' '" + Path("data") + "' '" + path + "'";
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            WriteFile(Path("data/" + std::to_string(i)), entries[i].data);
            command += " '" + entries[i].name + (entries[i].deflated ? ":deflated'" : ":stored'");
        }
        return RunCommand(command);
    }
};

struct GoodRow
{
    std::string what;
    std::string kind;    // the kind of make_zip64.py
    bool zip64Extra;     // every central header has a Zip64 extra field
    bool zip64EndRecord; // the archive has a Zip64 end record
};

class Zip64ReadTest : public Zip64Archives, public testing::WithParamInterface<GoodRow>
{
};

TEST_P(Zip64ReadTest, EveryEntryReadsBackEqual)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    GoodRow const& row = GetParam();
    std::vector<Zip64Entry> const entries = Entries();
    std::string const path = Path("z64.zip");
    CommandResult const made = Make(row.kind, entries, path);
    ASSERT_EQ(made.status, 0) << made.output;

    // The archive holds the records the row is about.
    std::vector<Listed> listed;
    bool endRecord = false;
    std::istringstream lines(made.output);
    for (std::string line; std::getline(lines, line);)
    {
        if (line == "zip64-end")
        {
            endRecord = true;
            continue;
        }
        Listed entry;
        std::istringstream fields(line);
        fields >> entry.name >> entry.compressedSize >> entry.zip64Extra;
        listed.push_back(entry);
    }
    ASSERT_EQ(listed.size(), entries.size()) << made.output;
    EXPECT_EQ(endRecord, row.zip64EndRecord);

    for (bool alternative : {false, true})
    {
        SCOPED_TRACE(alternative ? "alternative reader" : "standard reader");
        MZipArchive archive(alternative);
        ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
        ASSERT_EQ(archive.GetNumFiles(), entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            SCOPED_TRACE(entries[i].name);
            EXPECT_EQ(listed[i].zip64Extra, row.zip64Extra);
            MZipArchive::MZipFileInfo info;
            ASSERT_TRUE(archive.GetFileInfo(static_cast<unsigned long>(i), info));
            EXPECT_EQ(info.name, entries[i].name);
            EXPECT_EQ(info.uncompressedSize, entries[i].data.size());
            EXPECT_EQ(info.compressedSize, listed[i].compressedSize);
            EXPECT_EQ(ReadEntry(archive, entries[i].name), entries[i].data);
        }

        std::string const out = Path("out");
        std::vector<std::string> extracted;
        ASSERT_TRUE(archive.ExtractFiles(extracted, out.c_str(), false));
        EXPECT_EQ(extracted.size(), entries.size());
        for (Zip64Entry const& entry : entries)
            if (entry.name.back() == '/')
                EXPECT_TRUE(std::filesystem::is_directory(out + "/" + entry.name)) << entry.name;
            else
                EXPECT_EQ(ReadFile(out + "/" + entry.name), entry.data) << entry.name;
        std::filesystem::remove_all(out);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Python, Zip64ReadTest,
    testing::Values(GoodRow{"zip64 local headers", "local", false, false},
                    GoodRow{"zip64 sizes and offsets in the directory", "central", true, true},
                    GoodRow{"zip64 end record only", "end", false, true},
                    GoodRow{"zip64 directory behind other bytes", "prefixed", true, true},
                    GoodRow{"zip64 directory in the alternative form", "alternative", true, true}),
    CaseName<GoodRow>);

struct DamagedRow
{
    std::string what; // the damage of make_zip64.py
};

class Zip64DamageTest : public Zip64Archives, public testing::WithParamInterface<DamagedRow>
{
};

// An archive whose Zip64 values are missing, truncated or point outside the file does not open at all,
// so nothing of it is read through wrong sizes or offsets.
TEST_P(Zip64DamageTest, ArchiveIsRefused)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    std::string const path = Path("damaged.zip");
    std::vector<Zip64Entry> const entries = {
        {"a.txt", TextBytes(2000), true}, {"b.txt", TextBytes(3000), false}, {"c.txt", "c", true}};
    CommandResult const made = Make("damaged " + GetParam().what, entries, path);
    ASSERT_EQ(made.status, 0) << made.output;
    for (bool alternative : {false, true})
    {
        MZipArchive archive(alternative);
        EXPECT_FALSE(archive.OpenArchiveRead(path.c_str()));
        EXPECT_EQ(archive.GetNumFiles(), 0u);
        std::vector<std::string> extracted;
        EXPECT_FALSE(archive.ExtractFiles(extracted, Path("out").c_str(), false));
        EXPECT_FALSE(std::filesystem::exists(Path("out")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Python, Zip64DamageTest,
    testing::Values(DamagedRow{"compressed size past the file"}, DamagedRow{"compressed size past 4 GiB"},
                    DamagedRow{"uncompressed size past 4 GiB"}, DamagedRow{"offset past the end"},
                    DamagedRow{"offset of 2 to the 63"}, DamagedRow{"offset without a local header"},
                    DamagedRow{"field shorter than its values"}, DamagedRow{"field past the extra field"},
                    DamagedRow{"field missing"}, DamagedRow{"end record offset past the end"},
                    DamagedRow{"end record directory larger than the file"}),
    CaseName<DamagedRow>);

class Zip64BytesTest : public Zip64Archives
{
};

// Every cut and random bytes in the records of an archive whose directory defers to Zip64 are handled:
// a false answer or an MZipArchiveError, never a crash or a read outside the file.
TEST_F(Zip64BytesTest, TruncationsAndFlippedBytesAreHandled)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    std::string const path = Path("good.zip");
    CommandResult const made =
        Make("central", {{"a.txt", TextBytes(3000), true}, {"b.bin", RandomBytes(300, 5), false}}, path);
    ASSERT_EQ(made.status, 0) << made.output;
    std::string const good = ReadFile(path);
    std::string const damaged = Path("damaged.zip");
    for (std::size_t length = 0; length < good.size(); length += 5)
    {
        WriteFile(damaged, good.substr(0, length));
        UseEveryEntry(damaged, Path("out"));
    }
    std::mt19937 random(4321);
    // The central headers with their Zip64 fields and both end records sit in the last 300 bytes.
    std::size_t const tail = std::min<std::size_t>(good.size(), 300);
    for (int round = 0; round < 400; ++round)
    {
        std::string bytes = good;
        for (int flips = 0; flips < 2; ++flips)
            bytes[good.size() - 1 - random() % tail] = static_cast<char>(random() & 0xFF);
        WriteFile(damaged, bytes);
        UseEveryEntry(damaged, Path("out"));
    }
}

} // namespace
