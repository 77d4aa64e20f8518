/*
 * Packs a byte buffer into a self-describing block and unpacks it again. The first byte tells the
 * kind: 0 is followed by the plain bytes, 1 by the original length in four bytes, lowest first,
 * and then a zlib stream. Compress falls back to the plain kind when deflating saves too little,
 * so it leaves a usable block whichever value it returns. Decompress checks the kind, the declared
 * length and the end of the stream before it hands out inflated data.
 */
#include "common/zip/CompressedBlock.h"

#include "CompressionTools.h"

#include <cstring>

namespace TrevZip
{
namespace
{

constexpr unsigned long kHeaderSize = 5;
constexpr int kBlockLevel = 9;

void _Empty(std::unique_ptr<unsigned char[]>& out, unsigned long& outSize)
{
    out.reset();
    outSize = 0;
}

// Deflates `n` bytes into `room` bytes at `target`; answers the compressed
// length, or 0 when the stream did not end within the room.
unsigned long _DeflateInto(unsigned char* target, unsigned long room, unsigned char const* data,
                           unsigned long n)
{
    z_stream stream = Tools::InitialBinaryStream();
    if (deflateInit(&stream, kBlockLevel) != Z_OK)
        return 0;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = Tools::ToUInt(n);
    stream.next_out = target;
    stream.avail_out = Tools::ToUInt(room);
    // With Z_FINISH a single call gives Z_STREAM_END only if the whole stream fitted. Running out
    // of room gives another code, which becomes 0 and makes Compress store the data instead.
    int const result = deflate(&stream, Z_FINISH);
    unsigned long const length = stream.total_out;
    deflateEnd(&stream);
    return result == Z_STREAM_END ? length : 0;
}

} // namespace

bool Compress(std::unique_ptr<unsigned char[]>& out, unsigned long& outSize, unsigned char const* data,
              unsigned long n, unsigned long minSize)
{
    out.reset(new unsigned char[n + 1]);
    // The stream goes behind the header in the n + 1 bytes of the block, so
    // it must stay under n - 4 bytes; tiny inputs are stored.
    if (n > minSize && n > kHeaderSize && Tools::FitsInUInt(n))
    {
        unsigned long const length = _DeflateInto(out.get() + kHeaderSize, n - 4, data, n);
        // For n = 1000 the stream has room for 996 bytes but must stay below 900 to be kept: 899
        // bytes make a block of 904, while 900 lead to a stored block of 1001.
        unsigned long const limit = static_cast<unsigned long>(0.9 * static_cast<double>(n));
        if (length > 0 && length < limit)
        {
            out[0] = 1;
            for (int i = 0; i < 4; ++i)
                out[1 + i] = static_cast<unsigned char>((n >> (8 * i)) & 0xFF);
            outSize = length + kHeaderSize;
            return true;
        }
    }
    out[0] = 0;
    if (n > 0)
        std::memcpy(out.get() + 1, data, n);
    outSize = n + 1;
    return false;
}

bool Decompress(std::unique_ptr<unsigned char[]>& out, unsigned long& outSize, unsigned char const* block,
                unsigned long n)
{
    if (block == nullptr || n == 0 || block[0] > 1)
    {
        _Empty(out, outSize);
        return false;
    }
    if (block[0] == 0)
    {
        // The old buffer is freed here before the copy, so `block` must not lie inside it. A lone
        // 0 byte (n = 1) is a valid block without data: the answer is true and outSize is 0.
        out.reset(new unsigned char[n - 1]);
        if (n > 1)
            std::memcpy(out.get(), block + 1, n - 1);
        outSize = n - 1;
        return true;
    }
    if (n < kHeaderSize || !Tools::FitsInUInt(n - kHeaderSize))
    {
        _Empty(out, outSize);
        return false;
    }
    unsigned long const length =
        static_cast<unsigned long>(block[1]) | (static_cast<unsigned long>(block[2]) << 8) |
        (static_cast<unsigned long>(block[3]) << 16) | (static_cast<unsigned long>(block[4]) << 24);
    // A damaged length must not make us allocate more than the data can hold.
    if (length > Tools::MaxInflatedSize(n - kHeaderSize))
    {
        _Empty(out, outSize);
        return false;
    }
    z_stream stream = Tools::InitialBinaryStream();
    if (inflateInit(&stream) != Z_OK)
    {
        _Empty(out, outSize);
        return false;
    }
    std::unique_ptr<unsigned char[]> data(new unsigned char[length == 0 ? 1 : length]);
    stream.next_in = const_cast<Bytef*>(block + kHeaderSize);
    stream.avail_in = Tools::ToUInt(n - kHeaderSize);
    stream.next_out = data.get();
    stream.avail_out = Tools::ToUInt(length);
    int const result = inflate(&stream, Z_FINISH);
    // A stream longer than declared cannot end within the room given, and a shorter one ends with
    // total_out below `length`; both are refused.
    bool const whole = result == Z_STREAM_END && stream.total_out == length;
    inflateEnd(&stream);
    if (!whole)
    {
        _Empty(out, outSize);
        return false;
    }
    out = std::move(data);
    outSize = length;
    return true;
}

} // namespace TrevZip
