#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <unzip.h>

// What an extraction call is going to write, read from every directory record before anything is
// written, and the checks an archive from outside must pass first.
namespace ExtractPlan
{

// One entry to extract.
struct Entry
{
    std::string name;          // the entry's name (its Unicode Path name when it has a valid one)
    std::string target;        // where it lands
    bool folder = false;       // the target names a folder
    unz64_file_pos position{}; // where minizip finds its directory record
    int method = 0;            // compression method
    std::uint32_t crc = 0;     // declared CRC-32
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t dataStart = 0; // file position of the stored data
};

// The rule texts of the refusals.
extern char const* const kDuplicateName;
extern char const* const kOverlappingData;
extern char const* const kExpandsTooMuch;
extern char const* const kOverLimit;
extern char const* const kNoSpace;

// Reads the sizes, method, CRC-32 and data position of minizip's current entry into `entry` (name
// and target are the caller's). False when minizip cannot give them. Throws
// MZipArchiveError::MFileNotFound for an encrypted entry (this minizip cannot decrypt) and
// MZipArchiveError::MDeflate for a compression method other than stored or deflated.
bool ReadCurrent(unzFile file, Entry& entry);

// Throws MZipArchiveError::MRefused naming the entry when two entries land on the same target or
// when the stored data of two entries overlap.
void CheckNamesAndRanges(std::vector<Entry> const& entries);

// Throws MZipArchiveError::MRefused naming the entry when an entry past 1 MiB expands to more than
// 100 times its stored size, when the entries together pass `limit` bytes, or when they do not fit
// the free space of the file system that holds (or would hold) `folder`.
void CheckSizes(std::vector<Entry> const& entries, std::string const& folder, std::uint64_t limit);

// The same rules but the free space, for data that is handed on instead of written to a file.
void CheckSizes(std::vector<Entry> const& entries, std::uint64_t limit);

} // namespace ExtractPlan
