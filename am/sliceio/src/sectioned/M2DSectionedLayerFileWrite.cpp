/*
 * Writes the frame of a sectioned layer file: the header's start, the seek table, the checksum
 * and, if asked for, the compressed container around it all. _BeginFile comes first,
 * _WriteStandardHeaderItems leaves a placeholder for the seek table's offset, and _FinishFile
 * fills it in and closes the file's content. The writers add the bytes they put out to `count`,
 * and such totals are what _CloseSection receives as a section's size. In compressed mode m_file
 * stands on a temporary plain file until _Compress packs that into the final path.
 */
#include "am/sliceio/M2DSectionedLayerFile.h"

#include "Crc32.h"
#include "FileCrc32.h"

#include "am/sliceio/M2DSliceIOCompressor.h"
#include "am/sliceio/M2DSliceIODecompressor.h"

#include "common/filesystem/TemporaryDirectory.h"
#include "common/shared/MUnit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

void M2DSectionedLayerFile::CRC32::update(unsigned char const* data, unsigned long length)
{
    // The sum continues from a finished value; the state is its complement.
    m_state = ~Crc32(~m_state, data, length);
}

M2DSectionedLayerFile::M2DSectionedLayerFile(bool compressed) : m_compressed(compressed)
{
    SetSectionFiles(&m_file, &m_file);
}

// Removes the temporary plain file of a compressed write that never got as far as _Compress.
M2DSectionedLayerFile::~M2DSectionedLayerFile()
{
    _RemovePlainFile();
}

bool M2DSectionedLayerFile::_OpenFile(std::string const&, MOpenMode)
{
    m_seekTable.clear();
    m_seekOffsetPosition = 0;
    return true;
}

bool M2DSectionedLayerFile::_CloseFile()
{
    _RemovePlainFile();
    m_restored.reset();
    return true;
}

void M2DSectionedLayerFile::_RemovePlainFile()
{
    if (m_plainPath.empty())
        return;
    // m_file may already stand on another file, so it is closed only when it holds the plain one.
    // An empty m_plainPath means there is nothing to remove, which makes repeated calls harmless.
    if (m_file.IS_OPEN() && m_file.GET_FILENAME() != nullptr && m_plainPath == m_file.GET_FILENAME())
        m_file.CLOSE();
    std::remove(m_plainPath.c_str());
    m_plainPath.clear();
}

// The whole length of an item: encoded id, encoded size and content. The checksum section takes 1
// + 1 + 4 = 6 bytes, the tail that _OpenForReading looks for.
long long M2DSectionedLayerFile::_ItemSize(long long id, long long size)
{
    return _GetEncodedSize(id) + _GetEncodedSize(size) + size;
}

bool M2DSectionedLayerFile::_WriteHeaderInfoSection(long long id, long long size, long long& count)
{
    return id >= 0 && size >= 0 && _WriteSectionID(id, _GetEncodedSize(id), count, false) &&
           _WriteSectionSize(size, _GetEncodedSize(size), count, false);
}

// Succeeds only when the encoder reports exactly the length that _GetEncodedSize promised, since
// item heads are written from that promise before the value.
bool M2DSectionedLayerFile::_WriteLong(long long value, long long& count)
{
    return value >= 0 && _EncodeValue(static_cast<unsigned long long>(value), count, false) ==
                             _GetEncodedSize(value);
}

bool M2DSectionedLayerFile::_WriteLongItem(long long id, long long value, long long& count)
{
    return value >= 0 && _WriteHeaderInfoSection(id, _GetEncodedSize(value), count) && _WriteLong(value, count);
}

bool M2DSectionedLayerFile::_WriteFixedSizedValue(long long value, long long length, long long& count)
{
    if (length != 1 && length != 2 && length != 4 && length != 8)
        return false;
    unsigned char bytes[8];
    // Shifting an unsigned copy keeps the bit pattern of negative values. The lowest byte goes
    // first and only `length` bytes are kept: 258 in four bytes is 02 01 00 00.
    auto v = static_cast<unsigned long long>(value);
    for (int i = 0; i < 8; ++i, v >>= 8)
        bytes[i] = static_cast<unsigned char>(v & 0xFF);
    return _WriteData(bytes, length, count);
}

