/*
 * Reads and writes plain files through C stdio, in buffers or bit by bit. Single bits gather in
 * m_bits and pass to or from the file through the shared Detail helpers. The reader throws if its
 * file cannot be opened, while the writer only sets m_failed, which stays set and comes out as the
 * result of Close.
 */
#include "fileio/sax/MFileStreamBinary.h"

#include "BitStreamHelpers.h"
#include "fileio/sax/MSAXError.h"

#include <climits>
#include <sys/types.h>

namespace TrevSAX
{

MFileStreamBinaryIn::MFileStreamBinaryIn(std::string const& path) : m_file(std::fopen(path.c_str(), "rb"))
{
    if (m_file == nullptr)
        throw TrevSDK::FileIO::MSAXError::MFileOpenRead(path);
    if (fseeko(m_file, 0, SEEK_END) == 0)
    {
        off_t const end = ftello(m_file);
        m_size = end > 0 ? static_cast<std::int64_t>(end) : 0;
    }
    // Measuring moved the position to the end; reading has to start at the beginning.
    fseeko(m_file, 0, SEEK_SET);
}

MFileStreamBinaryIn::~MFileStreamBinaryIn()
{
    Close();
}

int MFileStreamBinaryIn::ReadBuffer(char* data, int size)
{
    if (m_file == nullptr || size <= 0)
        return 0;
    return static_cast<int>(std::fread(data, 1, static_cast<std::size_t>(size), m_file));
}

void MFileStreamBinaryIn::StartReadingBits()
{
    m_bits.StartReading();
}

void MFileStreamBinaryIn::StopReadingBits()
{
    m_bits.StopReading();
}

bool MFileStreamBinaryIn::ReadBit()
{
    return Detail::ReadBit(*this, m_bits);
}

int MFileStreamBinaryIn::GetBlobSize()
{
    // The interface works in int, so a size above INT_MAX is reported as INT_MAX.
    return m_size > INT_MAX ? INT_MAX : static_cast<int>(m_size);
}

int MFileStreamBinaryIn::GetBlobOffset()
{
    if (m_file == nullptr)
        return 0;
    off_t const position = ftello(m_file);
    return position < 0 ? 0 : (position > INT_MAX ? INT_MAX : static_cast<int>(position));
}

void MFileStreamBinaryIn::Close()
{
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
}

MFileStreamBinaryOut::MFileStreamBinaryOut(std::string const& path) : m_file(std::fopen(path.c_str(), "wb"))
{
    if (m_file == nullptr)
        m_failed = true;
}

MFileStreamBinaryOut::~MFileStreamBinaryOut()
{
    Close();
}

int MFileStreamBinaryOut::WriteBuffer(char const* data, int size)
{
    if (m_file == nullptr || size <= 0)
    {
        // Data for a file that is not open is lost, so it counts as a failure; an empty write does
        // not.
        if (size > 0)
            m_failed = true;
        return 0;
    }
    std::size_t const written = std::fwrite(data, 1, static_cast<std::size_t>(size), m_file);
    if (written != static_cast<std::size_t>(size))
        m_failed = true;
    return static_cast<int>(written);
}

void MFileStreamBinaryOut::StartWritingBits()
{
    m_bits.StartWriting();
}

void MFileStreamBinaryOut::StopWritingBits()
{
    m_bits.StopWriting();
    // A last word holding fewer than 32 bits is marked for flushing by StopWriting and would stay
    // in memory without this call.
    _FlushBitsIfNecessary();
}

void MFileStreamBinaryOut::WriteBit(bool bit)
{
    m_bits.WriteBit(bit);
    _FlushBitsIfNecessary();
}

void MFileStreamBinaryOut::_FlushBitsIfNecessary()
{
    Detail::FlushBitsIfNecessary(*this, m_bits);
}

std::int64_t MFileStreamBinaryOut::GetPosition() const
{
    if (m_file == nullptr)
        return m_size_at_close;
    off_t const position = ftello(m_file);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

std::int64_t MFileStreamBinaryOut::GetSize() const
{
    return GetPosition();
}

// The position is taken before fclose, so GetPosition and GetSize still answer afterwards.
// Buffered data may fail to reach the file only now, which is why fflush and fclose both count.
// Further calls repeat the result.
bool MFileStreamBinaryOut::Close()
{
    if (m_file == nullptr)
        return !m_failed;
    off_t const position = ftello(m_file);
    m_size_at_close = position < 0 ? -1 : static_cast<std::int64_t>(position);
    bool const flushed = std::fflush(m_file) == 0;
    bool const closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!flushed || !closed)
        m_failed = true;
    return !m_failed;
}

} // namespace TrevSAX
