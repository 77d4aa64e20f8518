#include "ZipEntryWriting.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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

} // namespace

int OpenEntry(zipFile archive, char const* name, int level, bool zip64)
{
    if (archive == nullptr || name == nullptr || std::strlen(name) > kMaxNameLength)
        return ZIP_PARAMERROR;
    // minizip leaks its header buffer when zlib refuses a level, so bad levels stop here.
    if (level < Z_DEFAULT_COMPRESSION || level > Z_BEST_COMPRESSION)
        return ZIP_PARAMERROR;
    zip_fileinfo info{};
    int const method = level == 0 ? 0 : Z_DEFLATED;
    return zipOpenNewFileInZip4_64(archive, name, &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0,
                                   -MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy,
                                   kUtf8NameFlag, zip64 ? 1 : 0);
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
    if (!source || OpenEntry(archive, name, level, zip64) != ZIP_OK)
        return false;
    return _CopyFileIntoEntry(archive, source.get(), chunk);
}

} // namespace ZipEntryWriting
