/*
 * Finds the records of a zip archive from back to front: the end record in the file's tail, the
 * central directory through it or through a Zip64 end record, and each local header through its
 * central header. Scan drives these steps and collects positions as it goes. RewriteToAlternative
 * finishes a complete Scan before its first write, so an archive whose layout is refused stays as
 * it was. File contents are reached through positioned reads and writes that loop until the whole
 * block is done or throw.
 */
#include "ZipRecordSites.h"

#include "Zip64Fields.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ZipRecordSites
{
namespace
{

constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndRecordSize = 56;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;

std::uint16_t _Get16(unsigned char const* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t _Get32(unsigned char const* p)
{
    // Each byte is widened before its shift, because an unsigned char would promote to int and a
    // top byte of 0x80 or more shifted by 24 does not fit there.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t _Get64(unsigned char const* p)
{
    return static_cast<std::uint64_t>(_Get32(p)) | (static_cast<std::uint64_t>(_Get32(p + 4)) << 32);
}

// 0: not a signature of that kind, 1: standard, 2: alternative.
int _SignatureForm(unsigned char const* p, unsigned char third, unsigned char fourth)
{
    if (p[2] != third || p[3] != fourth)
        return 0;
    if (p[0] == 'P' && p[1] == 'K')
        return 1;
    if (p[0] == 'Q' && p[1] == 'X')
        return 2;
    return 0;
}

void _ReadAt(int fd, std::uint64_t position, unsigned char* data, std::size_t n)
{
    while (n > 0)
    {
        // pread may deliver fewer bytes than asked, so pointer, count and position advance
        // together until n reaches zero. A result of 0 means the end of the file and throws like
        // an error, so a normal return means the whole block is filled.
        ssize_t const got = ::pread(fd, data, n, static_cast<off_t>(position));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw LayoutError("zip archive: unexpected end of file");
        data += got;
        n -= static_cast<std::size_t>(got);
        position += static_cast<std::uint64_t>(got);
    }
}

void _WriteAt(int fd, std::uint64_t position, unsigned char const* data, std::size_t n)
{
    while (n > 0)
    {
        // A throw after some rounds leaves the bytes already put in the file; nothing is rolled
        // back.
        ssize_t const put = ::pwrite(fd, data, n, static_cast<off_t>(position));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            throw LayoutError("zip archive: cannot rewrite record signature");
        data += put;
        n -= static_cast<std::size_t>(put);
        position += static_cast<std::uint64_t>(put);
    }
}

std::uint64_t _FileSize(int fd)
{
    struct stat st;
    // The test for a negative size keeps the cast below from turning it into a huge unsigned one.
    if (::fstat(fd, &st) != 0 || st.st_size < 0)
        throw LayoutError("zip archive: cannot query the file size");
    return static_cast<std::uint64_t>(st.st_size);
}

// The end record closest to the end of the file, as minizip finds it.
Site _FindEndRecord(int fd, std::uint64_t fileSize)
{
    if (fileSize < kEndRecordSize)
        throw LayoutError("zip archive: file too small");
    // The record may be followed by a comment of up to 65535 bytes, so at most the last 65557
    // bytes of the file can hold its start.
    std::size_t const tail =
        static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kEndRecordSize + kMaxCommentSize));
    std::vector<unsigned char> buffer(tail);
    std::uint64_t const tailStart = fileSize - tail;
    _ReadAt(fd, tailStart, buffer.data(), tail);
    // Starts at the last place where a whole record fits and walks towards the front. With a tail
    // of exactly 22 bytes, i begins at 1 and the body runs once, for i = 0.
    for (std::size_t i = tail - kEndRecordSize + 1; i-- > 0;)
    {
        int const form = _SignatureForm(&buffer[i], 5, 6);
        if (form != 0)
            return Site{tailStart + i, form == 2};
    }
    throw LayoutError("zip archive: no end of central directory record");
}

// Throws Zip64Error for a fault in values from Zip64 records, LayoutError for others.
[[noreturn]] void _Refuse(bool zip64, char const* what)
{
    if (zip64)
        throw Zip64Error(what);
    throw LayoutError(what);
}

// Holds the place where the directory was found next to the place the archive claims for it. Their
// difference is the shift that Position applies to each local header offset.
struct Directory
{
    std::uint64_t start = 0;    // where the central directory begins in the file
    std::uint64_t size = 0;     // its size in bytes
    std::uint64_t recorded = 0; // the offset the archive records for the directory

    // The file position of an offset recorded in the archive: recorded offsets are shifted by what
    // precedes the archive in the file (both bounded by the file's size, so nothing overflows).
    // Throws when the position lies outside the file.
    std::uint64_t Position(std::uint64_t offset, std::uint64_t fileSize) const
    {
        if (offset > fileSize)
            throw LayoutError("zip archive: recorded offset outside the file");
        // With 41 bytes in front of the archive, a directory recorded at 1000 starts at 1041, so
        // the shift is 41 and recorded offset 0 means position 41.
        if (start >= recorded)
        {
            std::uint64_t const shift = start - recorded;
            // Compared by subtraction, since shift is at most the file size while the sum of two
            // values from the file would need its own overflow check.
            if (offset > fileSize - shift)
                throw LayoutError("zip archive: recorded offset outside the file");
            return offset + shift;
        }
        // Here the directory lies before its recorded offset and positions move towards the front;
        // an offset smaller than the shift would wrap below zero.
        std::uint64_t const shift = recorded - start;
        if (offset < shift)
            throw LayoutError("zip archive: recorded offset outside the file");
        return offset - shift;
    }
};

// Takes size and offset from the end record and replaces both when a Zip64 locator leads to a
// Zip64 end record. The start is then computed back from the directory's end, which makes the
// result independent of content placed before the archive.
Directory _LocateDirectory(int fd, std::uint64_t fileSize, Site const& endRecord)
{
    unsigned char end[kEndRecordSize];
    _ReadAt(fd, endRecord.position, end, kEndRecordSize);
    std::uint64_t directorySize = _Get32(end + 12);
    std::uint64_t directoryOffset = _Get32(end + 16);
    std::uint64_t directoryEnd = endRecord.position;
    bool fromZip64 = false; // the values come from a Zip64 end record

    if (endRecord.position >= kZip64LocatorSize)
    {
        unsigned char locator[kZip64LocatorSize];
        _ReadAt(fd, endRecord.position - kZip64LocatorSize, locator, kZip64LocatorSize);
        if (locator[0] == 'P' && locator[1] == 'K' && locator[2] == 6 && locator[3] == 7)
        {
            // The locator's offset is usually right; a record written directly in
            // front of the locator is accepted when it is not.
            std::uint64_t candidates[2] = {_Get64(locator + 8), 0};
            std::size_t candidateCount = 1;
            if (endRecord.position >= kZip64LocatorSize + kZip64EndRecordSize)
                candidates[candidateCount++] = endRecord.position - kZip64LocatorSize - kZip64EndRecordSize;
            // The first candidate that carries the signature wins, so the record in front of the
            // locator is consulted when the locator's own offset leads nowhere.
            for (std::size_t c = 0; c < candidateCount; ++c)
            {
                std::uint64_t const at = candidates[c];
                // The first test keeps the subtraction in the second from wrapping; adding 56 to a
                // 64-bit offset taken from the file could overflow instead.
                if (at > fileSize || fileSize - at < kZip64EndRecordSize)
                    continue;
                unsigned char record[kZip64EndRecordSize];
                _ReadAt(fd, at, record, kZip64EndRecordSize);
                if (record[0] == 'P' && record[1] == 'K' && record[2] == 6 && record[3] == 6)
                {
                    directorySize = _Get64(record + 40);
                    directoryOffset = _Get64(record + 48);
                    // The directory ends where the Zip64 end record begins, no longer at the
                    // ordinary end record.
                    directoryEnd = at;
                    fromZip64 = true;
                    break;
                }
            }
        }
    }
    // Keeps the subtraction that yields directory.start from wrapping.
    if (directorySize > directoryEnd)
        _Refuse(fromZip64, "zip archive: central directory larger than the file");
    // Position relies on this bound: with the recorded offset inside the file, its shift cannot
    // exceed the file size.
    if (directoryOffset > fileSize)
        _Refuse(fromZip64, "zip archive: central directory offset outside the file");
    Directory directory;
    // A directory of 120 bytes that ends at 500 starts at 380, whatever offset was recorded.
    directory.start = directoryEnd - directorySize;
    directory.size = directorySize;
    directory.recorded = directoryOffset;
    return directory;
}

} // namespace

Sites Scan(int fd)
{
    std::uint64_t const fileSize = _FileSize(fd);
    Sites sites;
    sites.endRecord = _FindEndRecord(fd, fileSize);
    Directory const directory = _LocateDirectory(fd, fileSize, sites.endRecord);

    // The size was checked against the directory's end, so a damaged count cannot ask for more
    // memory than the file has bytes.
    std::vector<unsigned char> records(static_cast<std::size_t>(directory.size));
    if (!records.empty())
        _ReadAt(fd, directory.start, records.data(), records.size());

    std::size_t at = 0;
    while (at + kCentralHeaderSize <= records.size())
    {
        unsigned char const* p = &records[at];
        int const form = _SignatureForm(p, 1, 2);
        // Bytes that are no central header end the walk without an error, and the sites gathered
        // so far are returned.
        if (form == 0)
            break;
        std::size_t const nameLength = _Get16(p + 28);
        std::size_t const extraLength = _Get16(p + 30);
        std::size_t const commentLength = _Get16(p + 32);
        std::size_t const length = kCentralHeaderSize + nameLength + extraLength + commentLength;
        // Must come before Zip64Fields::Read, which gets a raw pointer and the two lengths: from
        // here on name and extra field are known to lie inside the buffer.
        if (length > records.size() - at)
            throw LayoutError("zip archive: central directory header runs past the directory");
        sites.central.push_back(Site{directory.start + at, form == 2});

        Zip64Fields::Values const values = Zip64Fields::Read(p, nameLength, extraLength);
        bool const zip64Offset = values.localHeaderOffset.deferred;
        std::uint64_t local = 0;
        // Position reports LayoutError whatever the offset's origin. The handler raises it again
        // as Zip64Error with the same text when the offset came from the extra field.
        try
        {
            local = directory.Position(values.localHeaderOffset.value, fileSize);
        }
        catch (LayoutError const& error)
        {
            _Refuse(zip64Offset, error.what());
        }
        // Position has returned at most fileSize, so this cannot wrap, and passing it also makes
        // the subtraction in the compressed size test below valid.
        if (fileSize - local < kLocalHeaderSize)
            _Refuse(zip64Offset, "zip archive: local header offset outside the file");
        unsigned char signature[4];
        _ReadAt(fd, local, signature, 4);
        int const localForm = _SignatureForm(signature, 3, 4);
        if (localForm == 0)
            _Refuse(zip64Offset, "zip archive: no local header where the directory says");
        sites.local.push_back(Site{local, localForm == 2});
        if (values.compressedSize.deferred &&
            values.compressedSize.value > fileSize - local - kLocalHeaderSize)
            throw Zip64Error("zip archive: Zip64 entry size runs past the end of the file");
        // The recorded position adds up the directory's start, the header's place in it and the
        // field's place in the header. Within one header the entries follow this list, so users
        // that need them by position have to sort.
        for (Zip64Fields::Field const* field :
             {&values.uncompressedSize, &values.compressedSize, &values.localHeaderOffset})
            if (field->deferred)
                sites.deferred.push_back(DeferredField{directory.start + at + field->at, field->value});
        // The length is at least 46, so the walk moves on even past a header without name, extra
        // field or comment.
        at += length;
    }
    return sites;
}

void RewriteToAlternative(int fd)
{
    Sites const sites = Scan(fd);
    static unsigned char const kLetters[2] = {'Q', 'X'};
    // Two letters replace two letters, so no length or offset in the archive changes. A site
    // already in the alternative form gets the same letters again. Should a write fail midway, the
    // letters are mixed, which Scan accepts because it judges each record by itself.
    for (std::vector<Site> const* list : {&sites.local, &sites.central})
        for (Site const& site : *list)
            _WriteAt(fd, site.position, kLetters, 2);
    _WriteAt(fd, sites.endRecord.position, kLetters, 2);
}

} // namespace ZipRecordSites
