#pragma once

#include <cstdint>

#include <zip.h>

// The entry settings both archive writers share.
namespace ZipEntryWriting
{

// Longest entry name the 16-bit name length of the zip records can carry.
constexpr std::size_t kMaxNameLength = 0xFFFF;

// Starts entry `name` in `archive`: deflated at `level` (stored for level 0),
// UTF-8 name flag, version made by 36, all-zero date, no extra fields or
// comment; Zip64 extensions when `zip64`. Answers minizip's result, or
// ZIP_PARAMERROR for a null or too long name or a level outside -1 to 9.
int OpenEntry(zipFile archive, char const* name, int level, bool zip64);

// Writes `n` bytes in pieces minizip can take; answers false at the first failure.
bool WriteAll(zipFile archive, void const* data, std::uint64_t n);

// Adds the file at `sourcePath` as entry `name` (settings as OpenEntry),
// copied in chunks of `chunk` bytes; a deflated file of ParallelDeflate::kMinimumSize
// bytes or more is deflated in pieces on several threads instead. Answers false, adding nothing, for a
// non-null `password` (this platform's minizip cannot write the traditional
// encryption readably) or a source that cannot be opened; false also when the
// entry cannot be started, the source cannot be read or writing fails (the
// entry is then closed as far as it got).
bool AddFileAsEntry(zipFile archive, char const* sourcePath, char const* name, int level, bool zip64,
                    char const* password, std::size_t chunk);

} // namespace ZipEntryWriting
