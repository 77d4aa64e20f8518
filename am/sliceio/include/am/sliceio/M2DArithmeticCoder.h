#pragma once

#include "common/filesystem/MFile.h"

#include <cstdint>

// Bits into bytes, most significant bit first, written to a file in blocks of 8 bytes.
class M2DBitOutStream
{
public:
    // An empty byte and block over the file (not owned).
    explicit M2DBitOutStream(MFile& file);
    // Does what Flush does.
    virtual ~M2DBitOutStream();
    M2DBitOutStream(M2DBitOutStream const&) = delete;
    M2DBitOutStream& operator=(M2DBitOutStream const&) = delete;

    // Appends one bit; a value of 2 or more is written as a 0 bit and gives false.
    bool WriteBit(unsigned char bit);
    // Completes the current byte with 0 bits and writes the buffered bytes; false only without a file or
    // when the write was short.
    bool Flush();

private:
    MFile* m_file;
    unsigned char m_currentByte = 0;
    int m_bitsInByte = 0;
    unsigned char m_block[8] = {};
    unsigned m_bytesInBlock = 0;
};

// Bits from a file, most significant bit of each byte first; 0 bits past the end of the file.
class M2DBitInStream
{
public:
    explicit M2DBitInStream(MFile& file);
    virtual ~M2DBitInStream() = default;
    M2DBitInStream(M2DBitInStream const&) = delete;
    M2DBitInStream& operator=(M2DBitInStream const&) = delete;

    // The next bit (0 or 1).
    unsigned char ReadBit();

private:
    MFile* m_file;
    unsigned char m_currentByte = 0;
    int m_bitsLeft = 0;
};

// The binary arithmetic coder with 31-bit registers and underflow scaling. An adaptive model supplies each
// symbol's cumulative range [lowCount, highCount) out of a total, which must stay at or below 2^29.
//
// Encoder: SetOutFile, Encode per symbol, EncodeFinish once. Decoder: SetInFile with the file at the first
// coded byte, then per symbol DecodeTarget(total) and Decode(lowCount, highCount) with the encoder's counts.
// The coder reports no errors of its own: a short read yields 0 bits. A decoder limited with
// SetMaxBitsToRead feeds 0 bits past the limit and counts them (GetBitsPastLimit), so a caller can tell a
// stream that ran out from one that ended.
class M2DArithmeticCoder
{
public:
    static constexpr std::uint32_t Top = 0x7FFFFFFF;
    static constexpr std::uint32_t FirstQuarter = 0x20000000;
    static constexpr std::uint32_t Half = 0x40000000;
    static constexpr std::uint32_t ThirdQuarter = 0x60000000;
    // The largest total a model may pass: after renormalisation the interval is wider than this.
    static constexpr std::uint32_t MaxTotal = 0x20000000;
    // Bits a decoder legitimately reads beyond the last coded bit (its window less one).
    static constexpr std::uint64_t WindowBits = 31;

    M2DArithmeticCoder();
    // Deletes both streams; the output stream writes what it still holds.
    ~M2DArithmeticCoder();
    M2DArithmeticCoder(M2DArithmeticCoder const&) = delete;
    M2DArithmeticCoder& operator=(M2DArithmeticCoder const&) = delete;

    // Resets interval, counters, limit and decoder state; files and streams stay.
    void InitCoder();
    // Replace the stream (the old output stream is flushed) over the file (not owned).
    void SetOutFile(MFile* file);
    void SetInFile(MFile* file);
    MFile* GetOutFile() const { return m_outFile; }
    MFile* GetInFile() const { return m_inFile; }

    // Codes [lowCount, highCount) out of total; returns the bits emitted by this call.
    unsigned Encode(unsigned lowCount, unsigned highCount, unsigned total);
    // Writes the closing bits, after which the stream decodes whatever bits follow it, and flushes; the result
    // of the flush.
    bool EncodeFinish();

    // The cumulative count in 0 to total - 1 that the next symbol's range contains (0 when the total is
    // wider than the interval).
    unsigned DecodeTarget(unsigned total);
    // Narrows the interval to the decoded symbol's range.
    void Decode(unsigned lowCount, unsigned highCount);
    void DecodeStart();
    void Arrange();
    // Reads one bit and, when low is below the first quarter, `pending` further bits.
    void DecodeFinish();
    unsigned UpdateStep(unsigned total);

    void SetMaxBitsToRead(unsigned long long bits) { m_maxBitsToRead = bits; }
    // Bits written or read so far, in whole bytes rounded up.
    unsigned long long GetStreamLength() const { return m_bitCount / 8 + (m_bitCount % 8 != 0 ? 1 : 0); }
    unsigned long long GetBitCount() const { return m_bitCount; }
    // 0 bits the decoder was fed because the limit of SetMaxBitsToRead was reached.
    unsigned long long GetBitsPastLimit() const { return m_bitsPastLimit; }

    void _SetBit(unsigned char bit);
    bool _SetBitFlush();
    unsigned char _GetBit();

private:
    // Emits bit, then `pending` opposite bits.
    void _EmitWithPending(unsigned char bit, unsigned& emitted);

    MFile* m_outFile = nullptr;
    MFile* m_inFile = nullptr;
    M2DBitInStream* m_inStream = nullptr;
    M2DBitOutStream* m_outStream = nullptr;
    std::uint32_t m_low = 0;
    std::uint32_t m_high = Top;
    std::uint32_t m_step = 0;
    std::uint32_t m_pending = 0;
    std::uint32_t m_value = 0;
    std::uint64_t m_bitCount = 0;
    std::uint64_t m_maxBitsToRead = ~std::uint64_t(0);
    std::uint64_t m_bitsPastLimit = 0;
    bool m_decoding = false;
};
