#pragma once

#include "common/filesystem/MFile.h"

#include <cstdint>

// LF numbers and sections: the sectioned binary encoding shared by the compressed layer-file container, the
// CLF layer file and the sectioned layer files of the laser machines.
//
// An LF number takes 1 to 8 bytes: bits 7 to 5 of the first byte give the count N of following bytes, bits
// 4 to 0 the five most significant bits of the value, then N bytes follow most significant first. Values
// 0 to 2^61 - 1 fit; there is no sign. The minimal form uses the smallest N; the forced form always N = 7
// (a placeholder that is overwritten later with a value of unknown length). A section is an LF number ID,
// an LF number size and exactly `size` content bytes.
//
// The helpers write through the output file and read through the input file given to SetSectionFiles;
// none throws. Writers add the bytes really written to the caller's running count, readers subtract the
// bytes consumed from the caller's remaining count.
class M2DLFSectionIO
{
public:
    // An ID and a size as read from a file.
    struct SectionHeader
    {
        std::int64_t id = 0;   // the section ID (its meaning depends on the enclosing section)
        std::int64_t size = 0; // the content length in bytes
    };

    static constexpr unsigned long long MaxValue = 0x1FFFFFFFFFFFFFFFull; // 2^61 - 1

    M2DLFSectionIO() = default;
    virtual ~M2DLFSectionIO() = default;

    // The files the helpers read from and write to (not owned; either may be null).
    void SetSectionFiles(MFile* input, MFile* output)
    {
        m_sectionIn = input;
        m_sectionOut = output;
    }

    // N of the minimal form of v (0 to 7; 8 for a value beyond MaxValue).
    static int _GetNumFollowingBytes(unsigned long long v);
    // The length 1 + N of the minimal form of v (v < 0 counts as too large: 9).
    static int _GetEncodedSize(long long v);
    // Fills `out` with the minimal (or forced) form of v and returns its length; 0 (nothing written) when
    // the length would exceed `capacity` or v is beyond MaxValue.
    static int _SetEncodedValue(unsigned long long v, unsigned char* out, int capacity, bool forced);

    // Writes v; returns its length, or 0 when v is beyond MaxValue (nothing written) or the write was short.
    int _EncodeValue(unsigned long long v, long long& count, bool forced);
    // Write the number; true when all its bytes were written and their number equals `expectedLength`.
    bool _WriteSectionID(long long id, long long expectedLength, long long& count, bool forced);
    bool _WriteSectionSize(long long size, long long expectedLength, long long& count, bool forced);

    // Writes an ID and a size, both in minimal form; true when both were written in full.
    bool _WriteSectionHeader(unsigned long id, long long size, long long& count, bool forced = false);

    // Reads one number. remaining -= 1 for the first byte whether or not it was read, then -= N for the
    // announced bytes; false (value unchanged) when the first byte is missing, false with what could be
    // assembled when a following byte is missing.
    bool _LoadLFNumber(long long& value, long long& remaining);
    // Reads an ID and a size; true when both were read.
    bool _LoadHeaderInfoSection(SectionHeader& header, long long& remaining);

    // A section whose size is known only afterwards: writes the ID (minimal form) and the forced
    // placeholder 0, and returns the position of the size.
    bool _OpenSection(long long id, long long& sizePosition, long long& count);
    // Patches the size at sizePosition with `content` (forced form) and returns to the end.
    bool _CloseSection(long long sizePosition, long long content);
    // The size is not negative and lies within `remaining` and what is left of the input file.
    bool _Fits(long long size, long long remaining);
    // Walks the sub-sections that fill `size` bytes of the input: reads each one's ID and size, checks that
    // it fits, and calls each(sub, start) with the file at its content (start = that position). `each`
    // reads or skips the content and returns false on a fault; the walk ends with false then, or when the
    // file is not at the sub-section's end afterwards.
    template <typename Each> bool _ForEachSubSection(long long size, Each&& each)
    {
        long long remaining = size;
        while (remaining > 0)
        {
            SectionHeader sub;
            if (m_sectionIn == nullptr || !_LoadHeaderInfoSection(sub, remaining) || !_Fits(sub.size, remaining))
                return false;
            long long const start = m_sectionIn->TELL();
            if (!each(sub, start) || m_sectionIn->TELL() != start + sub.size)
                return false;
            remaining -= sub.size;
        }
        return remaining == 0;
    }

protected:
    // While it lives, _Fits takes the input file's size as it was when the scope began instead of asking
    // the file each time: for a walk over a file that does not change under it (one layer, one header).
    class MInputSizeScope
    {
    public:
        explicit MInputSizeScope(M2DLFSectionIO& io) : m_io(io)
        {
            m_io.m_inputSize = m_io.m_sectionIn != nullptr ? m_io.m_sectionIn->SIZE() : -1;
        }
        ~MInputSizeScope() { m_io.m_inputSize = -1; }
        MInputSizeScope(MInputSizeScope const&) = delete;
        MInputSizeScope& operator=(MInputSizeScope const&) = delete;

    private:
        M2DLFSectionIO& m_io;
    };

    MFile* m_sectionIn = nullptr;
    MFile* m_sectionOut = nullptr;
    long long m_inputSize = -1; // the input's size inside an MInputSizeScope, else -1
};
