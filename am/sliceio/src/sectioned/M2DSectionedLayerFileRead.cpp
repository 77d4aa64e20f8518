/*
 * Opens a sectioned layer file for reading and checks it in stages: identification, checksum, then
 * the seek table. A compressed container is summed first, then restored, and m_file is moved onto
 * the restored file, so that later reads see plain sections. A plain file is summed on a thread of
 * its own while its header is read, and _ConfirmChecksum collects the verdict afterwards. The
 * section readers lower a `remaining` count by the bytes they consume; a negative count means that
 * an item claims more than its parent holds.
 */
#include "am/sliceio/M2DSectionedLayerFile.h"

#include "am/sliceio/M2DSliceIODecompressor.h"

#include "FileCrc32.h"

#include "common/shared/MUnit.h"

#include <cmath>
#include <cstring>
#include <future>
#include <string>
#include <system_error>

namespace
{
std::uint32_t _LittleEndian32(unsigned char const b[4])
{
    // Each byte is widened before its shift, so that a top byte of 0x80 or more does not run into
    // the sign of an int. The bytes 78 56 34 12 give 0x12345678 on any host.
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
           (std::uint32_t(b[3]) << 24);
}

// One LF number decoded from bytes[at, n) as _LoadLFNumber reads it from the file: `remaining` drops by
// 1 + N whether or not the bytes are there.
bool _DecodeLFNumberAt(unsigned char const* bytes, std::size_t n, std::size_t& at, long long& value,
                       long long& remaining)
{
    remaining -= 1;
    if (at >= n)
        return false;
    unsigned char const first = bytes[at++];
    // The top three bits of the first byte count the bytes that follow, 0 to 7; the low five are
    // the highest bits of the value. 0x21 0x2C has one byte following and gives (1 << 8) | 0x2C =
    // 300. At most 5 + 56 = 61 bits are used, so the result is never negative.
    std::size_t const following = first >> 5;
    unsigned long long v = first & 0x1F;
    remaining -= static_cast<long long>(following);
    // `at` is at most n here, so the unsigned difference cannot wrap.
    if (n - at < following)
        return false;
    for (std::size_t i = 0; i < following; ++i)
        v = (v << 8) | bytes[at++];
    value = static_cast<long long>(v);
    return true;
}
} // namespace

// A head that overruns its parent leaves `remaining` negative and is refused before _Fits compares
// the section's size with it.
bool M2DSectionedLayerFile::_LoadSectionHead(SectionHeader& head, long long& remaining)
{
    return _LoadHeaderInfoSection(head, remaining) && remaining >= 0 && _Fits(head.size, remaining);
}

// The count drops by four even when the read comes up short, so callers have to go by the result;
// `value` is then left as it was.
bool M2DSectionedLayerFile::_LoadFloat(float& value, long long& remaining)
{
    remaining -= 4;
    unsigned char bytes[4];
    if (m_file.READ(bytes, 4) != 4)
        return false;
    std::memcpy(&value, bytes, 4);
    return true;
}

bool M2DSectionedLayerFile::_LoadLong(long& value, long long& remaining)
{
    remaining -= 4;
    unsigned char bytes[4];
    if (m_file.READ(bytes, 4) != 4)
        return false;
    // The cast through 32 signed bits keeps negative numbers where long has 64 bits: FF FF FF FF
    // gives -1, not 4294967295.
    value = static_cast<long>(static_cast<std::int32_t>(_LittleEndian32(bytes)));
    return true;
}

// Reads an item whose content starts with one LF number and skips what the item holds beyond it,
// so that the file stands at the next item. A number longer than the item makes `remaining`
// negative and fails.
bool M2DSectionedLayerFile::_LoadNumberItem(long long size, long long& value)
{
    long long remaining = size;
    if (!_LoadLFNumber(value, remaining) || remaining < 0)
        return false;
    return _Skip(remaining);
}

