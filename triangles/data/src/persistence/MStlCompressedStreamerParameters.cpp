/*
 * Writes and reads the fixed 18-byte header of a compressed mesh stream. The two operators share
 * one byte layout through PutU32 and GetU32, so a change on one side has to be made on the other.
 */
#include "triangles/data/persistence/MStlCompressedStreamer.h"

#include "fileio/sax/MSAXBinaryStream.h"
#include "fileio/sax/MSAXError.h"

#include <cstring>

namespace
{
constexpr int kHeaderSize = 18;

// Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
void PutU32(unsigned char* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t GetU32(unsigned char const* at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return v;
}
} // namespace

MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& out, MStlCompressedStreamerParameters& parameters)
{
    // The version takes bytes 0 to 3, the flags bytes 4 and 5, and three 32-bit values start at 6,
    // 10 and 14: 4 + 2 + 3 * 4 = 18.
    unsigned char bytes[kHeaderSize];
    PutU32(bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(parameters.m_version)));
    bytes[4] = parameters.m_withStructure ? 1 : 0;
    bytes[5] = parameters.m_withSurfaces ? 1 : 0;
    PutU32(bytes + 6, static_cast<std::uint32_t>(parameters.m_pointIndexBytes));
    PutU32(bytes + 10, static_cast<std::uint32_t>(parameters.m_triangleIndexBytes));
    PutU32(bytes + 14, static_cast<std::uint32_t>(parameters.m_surfaceIndexBytes));
    if (out.WriteBuffer(reinterpret_cast<char const*>(bytes), kHeaderSize) != kHeaderSize)
        throw TrevSDK::FileIO::MSAXError::MGenericWrite(
            "Compressed mesh stream: the header could not be written", 0);
    return out;
}

MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& in, MStlCompressedStreamerParameters& parameters)
{
    unsigned char bytes[kHeaderSize];
    // Checked before any field is set, so a truncated header leaves parameters as they were.
    if (in.ReadBuffer(reinterpret_cast<char*>(bytes), kHeaderSize) != kHeaderSize)
        throw TrevSDK::FileIO::MSAXError::MGenericRead("Compressed mesh stream: the header is truncated", 0);
    // The step through int32 restores the sign where long is wider: FF FF FF FF gives -1, not
    // 4294967295.
    parameters.m_version = static_cast<long>(static_cast<std::int32_t>(GetU32(bytes)));
    parameters.m_withStructure = bytes[4] != 0;
    parameters.m_withSurfaces = bytes[5] != 0;
    parameters.m_pointIndexBytes = GetU32(bytes + 6);
    parameters.m_triangleIndexBytes = GetU32(bytes + 10);
    parameters.m_surfaceIndexBytes = GetU32(bytes + 14);
    return in;
}
