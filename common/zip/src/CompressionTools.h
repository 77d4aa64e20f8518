#pragma once

#include <zlib.h>

namespace TrevZip::Tools
{

// A cleared zlib stream state: no input, no output, zlib's default allocators.
z_stream InitialBinaryStream();

// True when `n` fits zlib's 32-bit counts (n < 2^32).
inline bool FitsInUInt(unsigned long n)
{
    return n <= 0xFFFFFFFFul;
}

// The low 32 bits of `n`.
inline unsigned ToUInt(unsigned long n)
{
    return static_cast<unsigned>(n & 0xFFFFFFFFul);
}

// `bufferSize` as a zlib count. Throws std::range_error "Buffer size cannot
// be 0" or "Buffer size is too large for zlib" (2^32 or more).
unsigned CheckedBufferSize(unsigned long bufferSize);

// Points `stream` at the `n` input bytes at `data`. Throws std::range_error
// "input buffer is empty" for n = 0 and "input buffer too large for zlib" for
// n >= 2^32, leaving the stream as it was.
void SetCheckedInput(z_stream& stream, unsigned char const* data, unsigned long n);

// Largest uncompressed size a deflate stream of `compressedSize` bytes can
// carry (deflate cannot exceed about 1032:1), with slack for tiny streams.
inline unsigned long long MaxInflatedSize(unsigned long long compressedSize)
{
    return compressedSize * 1032ull + 1024ull;
}

} // namespace TrevZip::Tools
