/*
 * Codes symbols as sub-intervals of a shrinking integer range and moves the resulting bits to and
 * from files. Encode narrows the range and sends out each leading bit once it is settled; the
 * decoder repeats the same arithmetic on a window of the stream, calling DecodeTarget and then
 * Decode for each symbol. InitCoder must come before either direction, and both sides must pass
 * the same counts in the same order.
 */
#include "am/sliceio/M2DArithmeticCoder.h"

M2DBitOutStream::M2DBitOutStream(MFile& file) : m_file(&file) {}

M2DBitOutStream::~M2DBitOutStream()
{
    Flush();
}

bool M2DBitOutStream::WriteBit(unsigned char bit)
{
    // A full byte is stored only when the next bit arrives, so Flush is needed for the last one.
    // Bits fill a byte from the top.
    if (m_bitsInByte == 8)
    {
        m_block[m_bytesInBlock++] = m_currentByte;
        m_currentByte = 0;
        m_bitsInByte = 0;
        if (m_bytesInBlock == 8)
        {
            if (m_file != nullptr)
                m_file->WRITE(m_block, 8);
            m_bytesInBlock = 0;
        }
    }
    if (bit == 1)
        m_currentByte |= static_cast<unsigned char>(1u << (7 - m_bitsInByte));
    ++m_bitsInByte;
    return bit < 2;
}

bool M2DBitOutStream::Flush()
{
    if (m_file == nullptr)
        return false;
    // Pads the last byte with zeros: the bits 1, 0, 1 become 10100000.
    if (m_bitsInByte > 0)
    {
        m_block[m_bytesInBlock++] = m_currentByte;
        m_currentByte = 0;
        m_bitsInByte = 0;
    }
    bool ok = true;
    if (m_bytesInBlock > 0)
        ok = m_file->WRITE(m_block, m_bytesInBlock) == m_bytesInBlock;
    m_bytesInBlock = 0;
    return ok;
}

M2DBitInStream::M2DBitInStream(MFile& file) : m_file(&file) {}

unsigned char M2DBitInStream::ReadBit()
{
    if (m_file == nullptr)
        return 0;
    if (m_bitsLeft == 0)
    {
        unsigned char byte = 0;
        // At the end of the file the old byte stays, but eight shifts have emptied it, so further
        // bits read as 0.
        if (m_file->READ(&byte, 1) == 1)
            m_currentByte = byte;
        m_bitsLeft = 8;
    }
    unsigned char const bit = static_cast<unsigned char>(m_currentByte >> 7);
    m_currentByte = static_cast<unsigned char>(m_currentByte << 1);
    --m_bitsLeft;
    return bit;
}

M2DArithmeticCoder::M2DArithmeticCoder() = default;

M2DArithmeticCoder::~M2DArithmeticCoder()
{
    delete m_inStream;
    delete m_outStream;
}

void M2DArithmeticCoder::InitCoder()
{
    m_low = 0;
    m_high = Top;
    m_step = 0;
    m_pending = 0;
    m_value = 0;
    m_bitCount = 0;
    // No limit by default; a limit set before InitCoder is lost.
    m_maxBitsToRead = ~std::uint64_t(0);
    m_bitsPastLimit = 0;
    m_decoding = false;
}

void M2DArithmeticCoder::SetOutFile(MFile* file)
{
    // Deleting the old stream flushes it, so the previous file must still exist here.
    delete m_outStream;
    m_outStream = nullptr;
    m_outFile = file;
    if (file != nullptr)
        m_outStream = new M2DBitOutStream(*file);
}

void M2DArithmeticCoder::SetInFile(MFile* file)
{
    delete m_inStream;
    m_inStream = nullptr;
    m_inFile = file;
    if (file != nullptr)
        m_inStream = new M2DBitInStream(*file);
}

void M2DArithmeticCoder::_SetBit(unsigned char bit)
{
    if (m_outStream != nullptr)
        m_outStream->WriteBit(bit);
    ++m_bitCount;
}

bool M2DArithmeticCoder::_SetBitFlush()
{
    return m_outStream != nullptr && m_outStream->Flush();
}

// Pending bits are the opposite of the bit that settles them: with two pending, a 0 goes out as 0,
// 1, 1.
void M2DArithmeticCoder::_EmitWithPending(unsigned char bit, unsigned& emitted)
{
    _SetBit(bit);
    ++emitted;
    unsigned char const opposite = bit == 0 ? 1 : 0;
    for (; m_pending > 0; --m_pending)
    {
        _SetBit(opposite);
        ++emitted;
    }
}

