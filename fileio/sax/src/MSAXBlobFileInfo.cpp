/*
 * Reads or writes one zip entry as a sequence of blobs, through a fixed buffer. When writing,
 * bytes gather in m_buffer, _Dump passes them on, and Finish ends the entry. When reading,
 * Initialise moves to an offset and ReadBuffer draws on _Refill. A cipher that needs the full
 * buffer goes by way of m_full, which holds the plain data, so offsets count plain bytes in both
 * modes. ReadWholeEntry loads an entry in one go, with limits on its size.
 */
#include "MSAXBlobFileInfo.h"

#include "fileio/sax/MSAXError.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace TrevSAX
{
namespace
{

// zlib cannot inflate to more than about 1032 times its input; anything that
// claims more is damaged or hostile.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::uint64_t kMaxEntrySize = static_cast<std::uint64_t>(std::numeric_limits<int>::max());

} // namespace

void ReadWholeEntry(MZipArchive& archive, std::string const& name, std::string& out)
{
    MZipArchive::MZipFileInfo info;
    if (!archive.GetFileInfo(name.c_str(), info))
        throw MZipArchiveError::MFileNotFound(name);
    // An entry of 1000 compressed bytes may declare at most 1000 * 1032 + 1024 = 1,033,024 bytes.
    // The added 1024 gives very small entries some room.
    std::uint64_t const cap = std::min(kMaxEntrySize, info.compressedSize * kMaxInflateRatio + 1024);
    if (info.uncompressedSize > cap)
        throw TrevSDK::FileIO::MSAXError::MDeflate("Entry too large: " + name);
    MZipFile entry = archive.FileOpenRead(name.c_str());
    out.clear();
    // The declared size is only a hint: the string grows with what really comes.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(info.uncompressedSize, 1u << 24)));
    unsigned char chunk[65536];
    try
    {
        for (;;)
        {
            unsigned long const n = archive.FileExtractBuffer(entry, chunk, sizeof chunk);
            if (n == 0)
                break;
            // Tested before the append, so out does not grow past the declared size even when the
            // entry holds more.
            if (out.size() + n > info.uncompressedSize || out.size() + n > cap)
                throw TrevSDK::FileIO::MSAXError::MDeflate("Entry larger than declared: " + name);
            out.append(reinterpret_cast<char const*>(chunk), n);
        }
    }
    catch (MZipArchiveError::MGeneric const& error)
    {
        archive.FileCloseRead(entry);
        throw TrevSDK::FileIO::MSAXError::MDeflate(error.GetMessage() + " " + error.GetDetail());
    }
    catch (...)
    {
        archive.FileCloseRead(entry);
        throw;
    }
    if (archive.FileCloseRead(entry) != 0 || out.size() != info.uncompressedSize)
        throw TrevSDK::FileIO::MSAXError::MDeflate("Damaged entry: " + name);
}

MSAXBlobFileInfo::MSAXBlobFileInfo(MZipArchive& archive, std::string name,
                                   std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> decryptor)
    : m_name(std::move(name)), m_archive(archive), m_buffer(new unsigned char[kBufferSize]), m_mode(0),
      m_decryptor(std::move(decryptor))
{
    m_cursor = m_buffer.get();
    m_entry = m_archive.FileOpenRead(m_name.c_str());
}

MSAXBlobFileInfo::MSAXBlobFileInfo(MZipArchive& archive, std::string name, int level,
                                   std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> encryptor)
    : m_name(std::move(name)), m_archive(archive), m_buffer(new unsigned char[kBufferSize]), m_mode(1),
      m_encryptor(std::move(encryptor))
{
    m_cursor = m_buffer.get();
    m_entry = m_archive.FileOpenWrite(m_name.c_str(), level);
}

// Finish can throw when closing an entry opened for reading, and a destructor must not pass that
// on. Callers that need the result have to call Finish themselves first.
MSAXBlobFileInfo::~MSAXBlobFileInfo()
{
    try
    {
        Finish();
    }
    catch (...)
    {
    }
}

bool MSAXBlobFileInfo::Finish()
{
    if (m_finished)
        return !m_failed;
    m_finished = true;
    if (m_mode == 0)
    {
        bool const at_end = m_archive.FileIsEndOfFile(m_entry);
        int const result = m_archive.FileCloseRead(m_entry);
        // The close result counts only if the entry was read to its end; stopping early is no
        // error.
        if (at_end && result != 0)
            m_failed = true;
        return !m_failed;
    }
    try
    {
        // The tail still in m_buffer must reach m_full or the archive before the encryption and
        // the close.
        if (!_Dump())
            m_failed = true;
        if (m_encryptor && m_encryptor->DoesNeedFullBuffer())
        {
            std::string encrypted;
            if (!m_encryptor->EncryptBuffer(encrypted, m_full))
                m_failed = true;
            else if (!encrypted.empty())
                m_archive.FileWriteBuffer(m_entry, reinterpret_cast<unsigned char*>(encrypted.data()),
                                          static_cast<unsigned long>(encrypted.size()));
            std::string().swap(m_full);
        }
    }
    catch (...)
    {
        m_failed = true;
    }
    if (m_archive.FileCloseWrite(m_entry) != 0)
        m_failed = true;
    return !m_failed;
}

// --- Write mode --------------------------------------------------------------

bool MSAXBlobFileInfo::_Dump()
{
    int const count = kBufferSize - m_free;
    if (count > 0)
    {
        if (m_encryptor && m_encryptor->DoesNeedFullBuffer())
            m_full.append(reinterpret_cast<char const*>(m_buffer.get()), static_cast<std::size_t>(count));
        else
            m_archive.FileWriteBuffer(m_entry, m_buffer.get(), static_cast<unsigned long>(count));
        // Counts plain bytes, also when they only went to m_full, so blob offsets do not depend on
        // encryption.
        m_dumped += count;
    }
    m_cursor = m_buffer.get();
    m_free = kBufferSize;
    return true;
}

int MSAXBlobFileInfo::WriteBuffer(void const* data, int size)
{
    if (m_mode != 1 || size <= 0 || m_finished)
        return 0;
    // Offsets in blob references are 32-bit signed: an entry stays below 2 GiB.
    if (static_cast<std::int64_t>(m_dumped) + (kBufferSize - m_free) + size > std::numeric_limits<int>::max())
        return 0;
    auto const* bytes = static_cast<unsigned char const*>(data);
    int n = size;
    try
    {
        if (n > m_free)
        {
            if (m_free == 0)
                _Dump();
            // With 10 bytes free and 25 to write, 10 fill the buffer, it is dumped, and the other
            // 15 go into the emptied buffer if they fit. A buffer filled exactly by the final copy
            // waits for more data or Finish.
            while (n > m_free)
            {
                int const part = m_free;
                std::memcpy(m_cursor, bytes, static_cast<std::size_t>(part));
                m_cursor += part;
                m_free = 0;
                bytes += part;
                n -= part;
                _Dump();
            }
        }
        std::memcpy(m_cursor, bytes, static_cast<std::size_t>(n));
        m_cursor += n;
        m_free -= n;
    }
    catch (MZipArchiveError::MGeneric const&)
    {
        m_failed = true;
        // n still counts the bytes not taken, so the caller learns how many were.
        return size - n;
    }
    return size;
}

bool MSAXBlobFileInfo::Initialise()
{
    // The next blob starts behind all bytes taken so far: 4000 dumped and 50 waiting in the buffer
    // give 4050.
    m_blob_offset = m_dumped + (kBufferSize - m_free);
    return true;
}

int MSAXBlobFileInfo::GetBlobOffset()
{
    return m_blob_offset;
}

int MSAXBlobFileInfo::GetBlobSize()
{
    if (m_mode == 1)
        return m_dumped + (kBufferSize - m_free) - m_blob_offset;
    return m_blob_size;
}

// --- Read mode -----------------------------------------------------------------

void MSAXBlobFileInfo::_Reopen()
{
    // Extraction only moves forwards, so going back means opening the entry again and counting
    // from 0. m_full and m_loaded stay, so nothing is decrypted twice.
    m_archive.FileCloseRead(m_entry);
    m_entry = m_archive.FileOpenRead(m_name.c_str());
    m_file_offset = 0;
    m_in_buffer = 0;
    m_cursor = m_buffer.get();
}

// Replaces the buffer content with the next bytes of the entry, at most m_remaining of them.
// Afterwards m_file_offset is the position just behind the buffered bytes, and m_in_buffer is 0
// only when the entry or m_remaining is used up.
void MSAXBlobFileInfo::_Refill(bool skipping)
{
    bool const full = m_decryptor && m_decryptor->DoesNeedFullBuffer();
    if (full && !m_loaded)
    {
        std::string encrypted;
        ReadWholeEntry(m_archive, m_name, encrypted);
        if (!m_decryptor->DecryptBuffer(m_full, encrypted))
            throw TrevSDK::FileIO::MSAXError::MDecrypt();
        m_loaded = true;
        // ReadWholeEntry used its own handle on the entry.
        m_entry = m_archive.FileOpenRead(m_name.c_str());
    }
    m_cursor = m_buffer.get();
    int const want = std::min(m_remaining, kBufferSize);
    int count = 0;
    if (want > 0)
    {
        if (full)
        {
            // The test avoids an unsigned subtraction below zero when the offset lies past the
            // end.
            std::size_t const available =
                m_full.size() > static_cast<std::size_t>(m_file_offset) ? m_full.size() - m_file_offset : 0;
            count = static_cast<int>(std::min<std::size_t>(available, static_cast<std::size_t>(want)));
            std::memcpy(m_buffer.get(), m_full.data() + m_file_offset, static_cast<std::size_t>(count));
        }
        else
        {
            // One extract call may return less than asked for, so it is repeated until the wanted
            // count is reached or the entry ends.
            while (count < want)
            {
                unsigned long const n = m_archive.FileExtractBuffer(m_entry, m_buffer.get() + count,
                                                                    static_cast<unsigned long>(want - count));
                if (n == 0)
                    break;
                count += static_cast<int>(n);
            }
        }
    }
    m_in_buffer = count;
    m_file_offset += count;
    if (!skipping)
        m_remaining -= count;
}

bool MSAXBlobFileInfo::Initialise(int offset, int size)
{
    if (m_mode != 0 || offset < 0 || size < 0)
        return false;
    m_blob_size = size;
    if (size == 0)
        return true;
    m_remaining = size;
    // m_file_offset - m_in_buffer is the position of the next unread byte; an offset before it
    // needs a fresh start.
    if (offset < m_file_offset - m_in_buffer)
        _Reopen();
    while (m_file_offset < offset)
    {
        // Skipping reads whole buffers regardless of the blob's size.
        int const saved = m_remaining;
        m_remaining = kBufferSize;
        _Refill(true);
        m_remaining = saved;
        // The entry ended before the offset; without this the loop would not finish.
        if (m_in_buffer == 0)
            break;
    }
    int const buffer_start = m_file_offset - m_in_buffer;
    int const skip = std::clamp(offset - buffer_start, 0, m_in_buffer);
    m_cursor = m_buffer.get() + skip;
    m_in_buffer -= skip;
    return true;
}

int MSAXBlobFileInfo::ReadBuffer(void* data, int size)
{
    if (m_mode != 0 || size <= 0)
        return 0;
    auto* out = static_cast<unsigned char*>(data);
    int copied = 0;
    while (copied < size)
    {
        // When a refill brings nothing, the blob or the entry has run out, and the caller sees
        // fewer bytes than it asked for.
        if (m_in_buffer == 0)
        {
            _Refill(false);
            if (m_in_buffer == 0)
                break;
        }
        int const n = std::min(size - copied, m_in_buffer);
        std::memcpy(out + copied, m_cursor, static_cast<std::size_t>(n));
        m_cursor += n;
        m_in_buffer -= n;
        copied += n;
    }
    return copied;
}

bool MSAXBlobFileInfo::IsEndOfFile()
{
    // Before the first refill m_full is empty, so without m_loaded an unread entry would look
    // finished.
    if (m_decryptor && m_decryptor->DoesNeedFullBuffer())
        return m_loaded && static_cast<std::size_t>(m_file_offset) >= m_full.size();
    return m_archive.FileIsEndOfFile(m_entry);
}

} // namespace TrevSAX
