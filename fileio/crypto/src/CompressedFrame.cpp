/*
 * Packs data into a length header plus zlib stream and unpacks it again, in one form for memory
 * and one for streams. The memory forms size their buffer up front and make a single zlib call,
 * while the stream forms move the data through deflate or inflate piece by piece. Both builders
 * write the same layout, so either InflateFrame can read the result of either. Building reports
 * errors by exception; a damaged frame makes inflating return false.
 */
#include "CompressedFrame.h"

#include <zlib.h>

#include <cstdint>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace TrevSDK::FileIO::Crypto::Detail
{
namespace
{

constexpr std::size_t kPiece = 65535;
// deflate cannot shrink data by more than about 1032:1; a header that claims
// more than this for the stream it precedes is not a frame we wrote.
constexpr std::uint64_t kMaxInflateRatio = 1032;

void _CheckLevel(int level)
{
    if (level < Z_DEFAULT_COMPRESSION || level > Z_BEST_COMPRESSION)
        throw std::invalid_argument("zlib compression level out of range: " + std::to_string(level));
}

void _WriteLength(std::string& frame, std::uint64_t length)
{
    // Lowest byte first whatever the byte order of the machine: length 300 (0x012C) is stored as
    // 2C 01 followed by six zero bytes. `frame` must already hold the header's 8 bytes.
    for (std::size_t i = 0; i < FrameHeaderSize; ++i)
        frame[i] = static_cast<char>((length >> (8 * i)) & 0xff);
}

std::uint64_t _ReadLength(std::string const& frame)
{
    std::uint64_t length = 0;
    // The cast through unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise be sign-extended and set all the higher bits of the length.
    for (std::size_t i = 0; i < FrameHeaderSize; ++i)
        length |= static_cast<std::uint64_t>(static_cast<unsigned char>(frame[i])) << (8 * i);
    return length;
}

// RAII around a deflate or inflate stream.
struct DeflateStream
{
    z_stream stream{};
    explicit DeflateStream(int level)
    {
        // If this throws, the destructor does not run, so deflateEnd is called only for a stream
        // that was initialised.
        if (deflateInit(&stream, level) != Z_OK)
            throw std::runtime_error("zlib: deflateInit failed");
    }
    ~DeflateStream() { deflateEnd(&stream); }
};

struct InflateStream
{
    z_stream stream{};
    InflateStream()
    {
        if (inflateInit(&stream) != Z_OK)
            throw std::runtime_error("zlib: inflateInit failed");
    }
    ~InflateStream() { inflateEnd(&stream); }
};

// Feeds `size` bytes to deflate, growing `frame` as output arrives.
void _Deflate(DeflateStream& deflate, std::string& frame, std::size_t& written, unsigned char const* data,
              std::size_t size, int flush)
{
    // `written` counts the valid bytes of `frame`, header included; the string itself is usually
    // longer, and the caller trims it at the end. Z_BUF_ERROR is not treated as a failure, since
    // it only means that this call could make no progress.
    auto& s = deflate.stream;
    s.next_in = const_cast<Bytef*>(data);
    s.avail_in = static_cast<uInt>(size);
    for (;;)
    {
        // Guarantees a full piece of room behind `written`, which avail_out below relies on. The
        // resize may move the string, so next_out is worked out again on every round.
        if (frame.size() - written < kPiece)
            frame.resize(written + kPiece);
        s.next_out = reinterpret_cast<Bytef*>(frame.data() + written);
        s.avail_out = static_cast<uInt>(kPiece);
        int const rc = ::deflate(&s, flush);
        if (rc == Z_STREAM_ERROR)
            throw std::runtime_error("zlib: deflate failed");
        written += kPiece - s.avail_out;
        // When finishing, only Z_STREAM_END will do, as deflate may need several rounds to empty
        // its buffers. Otherwise the input must be used up and output room left over; a completely
        // filled piece may mean that more output is waiting.
        if (flush == Z_FINISH ? rc == Z_STREAM_END : (s.avail_out != 0 && s.avail_in == 0))
            return;
    }
}

} // namespace

std::string BuildFrame(unsigned char const* data, std::size_t size, int level)
{
    _CheckLevel(level);
    // The limit leaves headroom so that compressBound cannot overflow when it adds its margin to
    // `size`.
    if (size > std::numeric_limits<uLong>::max() / 2)
        throw std::runtime_error("zlib: input too large");
    uLongf compressed = compressBound(static_cast<uLong>(size));
    std::string frame(FrameHeaderSize + compressed, '\0');
    // `compressed` goes in as the room available and comes back as the bytes used, which the
    // resize below needs to cut off the spare tail.
    int const rc = compress2(reinterpret_cast<Bytef*>(frame.data() + FrameHeaderSize), &compressed, data,
                             static_cast<uLong>(size), level);
    if (rc != Z_OK)
        throw std::runtime_error("zlib: compress2 failed with code " + std::to_string(rc));
    _WriteLength(frame, size);
    frame.resize(FrameHeaderSize + compressed);
    return frame;
}

std::string BuildFrame(std::istream& in, int level)
{
    _CheckLevel(level);
    DeflateStream deflate(level);
    // Reserves the header as zeros; the length is known only once the input has ended, so it is
    // filled in last.
    std::string frame(FrameHeaderSize, '\0');
    std::size_t written = FrameHeaderSize;
    std::uint64_t total = 0;
    std::vector<unsigned char> piece(kPiece);
    for (;;)
    {
        in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
        auto const got = static_cast<std::size_t>(in.gcount());
        // The last read usually comes back short with failbit set but still delivers bytes, so the
        // loop goes by gcount and not by the stream state.
        if (got == 0)
            break;
        total += got;
        _Deflate(deflate, frame, written, piece.data(), got, Z_NO_FLUSH);
    }
    if (in.bad())
        throw std::runtime_error("reading the input stream failed");
    _Deflate(deflate, frame, written, nullptr, 0, Z_FINISH);
    frame.resize(written);
    _WriteLength(frame, total);
    return frame;
}

bool InflateFrame(std::string const& frame, std::string& out)
{
    if (frame.size() < FrameHeaderSize)
        return false;
    std::uint64_t const length = _ReadLength(frame);
    std::uint64_t const stream_size = frame.size() - FrameHeaderSize;
    // Refuses an absurd header before memory is allocated for it: a 10-byte stream may claim at
    // most 10 * 1032 + 64 = 10384 bytes.
    if (length > stream_size * kMaxInflateRatio + 64 || length > std::numeric_limits<uLong>::max() / 2)
        return false;
    std::string data(static_cast<std::size_t>(length), '\0');
    uLongf produced = static_cast<uLongf>(length);
    uLong consumed = static_cast<uLong>(stream_size);
    // uncompress2 needs a non-null destination even for an empty result.
    Bytef empty = 0;
    Bytef* target = length == 0 ? &empty : reinterpret_cast<Bytef*>(data.data());
    int const rc = uncompress2(target, &produced,
                               reinterpret_cast<Bytef const*>(frame.data() + FrameHeaderSize), &consumed);
    // Data longer than the header says does not fit the buffer and fails in zlib; shorter data
    // returns Z_OK and is caught by comparing `produced`.
    if (rc != Z_OK || produced != length)
        return false;
    out.swap(data);
    return true;
}

bool InflateFrame(std::string const& frame, std::ostream& out)
{
    // A bare header is refused too, since even empty data has a zlib stream. The stored length is
    // skipped here; the end of the zlib stream decides success.
    if (frame.size() <= FrameHeaderSize)
        return false;
    InflateStream inflate;
    auto& s = inflate.stream;
    std::vector<char> piece(kPiece);
    std::size_t offset = FrameHeaderSize;
    int rc = Z_OK;
    while (rc != Z_STREAM_END)
    {
        // New input is handed over only when the last piece is used up, because inflate may stop
        // early on a full output buffer with input still unread.
        if (s.avail_in == 0)
        {
            if (offset == frame.size())
                return false; // the stream ended early
            std::size_t const take = std::min(kPiece, frame.size() - offset);
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(frame.data() + offset));
            s.avail_in = static_cast<uInt>(take);
            offset += take;
        }
        s.next_out = reinterpret_cast<Bytef*>(piece.data());
        s.avail_out = static_cast<uInt>(piece.size());
        rc = ::inflate(&s, Z_NO_FLUSH);
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
            return false;
        auto const produced = piece.size() - s.avail_out;
        // Output is written before the loop tests for Z_STREAM_END, so the bytes delivered by the
        // final call are not lost.
        if (produced > 0 && !out.write(piece.data(), static_cast<std::streamsize>(produced)))
            return false;
        if (rc == Z_BUF_ERROR && s.avail_in == 0 && offset == frame.size())
            return false;
    }
    return true;
}

} // namespace TrevSDK::FileIO::Crypto::Detail
