#include "CompressionTools.h"

namespace TrevZip::Tools
{

z_stream InitialBinaryStream()
{
    z_stream stream{};
    stream.next_in = Z_NULL;
    stream.avail_in = 0;
    stream.next_out = Z_NULL;
    stream.avail_out = 0;
    stream.zalloc = Z_NULL;
    stream.zfree = Z_NULL;
    stream.opaque = Z_NULL;
    return stream;
}

} // namespace TrevZip::Tools
