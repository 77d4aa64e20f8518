#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

// Deflating a large file on several threads into one raw deflate stream.
//
// The input is cut into pieces that are deflated at the same time, each with the 32 KiB before it as
// its dictionary; every piece but the last ends with a sync flush (on a byte boundary, no final
// block), so the pieces laid end to end are one ordinary deflate stream that any inflater reads.
namespace ParallelDeflate
{

// Size of the pieces deflated at the same time.
constexpr std::size_t kPieceSize = 1024 * 1024;

// Files at least this long are deflated in pieces; shorter ones are not worth the threads.
constexpr std::uint64_t kMinimumSize = 4 * kPieceSize;

// What was deflated: the CRC-32 and length of the input.
struct Result
{
    unsigned long crc = 0;
    std::uint64_t size = 0;
};

// Deflates the rest of `file` at `level` (-1 or 1 to 9) on up to `threads` threads (0: as many as
// this process may run on, at most 8), handing the deflated bytes to `write` in order. Throws
// std::runtime_error when zlib fails, `file` cannot be read or `write` answers false.
Result Deflate(std::FILE* file, int level, unsigned threads,
               std::function<bool(unsigned char const*, std::size_t)> const& write);

} // namespace ParallelDeflate
