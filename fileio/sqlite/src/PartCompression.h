#pragma once

#include <cstddef>
#include <vector>

namespace FileIO::SQLite
{

/// Compresses `size` bytes at `data` with zlib's one-shot compression at
/// `level` (-1..9) into `out` (resized to the compressed length). On a zlib
/// error empties `out`, releases its storage and returns false.
bool CompressPart(std::vector<signed char>& out, void const* data, std::size_t size, int level);

/// Inflates the zlib stream of `size` bytes at `data` into exactly
/// `expected` bytes at `out`. True only when the stream is complete and
/// produces exactly `expected` bytes; never writes past `out + expected`.
bool InflatePart(void* out, std::size_t expected, void const* data, std::size_t size);

} // namespace FileIO::SQLite
