/*
 * Moves typed arrays and record arrays between memory and an MFile, on top of _READ and _WRITE,
 * which take a buffer, an element count and an element size and return the number of elements
 * moved. Multi-byte values go through _ReadSwapped and _WriteSwapped, which reverse each element's
 * bytes while _IsSwapping() holds; single-byte types skip that step. The READ and WRITE overloads
 * return counts of elements, whereas the ReadInt and WriteInt families return bytes. A short
 * transfer ends the chunk loops early and shows up as a smaller result.
 */
#include "common/filesystem/MFile.h"

#include "common/filesystem/MFilePart.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

// Typed transfers of MFile: byte order conversion and record arrays.

namespace
{

// The detour through an unsigned integer of the same size lets float and double share this code,
// since only the bit pattern is touched. The 16-bit value 0x1234 becomes 0x3412.
template <typename T> T ReverseBytes(T value)
{
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    if constexpr (sizeof(T) == 2)
        return std::bit_cast<T>(__builtin_bswap16(std::bit_cast<std::uint16_t>(value)));
    else if constexpr (sizeof(T) == 4)
        return std::bit_cast<T>(__builtin_bswap32(std::bit_cast<std::uint32_t>(value)));
    else
        return std::bit_cast<T>(__builtin_bswap64(std::bit_cast<std::uint64_t>(value)));
}

template <typename T> unsigned char* Bytes(T* data)
{
    return reinterpret_cast<unsigned char*>(data);
}

template <typename T> unsigned char const* Bytes(T const* data)
{
    return reinterpret_cast<unsigned char const*>(data);
}

// Records are moved in pieces of about this many bytes, so that a large
// count costs no large temporary array.
constexpr unsigned long RecordChunkBytes = 1 << 20;

} // namespace

// Swaps in place, and only the `got` elements that arrived, so the rest of the caller's array is
// left alone after a short read. The result counts elements; callers that report bytes multiply it
// by the element size.
template <typename T> unsigned long MFile::_ReadSwapped(T* data, unsigned long n)
{
    unsigned long const got = _READ(Bytes(data), n, sizeof(T));
    if (_IsSwapping())
    {
        for (unsigned long i = 0; i < got; ++i)
            data[i] = ReverseBytes(data[i]);
    }
    return got;
}

template <typename T> unsigned long MFile::_WriteSwapped(T const* data, unsigned long n)
{
    if (!_IsSwapping())
        return _WRITE(Bytes(data), n, sizeof(T));
    // The caller's array stays untouched: swap a copy, piece by piece.
    constexpr unsigned long PieceElements = 8192 / sizeof(T);
    // The piece takes up to 8192 bytes of stack whatever the type: 4096 shorts or 1024 doubles.
    // Writing 2500 doubles thus takes pieces of 1024, 1024 and 452.
    T piece[PieceElements];
    unsigned long done = 0;
    while (done < n)
    {
        unsigned long const step = std::min(PieceElements, n - done);
        for (unsigned long i = 0; i < step; ++i)
            piece[i] = ReverseBytes(data[done + i]);
        unsigned long const written = _WRITE(Bytes(piece), step, sizeof(T));
        done += written;
        // Going on after a short piece would leave a gap in the data, and `done` would no longer
        // count an unbroken run from the start of the array.
        if (written < step)
            break;
    }
    return done;
}

unsigned long MFile::READ(unsigned char* data, unsigned long n)
{
    return _READ(data, n, 1);
}

unsigned long MFile::READ(char* data, unsigned long n)
{
    return _READ(Bytes(data), n, 1);
}

unsigned long MFile::READ(signed char* data, unsigned long n)
{
    return _READ(Bytes(data), n, 1);
}

