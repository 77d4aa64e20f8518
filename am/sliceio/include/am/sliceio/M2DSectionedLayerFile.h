#pragma once

#include "am/sliceio/I2DSliceIO.h"
#include "am/sliceio/M2DLFSectionIO.h"

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

class M2DRestoredLayerFile;

// The skeleton shared by the sectioned layer files of laser machines (MTT, SLM): a header section 1 whose
// first item names the file kind, one section 10 per layer, a seek table (section 8) of every layer's
// position and z, and a checksum section 21 holding the CRC-32 of every byte before its four bytes. The
// whole file can also be stored as the compressed container of M2DSliceIOCompressor.
//
// Sections whose size is known afterwards are opened and closed with M2DLFSectionIO::_OpenSection and
// _CloseSection, and read with its _ForEachSubSection, as in the CLF file.
//
// Writing: a format writes its header through _BeginFile and _WriteStandardHeaderItems, its layers through
// _AddLayerEntry, and ends with _FinishFile (seek table, checksum and, when compressed, the container). A
// compressed file is first written plain into a unique file of the process's temporary folder, which is
// removed afterwards.
//
// Reading: _OpenForReading identifies the file, checks its CRC-32 (a plain file at section 21, a compressed
// one at its trailer), restores a compressed file into a temporary file (removed when the reader goes) and
// leaves the reader at the first byte of the plain file. Every section size is checked against its
// enclosing section and the file before anything is read, skipped or allocated.
class M2DSectionedLayerFile : public I2DSliceIO, public M2DLFSectionIO
{
public:
    // CRC-32 of ISO-HDLC (reflected 0xEDB88320, start 0xFFFFFFFF, final complement), as zlib computes it.
    class CRC32
    {
    public:
        // Folds in the bytes; a null pointer or a zero length leaves the state unchanged.
        void update(unsigned char const* data, unsigned long length);
        std::uint32_t GetState() const { return m_state; }
        std::uint32_t GetValue() const { return ~m_state; }

    private:
        std::uint32_t m_state = 0xFFFFFFFFu;
    };

    // One written (or read) layer: the position of its section head and its z in internal units.
    struct SeekTableEntry
    {
        std::int64_t position = 0;
        std::int64_t z = 0;
    };

    static constexpr char const* CompressedId = "[Compressed SLM Buildfile]";
    static constexpr long long MaxIdentificationBytes = 512;

    explicit M2DSectionedLayerFile(bool compressed);
    ~M2DSectionedLayerFile() override;

    bool IsCompressed() const { return m_compressed; }
    // The layers written so far, or the layers the seek table of the file read names.
    std::vector<SeekTableEntry> const& GetSeekTable() const { return m_seekTable; }

    // The size of an item of ID id and content size s: E(id) + E(s) + s.
    static long long _ItemSize(long long id, long long size);
    // The CRC-32 of the first `length` bytes of the file, read in chunks of at most 8 KiB; false on a short
    // read.
    static bool _ChecksumOf(MFile& file, long long length, std::uint32_t& crc);

protected:
    bool _OpenFile(std::string const& name, MOpenMode mode) override;
    bool _CloseFile() override;

    // --- writing (the counter grows by the bytes written; true when every byte was written) ---
    bool _WriteHeaderInfoSection(long long id, long long size, long long& count);
    bool _WriteLong(long long value, long long& count);
    // A leaf item holding one LF number.
    bool _WriteLongItem(long long id, long long value, long long& count);
    // A 1, 2, 4 or 8-byte little-endian integer; any other length fails and writes nothing.
    bool _WriteFixedSizedValue(long long value, long long length, long long& count);
    bool _WriteFloat(float value, long long& count);
    bool _WriteData(void const* data, long long length, long long& count);
    // The text and its terminating zero.
    bool _WriteStringT(long long& count, char const* text);
    // Starts the file: a compressed file switches the class's file to a temporary plain file. Writes
    // section 1's head; `_WriteStandardHeaderItems` follows.
    bool _BeginFile(long long& headerSizePosition);
    // Items 2 (text), 3 (version), 27 (z unit: MUnit::GetIE()) and 4 (the seek-table offset placeholder).
    bool _WriteStandardHeaderItems(char const* text, long long major, long long minor, long long& count);
    void _AddLayerEntry(SeekTableEntry const& entry) { m_seekTable.push_back(entry); }
    // Seek table, checksum and, when compressed, the container in the framework's file.
    bool _FinishFile();
    bool _WriteSeekTable();
    bool _WriteChecksumSection();

    // --- reading (the remaining count shrinks by the bytes consumed) ---
    // Checks the start of the file: section 1, then (when it is item 2) an accepted text below 512 bytes.
    // Sets `compressed` for the container's text and leaves it otherwise.
    virtual bool _IdentifyFile(bool& compressed);
    // Identifies, checks the CRC-32, restores a container, and rewinds; false with a reason. The CRC-32 of a
    // plain file is summed while the format reads its header, which then ends with _ConfirmChecksum.
    bool _OpenForReading();
    // Waits for the CRC-32 of _OpenForReading; a file whose checksum differs fails with that reason in place
    // of any the header gave meanwhile. True when there is nothing to confirm.
    bool _ConfirmChecksum();
    bool _LoadFloat(float& value, long long& remaining);
    bool _LoadLong(long& value, long long& remaining);
    // Reads a section head and checks its size fits `remaining` (which shrinks by the head).
    bool _LoadSectionHead(SectionHeader& head, long long& remaining);
    // Skips `size` bytes.
    bool _Skip(long long size) { return m_file.SEEK(size, 1); }
    // Reads one LF number filling a leaf of `size` bytes, skipping what the number leaves of it.
    bool _LoadNumberItem(long long size, long long& value);
    // Reads the seek table whose head is at `position` into GetSeekTable(); every entry must point at a
    // section 10 head inside the file. z is scaled from `zUnit` units per millimetre to internal units.
    bool _LoadSeekTable(long long position, long long zUnit);
    bool _ReadSeekTableEntry(long long size, long long& offset, long long& z);

    std::vector<SeekTableEntry> m_seekTable;

private:
    bool _Compress();
    void _RemovePlainFile();

    bool m_compressed = false;
    long long m_seekOffsetPosition = 0; // position of header item 4's value
    std::string m_plainPath;            // the temporary plain file of a compressed write
    std::unique_ptr<M2DRestoredLayerFile> m_restored;
    enum
    {
        ChecksumMatches,
        ChecksumDiffers,
        ChecksumUnread // the file could not be summed by its path
    };
    std::future<int> m_pendingChecksum;
    bool m_checksumToConfirm = false;
    std::uint32_t m_expectedChecksum = 0;
    long long m_checkedLength = 0;
};
