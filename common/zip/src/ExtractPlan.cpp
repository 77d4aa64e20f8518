/*
 * Gathers what the archive directory declares about its entries and refuses archives whose
 * declarations are inconsistent or too large. ReadCurrent fills one Entry from minizip's current
 * position; the caller collects these in a vector and passes it to the checks. The checks work on
 * that vector alone, apart from asking the file system for its free space, and report a broken
 * rule by throwing with the name of the entry that broke it.
 */
#include "ExtractPlan.h"

#include "common/zip/MZipArchiveError.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <sys/statvfs.h>

namespace ExtractPlan
{

char const* const kDuplicateName = "Entry name occurs more than once in the archive";
char const* const kOverlappingData = "Entry data overlaps the data of another entry";
char const* const kExpandsTooMuch = "Entry expands to more than 100 times its compressed size";
char const* const kOverLimit = "Archive exceeds the extraction limit";
char const* const kNoSpace = "Archive does not fit the free space of the target";

namespace
{

// Entries below this size may expand at any ratio.
constexpr std::uint64_t kRatioGrace = 1024 * 1024;
constexpr std::uint64_t kMaxRatio = 100;

// Gives one key to different spellings of a path: "out/a/../b/" and "out/b" both become "out/b".
// Dropping the trailing separator makes a folder and a file of the same name collide too.
std::string _Key(std::string const& target)
{
    std::string key = std::filesystem::path(target).lexically_normal().string();
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

// The target folder may not exist yet, so the path is climbed until statvfs answers for an
// ancestor, which is on the file system the folder would be made on.
std::uint64_t _FreeBytes(std::string const& folder)
{
    std::error_code error;
    std::filesystem::path at = std::filesystem::absolute(folder, error);
    if (error)
        at = folder;
    for (;;)
    {
        struct statvfs fs;
        if (::statvfs(at.c_str(), &fs) == 0)
        {
            // The product is formed in floating point because blocks times block size could wrap
            // in 64 bits; too large a result is capped below.
            long double const bytes = static_cast<long double>(fs.f_bavail) * fs.f_frsize;
            if (bytes >= static_cast<long double>(std::numeric_limits<std::uint64_t>::max()))
                return std::numeric_limits<std::uint64_t>::max();
            return static_cast<std::uint64_t>(bytes);
        }
        if (at == at.parent_path() || at.empty())
            return std::numeric_limits<std::uint64_t>::max(); // nothing to ask: writing will tell
        at = at.parent_path();
    }
}

} // namespace

// The caller must have moved `file` to the wanted entry and set entry.name, which the exceptions
// carry.
bool ReadCurrent(unzFile file, Entry& entry)
{
    unz_file_info64 header{};
    if (unzGetCurrentFileInfo64(file, &header, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzGetFilePos64(file, &entry.position) != UNZ_OK)
        return false;
    if ((header.flag & 1u) != 0)
        throw MZipArchiveError::MFileNotFound(entry.name);
    if (header.compression_method != 0 && header.compression_method != Z_DEFLATED)
        throw MZipArchiveError::MDeflate(entry.name);
    entry.method = static_cast<int>(header.compression_method);
    entry.crc = static_cast<std::uint32_t>(header.crc);
    entry.compressedSize = header.compressed_size;
    entry.uncompressedSize = header.uncompressed_size;
    // Opened raw, the entry's local header is checked and its data position known.
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(file, &method, &level, 1) != UNZ_OK)
        throw MZipArchiveError::MFileNotFound(entry.name);
    // The position has to be taken between opening and closing, before anything is read: at that
    // moment it is the first byte of the stored data.
    entry.dataStart = unzGetCurrentFileZStreamPos64(file);
    unzCloseCurrentFile(file);
    return true;
}

void CheckNamesAndRanges(std::vector<Entry> const& entries)
{
    std::map<std::string, std::size_t> targets;
    for (Entry const& entry : entries)
        if (!targets.emplace(_Key(entry.target), 0).second)
            throw MZipArchiveError::MRefused(kDuplicateName, entry.name);

    std::vector<Entry const*> byStart;
    // Folders and entries without stored bytes are left out, as they occupy no range that could
    // overlap.
    for (Entry const& entry : entries)
        if (!entry.folder && entry.compressedSize > 0)
            byStart.push_back(&entry);
    std::stable_sort(byStart.begin(), byStart.end(),
                     [](Entry const* a, Entry const* b) { return a->dataStart < b->dataStart; });
    std::uint64_t reached = 0; // the furthest end of the data ranges seen so far
    for (std::size_t i = 0; i < byStart.size(); ++i)
    {
        Entry const& entry = *byStart[i];
        // Ranges may touch: data ending at position 100 and data starting at 100 pass, a start at
        // 99 is refused.
        if (i > 0 && entry.dataStart < reached)
            throw MZipArchiveError::MRefused(kOverlappingData, entry.name);
        // An end past the 64-bit range is capped; wrapped around, it would look small and hide an
        // overlap.
        std::uint64_t const end =
            entry.compressedSize > std::numeric_limits<std::uint64_t>::max() - entry.dataStart
                ? std::numeric_limits<std::uint64_t>::max()
                : entry.dataStart + entry.compressedSize;
        reached = std::max(reached, end);
    }
}

namespace
{

// The size rules against `free` bytes of room.
void _CheckSizes(std::vector<Entry> const& entries, std::uint64_t free, std::uint64_t limit)
{
    std::uint64_t total = 0;
    for (Entry const& entry : entries)
    {
        if (entry.folder)
            continue;
        std::uint64_t const size = entry.uncompressedSize;
        // The division comes first so that the product below cannot overflow: it is reached only
        // if compressedSize is at most size / 100. An entry of 2000000 bytes passes with 20000
        // stored bytes and is refused with 19999.
        if (size > kRatioGrace && size / kMaxRatio >= entry.compressedSize &&
            size > entry.compressedSize * kMaxRatio)
            throw MZipArchiveError::MRefused(kExpandsTooMuch, entry.name);
        // Subtracting from the limit avoids a sum that could wrap. With a limit of 1000 and a
        // total of 900, a size of 100 passes and 101 is refused. `total` thus stays within
        // `limit`.
        if (size > limit - std::min(total, limit))
            throw MZipArchiveError::MRefused(kOverLimit, entry.name);
        total += size;
        if (total > free)
            throw MZipArchiveError::MRefused(kNoSpace, entry.name);
    }
}

} // namespace

void CheckSizes(std::vector<Entry> const& entries, std::string const& folder, std::uint64_t limit)
{
    _CheckSizes(entries, _FreeBytes(folder), limit);
}

void CheckSizes(std::vector<Entry> const& entries, std::uint64_t limit)
{
    // No total can exceed the largest 64-bit value, so this turns the free space rule off.
    _CheckSizes(entries, std::numeric_limits<std::uint64_t>::max(), limit);
}

} // namespace ExtractPlan
