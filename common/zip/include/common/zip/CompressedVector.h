#pragma once

#include <vector>

/// One-call zlib compression of byte vectors, in two forms: the flagged
/// block (flag byte 1 compressed or 0 stored, then for compressed data the
/// uncompressed length as unsigned 32-bit little-endian and a zlib stream) and
/// the plain zlib stream ("2" forms). Levels are zlib's: -1 default, 0 to 9.
namespace TrevSDK::FileIO::Zip
{

/// Makes `out` the flagged block of `in` compressed at `level`; answers true.
/// When zlib fails (or in holds 2^32 bytes or more) `out` becomes flag 0 and
/// the bytes of `in`, and the answer is false.
bool Compress(std::vector<signed char>& out, std::vector<signed char> const& in, int level);

/// Makes `out` the plain zlib stream of `in` at `level`. On failure `out` is
/// emptied (capacity released) and the answer is false.
bool Compress2(std::vector<signed char>& out, std::vector<signed char> const& in, int level);

/// As above for the `n` bytes at `data`.
bool Compress2(std::vector<signed char>& out, signed char const* data, unsigned long n, int level);

/// Makes `out` the contents of the flagged block `in`. Answers false with
/// `out` empty for an empty block, a flag above 1, a compressed block of 5
/// bytes or less, a recorded length the input cannot hold, or data that does
/// not decompress to exactly the recorded length.
bool Decompress(std::vector<signed char>& out, std::vector<signed char> const& in);

/// Decompresses the plain zlib stream `in` into `out`, whose size the caller
/// has set to the expected length (out keeps that size). Answers true when the
/// stream is whole and gives exactly that many bytes; false for empty input.
bool Decompress2(std::vector<signed char>& out, std::vector<signed char> const& in);

/// As above into the caller's array `out` of `outSize` bytes from the `n`
/// bytes at `in`; false for n = 0.
bool Decompress2(signed char* out, unsigned long outSize, signed char const* in, unsigned long n);

} // namespace TrevSDK::FileIO::Zip
