#pragma once

#include "ZipTestSupport.h"
#include "common/zip/MZipArchive.h"

#include <string>
#include <vector>

namespace ZipTestSupport
{

struct Entry
{
    std::string name;
    std::string data;
    int level = -1;
};

// Writes `entries` through MZipArchive, behind the file's content when
// `after`; fails the test on any error.
inline void WriteArchive(std::string const& path, bool alternative, std::vector<Entry> const& entries,
                         bool after = false)
{
    MZipArchive archive(alternative);
    ASSERT_TRUE(archive.OpenArchiveWrite(path.c_str(), after));
    for (Entry const& entry : entries)
    {
        MZipFile file = archive.FileOpenWrite(entry.name.c_str(), entry.level);
        std::string data = entry.data;
        archive.FileWriteBuffer(file, reinterpret_cast<unsigned char*>(data.data()), data.size());
        ASSERT_EQ(archive.FileCloseWrite(file), 0);
    }
    ASSERT_TRUE(archive.CloseArchive());
}

// Reads the whole entry `name` from an archive open for reading, in small
// pieces, and checks its CRC-32 on close.
inline std::string ReadEntry(MZipArchive& archive, std::string const& name)
{
    MZipFile file = archive.FileOpenRead(name.c_str());
    std::string data;
    unsigned char chunk[777];
    for (;;)
    {
        unsigned long const got = archive.FileExtractBuffer(file, chunk, sizeof(chunk));
        if (got == 0)
            break;
        data.append(reinterpret_cast<char*>(chunk), got);
    }
    EXPECT_TRUE(archive.FileIsEndOfFile(file));
    EXPECT_EQ(archive.FileCloseRead(file), 0) << name;
    EXPECT_EQ(file.handle, nullptr);
    return data;
}

// Every entry of `path` read back matches `entries` (names, sizes, bytes).
inline void ExpectArchiveHolds(std::string const& path, std::vector<Entry> const& entries)
{
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    ASSERT_EQ(archive.GetNumFiles(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        MZipArchive::MZipFileInfo info;
        ASSERT_TRUE(archive.GetFileInfo(static_cast<unsigned long>(i), info));
        EXPECT_EQ(info.name, entries[i].name);
        EXPECT_EQ(info.uncompressedSize, entries[i].data.size());
        EXPECT_EQ(ReadEntry(archive, entries[i].name), entries[i].data) << entries[i].name;
    }
}

// Opens the archive at `path` and uses everything it offers: lists it, reads every entry and extracts
// it all below `out`, which is removed afterwards. Any failure must come as a false answer or an
// MZipArchiveError, never as a crash.
inline void UseEveryEntry(std::string const& path, std::string const& out)
{
    MZipArchive archive(false);
    if (!archive.OpenArchiveRead(path.c_str()))
        return;
    std::vector<MZipArchive::MZipFileInfo> const directory = archive.GetDirectory();
    for (MZipArchive::MZipFileInfo const& info : directory)
    {
        try
        {
            MZipFile file = archive.FileOpenRead(info.name.c_str());
            unsigned char chunk[4096];
            while (archive.FileExtractBuffer(file, chunk, sizeof(chunk)) > 0)
            {
            }
            archive.FileCloseRead(file);
        }
        catch (MZipArchiveError::MGeneric const&)
        {
        }
    }
    try
    {
        std::vector<std::string> extracted;
        archive.ExtractFiles(extracted, out.c_str(), false);
    }
    catch (MZipArchiveError::MGeneric const&)
    {
    }
    std::error_code ignored;
    std::filesystem::remove_all(out, ignored);
}

} // namespace ZipTestSupport