unsigned long MFile::READ(bool* data, unsigned long n)
{
    // The bytes are read and normalised through an unsigned char pointer, because loading a bool
    // from an invalid byte is undefined behaviour. A stored 7 becomes 1, which is true.
    unsigned char* raw = Bytes(data);
    unsigned long const got = _READ(raw, n, 1);
    // Any byte other than 0 or 1 would be no valid bool.
    for (unsigned long i = 0; i < got; ++i)
        raw[i] = raw[i] != 0 ? 1 : 0;
    return got;
}

unsigned long MFile::WRITE(unsigned char const* data, unsigned long n)
{
    return _WRITE(data, n, 1);
}

unsigned long MFile::WRITE(char const* data, unsigned long n)
{
    return _WRITE(Bytes(data), n, 1);
}

unsigned long MFile::WRITE(signed char const* data, unsigned long n)
{
    return _WRITE(Bytes(data), n, 1);
}

unsigned long MFile::WRITE(bool const* data, unsigned long n)
{
    return _WRITE(Bytes(data), n, 1);
}

// Returns bytes, not elements: three values read give 6. MString::READ compares the result for one
// value with 2 to detect failure.
unsigned long MFile::ReadInt16(short* data, unsigned long n)
{
    return _ReadSwapped(data, n) * 2;
}

unsigned long MFile::ReadInt16(unsigned short* data, unsigned long n)
{
    return _ReadSwapped(data, n) * 2;
}

unsigned long MFile::WriteInt16(short const* data, unsigned long n)
{
    return _WriteSwapped(data, n) * 2;
}

unsigned long MFile::WriteInt16(unsigned short const* data, unsigned long n)
{
    return _WriteSwapped(data, n) * 2;
}

unsigned long MFile::ReadInt32(int* data, unsigned long n)
{
    return _ReadSwapped(data, n) * 4;
}

unsigned long MFile::ReadInt32(unsigned int* data, unsigned long n)
{
    return _ReadSwapped(data, n) * 4;
}

unsigned long MFile::WriteInt32(int const* data, unsigned long n)
{
    return _WriteSwapped(data, n) * 4;
}

unsigned long MFile::WriteInt32(unsigned int const* data, unsigned long n)
{
    return _WriteSwapped(data, n) * 4;
}

unsigned long MFile::ReadInt64(long long* data, unsigned long n)
{
    return _ReadSwapped(data, n) * 8;
}

unsigned long MFile::ReadInt64(unsigned long long* data, unsigned long n)
{
    return _ReadSwapped(data, n) * 8;
}

unsigned long MFile::WriteInt64(long long const* data, unsigned long n)
{
    return _WriteSwapped(data, n) * 8;
}

unsigned long MFile::WriteInt64(unsigned long long const* data, unsigned long n)
{
    return _WriteSwapped(data, n) * 8;
}

unsigned long MFile::READ(unsigned long* data, unsigned long n)
{
    return _ReadSwapped(data, n);
}

unsigned long MFile::READ(long* data, unsigned long n)
{
    return _ReadSwapped(data, n);
}

unsigned long MFile::READ(unsigned long long* data, unsigned long n)
{
    return _ReadSwapped(data, n);
}

unsigned long MFile::READ(long long* data, unsigned long n)
{
    return _ReadSwapped(data, n);
}

unsigned long MFile::WRITE(unsigned long const* data, unsigned long n)
{
    return _WriteSwapped(data, n);
}

unsigned long MFile::WRITE(long const* data, unsigned long n)
{
    return _WriteSwapped(data, n);
}

unsigned long MFile::WRITE(unsigned long long const* data, unsigned long n)
{
    return _WriteSwapped(data, n);
}

unsigned long MFile::WRITE(long long const* data, unsigned long n)
{
    return _WriteSwapped(data, n);
}

unsigned long MFile::READ(float* data, unsigned long n)
{
    return _ReadSwapped(data, n);
}

unsigned long MFile::WRITE(float const* data, unsigned long n)
{
    return _WriteSwapped(data, n);
}

