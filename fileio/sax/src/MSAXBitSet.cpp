/*
 * Packs single bits into 32-bit words and unpacks them, lowest bit first, so 1, 0, 1 gives 5. The
 * sets do no I/O: a raised flag tells their owner to call FlushPackedBits or FillPackedBits before
 * the next bit.
 */
#include "fileio/sax/MSAXBinaryStream.h"

#include <stdexcept>

namespace TrevSAX
{

void MSAXWriterBitSet::StartWriting()
{
    m_count = 0;
    m_bits = 0;
    m_should_be_flushed = false;
}

void MSAXWriterBitSet::WriteBit(bool bit)
{
    if (m_count == 32)
        throw std::out_of_range("bitset set argument out of range");
    std::uint64_t const mask = std::uint64_t{1} << m_count;
    m_bits = bit ? (m_bits | mask) : (m_bits & ~mask);
    if (++m_count == 32)
    {
        m_should_be_flushed = true;
        m_count = 0;
    }
}

void MSAXWriterBitSet::StopWriting()
{
    // A partly filled word is flushed with its unused bits zero; after exactly 32 bits the count
    // is already 0 and no extra word appears.
    if (m_count != 0)
        m_should_be_flushed = true;
    // At 32, WriteBit throws until StartWriting is called.
    m_count = 32;
}

std::uint64_t MSAXWriterBitSet::FlushPackedBits()
{
    std::uint64_t const word = m_bits & 0xFFFFFFFFull;
    m_bits = 0;
    m_should_be_flushed = false;
    return word;
}

void MSAXReaderBitSet::StartReading()
{
    m_index = 0;
}

bool MSAXReaderBitSet::ReadBit()
{
    if (m_index == 32)
        throw std::out_of_range("bitset test argument out of range");
    bool const bit = ((m_bits >> m_index) & 1u) != 0;
    if (++m_index == 32)
    {
        m_should_be_filled = true;
        m_index = 0;
        m_bits = 0;
    }
    return bit;
}

void MSAXReaderBitSet::StopReading()
{
    m_index = 32;
    m_should_be_filled = true;
    m_bits = 0;
}

void MSAXReaderBitSet::FillPackedBits(std::uint64_t word)
{
    m_bits = word;
    m_should_be_filled = false;
}

} // namespace TrevSAX
