/*
 * Compresses a byte stream piece by piece into one zlib-wrapped deflate stream. Process feeds
 * input and gives whatever output zlib releases, and Finish drains the rest; the outputs joined in
 * call order form the stream. Both run the same drain loop over one z_stream, so no Process call
 * may follow Finish.
 */
#include "common/zip/GzipEncoder.h"

#include "CompressionTools.h"

#include <stdexcept>

namespace TrevZip
{
namespace
{

// Levels 4 to 13 map to zlib's 0 to 9, so 10 gives 6; values outside 0 to 13 fall back to zlib's
// default.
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
            // Z_BUF_ERROR counts as a failure only when the round gave no output at all.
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
    auto state = std::make_unique<_State>();
    state->bufferSize = Tools::CheckedBufferSize(bufferSize);
    state->buffer.assign(bufferSize, 0);
    if (deflateInit(&state->stream, _ZlibLevel(level)) != Z_OK)
        throw std::runtime_error("Failed to initialize zlib encoder");
    // The state is handed over only once deflateInit has succeeded, so the destructor can call
    // deflateEnd without a check. Moving the pointer leaves the z_stream at its address, which
    // zlib requires.
    _state = std::move(state);
}

GzipEncoder::~GzipEncoder()
{
    deflateEnd(&_state->stream);
}

void GzipEncoder::Process(std::vector<unsigned char>& out, unsigned char const* data, unsigned long n)
{
    out.clear();
    Tools::SetCheckedInput(_state->stream, data, n);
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
