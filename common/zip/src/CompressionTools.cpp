/*
 * Sets up zlib streams and guards the sizes handed to them: zlib counts in 32 bits, so a size is
 * checked before it is narrowed.
 */
#include "CompressionTools.h"

#include <stdexcept>

namespace TrevZip::Tools
{

z_stream InitialBinaryStream()
{
    // Value-initialised: null buffers, zero counts and Z_NULL allocators.
    return z_stream{};
}

unsigned CheckedBufferSize(unsigned long bufferSize)
{
    if (bufferSize == 0)
        throw std::range_error("Buffer size cannot be 0");
    // Without this check 2^32 would be cut to a count of 0.
    if (!FitsInUInt(bufferSize))
        throw std::range_error("Buffer size is too large for zlib");
    return ToUInt(bufferSize);
}

void SetCheckedInput(z_stream& stream, unsigned char const* data, unsigned long n)
{
    if (n == 0)
        throw std::range_error("input buffer is empty");
    if (!FitsInUInt(n))
        throw std::range_error("input buffer too large for zlib");
    // Only the pointer is kept, so `data` must stay alive until the stream has consumed it.
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = ToUInt(n);
}

} // namespace TrevZip::Tools
