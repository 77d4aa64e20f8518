/*
 * Moves whole streams in and out of memory for the encryption code and turns stream failures into
 * exceptions.
 */
#include "StreamHelpers.h"

#include <istream>
#include <ostream>
#include <stdexcept>

namespace TrevSDK::FileIO::Crypto::Detail
{

std::string ReadToEnd(std::istream& in)
{
    std::string data;
    char piece[65536];
    for (;;)
    {
        in.read(piece, sizeof(piece));
        auto const got = in.gcount();
        // A short final read still delivers its bytes; the next one yields 0 and ends the loop.
        if (got <= 0)
            break;
        data.append(piece, static_cast<std::size_t>(got));
    }
    if (in.bad())
        throw std::runtime_error("reading the input stream failed");
    return data;
}

void WriteAll(std::ostream& out, char const* data, std::size_t size)
{
    if (size > 0 && !out.write(data, static_cast<std::streamsize>(size)))
        throw std::runtime_error("writing the output stream failed");
}

} // namespace TrevSDK::FileIO::Crypto::Detail
