// The chunk store of the BLT program: text to and from the file in chunks of 256 bytes, plain or
// enciphered, and the logical positions by which layers are found again.

#include "am/sliceio/M2DSliceIO_bltlc.h"

#include "fileio/crypto/AES128ECB.h"

#include <algorithm>
#include <cstring>

using TrevSDK::FileIO::Crypto::AES128ECB;

void M2DSliceIO_bltlc::SetKey(Key const& key)
{
    m_key = key;
    m_cipher = std::make_unique<AES128ECB>(m_key);
}

bool M2DSliceIO_bltlc::_WriteCryptedData(std::string const& text)
{
    std::size_t taken = 0;
    while (taken < text.size())
    {
        if (m_chunk_pos >= ChunkBytes && !_EncryptWriteData())
            return false;
        if (m_chunk_pos == 0 && text.size() - taken > ChunkBytes)
        {
            // Whole chunks of a long text go out at once; the last piece stays pending, as a chunk
            // is flushed only when more text follows it.
            std::size_t const n = (text.size() - taken - 1) / ChunkBytes * ChunkBytes;
            if (!_WriteChunks(text.data() + taken, n))
                return false;
            taken += n;
            continue;
        }
        std::size_t const n = std::min<std::size_t>(ChunkBytes - m_chunk_pos, text.size() - taken);
        m_out_chunk.append(text, taken, n);
        m_chunk_pos += n;
        taken += n;
    }
    return true;
}

bool M2DSliceIO_bltlc::_WriteChunks(char const* data, std::size_t size)
{
    if (!m_make_encryption)
        return m_file.WRITE(data, size) == size;
    m_cipher_buffer.assign(data, data + size);
    m_cipher->Encrypt(reinterpret_cast<unsigned char*>(m_cipher_buffer.data()), size);
    return m_file.WRITE(m_cipher_buffer.data(), size) == size;
}

bool M2DSliceIO_bltlc::_EncryptWriteData()
{
    if (m_out_chunk.empty())
        return true;
    if (m_make_encryption)
    {
        m_out_chunk.resize(ChunkBytes, ' ');
        m_chunk_pos = ChunkBytes;
        m_cipher->Encrypt(reinterpret_cast<unsigned char*>(m_out_chunk.data()), m_out_chunk.size());
    }
    bool const written = m_file.WRITE(m_out_chunk.data(), m_out_chunk.size()) == m_out_chunk.size();
    m_out_chunk.clear();
    m_chunk_pos = 0;
    return written;
}

bool M2DSliceIO_bltlc::_LoadChunk(long long start)
{
    if (m_file.TELL() != start && !m_file.SEEK(start, 0))
        return false;
    unsigned long const n = m_file.READ(m_in_chunk.data(), ChunkBytes);
    m_chunk_start = start;
    m_chunk_pos = 0;
    m_chunk_fill = static_cast<long long>(n);
    m_first_read_pending = false;
    if (m_make_encryption && n > 0)
    {
        // A valid program holds whole chunks only: a short one was cut.
        if (n != ChunkBytes)
        {
            m_chunk_fill = 0;
            return _Fault("the encrypted chunk at byte " + std::to_string(start) + " is cut");
        }
        m_cipher->Decrypt(m_in_chunk.data(), ChunkBytes);
    }
    return true;
}

bool M2DSliceIO_bltlc::_ReadLine(std::string& line)
{
    if (m_first_read_pending && !_LoadChunk(m_text_start))
        return false;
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
        unsigned char const* from = m_in_chunk.data() + m_chunk_pos;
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
    if (line.size() > MaxLineBytes)
        return _Fault("a line longer than " + std::to_string(MaxLineBytes) + " bytes at byte " +
                      std::to_string(m_line_start));
    return m_fault.empty() && (ended || !line.empty());
}

long long M2DSliceIO_bltlc::_TellFilePos()
{
    if (_GetMode() == Write)
        return m_file.TELL() + static_cast<long long>(m_out_chunk.size());
    if (m_first_read_pending)
        return m_text_start;
    return m_chunk_start + static_cast<long long>(m_chunk_pos);
}

bool M2DSliceIO_bltlc::_SeekFilePos(long long position)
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
    if (m_file.TELL() != start && !m_file.SEEK(start, 0))
        return false;
    if (!_LoadChunk(start))
        return false;
    m_chunk_pos = static_cast<std::uint64_t>(position - start);
    return true;
}
