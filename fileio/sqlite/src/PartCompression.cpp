/*
 * Wraps zlib's one-shot calls so that a part is either converted whole or reported as failed with
 * false.
 */
#include "PartCompression.h"

#include <zlib.h>

#include <limits>

namespace FileIO::SQLite
{

bool CompressPart(std::vector<signed char>& out, void const* data, std::size_t size, int level)
{
    // Halving the limit leaves headroom for the bytes compressBound adds, which could otherwise
    // wrap around.
    if (size > std::numeric_limits<uLong>::max() / 2)
    {
        std::vector<signed char>().swap(out);
        return false;
    }
    uLongf compressed = compressBound(static_cast<uLong>(size));
    out.resize(compressed);
    int const rc = compress2(reinterpret_cast<Bytef*>(out.data()), &compressed,
                             static_cast<Bytef const*>(data), static_cast<uLong>(size), level);
    if (rc != Z_OK)
    {
        std::vector<signed char>().swap(out);
        return false;
    }
    // Cuts the worst-case buffer down to the length compress2 wrote back.
    out.resize(compressed);
    return true;
}

bool InflatePart(void* out, std::size_t expected, void const* data, std::size_t size)
{
    if (size == 0 || size > std::numeric_limits<uLong>::max() || expected > std::numeric_limits<uLong>::max())
        return false;
    Bytef empty = 0;
    uLongf produced = static_cast<uLongf>(expected);
    uLong consumed = static_cast<uLong>(size);
    // An empty result may come with a null out, so zlib gets a real address instead.
    Bytef* target = expected == 0 ? &empty : static_cast<Bytef*>(out);
    int const rc = uncompress2(target, &produced, static_cast<Bytef const*>(data), &consumed);
    return rc == Z_OK && produced == expected;
}

} // namespace FileIO::SQLite