bool M2DSectionedLayerFile::_WriteFloat(float value, long long& count)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &value, 4);
    return _WriteData(bytes, 4, count);
}

bool M2DSectionedLayerFile::_WriteData(void const* data, long long length, long long& count)
{
    if (length < 0)
        return false;
    if (length == 0)
        return true;
    unsigned long const n =
        m_file.WRITE(static_cast<unsigned char const*>(data), static_cast<unsigned long>(length));
    // A short write still counts the bytes that went out; the failure shows only in the result.
    count += static_cast<long long>(n);
    return static_cast<long long>(n) == length;
}

bool M2DSectionedLayerFile::_WriteStringT(long long& count, char const* text)
{
    // The terminating zero is written and counted too, so heads in front of such a text must allow
    // for strlen + 1.
    return _WriteData(text, static_cast<long long>(std::strlen(text)) + 1, count);
}

bool M2DSectionedLayerFile::_BeginFile(long long& headerSizePosition)
{
    m_seekTable.clear();
    if (m_compressed)
    {
        _RemovePlainFile();
        try
        {
            m_plainPath = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
        }
        catch (std::exception const&)
        {
            _SetWriteError("no temporary file for the plain layer file");
            return false;
        }
        // From here on m_file writes to the temporary file; _Compress brings it back to the final
        // path.
        m_file.CLOSE();
        if (!m_file.OPEN_UPDATE(m_plainPath.c_str()))
        {
            _SetWriteError("the temporary plain layer file cannot be opened");
            return false;
        }
    }
    // The head of section 1 is not part of its content, so its bytes are kept out of the header's
    // count.
    long long ignored = 0;
    return m_file.SEEK(0, 0) && _OpenSection(1, headerSizePosition, ignored);
}

bool M2DSectionedLayerFile::_WriteStandardHeaderItems(char const* text, long long major, long long minor,
                                                      long long& count)
{
    long long const textBytes = static_cast<long long>(std::strlen(text)) + 1;
    bool ok = _WriteHeaderInfoSection(2, textBytes, count) && _WriteStringT(count, text);
    ok = ok && _WriteHeaderInfoSection(3, _GetEncodedSize(major) + _GetEncodedSize(minor), count) &&
         _WriteLong(major, count) && _WriteLong(minor, count);
    ok = ok && _WriteLongItem(27, MUnit::GetIE(), count);
    // The seek table's offset is known only after the layers are written, so it gets a fixed width
    // of eight bytes that can be overwritten without moving anything. The position must be taken
    // between the item's head and the placeholder.
    ok = ok && _WriteHeaderInfoSection(4, 8, count);
    m_seekOffsetPosition = m_file.TELL();
    return ok && _WriteSectionSize(0, 8, count, true);
}

bool M2DSectionedLayerFile::_WriteSeekTable()
{
    long long const start = m_file.TELL();
    long long sizePosition = 0, head = 0, content = 0;
    bool ok = _OpenSection(8, sizePosition, head);
    for (SeekTableEntry const& e : m_seekTable)
    {
        // An entry's size goes into its head before its items are written, so it must cover
        // exactly the two items below. With a position of two bytes and a z of one it is (1 + 1 +
        // 2) + (1 + 1 + 1) = 7.
        long long const size = _ItemSize(23, _GetEncodedSize(e.position)) + _ItemSize(24, _GetEncodedSize(e.z));
        ok = ok && _WriteHeaderInfoSection(9, size, content) && _WriteLongItem(23, e.position, content) &&
             _WriteLongItem(24, e.z, content);
    }
    ok = ok && _CloseSection(sizePosition, content);
    long long const end = m_file.TELL();
    long long ignored = 0;
    // The table's start replaces the placeholder in the same width; the file then returns to its
    // end, where the checksum section follows.
    return ok && m_file.SEEK(m_seekOffsetPosition, 0) &&
           _WriteSectionSize(start, 8, ignored, true) && m_file.SEEK(end, 0);
}