unsigned long MFile::READ(double* data, unsigned long n)
{
    return _ReadSwapped(data, n);
}

unsigned long MFile::WRITE(double const* data, unsigned long n)
{
    return _WriteSwapped(data, n);
}

// Reads an integer stored in n bytes, at most 8, into a zeroed value, so bytes that were not read
// stay 0. On a little-endian host with swapping on, n = 3 and file bytes 01 02 03 end up in memory
// as 03 02 01 00 and so on, which is the value 0x010203. The result counts bytes.
unsigned long MFile::READ_AS_BYTE_ARRAY(unsigned long* value, unsigned long n)
{
    if (value == nullptr)
        return 0;
    *value = 0;
    unsigned char* raw = Bytes(value);
    unsigned long const got = _READ(raw, std::min(n, 8ul), 1);
    // Only the bytes of the n-byte integer change places; reversing all eight
    // would move a short integer into the high bytes.
    if (_IsSwapping())
        std::reverse(raw, raw + got);
    return got;
}

// Sends the first `width` bytes of the value's memory, which on a little-endian host are its
// low-order ones. There, 0x010203 with n = 3 and swapping on goes out as 01 02 03. The reversal
// works on the copy `ordered`, so the caller's value stays as it was.
unsigned long MFile::WRITE_AS_BYTE_ARRAY(unsigned long const* value, unsigned long n)
{
    if (value == nullptr)
        return 0;
    unsigned long const width = std::min(n, 8ul);
    unsigned long ordered = *value;
    unsigned char* raw = Bytes(&ordered);
    if (_IsSwapping())
        std::reverse(raw, raw + width);
    return _WRITE(raw, width, 1);
}

unsigned long MFile::READ(MFilePart* parts, unsigned long n)
{
    if (parts == nullptr || n == 0)
        return 0;
    // The size is asked once, of the first part, so all parts of the array must share it. Elements
    // are reached through GET_PART, not by indexing `parts`, since pointer arithmetic would step
    // by the size of MFilePart itself.
    unsigned long const recordSize = parts->GET_PART_SIZE();
    if (recordSize == 0)
        return 0;
    // At least one record per chunk, even when a record is larger than RecordChunkBytes. Records
    // of 1000 bytes give 1048 per chunk, so 3000 records move as 1048, 1048 and 904.
    unsigned long const perChunk = std::max(1ul, RecordChunkBytes / recordSize);
    std::vector<unsigned char> records(std::min(perChunk, n) * recordSize);
    unsigned long done = 0;
    while (done < n)
    {
        unsigned long const step = std::min(perChunk, n - done);
        unsigned long const got = _READ(records.data(), step, recordSize);
        for (unsigned long k = 0; k < got; ++k)
            parts->GET_PART(done + k)->SWAP_IN(records.data() + k * recordSize);
        done += got;
        if (got < step)
            break;
    }
    return done;
}

unsigned long MFile::WRITE(MFilePart* parts, unsigned long n)
{
    if (parts == nullptr || n == 0)
        return 0;
    unsigned long const recordSize = parts->GET_PART_SIZE();
    if (recordSize == 0)
        return 0;
    unsigned long const perChunk = std::max(1ul, RecordChunkBytes / recordSize);
    std::vector<unsigned char> records(std::min(perChunk, n) * recordSize);
    unsigned long done = 0;
    while (done < n)
    {
        unsigned long const step = std::min(perChunk, n - done);
        // Clearing the buffer for every chunk keeps bytes that a SWAP_OUT leaves unset from
        // carrying over data of the previous chunk; they go out as zeros.
        std::fill(records.begin(), records.end(), 0);
        for (unsigned long k = 0; k < step; ++k)
            parts->GET_PART(done + k)->SWAP_OUT(records.data() + k * recordSize);
        unsigned long const written = _WRITE(records.data(), step, recordSize);
        done += written;
        if (written < step)
            break;
    }
    return done;
}
