#pragma once

#include <memory>

/// The self-describing compressed block: a flag byte (1 compressed, 0
/// stored); when compressed, the uncompressed length as unsigned 32-bit
/// little-endian and a zlib stream at level 9; when stored, the input bytes.
namespace TrevZip
{

/// Replaces `out` by a block of `data` (`n` bytes) and sets `outSize` to its
/// length. The data is compressed only when n > minSize, n < 2^32 and the
/// zlib stream is shorter than 0.9 * n; the answer is true then. Otherwise the
/// block holds the data stored (n + 1 bytes) and the answer is false.
bool Compress(std::unique_ptr<unsigned char[]>& out, unsigned long& outSize, unsigned char const* data,
              unsigned long n, unsigned long minSize);

/// Replaces `out` by the contents of the block at `block` (`n` bytes) and sets
/// `outSize`. Answers true for a stored block and for a compressed block whose
/// stream ends exactly at its recorded length. On any failure (empty block,
/// unknown flag, a recorded length the input cannot hold, damaged data) `out`
/// is emptied, outSize is 0 and the answer is false.
bool Decompress(std::unique_ptr<unsigned char[]>& out, unsigned long& outSize, unsigned char const* block,
                unsigned long n);

} // namespace TrevZip
