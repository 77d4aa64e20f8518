/*
 * Writes zip archives through one minizip handle, asking for Zip64 extensions on every entry.
 * OpenArchive sets the handle and CloseArchive clears it; the entry calls in between fail without
 * it. An entry is built either with FileOpenWrite, FileWriteBuffer and FileCloseWrite in that
 * order, or by AddFile alone.
 */
#include "common/zip/Zip64Writer.h"

#include "ZipEntryWriting.h"
#include "ZipFileFunctions.h"

namespace TrevSDK::FileIO::Zip
{
namespace
{

// Bytes read from a source file per step of AddFile.
constexpr std::size_t kAddChunk = 1048576;

} // namespace

struct Zip64Writer::_Impl
{
    zipFile write = nullptr;
    // The installed functions keep a pointer to this context, so it must stay in place while the
    // handle is open.
    ZipFileFunctions::Context context; // standard signatures: nothing to rewrite
    zlib_filefunc64_def functions{};
};

Zip64Writer::Zip64Writer() : _impl(std::make_unique<_Impl>()) {}

Zip64Writer::~Zip64Writer()
{
    // The result is dropped here; a caller who needs it calls CloseArchive first.
    CloseArchive();
}

bool Zip64Writer::OpenArchive(char const* path, bool after)
{
    // Runs before the path check, so even a null path ends the archive that was open.
    CloseArchive();
    if (path == nullptr)
        return false;
    _impl->functions = ZipFileFunctions::ForWriting(_impl->context);
    _impl->write = zipOpen2_64(path, after ? APPEND_STATUS_CREATEAFTER : APPEND_STATUS_CREATE, nullptr,
                               &_impl->functions);
    return _impl->write != nullptr;
}

bool Zip64Writer::CloseArchive()
{
    if (_impl->write == nullptr)
        return true;
    int const result = zipClose(_impl->write, nullptr);
    // Cleared even when zipClose fails, so the handle is never closed twice.
    _impl->write = nullptr;
    return result == ZIP_OK;
}

bool Zip64Writer::FileOpenWrite(char const* name, int level)
{
    return ZipEntryWriting::OpenEntry(_impl->write, name, level, true) == ZIP_OK;
}

bool Zip64Writer::FileWriteBuffer(signed char const* data, unsigned long n)
{
    if (_impl->write == nullptr || (data == nullptr && n > 0))
        return false;
    return ZipEntryWriting::WriteAll(_impl->write, data, n);
}

bool Zip64Writer::FileCloseWrite()
{
    return _impl->write != nullptr && zipCloseFileInZip(_impl->write) == ZIP_OK;
}

bool Zip64Writer::AddFile(char const* sourcePath, char const* entryName, int level, char const* password)
{
    if (_impl->write == nullptr || entryName == nullptr || entryName[0] == '\0')
        return false;
    return ZipEntryWriting::AddFileAsEntry(_impl->write, sourcePath, entryName, level, true, password,
                                           kAddChunk);
}

} // namespace TrevSDK::FileIO::Zip
