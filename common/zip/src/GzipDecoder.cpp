/*
 * Inflates a zlib stream that arrives in pieces. Process takes the next piece and returns what can
 * be produced from it, and Finish drains the rest and throws if the stream is incomplete. Both
 * replace the contents of `out` and run the same inflate round over a fixed work buffer. Once the
 * end of the stream is seen the decoder stays ended, so each stream needs its own decoder.
 */
#include "common/zip/GzipDecoder.h"

#include "CompressionTools.h"

#include <stdexcept>

namespace TrevZip
{

struct GzipDecoder::_State
{
    z_stream stream = Tools::InitialBinaryStream();
    std::vector<unsigned char> buffer;
    unsigned bufferSize = 0;
    bool ended = false;

    // One inflate round into the work buffer, its output appended to `out`.
    // Answers whether zlib made progress.
    bool Round(std::vector<unsigned char>& out, int flush)
    {
        stream.next_out = buffer.data();
        stream.avail_out = bufferSize;
        unsigned const inputBefore = stream.avail_in;
        int const result = inflate(&stream, flush);
        switch (result)
        {
        case Z_NEED_DICT:
        case Z_DATA_ERROR:
        case Z_STREAM_ERROR:
            throw std::runtime_error("bad data for gzip inflate");
        case Z_MEM_ERROR:
            throw std::runtime_error("memory allocation failed for gzip inflate");
        case Z_STREAM_END:
            ended = true;
            break;
        // Z_BUF_ERROR lands here too: it only means that nothing could be done, which the return
        // value reports.
        default:
            break;
        }
        unsigned const produced = bufferSize - stream.avail_out;
        out.insert(out.end(), buffer.data(), buffer.data() + produced);
        return produced > 0 || stream.avail_in != inputBefore || ended;
    }
};

GzipDecoder::GzipDecoder(unsigned long bufferSize)
{
    // The state lives on the heap because zlib's internal state points back at its z_stream, which
    // must not move after inflateInit; handing over the unique_ptr keeps its address.
    auto state = std::make_unique<_State>();
    state->bufferSize = Tools::CheckedBufferSize(bufferSize);
    state->buffer.assign(bufferSize, 0);
    if (inflateInit(&state->stream) != Z_OK)
        throw std::runtime_error("Failed to initialize zlib decoder");
    _state = std::move(state);
}

GzipDecoder::~GzipDecoder()
{
    inflateEnd(&_state->stream);
}

void GzipDecoder::Process(std::vector<unsigned char>& out, unsigned char const* data, unsigned long n)
{
    out.clear();
    Tools::SetCheckedInput(_state->stream, data, n);
    while (!_state->ended)
    {
        bool const progressed = _state->Round(out, Z_NO_FLUSH);
        bool const bufferFilled = _state->stream.avail_out == 0;
        // A full buffer calls for another round even without input left, as zlib may hold back
        // output. With a buffer of 4, a piece inflating to 10 bytes takes rounds of 4, 4 and 2.
        if (!progressed || (!bufferFilled && _state->stream.avail_in == 0))
            break;
    }
    // Whatever follows the end of the stream is not ours.
    _state->stream.next_in = Z_NULL;
    // The input belongs to the caller, so no pointer to it is kept after the call.
    _state->stream.avail_in = 0;
}

void GzipDecoder::Finish(std::vector<unsigned char>& out)
{
    out.clear();
    while (!_state->ended)
    {
        _state->stream.next_in = Z_NULL;
        _state->stream.avail_in = 0;
        // No input is left to come, so a round without progress before the end means that the
        // stream was cut short.
        if (!_state->Round(out, Z_SYNC_FLUSH))
            throw std::runtime_error("bad data for gzip inflate");
    }
}

} // namespace TrevZip