// The sum may be taken through other handles on the same path, so bytes still buffered in `file`
// have to be flushed first. The fallback moves the file's position, and callers seek again before
// going on.
bool M2DSectionedLayerFile::_ChecksumOf(MFile& file, long long length, std::uint32_t& crc)
{
    // A file on disk is summed in ranges through handles of its own; otherwise through this one.
    char const* path = file.GET_FILENAME();
    if (path != nullptr && *path != '\0' && FileCrc32(path, length, crc))
        return true;
    CRC32 sum;
    std::vector<unsigned char> chunk(8192);
    if (!file.SEEK(0, 0))
        return false;
    for (long long done = 0; done < length;)
    {
        unsigned long const want = static_cast<unsigned long>(std::min<long long>(8192, length - done));
        if (file.READ(chunk.data(), want) != want)
            return false;
        sum.update(chunk.data(), want);
        done += want;
    }
    crc = sum.GetValue();
    return true;
}

bool M2DSectionedLayerFile::_WriteChecksumSection()
{
    long long ignored = 0;
    // The section's head is written before summing because the checksum covers it, and flushed so
    // that the second handle sees it.
    if (!_WriteHeaderInfoSection(21, 4, ignored) || !m_file.FLUSH())
        return false;
    // The bytes so far are read back from the file as written; the four checksum bytes follow them.
    MFile check;
    char const* path = m_file.GET_FILENAME();
    if (path == nullptr || !check.OPEN_READ(path))
        return false;
    std::uint32_t crc = 0;
    bool const ok = _ChecksumOf(check, check.SIZE(), crc);
    check.CLOSE();
    return ok && m_file.SEEK(0, 2) && _WriteFixedSizedValue(crc, 4, ignored);
}

bool M2DSectionedLayerFile::_Compress()
{
    // Closing comes first, so that the whole plain file is on disk when the second handle reads
    // it.
    if (!m_file.CLOSE())
        return false;
    MFile plain, output;
    if (!plain.OPEN_READ(m_plainPath.c_str()) || !output.OPEN_WRITE(_GetFilePath().c_str()))
        return false;
    M2DSliceIOCompressor compressor;
    compressor.SetMTTInputFile(&plain);
    compressor.SetMTTOutputFile(&output);
    bool ok = compressor.StartCompression();
    // CLOSE stands before `ok` so that the file is closed even after a failed compression.
    ok = output.CLOSE() && ok;
    plain.CLOSE();
    _RemovePlainFile();
    // The container's last four bytes take the CRC-32 of every byte before them.
    ok = ok && output.OPEN_UPDATE(_GetFilePath().c_str());
    if (ok && output.SIZE() >= 5)
    {
        std::uint32_t crc = 0;
        long long const size = output.SIZE();
        // The checksum overwrites the tail and the size stays the same: in a container of 1000
        // bytes, 0 to 995 are summed and 996 to 999 replaced.
        ok = _ChecksumOf(output, size - 4, crc) && output.SEEK(size - 4, 0);
        unsigned char bytes[4] = {static_cast<unsigned char>(crc), static_cast<unsigned char>(crc >> 8),
                                  static_cast<unsigned char>(crc >> 16), static_cast<unsigned char>(crc >> 24)};
        ok = ok && output.WRITE(bytes, 4) == 4;
    }
    if (output.IS_OPEN())
        ok = output.CLOSE() && ok;
    // The framework closes and keeps the final file through the class's own file.
    bool const reopened = m_file.OPEN_UPDATE(_GetFilePath().c_str()) && m_file.SEEK(0, 2);
    return ok && reopened;
}

bool M2DSectionedLayerFile::_FinishFile()
{
    // The seek table must come first: the checksum covers both the table and the offset patched
    // into the header. In compressed mode this checksum goes into the container with the rest of
    // the plain file.
    bool ok = _WriteSeekTable() && _WriteChecksumSection();
    if (m_compressed)
    {
        if (!ok)
            return false;
        ok = _Compress();
        if (!ok)
            _SetWriteError("the layer file could not be compressed");
    }
    return ok;
}
