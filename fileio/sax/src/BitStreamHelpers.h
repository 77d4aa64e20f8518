#pragma once

#include "fileio/sax/MSAXBinaryStream.h"

#include <stdexcept>

// The bit operations shared by the concrete blob streams: the 8-byte words go
// through the stream's own byte operation.
namespace TrevSAX::Detail
{

inline void FlushBitsIfNecessary(MSAXStreamBinaryOut& out, MSAXWriterBitSet& bits)
{
    if (!bits.ShouldBeFlushed())
        return;
    std::uint64_t const word = bits.FlushPackedBits();
    WriteRaw(out, word);
}

inline void WriteBit(MSAXStreamBinaryOut& out, MSAXWriterBitSet& bits, bool bit)
{
    bits.WriteBit(bit);
    FlushBitsIfNecessary(out, bits);
}

inline void StopWritingBits(MSAXStreamBinaryOut& out, MSAXWriterBitSet& bits)
{
    bits.StopWriting();
    FlushBitsIfNecessary(out, bits);
}

// Outside bit mode nothing is read before the failure, so a misuse does not
// also swallow 8 bytes of the stream.
inline bool ReadBit(MSAXStreamBinaryIn& in, MSAXReaderBitSet& bits)
{
    if (!bits.IsActive())
        throw std::out_of_range("bitset test argument out of range");
    if (bits.ShouldBeFilled())
        bits.FillPackedBits(ReadRaw<std::uint64_t>(in));
    return bits.ReadBit();
}

} // namespace TrevSAX::Detail
