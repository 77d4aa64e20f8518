/*
 * Reads and writes the variable-length numbers that hold a section's id and size, and builds
 * section headers from them. The top three bits of the first byte tell how many bytes follow; its
 * low five bits are the most significant part of the value, and the rest comes high byte first.
 * The section writers add to a running count and fail unless the length written is the length
 * expected, while the readers lower a remaining count.
 */
#include "am/sliceio/M2DLFSectionIO.h"

int M2DLFSectionIO::_GetNumFollowingBytes(unsigned long long v)
{
    int n = 0;
    while (n < 8 && (v >> (8 * n)) >= 32)
        ++n;
    return n;
}

// A negative value gives 9, one more than the longest encoding, so it can never equal a written
// length.
int M2DLFSectionIO::_GetEncodedSize(long long v)
{
    if (v < 0)
        return 9;
    return 1 + _GetNumFollowingBytes(static_cast<unsigned long long>(v));
}

// 200 does not fit the five bits of the first byte, so n is 1 and the bytes are 0x20 0xC8. With
// forced set n is 7 and the same value becomes 0xE0, six zero bytes and 0xC8. Returns 0 when
// nothing was stored.
int M2DLFSectionIO::_SetEncodedValue(unsigned long long v, unsigned char* out, int capacity, bool forced)
{
    if (v > MaxValue)
        return 0;
    int const n = forced ? 7 : _GetNumFollowingBytes(v);
    if (n + 1 > capacity)
        return 0;
    out[0] = static_cast<unsigned char>((n << 5) | (v >> (8 * n)));
    for (int i = n; i >= 1; --i, v >>= 8)
        out[i] = static_cast<unsigned char>(v & 0xFF);
    return n + 1;
}

int M2DLFSectionIO::_EncodeValue(unsigned long long v, long long& count, bool forced)
{
    unsigned char bytes[8];
    int const length = _SetEncodedValue(v, bytes, 8, forced);
    if (length == 0 || m_sectionOut == nullptr)
        return 0;
    unsigned long const written = m_sectionOut->WRITE(bytes, static_cast<unsigned long>(length));
    // Bytes of a short write are counted too, although the call then returns 0.
    count += static_cast<long long>(written);
    return written == static_cast<unsigned long>(length) ? length : 0;
}

bool M2DLFSectionIO::_WriteSectionID(long long id, long long expectedLength, long long& count, bool forced)
{
    if (id < 0)
        return false;
    int const length = _EncodeValue(static_cast<unsigned long long>(id), count, forced);
    return length != 0 && length == expectedLength;
}

bool M2DLFSectionIO::_WriteSectionSize(long long size, long long expectedLength, long long& count,
                                       bool forced)
{
    if (size < 0)
        return false;
    int const length = _EncodeValue(static_cast<unsigned long long>(size), count, forced);
    return length != 0 && length == expectedLength;
}

bool M2DLFSectionIO::_WriteSectionHeader(unsigned long id, long long size, long long& count, bool forced)
{
    long long const idLength = _GetEncodedSize(static_cast<long long>(id));
    return _WriteSectionID(static_cast<long long>(id), idLength, count, false) &&
           _WriteSectionSize(size, forced ? 8 : _GetEncodedSize(size), count, forced);
}

bool M2DLFSectionIO::_LoadLFNumber(long long& value, long long& remaining)
{
    // Charged before the read, so remaining drops even if the read fails.
    remaining -= 1;
    unsigned char first = 0;
    if (m_sectionIn == nullptr || m_sectionIn->READ(&first, 1) != 1)
        return false;
    int const n = first >> 5;
    unsigned long long v = first & 0x1F;
    bool complete = true;
    if (n > 0)
    {
        unsigned char bytes[7] = {0, 0, 0, 0, 0, 0, 0};
        remaining -= n;
        complete = m_sectionIn->READ(bytes, static_cast<unsigned long>(n)) == static_cast<unsigned long>(n);
        for (int i = 0; i < n; ++i)
            v = (v << 8) | bytes[i];
    }
    value = static_cast<long long>(v);
    return complete;
}

bool M2DLFSectionIO::_LoadHeaderInfoSection(SectionHeader& header, long long& remaining)
{
    long long id = header.id, size = header.size;
    bool const ok = _LoadLFNumber(id, remaining) && _LoadLFNumber(size, remaining);
    header.id = id;
    header.size = size;
    return ok;
}

// Writes a zero size in eight bytes; _CloseSection later overwrites it at the same width, so the
// content behind it need not move.
bool M2DLFSectionIO::_OpenSection(long long id, long long& sizePosition, long long& count)
{
    if (m_sectionOut == nullptr || !_WriteSectionID(id, _GetEncodedSize(id), count, false))
        return false;
    sizePosition = m_sectionOut->TELL();
    return _WriteSectionSize(0, 8, count, true);
}

bool M2DLFSectionIO::_CloseSection(long long sizePosition, long long content)
{
    if (m_sectionOut == nullptr)
        return false;
    long long const end = m_sectionOut->TELL();
    // The placeholder already went into the caller's count, so the rewrite must not be counted
    // again.
    long long ignored = 0;
    return m_sectionOut->SEEK(sizePosition, 0) && _WriteSectionSize(content, 8, ignored, true) &&
           m_sectionOut->SEEK(end, 0);
}

// A size must fit both the enclosing remainder and what the file still holds.
bool M2DLFSectionIO::_Fits(long long size, long long remaining)
{
    if (m_sectionIn == nullptr || size < 0 || size > remaining)
        return false;
    long long const left = (m_inputSize >= 0 ? m_inputSize : m_sectionIn->SIZE()) - m_sectionIn->TELL();
    return size <= left;
}
