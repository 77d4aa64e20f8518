/*
 * Opens archives through minizip for reading or writing and answers questions about their entries.
 * Opening first closes what was open, so at most one of the read handle, the empty-archive flag
 * and the write handle is set. The directory is listed on the first lookup and kept until the
 * archive closes; lookups by name or index then jump minizip to a remembered position. That moves
 * minizip's single current entry, which the reading code goes on to use.
 */
#include "MZipArchiveImpl.h"

#include "ZipRecordSites.h"
#include "common/string/StringConversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include <zlib.h>

void MZipArchive::_Impl::ClearDirectory()
{
    directoryBuilt = false;
    directory.clear();
    directoryPositions.clear();
    byFoldedName.clear();
    current = kNoEntry;
}

namespace MZipArchiveDetail
{

bool IsEmptyArchive(char const* path)
{
    int const fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool empty = false;
    try
    {
        // An archive without entries is just an end record, so that record must sit at position 0;
        // a file whose layout cannot be parsed counts as not empty.
        ZipRecordSites::Sites const sites = ZipRecordSites::Scan(fd);
        empty = sites.central.empty() && sites.endRecord.position == 0;
    }
    catch (ZipRecordSites::LayoutError const&)
    {
    }
    ::close(fd);
    return empty;
}

std::string FoldCase(std::string const& name)
{
    std::string folded = name;
    // Only A to Z change, whatever the locale, so the bytes of UTF-8 multi-byte characters stay as
    // they are.
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

std::string UnicodePathName(std::string const& storedName, unsigned char const* extra,
                            std::size_t extraLength)
{
    constexpr std::size_t kMaxUnicodeName = 511;
    // Nine bytes are the smallest usable field: tag (2), size (2), version (1) and CRC (4). With a
    // 3-byte name, size is 8, extraLength must be at least 12, and nameLength comes out as 3.
    if (extra == nullptr || extraLength < 9)
        return {};
    unsigned const tag = extra[0] | (extra[1] << 8);
    std::size_t const size = extra[2] | (extra[3] << 8);
    if (tag != 0x7075 || size < 5 || 4 + size > extraLength || extra[4] != 1)
        return {};
    unsigned long const storedCrc =
        static_cast<unsigned long>(extra[5]) | (static_cast<unsigned long>(extra[6]) << 8) |
        (static_cast<unsigned long>(extra[7]) << 16) | (static_cast<unsigned long>(extra[8]) << 24);
    // A stored name changed without its field no longer matches, and the stale Unicode name is
    // dropped.
    unsigned long const nameCrc =
        crc32(0L, reinterpret_cast<Bytef const*>(storedName.data()), static_cast<uInt>(storedName.size()));
    std::size_t const nameLength = size - 5;
    if (storedCrc != nameCrc || nameLength > kMaxUnicodeName)
        return {};
    return StringConversion::ConvertUTF8ToTrevString(reinterpret_cast<char const*>(extra + 9), nameLength);
}

bool ReadCurrentInfo(unzFile file, MZipArchive::MZipFileInfo& info)
{
    unz_file_info64 header{};
    if (unzGetCurrentFileInfo64(file, &header, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // The lengths come from 16-bit fields, so these buffers stay below 64 KiB each.
    std::vector<char> name(header.size_filename + 1);
    // The added byte keeps the buffer non-empty, and data() usable, when there is no extra field.
    std::vector<unsigned char> extra(header.size_file_extra + 1);
    if (unzGetCurrentFileInfo64(file, &header, name.data(), static_cast<uLong>(name.size()), extra.data(),
                                static_cast<uLong>(extra.size()), nullptr, 0) != UNZ_OK)
        return false;
    info.name.assign(name.data(), header.size_filename);
    info.uncompressedSize = header.uncompressed_size;
    info.compressedSize = header.compressed_size;
    info.unicodeName = UnicodePathName(info.name, extra.data(), header.size_file_extra);
    return true;
}

} // namespace MZipArchiveDetail

MZipArchive::MZipArchive(bool alternativeSignatures) : _impl(std::make_unique<_Impl>())
{
    _impl->alternativeSignatures = alternativeSignatures;
}

MZipArchive::~MZipArchive()
{
    // The result is lost here, so a writer who must know whether the central directory was written
    // calls CloseArchive itself.
    CloseArchive();
}

bool MZipArchive::OpenArchiveRead(char const* path)
{
    CloseArchive();
    _impl->ClearDirectory();
    if (path == nullptr)
        return false;
    _impl->readFunctions = ZipFileFunctions::ForReading(_impl->readContext);
    _impl->read = unzOpen2_64(path, &_impl->readFunctions);
    // minizip does not find an end record at the very start of the file, so
    // an archive without entries is recognised here.
    if (_impl->read == nullptr && MZipArchiveDetail::IsEmptyArchive(path))
        _impl->readEmpty = true;
    return _impl->read != nullptr || _impl->readEmpty;
}

bool MZipArchive::OpenArchiveWrite(char const* path, bool after)
{
    CloseArchive();
    if (path == nullptr)
        return false;
    _impl->writeContext.writeAlternative = _impl->alternativeSignatures;
    _impl->writeFunctions = ZipFileFunctions::ForWriting(_impl->writeContext);
    _impl->write = zipOpen2_64(path, after ? APPEND_STATUS_CREATEAFTER : APPEND_STATUS_CREATE, nullptr,
                               &_impl->writeFunctions);
    return _impl->write != nullptr;
}

bool MZipArchive::CloseArchive()
{
    // The handle is nulled whatever zipClose answers, so a second call finds nothing to close.
    // False thus means either a failed close or that nothing was open.
    if (_impl->write != nullptr)
    {
        int const result = zipClose(_impl->write, nullptr);
        _impl->write = nullptr;
        return result == ZIP_OK;
    }
    if (_impl->readEmpty)
    {
        _impl->readEmpty = false;
        _impl->ClearDirectory();
        return true;
    }
    if (_impl->read != nullptr)
    {
        int const result = unzClose(_impl->read);
        _impl->read = nullptr;
        _impl->ClearDirectory();
        return result == UNZ_OK;
    }
    return false;
}

bool MZipArchive::_BuildDirectory()
{
    if (_impl->directoryBuilt)
        return true;
    if (_impl->readEmpty)
    {
        _impl->ClearDirectory();
        _impl->directoryBuilt = true;
        return true;
    }
    if (_impl->read == nullptr)
        return false;
    _impl->ClearDirectory();
    // Entries minizip cannot describe are skipped, so an index counts listed entries, not archive
    // records; the three containers must grow together to stay aligned.
    for (int status = unzGoToFirstFile(_impl->read); status == UNZ_OK; status = unzGoToNextFile(_impl->read))
    {
        MZipFileInfo info;
        unz64_file_pos position{};
        if (!MZipArchiveDetail::ReadCurrentInfo(_impl->read, info) ||
            unzGetFilePos64(_impl->read, &position) != UNZ_OK)
            continue;
        std::size_t const index = _impl->directory.size();
        // Indices are added in rising order, which the binary search in _MakeFileCurrent relies
        // on; names differing only in case share a list.
        _impl->byFoldedName[MZipArchiveDetail::FoldCase(info.name)].push_back(index);
        _impl->directory.push_back(std::move(info));
        _impl->directoryPositions.push_back(position);
    }
    _impl->directoryBuilt = true;
    _impl->current = _Impl::kNoEntry;
    return true;
}

unsigned long MZipArchive::GetNumFiles()
{
    return _BuildDirectory() ? static_cast<unsigned long>(_impl->directory.size()) : 0;
}

// The reference is to the archive's own list, which closing or reopening empties.
std::vector<MZipArchive::MZipFileInfo> const& MZipArchive::GetDirectory()
{
    _BuildDirectory();
    return _impl->directory;
}

bool MZipArchive::_MakeFileCurrent(char const* name)
{
    if (name == nullptr || !_BuildDirectory())
        return false;
    auto const found = _impl->byFoldedName.find(MZipArchiveDetail::FoldCase(name));
    if (found == _impl->byFoldedName.end())
        return false;
    // Search from the current entry onwards, wrapping round, so that entries
    // read in archive order are found where the last one left off.
    std::vector<std::size_t> const& indices = found->second;
    std::size_t const from = _impl->current == _Impl::kNoEntry ? 0 : _impl->current;
    // With indices {2, 7}, a current entry of 5 or 7 gives 7, and 9 wraps round to 2. The entry
    // already current is found again, so repeating a name does not step to its duplicate.
    auto it = std::lower_bound(indices.begin(), indices.end(), from);
    std::size_t const index = it != indices.end() ? *it : indices.front();
    if (unzGoToFilePos64(_impl->read, &_impl->directoryPositions[index]) != UNZ_OK)
        return false;
    _impl->current = index;
    return true;
}

bool MZipArchive::_GetCurrentFileInfo(MZipFileInfo& info)
{
    return _impl->read != nullptr && MZipArchiveDetail::ReadCurrentInfo(_impl->read, info);
}

bool MZipArchive::GetFileInfo(char const* name, MZipFileInfo& info)
{
    return _MakeFileCurrent(name) && _GetCurrentFileInfo(info);
}

bool MZipArchive::GetFileInfo(unsigned long index, MZipFileInfo& info)
{
    if (!_BuildDirectory() || index >= _impl->directory.size())
        return false;
    if (unzGoToFilePos64(_impl->read, &_impl->directoryPositions[index]) != UNZ_OK)
        return false;
    _impl->current = index;
    return _GetCurrentFileInfo(info);
}
