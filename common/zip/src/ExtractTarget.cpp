/*
 * Decides where an archive entry lands and writes a file so that its target appears complete or
 * not at all. Build joins folder and entry name and throws if the name or the resulting path
 * leaves the folder. PendingFile writes to a temporary file beside the target: Create, then Write
 * as often as needed, then Commit, with Close in between if close errors are wanted early. What is
 * still pending at destruction is deleted.
 */
#include "ExtractTarget.h"

#include "common/zip/MZipArchiveError.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace ExtractTarget
{
namespace
{

char const kLeavesFolder[] = "Entry path leaves the target folder";

std::filesystem::path _Normal(std::string const& path)
{
    std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
    // An empty path means the current folder; "." gives lexically_relative something to compare
    // with.
    return normal.empty() ? std::filesystem::path(".") : normal;
}

std::string _WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

} // namespace

bool IsSafeEntryName(std::string const& name)
{
    if (name.empty() || name.front() == '/')
        return false;
    if (name.find('\\') != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;
    std::size_t start = 0;
    while (start <= name.size())
    {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        // Whole components are compared, so "a..b" passes while "a/../b" does not.
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

std::string Build(std::string const& folder, std::string const& name, bool plainJoin)
{
    if (!IsSafeEntryName(name))
        throw MZipArchiveError::MGeneric(kLeavesFolder, name);
    std::string const target = plainJoin ? folder + name : folder + "/" + name;

    // In a plain join the last part of `folder` may be a name prefix: "out/pre" and "a.txt" give
    // "out/prea.txt", and the entry has to stay within "out".
    std::string base = folder;
    if (plainJoin && !NamesFolder(folder))
        base = std::filesystem::path(folder).parent_path().string();
    // Catches what the name check alone cannot see. A plain join of "out/." and "./x" gives
    // "out/../x", which relative to "out" is "../x" and is refused.
    std::filesystem::path const relative = _Normal(target).lexically_relative(_Normal(base));
    if (relative.empty() || *relative.begin() == "..")
        throw MZipArchiveError::MGeneric(kLeavesFolder, name);
    return target;
}

bool NamesFolder(std::string const& path)
{
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

bool MakeFolder(std::string const& path)
{
    std::error_code error;
    std::filesystem::path const folder(_WithoutTrailingSeparators(path));
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

bool PendingFile::Create(std::string const& target)
{
    _Discard();
    _target = target;
    // The temporary file shares the target's folder, hence its file system, so that the later
    // rename can replace the target in one step.
    std::filesystem::path const folder = std::filesystem::path(target).parent_path();
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        std::string const stem = ".trevzip-" + std::to_string(random()) + ".part";
        _path = (folder / stem).string();
        // 0666 and the umask give the mode that fopen(..., "wb") would.
        _fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (_fd >= 0)
        {
            _pending = true;
            return true;
        }
        // Only a name already taken is worth another random one; other errors would come back each
        // time.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool PendingFile::Write(void const* data, std::size_t n)
{
    char const* bytes = static_cast<char const*>(data);
    while (n > 0)
    {
        ssize_t const put = ::write(_fd, bytes, n);
        if (put < 0 && errno == EINTR)
            continue;
        // write may take fewer bytes than asked, so the loop goes on with the rest; a result of 0
        // counts as failure, or the loop might not end.
        if (put <= 0)
            return false;
        bytes += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

bool PendingFile::Close()
{
    int const fd = _fd;
    // Cleared before closing, so that _Discard does not close the descriptor again. A second Close
    // finds -1 and just answers whether the file is still pending.
    _fd = -1;
    if (fd >= 0 && ::close(fd) != 0)
    {
        _Discard();
        return false;
    }
    return _pending;
}

bool PendingFile::Commit()
{
    if (!Close() || ::rename(_path.c_str(), _target.c_str()) != 0)
    {
        _Discard();
        return false;
    }
    _pending = false;
    return true;
}

PendingFile::~PendingFile()
{
    _Discard();
}

void PendingFile::_Discard()
{
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
    // `_path` may hold a name that Create tried but did not get; `_pending` keeps such a file of
    // someone else from being deleted.
    if (_pending)
        ::unlink(_path.c_str());
    _pending = false;
}

} // namespace ExtractTarget
