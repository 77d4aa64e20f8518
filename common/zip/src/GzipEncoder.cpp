#include "common/zip/GzipEncoder.h"

#include "CompressionTools.h"

#include <stdexcept>

namespace TrevZip
{
namespace
{

int _ZlibLevel(GzipEncoder::CompressionLevel level)
{
    int const value = static_cast<int>(level);
    switch (value)
    {
    case 0:
        return 0;
    case 1:
        return Z_DEFAULT_COMPRESSION;
    case 2:
        return 1;
    case 3:
        return 9;
    default:
        return value >= 4 && value <= 13 ? value - 4 : Z_DEFAULT_COMPRESSION;
    }
}

} // namespace

struct GzipEncoder::_State
{
    z_stream stream = Tools::InitialBinaryStream();
    std::vector<unsigned char> buffer;
    unsigned bufferSize = 0;

    // Runs deflate with `flush` until it has nothing more to give for the
    // input at hand, appending the output to `out`; answers the last result.
    int Drain(std::vector<unsigned char>& out, int flush)
    {
        int result = Z_OK;
        do
        {
            stream.next_out = buffer.data();
            stream.avail_out = bufferSize;
            result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR || (result == Z_BUF_ERROR && stream.avail_out == bufferSize))
                throw std::runtime_error("Failed to compress with zlib");
            out.insert(out.end(), buffer.data(), buffer.data() + (bufferSize - stream.avail_out));
        } while (result != Z_STREAM_END &&
                 (stream.avail_out == 0 || stream.avail_in > 0 || flush == Z_FINISH));
        return result;
    }
};

GzipEncoder::GzipEncoder(CompressionLevel level, unsigned long bufferSize)
{
    if (bufferSize == 0)
        throw std::range_error("Buffer size cannot be 0");
    if (!Tools::FitsInUInt(bufferSize))
        throw std::range_error("Buffer size is too large for zlib");
    auto state = std::make_unique<_State>();
    state->buffer.assign(bufferSize, 0);
    state->bufferSize = Tools::ToUInt(bufferSize);
    if (deflateInit(&state->stream, _ZlibLevel(level)) != Z_OK)
        throw std::runtime_error("Failed to initialize zlib encoder");
    _state = std::move(state);
}

GzipEncoder::~GzipEncoder()
{
    deflateEnd(&_state->stream);
}

void GzipEncoder::Process(std::vector<unsigned char>& out, unsigned char const* data, unsigned long n)
{
    out.clear();
    if (n == 0)
        throw std::range_error("input buffer is empty");
    if (!Tools::FitsInUInt(n))
        throw std::range_error("input buffer too large for zlib");
    _state->stream.next_in = const_cast<Bytef*>(data);
    _state->stream.avail_in = Tools::ToUInt(n);
    _state->Drain(out, Z_NO_FLUSH);
}

void GzipEncoder::Finish(std::vector<unsigned char>& out)
{
    out.clear();
    _state->stream.next_in = Z_NULL;
    _state->stream.avail_in = 0;
    _state->Drain(out, Z_FINISH);
}

} // namespace TrevZip
