#pragma once

#include <cstdint>
#include <cstdio>

/// File-function hooks that the zip archive objects install into minizip in
/// place of its own position and seek functions, so that archives beyond
/// 2 GiB are positioned with 64-bit offsets. `stream` is always a C stream
/// (FILE*); `opaque` is not used.
namespace MinizipHelpers
{

/// Returns the 64-bit position of the C stream, or (uint64_t)-1 on failure.
std::uint64_t trev_ftell64_file_func(void* opaque, void* stream);

/// Positions the C stream at `offset` relative to `origin` (0 set, 1 current,
/// 2 end, as SEEK_SET, SEEK_CUR and SEEK_END). Answers 0 on success and -1 for
/// any other origin or when the seek fails. A relative offset is taken as the
/// two's-complement signed value, so a backward step can be passed.
long trev_fseek64_file_func(void* opaque, void* stream, std::uint64_t offset, int origin);

/// As trev_ftell64_file_func; positions that do not fit a long answer -1.
long trev_ftell_file_func(void* opaque, void* stream);

/// As trev_fseek64_file_func with an offset of the width of unsigned long.
long trev_fseek_file_func(void* opaque, void* stream, unsigned long offset, int origin);

/// Opens a file named by a wide-character path: the path is converted to its
/// UTF-8 form and the mode character by character, then the file is opened
/// with the C library. Returns null with errno EINVAL when the path is not a
/// valid sequence of code points or the mode holds a non-ASCII character, and
/// null with the C library's errno when opening fails. The caller owns the stream.
std::FILE* _wfopen(wchar_t const* path, wchar_t const* mode);

} // namespace MinizipHelpers