unsigned M2DArithmeticCoder::Encode(unsigned lowCount, unsigned highCount, unsigned total)
{
    unsigned emitted = 0;
    m_step = (m_high - m_low + 1) / total;
    // The high end comes first because it needs the old m_low. For the range 0 to 99, total 10 and
    // counts 3 to 5, the step is 10 and the new range 30 to 49.
    m_high = m_low + m_step * highCount - 1;
    m_low = m_low + m_step * lowCount;
    for (;;)
    {
        if (m_high < Half)
        {
            _EmitWithPending(0, emitted);
            m_low = 2 * m_low;
            m_high = 2 * m_high + 1;
        }
        else if (m_low >= Half)
        {
            _EmitWithPending(1, emitted);
            m_low = 2 * (m_low - Half);
            m_high = 2 * (m_high - Half) + 1;
        }
        else
            break;
    }
    // The range straddles the middle, so its next bit is still open; it is only counted, and the
    // range is widened. It goes on straddling the middle, so the loop above need not run again.
    while (m_low >= FirstQuarter && m_high < ThirdQuarter)
    {
        ++m_pending;
        m_low = 2 * (m_low - FirstQuarter);
        m_high = 2 * (m_high - FirstQuarter) + 1;
    }
    return emitted;
}

bool M2DArithmeticCoder::EncodeFinish()
{
    // Two bits (with the pending ones between them) pick the quarter of the range that lies inside the final
    // interval, so the stream decodes whatever bits a reader finds after it: the container's trailer, a
    // check value written over it, or the zeros of a limited read.
    unsigned emitted = 0;
    // The extra pending bit supplies the second of the two: 01 for the second quarter, 10 for the
    // third.
    ++m_pending;
    _EmitWithPending(m_low < FirstQuarter ? 0 : 1, emitted);
    return _SetBitFlush();
}

unsigned char M2DArithmeticCoder::_GetBit()
{
    if (m_bitCount >= m_maxBitsToRead)
    {
        ++m_bitsPastLimit;
        return 0;
    }
    ++m_bitCount;
    return m_inStream != nullptr ? m_inStream->ReadBit() : 0;
}

void M2DArithmeticCoder::DecodeStart()
{
    m_bitCount = 0;
    m_value = 0;
    // Fills the 31-bit window that is compared with the range.
    for (int i = 0; i < 31; ++i)
        m_value = 2 * m_value + _GetBit();
}

// Follows the scaling steps of Encode and shifts m_value along, so it keeps its place within the
// range.
void M2DArithmeticCoder::Arrange()
{
    for (;;)
    {
        if (m_high < Half)
        {
            m_low = 2 * m_low;
            m_high = 2 * m_high + 1;
            m_value = 2 * m_value + _GetBit();
        }
        else if (m_low >= Half)
        {
            m_low = 2 * (m_low - Half);
            m_high = 2 * (m_high - Half) + 1;
            m_value = 2 * (m_value - Half) + _GetBit();
        }
        else
            break;
    }
    while (m_low >= FirstQuarter && m_high < ThirdQuarter)
    {
        ++m_pending;
        m_low = 2 * (m_low - FirstQuarter);
        m_high = 2 * (m_high - FirstQuarter) + 1;
        m_value = 2 * (m_value - FirstQuarter) + _GetBit();
    }
}

unsigned M2DArithmeticCoder::DecodeTarget(unsigned total)
{
    if (!m_decoding)
    {
        DecodeStart();
        m_decoding = true;
    }
    else
        Arrange();
    m_step = (m_high - m_low + 1) / total;
    if (m_step == 0)
        return 0;
    // For the range 0 to 99, total 10 and value 37 this gives 3, and the caller looks up the
    // symbol whose counts enclose it. Division leaves a remainder, so other data can give total or
    // more.
    return (m_value - m_low) / m_step;
}

// Relies on the m_step of the preceding DecodeTarget, so its counts must belong to the same total.
void M2DArithmeticCoder::Decode(unsigned lowCount, unsigned highCount)
{
    m_high = m_low + m_step * highCount - 1;
    m_low = m_low + m_step * lowCount;
}

void M2DArithmeticCoder::DecodeFinish()
{
    _GetBit();
    if (m_low < FirstQuarter)
        for (std::uint32_t i = 0; i < m_pending; ++i)
            _GetBit();
}

unsigned M2DArithmeticCoder::UpdateStep(unsigned total)
{
    m_step = (m_high - m_low + 1) / total;
    return m_step;
}
