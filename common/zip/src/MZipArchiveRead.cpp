#include "ExtractTarget.h"
#include "MZipArchiveImpl.h"

#include "common/string/StringConversion.h"

#include <climits>

namespace
{

// Bytes moved per read while extracting to disk.
constexpr unsigned kCopyChunk = 64 * 1024;

std::string _TrevName(std::string const& name)
{
    return StringConversion::ConvertUTF8ToTrevString(name);
}

} // namespace

MZipFile MZipArchive::FileOpenRead(char const* name)
{
    std::string const detail = name == nullptr ? std::string() : _TrevName(name);
    if (!_MakeFileCurrent(name) || unzOpenCurrentFile(_impl->read) != UNZ_OK)
        throw MZipArchiveError::MFileNotFound(detail);
    return MZipFile(name, _impl->read);
}

unsigned long MZipArchive::FileExtractBuffer(MZipFile& file, unsigned char* buffer, unsigned long n)
{
    if (file.handle == nullptr || (buffer == nullptr && n > 0))
        throw MZipArchiveError::MDeflate(file.name);
    // minizip counts in unsigned int; a larger request is served in part.
    unsigned const request = n > UINT_MAX ? UINT_MAX : static_cast<unsigned>(n);
    int const got = unzReadCurrentFile(file.handle, buffer, request);
    if (got < 0)
        throw MZipArchiveError::MDeflate(file.name);
    return static_cast<unsigned long>(got);
}

bool MZipArchive::FileIsEndOfFile(MZipFile const& file) const
{
    return file.handle == nullptr || unzeof(file.handle) == 1;
}

int MZipArchive::FileCloseRead(MZipFile& file)
{
    if (file.handle == nullptr)
        return UNZ_PARAMERROR;
    int const result = unzCloseCurrentFile(file.handle);
    file.handle = nullptr;
    return result;
}

// A password is of no use: minizip here is built without decryption.
bool MZipArchive::ExtractFile(char const* name, char const* targetPath, char const* /*password*/)
{
    std::string const detail = name == nullptr ? std::string() : _TrevName(name);
    if (!_MakeFileCurrent(name))
        throw MZipArchiveError::MFileNotFound(detail);
    if (targetPath == nullptr)
        throw MZipArchiveError::MDeflate(detail);
    return _ExtractCurrentFile(detail, targetPath);
}

bool MZipArchive::ExtractFiles(std::vector<std::string>& extracted, char const* targetFolder, bool plainJoin)
{
    if (targetFolder == nullptr)
        return false;
    if (_impl->readEmpty)
        return true;
    if (_impl->read == nullptr)
        return false;
    // The walk moves minizip's current entry away from the one we track.
    _impl->current = _Impl::kNoEntry;
    for (int status = unzGoToFirstFile(_impl->read);; status = unzGoToNextFile(_impl->read))
    {
        if (status == UNZ_END_OF_LIST_OF_FILE)
            return true;
        if (status != UNZ_OK)
            return false;
        MZipFileInfo info;
        if (!MZipArchiveDetail::ReadCurrentInfo(_impl->read, info))
            return false;
        std::string const name = info.unicodeName.empty() ? _TrevName(info.name) : info.unicodeName;
        std::string const target = ExtractTarget::Build(targetFolder, name, plainJoin);
        if (!_ExtractCurrentFile(name, target))
            return false;
        extracted.push_back(target);
    }
}

bool MZipArchive::_ExtractCurrentFile(std::string const& entryName, std::string const& targetPath)
{
    if (ExtractTarget::NamesFolder(targetPath))
        return ExtractTarget::MakeFolder(targetPath);
    ExtractTarget::MakeParentFolders(targetPath);

    // minizip here is built without decryption: an encrypted entry cannot be opened.
    unz_file_info64 header{};
    if (unzGetCurrentFileInfo64(_impl->read, &header, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        (header.flag & 1u) != 0)
        throw MZipArchiveError::MFileNotFound(entryName);
    if (unzOpenCurrentFile(_impl->read) != UNZ_OK)
        throw MZipArchiveError::MFileNotFound(entryName);

    ExtractTarget::PendingFile target;
    if (!target.Create(targetPath))
    {
        unzCloseCurrentFile(_impl->read);
        throw MZipArchiveError::MDeflate(entryName);
    }
    std::vector<unsigned char> chunk(kCopyChunk);
    for (;;)
    {
        int const got = unzReadCurrentFile(_impl->read, chunk.data(), kCopyChunk);
        if (got == 0)
            break;
        if (got < 0 || !target.Write(chunk.data(), static_cast<std::size_t>(got)))
        {
            unzCloseCurrentFile(_impl->read);
            throw MZipArchiveError::MDeflate(entryName);
        }
    }
    bool const atEnd = unzeof(_impl->read) == 1;
    int const closed = unzCloseCurrentFile(_impl->read);
    if (!atEnd || closed != UNZ_OK || !target.Commit())
        throw MZipArchiveError::MDeflate(entryName);
    return true;
}
