#include "ZipEntryWriting.h"

#include "ParallelDeflate.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>

#include <zlib.h>

namespace ZipEntryWriting
{
namespace
{

constexpr unsigned long kVersionMadeBy = 36;
constexpr unsigned long kUtf8NameFlag = 1u << 11;
constexpr int kMemoryLevel = 8;

// A C stream closed when dropped.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Copies the rest of `file` into the open entry, then closes the entry.
bool _CopyFileIntoEntry(zipFile archive, std::FILE* file, std::size_t chunk)
{
    std::vector<unsigned char> buffer(chunk);
    bool ok = true;
    for (;;)
    {
        std::size_t const got = std::fread(buffer.data(), 1, chunk, file);
        if (got > 0 && !WriteAll(archive, buffer.data(), got))
        {
            ok = false;
            break;
        }
        if (got < chunk)
        {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    bool const closed = zipCloseFileInZip(archive) == ZIP_OK;
    return ok && closed;
}

// Deflates the rest of `file` on several threads into an entry opened raw, then closes the entry with
// the input's CRC and length.
bool _DeflateFileIntoRawEntry(zipFile archive, std::FILE* file, int level)
{
    ParallelDeflate::Result deflated;
    bool ok = true;
    try
    {
        deflated = ParallelDeflate::Deflate(file, level, 0, [archive](unsigned char const* data, std::size_t n) {
            return WriteAll(archive, data, n);
        });
    }
    catch (std::exception const&)
    {
        ok = false;
    }
    bool const closed = zipCloseFileInZipRaw64(archive, deflated.size, deflated.crc) == ZIP_OK;
    return ok && closed;
}

// True when the file is long enough to be deflated in pieces.
bool _WorthDeflatingInPieces(std::FILE* file, int level)
{
    struct stat status{};
    return level != 0 && fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) &&
           static_cast<std::uint64_t>(status.st_size) >= ParallelDeflate::kMinimumSize;
}

// Every entry carries 1980-01-01 00:00, the earliest date the format has: an archive's bytes depend on its
// content alone, never on the clock, and the date is a valid one (day and month count from 1).
zip_fileinfo _EntryInfo()
{
    zip_fileinfo info{};
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_year = 1980;
    return info;
}

int _OpenEntry(zipFile archive, char const* name, int level, bool zip64, bool raw)
{
    if (archive == nullptr || name == nullptr || std::strlen(name) > kMaxNameLength)
        return ZIP_PARAMERROR;
    // minizip leaks its header buffer when zlib refuses a level, so bad levels stop here.
    if (level < Z_DEFAULT_COMPRESSION || level > Z_BEST_COMPRESSION)
        return ZIP_PARAMERROR;
    zip_fileinfo info = _EntryInfo();
    int const method = level == 0 ? 0 : Z_DEFLATED;
    return zipOpenNewFileInZip4_64(archive, name, &info, nullptr, 0, nullptr, 0, nullptr, method, level,
                                   raw ? 1 : 0, -MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY, nullptr, 0,
                                   kVersionMadeBy, kUtf8NameFlag, zip64 ? 1 : 0);
}

} // namespace

int OpenEntry(zipFile archive, char const* name, int level, bool zip64)
{
    return _OpenEntry(archive, name, level, zip64, false);
}

bool WriteAll(zipFile archive, void const* data, std::uint64_t n)
{
    unsigned char const* bytes = static_cast<unsigned char const*>(data);
    while (n > 0)
    {
        unsigned const piece = n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(n);
        if (zipWriteInFileInZip(archive, bytes, piece) < 0)
            return false;
        bytes += piece;
        n -= piece;
    }
    return true;
}

bool AddFileAsEntry(zipFile archive, char const* sourcePath, char const* name, int level, bool zip64,
                    char const* password, std::size_t chunk)
{
    if (password != nullptr || sourcePath == nullptr)
        return false;
    File source(std::fopen(sourcePath, "rb"));
    if (!source)
        return false;
    // Large files (model parts of big meshes) are deflated on several threads: same level, same
    // stream format, a few bytes longer.
    bool const inPieces = _WorthDeflatingInPieces(source.get(), level);
    if (_OpenEntry(archive, name, level, zip64, inPieces) != ZIP_OK)
        return false;
    return inPieces ? _DeflateFileIntoRawEntry(archive, source.get(), level)
                    : _CopyFileIntoEntry(archive, source.get(), chunk);
}

} // namespace ZipEntryWriting
