// The chunk store of the BLT program: text to the file in chunks of 256 bytes, plain or enciphered, the key
// of both directions, and the logical position of the next byte (M2DSliceIO_bltlcLines.cpp reads them).

#include "am/sliceio/M2DSliceIO_bltlc.h"

#include "fileio/crypto/AES128ECB.h"

#include <algorithm>
#include <cstring>

using TrevSDK::FileIO::Crypto::AES128ECB;

void M2DSliceIO_bltlc::SetKey(Key const& key)
{
    m_key = key;
    m_cipher = std::make_unique<AES128ECB>(m_key);
    // The current chunk stays as it was deciphered; the chunks after it are deciphered under the new key.
    if (m_piece_held)
    {
        std::size_t const keep = static_cast<std::size_t>(std::max<long long>(m_chunk_fill, 0));
        if (keep > 0)
            std::memmove(m_piece.data(), m_piece.data() + (m_chunk_start - m_piece_start), keep);
        m_piece_start = m_chunk_start;
        m_piece_end = m_chunk_start + static_cast<long long>(keep);
        m_piece_cut = -1;
        m_piece_last = false;
    }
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

long long M2DSliceIO_bltlc::_TellFilePos()
{
    if (long long const taken = _PrefetchedUntil(); taken >= 0)
        return taken;
    if (_GetMode() == Write)
        return m_file.TELL() + static_cast<long long>(m_out_chunk.size());
    if (m_first_read_pending)
        return m_text_start;
    return m_chunk_start + static_cast<long long>(m_chunk_pos);
}
