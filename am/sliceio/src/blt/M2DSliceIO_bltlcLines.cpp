// The read side of the BLT chunk store: pieces of whole chunks read from the file and deciphered at once,
// the lines handed out of them in place, and the chunk positions and faults as when the text is read chunk
// by chunk.

#include "am/sliceio/M2DSliceIO_bltlc.h"

#include "fileio/crypto/AES128ECB.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The offset of the first line feed in text[0, size) (size when there is none), and whether a carriage
// return stands before it. Sixteen bytes at a time: the lines are short, and the two searches are one.
std::size_t _FindLineFeed(char const* text, std::size_t size, bool& carriageReturn)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    __m128i const feed = _mm_set1_epi8('\n');
    __m128i const back = _mm_set1_epi8('\r');
    for (; i + 16 <= size; i += 16)
    {
        __m128i const bytes = _mm_loadu_si128(reinterpret_cast<__m128i const*>(text + i));
        unsigned const feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)));
        unsigned const backs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, back)));
        if (feeds != 0)
        {
            unsigned const k = static_cast<unsigned>(__builtin_ctz(feeds));
            carriageReturn = carriageReturn || (backs & ((1u << k) - 1)) != 0;
            return i + k;
        }
        carriageReturn = carriageReturn || backs != 0;
    }
#endif
    for (; i < size; ++i)
    {
        if (text[i] == '\n')
            return i;
        carriageReturn = carriageReturn || text[i] == '\r';
    }
    return size;
}
} // namespace

void M2DSliceIO_bltlc::_DropPiece()
{
    m_piece_held = false;
    m_piece_start = m_piece_end = 0;
    m_piece_cut = -1;
    m_piece_last = false;
}

bool M2DSliceIO_bltlc::_FillPiece(long long start)
{
    if (m_file.TELL() != start && !m_file.SEEK(start, 0))
        return false;
    m_piece.resize(PieceBytes);
    unsigned long const n = m_file.READ(m_piece.data(), static_cast<unsigned long>(PieceBytes));
    std::size_t whole = n;
    m_piece_cut = -1;
    if (m_make_encryption)
    {
        // A valid program holds whole chunks only: a short one was cut.
        whole = n / ChunkBytes * ChunkBytes;
        if (whole != n)
        {
            m_piece_cut = start + static_cast<long long>(whole);
            m_piece_cut_bytes = static_cast<long long>(n - whole);
        }
        m_cipher->Decrypt(m_piece.data(), whole);
    }
    m_piece_start = start;
    m_piece_end = start + static_cast<long long>(whole);
    m_piece_last = n < PieceBytes;
    m_piece_held = true;
    return true;
}

bool M2DSliceIO_bltlc::_LoadChunk(long long start, bool fromFile)
{
    // The piece serves a chunk that lies in it whole, and any chunk from its start on once the file ends.
    bool const held = !fromFile && m_piece_held && start >= m_piece_start &&
                      (start + static_cast<long long>(ChunkBytes) <= m_piece_end || m_piece_last);
    if (!held && !_FillPiece(start))
        return false;
    // The file cannot be positioned past its end.
    long long const fileEnd = m_piece_end + (m_piece_cut >= 0 ? m_piece_cut_bytes : 0);
    if (m_piece_last && start > fileEnd)
        return false;
    m_chunk_start = start;
    m_chunk_pos = 0;
    m_chunk_fill = std::clamp<long long>(m_piece_end - start, 0, static_cast<long long>(ChunkBytes));
    m_first_read_pending = false;
    if (start == m_piece_cut)
    {
        m_chunk_fill = 0;
        return _Fault("the encrypted chunk at byte " + std::to_string(start) + " is cut");
    }
    return true;
}

