/*
 * Reads entries of an open archive, either in pieces through an MZipFile or straight to disk. The
 * piecewise calls work on minizip's one open entry and go open, read until 0, close. Extraction
 * plans from the directory records and checks sizes, then stages the data and commits it, under a
 * process-wide byte limit loaded once per call. Failures come as MZipArchiveError exceptions or as
 * false, depending on the method and the step.
 */
#include "ExtractPlan.h"
#include "ExtractStaging.h"
#include "ExtractTarget.h"
#include "MZipArchiveImpl.h"
#include "ZipEntryExtraction.h"

#include "common/string/StringConversion.h"

#include <atomic>
#include <climits>
#include <filesystem>

namespace
{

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
    // The MZipFile carries the archive's own read handle, so opening a second entry ends the
    // reading of the first.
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
    // 0 means the end of the entry; a smaller count than asked for is no error, so callers loop.
    return static_cast<unsigned long>(got);
}

bool MZipArchive::FileIsEndOfFile(MZipFile const& file) const
{
    // A closed file counts as ended, so a read loop stops; error codes from unzeof are negative
    // and do not count as the end.
    return file.handle == nullptr || unzeof(file.handle) == 1;
}

int MZipArchive::FileCloseRead(MZipFile& file)
{
    if (file.handle == nullptr)
        return UNZ_PARAMERROR;
    // minizip reports a CRC mismatch here, once the whole entry has been read, so the result
    // matters even when every read succeeded.
    int const result = unzCloseCurrentFile(file.handle);
    file.handle = nullptr;
    return result;
}

namespace
{

// The most bytes one extraction call writes.
std::atomic<std::uint64_t> gExtractionLimit{std::uint64_t(4) << 30};

// The folder whose file system takes a target.
std::string _SpaceFolder(std::string const& target)
{
    std::string const parent = std::filesystem::path(target).parent_path().string();
    // "a.txt" has no parent and gives ".", while "out/a.txt" gives "out".
    return parent.empty() ? std::string(".") : parent;
}

} // namespace

std::uint64_t MZipArchive::GetExtractionLimit()
{
    return gExtractionLimit.load();
}

// Applies to the whole process; an extraction already running keeps the limit it loaded.
void MZipArchive::SetExtractionLimit(std::uint64_t bytes)
{
    gExtractionLimit.store(bytes);
}

// A password is of no use: minizip here is built without decryption.
bool MZipArchive::ExtractFile(char const* name, char const* targetPath, char const* /*password*/)
{
    std::string const detail = name == nullptr ? std::string() : _TrevName(name);
    if (!_MakeFileCurrent(name))
        throw MZipArchiveError::MFileNotFound(detail);
    if (targetPath == nullptr)
        throw MZipArchiveError::MDeflate(detail);
    // The target path, not the entry, decides this: a folder target creates the folder and writes
    // no entry data.
    if (ExtractTarget::NamesFolder(targetPath))
        return ExtractTarget::MakeFolder(targetPath);

    ExtractPlan::Entry entry;
    entry.name = detail;
    entry.target = targetPath;
    if (!ExtractPlan::ReadCurrent(_impl->read, entry))
        throw MZipArchiveError::MFileNotFound(detail);
    std::uint64_t budget = GetExtractionLimit();
    ExtractPlan::CheckSizes({entry}, _SpaceFolder(entry.target), budget);
    ExtractStaging staging;
    ZipEntryExtraction::Stage(_impl->read, entry, staging, budget);
    std::string failed;
    if (!staging.Commit(failed))
        throw MZipArchiveError::MDeflate(detail);
    return true;
}

bool MZipArchive::ExtractFiles(std::vector<std::string>& extracted, char const* targetFolder, bool plainJoin)
{
    if (targetFolder == nullptr)
        return false;
    // This test must come before the null check, because an archive without entries has no minizip
    // handle.
    if (_impl->readEmpty)
        return true;
    if (_impl->read == nullptr)
        return false;
    // The walk moves minizip's current entry away from the one we track.
    _impl->current = _Impl::kNoEntry;

    // Every directory record is read and checked before anything is written.
    std::vector<ExtractPlan::Entry> plan;
    for (int status = unzGoToFirstFile(_impl->read);; status = unzGoToNextFile(_impl->read))
    {
        if (status == UNZ_END_OF_LIST_OF_FILE)
            break;
        // Unlike _BuildDirectory, which skips unreadable entries, one bad record here ends the
        // call before anything is written.
        if (status != UNZ_OK)
            return false;
        MZipFileInfo info;
        if (!MZipArchiveDetail::ReadCurrentInfo(_impl->read, info))
            return false;
        ExtractPlan::Entry entry;
        entry.name = info.unicodeName.empty() ? _TrevName(info.name) : info.unicodeName;
        entry.target = ExtractTarget::Build(targetFolder, entry.name, plainJoin);
        entry.folder = ExtractTarget::NamesFolder(entry.target);
        if (!ExtractPlan::ReadCurrent(_impl->read, entry))
            return false;
        plan.push_back(std::move(entry));
    }
    if (plan.empty())
        return true;
    std::uint64_t budget = GetExtractionLimit();
    ExtractPlan::CheckNamesAndRanges(plan);
    ExtractPlan::CheckSizes(plan, _SpaceFolder(plan.front().target), budget);

    // Written beside their targets, then moved over them together; undone on any failure.
    ExtractStaging staging;
    for (ExtractPlan::Entry const& entry : plan)
        if (!ZipEntryExtraction::Stage(_impl->read, entry, staging, budget))
            return false;
    std::string failed;
    if (!staging.Commit(failed))
        throw MZipArchiveError::MDeflate(failed);
    // Targets are appended only after the commit, so on failure the caller's list stays as it was
    // passed in.
    for (ExtractPlan::Entry const& entry : plan)
        extracted.push_back(entry.target);
    return true;
}
