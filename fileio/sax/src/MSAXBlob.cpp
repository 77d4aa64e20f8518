/*
 * Gives callers byte and bit access to one blob on top of a storage object. The streams pass bytes
 * straight to the storage and send bits through m_bits and the Detail helpers. The storage is held
 * by plain pointer, so it has to outlive the streams that use it; a null one reads as empty and
 * makes writes fail.
 */
#include "fileio/sax/MSAXBlob.h"

#include "BitStreamHelpers.h"

namespace TrevSAX
{

MSAXStreamBinaryInImp::MSAXStreamBinaryInImp(ISAXBlobInfoReadImp* storage) : m_storage(storage) {}

int MSAXStreamBinaryInImp::ReadBuffer(char* data, int size)
{
    if (m_storage == nullptr || size <= 0)
        return 0;
    return m_storage->ReadBuffer(data, size);
}

void MSAXStreamBinaryInImp::StartReadingBits()
{
    m_bits.StartReading();
}

void MSAXStreamBinaryInImp::StopReadingBits()
{
    m_bits.StopReading();
}

bool MSAXStreamBinaryInImp::ReadBit()
{
    return Detail::ReadBit(*this, m_bits);
}

int MSAXStreamBinaryInImp::GetBlobSize()
{
    return m_storage != nullptr ? m_storage->GetBlobSize() : 0;
}

int MSAXStreamBinaryInImp::GetBlobOffset()
{
    return m_storage != nullptr ? m_storage->GetFileOffset() : 0;
}

} // namespace TrevSAX

MSAXStreamBinaryOutImp::MSAXStreamBinaryOutImp(TrevSAX::ISAXBlobInfoWriteImp* storage) : m_storage(storage) {}

int MSAXStreamBinaryOutImp::WriteBuffer(char const* data, int size)
{
    if (size <= 0)
        return 0;
    int const written = m_storage != nullptr ? m_storage->WriteBuffer(data, size) : 0;
    // One short write marks the stream for good, and MSAXBlobWrite::Close reports it.
    if (written != size)
        m_failed = true;
    return written;
}

void MSAXStreamBinaryOutImp::StartWritingBits()
{
    m_bits.StartWriting();
}

void MSAXStreamBinaryOutImp::StopWritingBits()
{
    TrevSAX::Detail::StopWritingBits(*this, m_bits);
}

void MSAXStreamBinaryOutImp::WriteBit(bool bit)
{
    TrevSAX::Detail::WriteBit(*this, m_bits, bit);
}

MSAXBlobWrite::MSAXBlobWrite(TrevSAX::ISAXBlobInfoWriteImp* storage)
    : m_storage(storage), m_stream(std::make_unique<MSAXStreamBinaryOutImp>(storage))
{
}

// Ends the part and copies its name, offset and size from the storage, which may then move on to
// another part. Dropping the stream makes GetOutputStream return null, and a later call leaves the
// copied values as they are.
bool MSAXBlobWrite::Close()
{
    if (!m_stream)
        return true;
    bool const ok = !m_stream->HasFailed() && m_storage != nullptr;
    if (m_storage != nullptr)
    {
        m_name = m_storage->GetFileName();
        m_position = m_storage->GetBlobOffset();
        m_size = m_storage->GetBlobSize();
    }
    m_stream.reset();
    return ok;
}

MSAXStreamBinaryOut* MSAXBlobWrite::GetOutputStream()
{
    return m_stream.get();
}

MSAXBlobRead::MSAXBlobRead(ISAXBlobInfoReadImp* storage) : m_stream(storage) {}