bool M2DSliceIO_bltlc::_ReadLine(std::string_view& line)
{
    if (m_first_read_pending && !_LoadChunk(m_text_start))
        return false;
    long long const at = m_chunk_start + static_cast<long long>(m_chunk_pos);
    // Where the piece's chunks end: a chunk that runs past the piece is read by chunks.
    long long const limit = m_piece_last ? m_piece_end
                                         : m_chunk_start + (m_piece_end - m_chunk_start) /
                                                               static_cast<long long>(ChunkBytes) *
                                                               static_cast<long long>(ChunkBytes);
    if (at >= limit || at < m_piece_start)
        return _ReadLineByChunks(line);
    // The line lies in the piece: it is handed out in place, or copied without its carriage returns.
    char const* const from = reinterpret_cast<char const*>(m_piece.data()) + (at - m_piece_start);
    std::size_t const left = std::min(static_cast<std::size_t>(limit - at), MaxLineBytes + 1);
    bool carriageReturn = false;
    std::size_t const n = _FindLineFeed(from, left, carriageReturn);
    if (n == left)
        return _ReadLineByChunks(line);
    m_line_start = at;
    if (!carriageReturn)
        line = std::string_view(from, n);
    else
    {
        m_line_copy.assign(from, n);
        m_line_copy.erase(std::remove(m_line_copy.begin(), m_line_copy.end(), '\r'), m_line_copy.end());
        line = m_line_copy;
    }
    // The chunk of the line feed becomes the current one, as when it is read chunk by chunk.
    long long const feedAt = at + static_cast<long long>(n);
    long long const chunks = (feedAt - m_chunk_start) / static_cast<long long>(ChunkBytes);
    if (chunks > 0)
    {
        m_chunk_start += chunks * static_cast<long long>(ChunkBytes);
        m_chunk_fill = std::min<long long>(m_piece_end - m_chunk_start, static_cast<long long>(ChunkBytes));
    }
    m_chunk_pos = static_cast<std::uint64_t>(feedAt + 1 - m_chunk_start);
    return m_fault.empty();
}

bool M2DSliceIO_bltlc::_ReadLineByChunks(std::string_view& view)
{
    std::string& line = m_line_copy;
    line.clear();
    m_line_start = _TellFilePos();
    bool ended = false, carriageReturn = false;
    for (;;)
    {
        if (static_cast<long long>(m_chunk_pos) >= m_chunk_fill)
        {
            if (m_chunk_fill < static_cast<long long>(ChunkBytes))
                break;
            if (!_LoadChunk(m_chunk_start + static_cast<long long>(ChunkBytes)) || m_chunk_fill == 0)
                break;
        }
        unsigned char const* from = m_piece.data() + (m_chunk_start - m_piece_start) + m_chunk_pos;
        std::size_t const left = static_cast<std::size_t>(m_chunk_fill) - m_chunk_pos;
        void const* const feed = std::memchr(from, '\n', left);
        std::size_t const n =
            feed != nullptr ? std::size_t(static_cast<unsigned char const*>(feed) - from) : left;
        carriageReturn = carriageReturn || std::memchr(from, '\r', n) != nullptr;
        line.append(reinterpret_cast<char const*>(from), n);
        ended = n < left;
        m_chunk_pos += n + (ended ? 1 : 0);
        if (ended || line.size() > MaxLineBytes + 1)
            break;
    }
    // Carriage returns are dropped wherever they stand.
    if (carriageReturn)
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    view = line;
    if (line.size() > MaxLineBytes)
        return _Fault("a line longer than " + std::to_string(MaxLineBytes) + " bytes at byte " +
                      std::to_string(m_line_start));
    return m_fault.empty() && (ended || !line.empty());
}

bool M2DSliceIO_bltlc::_SeekFilePos(long long position)
{
    _StopPrefetch();
    return _SeekTo(position, true);
}

bool M2DSliceIO_bltlc::_SeekTo(long long position, bool fromFile)
{
    if (_GetMode() == Write || position < m_text_start)
        return false;
    if (!m_first_read_pending && position >= m_chunk_start && position - m_chunk_start <= m_chunk_fill &&
        position - m_chunk_start < static_cast<long long>(ChunkBytes))
    {
        m_chunk_pos = static_cast<std::uint64_t>(position - m_chunk_start);
        return true;
    }
    long long start = position;
    if (m_make_encryption)
        start = m_text_start + (position - m_text_start) / static_cast<long long>(ChunkBytes) *
                                   static_cast<long long>(ChunkBytes);
    // The chunk state stays as it was when the file cannot be positioned.
    if (!_LoadChunk(start, fromFile))
        return false;
    m_chunk_pos = static_cast<std::uint64_t>(position - start);
    return true;
}
