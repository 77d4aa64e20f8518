/*
 * Deflates a file on several threads into one raw deflate stream without header or trailer.
 * Deflate reads a batch, cuts it into pieces, compresses them at the same time and passes the
 * results to the write callback in file order, adding up the size and the CRC-32 of the input.
 * Pieces after the first get the preceding 32 KiB as a dictionary, so matches can reach back
 * across the cut. The threads share only the input buffer, which stays unchanged while they run.
 */
#include "ParallelDeflate.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

namespace ParallelDeflate
{
namespace
{

constexpr std::size_t kWindow = 32768;
constexpr unsigned kMaxThreads = 8;
constexpr int kMemoryLevel = 8;

unsigned ThreadCount(unsigned asked)
{
    // A count asked for is taken as it is; only the automatic one is held to 1 to 8, so 16 usable
    // CPUs give 8.
    if (asked != 0)
        return asked;
    unsigned count = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        count = static_cast<unsigned>(CPU_COUNT(&set));
    if (count == 0)
        count = std::thread::hardware_concurrency();
    return std::clamp(count, 1u, kMaxThreads);
}

// One piece of input, its dictionary (the bytes just before it) and what it deflated to.
struct Piece
{
    unsigned char const* dictionary = nullptr;
    std::size_t dictionarySize = 0;
    unsigned char const* data = nullptr;
    std::size_t size = 0;
    bool last = false;
    std::vector<unsigned char> out;
    unsigned long crc = 0;
    std::string error;
};

struct StreamEnd
{
    z_stream& stream;
    // Frees zlib's memory on every way out of DeflatePiece, including a resize that throws.
    ~StreamEnd() { deflateEnd(&stream); }
};

void DeflatePiece(Piece& piece, int level)
{
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    {
        piece.error = "deflate could not start";
        return;
    }
    StreamEnd const end{stream};
    if (piece.dictionarySize > 0 &&
        deflateSetDictionary(&stream, piece.dictionary, static_cast<uInt>(piece.dictionarySize)) != Z_OK)
    {
        piece.error = "deflate refused the dictionary";
        return;
    }
    piece.out.resize(deflateBound(&stream, static_cast<uLong>(piece.size)) + 64);
    stream.next_in = const_cast<Bytef*>(piece.data);
    stream.avail_in = static_cast<uInt>(piece.size);
    // A sync flush ends on a byte boundary without marking a final block, so the next piece's
    // output can follow directly; only the last piece closes the stream.
    int const flush = piece.last ? Z_FINISH : Z_SYNC_FLUSH;
    std::size_t written = 0;
    for (;;)
    {
        if (written == piece.out.size())
            piece.out.resize(piece.out.size() * 2);
        stream.next_out = piece.out.data() + written;
        stream.avail_out = static_cast<uInt>(piece.out.size() - written);
        int const result = deflate(&stream, flush);
        written = piece.out.size() - stream.avail_out;
        if (result == Z_STREAM_END)
            break;
        // A flush that has nothing left to give answers Z_BUF_ERROR: the piece is complete.
        if (!piece.last && stream.avail_in == 0 && (stream.avail_out != 0 || result == Z_BUF_ERROR))
            break;
        if (result != Z_OK && result != Z_BUF_ERROR)
        {
            piece.error = "deflate failed";
            return;
        }
    }
    piece.out.resize(written);
    piece.crc = crc32(0L, piece.data, static_cast<uInt>(piece.size));
}

// An exception escaping a thread's function would end the program, for instance when memory runs
// out, so it is kept as text for Deflate to throw after the join.
void DeflatePieceNoThrow(Piece& piece, int level)
{
    try
    {
        DeflatePiece(piece, level);
    }
    catch (std::exception const& error)
    {
        piece.error = error.what();
    }
}

// True when `file` has nothing more to read.
bool AtEnd(std::FILE* file)
{
    int const next = std::fgetc(file);
    if (next == EOF)
        return true;
    std::ungetc(next, file);
    return false;
}

} // namespace

Result Deflate(std::FILE* file, int level, unsigned threads,
               std::function<bool(unsigned char const*, std::size_t)> const& write)
{
    unsigned const count = ThreadCount(threads);
    std::size_t const batch = count * kPieceSize;
    // The first kWindow bytes hold the end of the previous batch, the dictionary of its first piece.
    std::vector<unsigned char> buffer(kWindow + batch);
    std::size_t dictionary = 0;
    Result result;
    for (bool last = false; !last;)
    {
        std::size_t const got = std::fread(buffer.data() + kWindow, 1, batch, file);
        // A full batch may be exactly the rest of the file; the peek finds that out, since the
        // last piece must be known before it is compressed. A read error also looks like the end,
        // hence the ferror test next.
        last = got < batch || AtEnd(file);
        if (std::ferror(file) != 0)
            throw std::runtime_error("the file to deflate could not be read");
        // An empty file still gets one empty piece, whose Z_FINISH yields a valid empty stream.
        std::size_t const pieceCount = std::max<std::size_t>(1, (got + kPieceSize - 1) / kPieceSize);
        std::vector<Piece> pieces(pieceCount);
        for (std::size_t i = 0; i < pieceCount; ++i)
        {
            Piece& piece = pieces[i];
            piece.data = buffer.data() + kWindow + i * kPieceSize;
            piece.size = std::min(kPieceSize, got - std::min(got, i * kPieceSize));
            piece.dictionarySize = i == 0 ? dictionary : kWindow;
            // kPieceSize must be at least kWindow, or in the first batch this would reach into
            // buffer bytes that no file data filled.
            piece.dictionary = piece.data - piece.dictionarySize;
            piece.last = last && i + 1 == pieceCount;
        }
        {
            // Leaving this block joins the threads, so all pieces are done before their results
            // are read and the buffer is overwritten. The calling thread takes piece 0 itself.
            std::vector<std::jthread> workers;
            for (std::size_t i = 1; i < pieceCount; ++i)
                workers.emplace_back([&piece = pieces[i], level] { DeflatePieceNoThrow(piece, level); });
            DeflatePieceNoThrow(pieces[0], level);
        }
        for (Piece const& piece : pieces)
        {
            if (!piece.error.empty())
                throw std::runtime_error(piece.error);
            if (!write(piece.out.data(), piece.out.size()))
                throw std::runtime_error("the deflated data could not be written");
            // Order matters: crc32_combine appends a piece's CRC and needs its uncompressed
            // length. Earlier pieces may already be written when a later one throws.
            result.crc = crc32_combine(result.crc, piece.crc, static_cast<z_off_t>(piece.size));
            result.size += piece.size;
        }
        if (!last)
        {
            // A full batch is longer than the window, so its end is all new data.
            std::memmove(buffer.data(), buffer.data() + batch, kWindow);
            dictionary = kWindow;
        }
    }
    return result;
}

} // namespace ParallelDeflate