// `compressed` is only ever set to true here, so the caller must pass it in as false. A file whose
// first item is not the identification (id 2) is accepted as a plain one.
bool M2DSectionedLayerFile::_IdentifyFile(bool& compressed)
{
    long long remaining = m_file.SIZE();
    SectionHeader header, item;
    if (!m_file.SEEK(0, 0) || !_LoadHeaderInfoSection(header, remaining) || header.id != 1)
        return false;
    if (!_LoadHeaderInfoSection(item, remaining))
        return false;
    if (item.id != 2)
        return true;
    if (item.size < 0 || item.size >= MaxIdentificationBytes)
        return false;
    // The size is below the buffer's, so at least one zero stays behind the text, and strnlen cuts
    // at the first one. The text compares the same whether or not it was stored with its
    // terminator.
    char text[MaxIdentificationBytes] = {};
    if (m_file.READ(text, static_cast<unsigned long>(item.size)) != static_cast<unsigned long>(item.size))
        return false;
    std::string const id(text, strnlen(text, sizeof text));
    if (id == CompressedId)
    {
        compressed = true;
        return true;
    }
    return id == "SLM-Layerfile" || id == "MTT-Layerfile";
}

bool M2DSectionedLayerFile::_OpenForReading()
{
    m_seekTable.clear();
    m_restored.reset();
    // A sum still running for a file opened earlier is waited for before its future is replaced.
    if (m_pendingChecksum.valid())
        m_pendingChecksum.wait();
    m_pendingChecksum = std::future<int>();
    m_checksumToConfirm = false;
    bool compressed = false;
    if (!_IdentifyFile(compressed))
        return _FailRead("not a sectioned layer file (identification)");
    long long const size = m_file.SIZE();
    unsigned char tail[6] = {};
    std::uint32_t crc = 0;
    if (compressed)
    {
        // The container's last four bytes are the CRC-32 of every byte before them.
        if (size < 5 || !m_file.SEEK(size - 4, 0) || m_file.READ(tail, 4) != 4)
            return _FailRead("the compressed layer file is too short for its checksum");
        // The sum is checked before restoring, so the decompressor only gets containers whose
        // bytes match it. m_checksumToConfirm stays false on this branch.
        if (!_ChecksumOf(m_file, size - 4, crc) || crc != _LittleEndian32(tail))
            return _FailRead("checksum mismatch (CRC-32 of the compressed layer file)");
        m_restored = std::make_unique<M2DRestoredLayerFile>();
        if (!m_file.SEEK(0, 0) || !m_restored->Restore(m_file))
            return _FailRead("the compressed layer file cannot be restored");
        m_file.CLOSE();
        if (!m_file.OPEN_READ(m_restored->GetPath().c_str()))
            return _FailRead("the restored layer file cannot be opened");
        // A container inside a container is refused: the restored file must identify itself as
        // plain.
        bool again = false;
        if (!_IdentifyFile(again) || again)
            return _FailRead("the restored layer file is not a plain layer file");
    }
    else
    {
        // The last section is the checksum: 0x15 0x04 and the CRC-32 of every byte before its four bytes.
        if (size < 7 || !m_file.SEEK(size - 6, 0) || m_file.READ(tail, 6) != 6 || tail[0] != 21 || tail[1] != 4)
            return _FailRead("no checksum section at the end of the file");
        m_expectedChecksum = _LittleEndian32(tail + 2);
        // The sum includes the section's own two head bytes. In a file of 1000 bytes the tail
        // starts at 994, bytes 0 to 995 are summed and 996 to 999 hold the expected value.
        m_checkedLength = size - 4;
        // A file on disk is summed through handles of its own, on the file this one has open, while the
        // format reads its header.
        char const* name = m_file.GET_FILENAME();
        std::string const path = name != nullptr ? name : "";
        try
        {
            // The task captures copies and nothing of this object, so it does not disturb m_file,
            // whose position moves while the header is read. ChecksumUnread keeps a failed read
            // apart from a real mismatch.
            if (!path.empty())
                m_pendingChecksum = std::async(std::launch::async, [path, size, expected = m_expectedChecksum,
                                                                    identity = m_file.GET_IDENTITY()] {
                    std::uint32_t sum = 0;
                    if (!FileCrc32(path.c_str(), size - 4, sum, identity))
                        return int(ChecksumUnread);
                    return int(sum == expected ? ChecksumMatches : ChecksumDiffers);
                });
        }
        catch (std::system_error const&)
        {
            // No thread to be had: _ConfirmChecksum sums the file.
        }
        m_checksumToConfirm = true;
    }
    return m_file.SEEK(0, 0);
}

