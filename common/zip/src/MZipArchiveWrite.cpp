/*
 * Adds entries to an archive open for writing, either piece by piece through FileOpenWrite,
 * FileWriteBuffer and FileCloseWrite, or from a file on disk with AddFile. The piecewise open and
 * write throw on failure, while closing answers a minizip code and AddFile a bool.
 */
#include "MZipArchiveImpl.h"
#include "ZipEntryWriting.h"

#include "common/string/StringConversion.h"

namespace
{

// Bytes read from a source file per step of AddFile.
constexpr std::size_t kAddChunk = 64 * 1024;

} // namespace

MZipFile MZipArchive::FileOpenWrite(char const* name, int level)
{
    std::string const detail = name == nullptr ? std::string() : std::string(name);
    if (_impl->write == nullptr || ZipEntryWriting::OpenEntry(_impl->write, name, level, false) != ZIP_OK)
        throw MZipArchiveError::MFileNotCreated(detail);
    return MZipFile(detail, _impl->write);
}

int MZipArchive::FileWriteBuffer(MZipFile& file, unsigned char* data, unsigned long n)
{
    if (file.handle == nullptr || (data == nullptr && n > 0) ||
        !ZipEntryWriting::WriteAll(file.handle, data, n))
        throw MZipArchiveError::MInflate(file.name);
    return ZIP_OK;
}

int MZipArchive::FileCloseWrite(MZipFile& file)
{
    if (file.handle == nullptr)
        return ZIP_PARAMERROR;
    // Closing writes the last compressed bytes of the entry, so its result can report a failure no
    // earlier write showed.
    int const result = zipCloseFileInZip(file.handle);
    file.handle = nullptr;
    return result;
}

bool MZipArchive::AddFile(char const* sourcePath, char const* entryName, int level, char const* password)
{
    if (_impl->write == nullptr || entryName == nullptr)
        return false;
    // FileOpenWrite passes its name on as given; here it is converted to UTF-8 first, and an empty
    // result is refused.
    std::string const name =
        StringConversion::ConvertNativeToUTF8(entryName, StringConversion::NullTerminated);
    if (name.empty())
        return false;
    return ZipEntryWriting::AddFileAsEntry(_impl->write, sourcePath, name.c_str(), level, false, password,
                                           kAddChunk);
}
