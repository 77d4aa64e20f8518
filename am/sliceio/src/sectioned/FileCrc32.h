#pragma once

#include "common/filesystem/MFile.h"

#include <cstdint>

// The CRC-32 (zlib's) of the first `length` bytes of the file at `path`. The file is split into a few
// ranges summed on threads of their own, each through its own handle, and the sums are combined; a short
// file, or any file while the thread settings allow one thread, is summed on the calling thread. False when
// the file cannot be opened or read that far, or, when `identity` names one, when the path no longer
// leads to that file (another one was renamed over it).
bool FileCrc32(char const* path, long long length, std::uint32_t& crc,
               MFile::FileIdentity const& identity = MFile::FileIdentity());
