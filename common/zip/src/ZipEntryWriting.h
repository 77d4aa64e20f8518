#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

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

// A C stream closed when dropped.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Copies the rest of `file` into the open entry in chunks of `chunk` bytes,
// then closes the entry. Answers true when everything was read and written
// and the entry closed; on failure the entry is closed as far as it got.
bool CopyFileIntoEntry(zipFile archive, std::FILE* file, std::size_t chunk);

} // namespace ZipEntryWriting