bool M2DSectionedLayerFile::_ConfirmChecksum()
{
    if (!m_checksumToConfirm)
        return true;
    // Cleared first, so the check runs once per opening and later calls return true; the caller
    // has to act on the first result.
    m_checksumToConfirm = false;
    int state = ChecksumUnread;
    if (m_pendingChecksum.valid())
        state = m_pendingChecksum.get();
    if (state == ChecksumUnread)
    {
        // Summing may move m_file, so the caller's position is kept and restored. In this second
        // attempt a file that cannot be read counts as differing.
        long long const at = m_file.TELL();
        std::uint32_t crc = 0;
        state = _ChecksumOf(m_file, m_checkedLength, crc) && crc == m_expectedChecksum ? ChecksumMatches
                                                                                       : ChecksumDiffers;
        m_file.SEEK(at, 0);
    }
    if (state == ChecksumMatches)
        return true;
    // A file whose checksum fails is reported as such, whatever its header gave.
    return _FailReadInstead("checksum mismatch (CRC-32 of section 21)");
}

// The two items may come in either order and others are skipped, but both must be present; of
// duplicates the last one counts.
bool M2DSectionedLayerFile::_ReadSeekTableEntry(long long size, long long& offset, long long& z)
{
    bool haveOffset = false, haveZ = false;
    bool const ok = _ForEachSubSection(size, [&](SectionHeader const& item, long long) {
        if (item.id == 23 || item.id == 24)
        {
            long long value = 0;
            if (!_LoadNumberItem(item.size, value))
                return false;
            (item.id == 23 ? offset : z) = value;
            (item.id == 23 ? haveOffset : haveZ) = true;
            return true;
        }
        return _Skip(item.size);
    });
    return ok && haveOffset && haveZ;
}

bool M2DSectionedLayerFile::_LoadSeekTable(long long position, long long zUnit)
{
    m_seekTable.clear();
    MInputSizeScope const sized(*this); // the entries' size checks ask the file once
    long long const fileSize = m_file.SIZE();
    long long remaining = fileSize - position;
    SectionHeader table;
    if (position <= 0 || position >= fileSize || !m_file.SEEK(position, 0) ||
        !_LoadSectionHead(table, remaining) || table.id != 8)
        return _FailRead("the seek-table offset does not lead to a seek table");
    if (zUnit <= 0)
        return _FailRead("layer z unit 0");
    // Converts stored z values to internal units: were GetIE() 1000 and zUnit 100, a stored 7
    // would become 70.
    double const scale = double(MUnit::GetIE()) / double(zUnit);
    // Entries are gathered here and moved to m_seekTable only after all checks, so a failure
    // leaves the table empty.
    std::vector<SeekTableEntry> entries;
    bool const ok = _ForEachSubSection(table.size, [&](SectionHeader const& item, long long) {
        if (item.id != 9)
            return _Skip(item.size);
        long long offset = -1, z = 0;
        if (!_ReadSeekTableEntry(item.size, offset, z))
            return false;
        SeekTableEntry e;
        e.position = offset;
        double const internal = double(z) * scale;
        // The bound of 4.0e18 lies below the largest long long, about 9.2e18, which keeps
        // llround's result in range.
        if (offset <= 0 || offset >= position || !std::isfinite(internal) || std::fabs(internal) > 4.0e18)
            return false;
        e.z = std::llround(internal);
        entries.push_back(e);
        return true;
    });
    if (!ok)
        return _FailRead("damaged seek table");
    // Every entry must land on a layer section that lies before the seek table. The heads are read where
    // they are, past the read buffer, so that checking them does not read the layers through it.
    for (SeekTableEntry const& e : entries)
    {
        // Sixteen bytes hold the longest possible head, two LF numbers of eight bytes each.
        unsigned char head[16];
        std::size_t const got = m_file.READ_AT(e.position, head, sizeof head);
        std::size_t at = 0;
        // After both numbers `left` is the room for the layer's content before the seek table.
        // With an entry at 100, the table at 150 and a head of two bytes, the largest size
        // accepted is 48.
        long long left = position - e.position, id = 0, size = 0;
        bool const fits = _DecodeLFNumberAt(head, got, at, id, left) &&
                          _DecodeLFNumberAt(head, got, at, size, left) && left >= 0 && size >= 0 &&
                          size <= left && size <= fileSize - (e.position + static_cast<long long>(at));
        if (!fits || id != 10)
            return _FailRead("a seek-table entry does not point at a layer section");
    }
    m_seekTable = std::move(entries);
    return true;
}
