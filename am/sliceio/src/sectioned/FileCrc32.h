#pragma once

#include <cstdint>

// The CRC-32 (zlib's) of the first `length` bytes of the file at `path`. The file is split into a few
// ranges summed on threads of their own, each through its own handle, and the sums are combined; a short
// file, or any file while the thread settings allow one thread, is summed on the calling thread. False when
// the file cannot be opened or read that far.
bool FileCrc32(char const* path, long long length, std::uint32_t& crc);
