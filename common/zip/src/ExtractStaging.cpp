/*
 * Carries out an extraction as one transaction on the file system. Callers make folders and stage
 * files, write through the pending files they get back, and then call Commit. Commit closes every
 * file, swaps each into place while the file it replaces waits under a temporary name, and deletes
 * the old files last. The lists of made folders, staged files and moves are the undo log, which is
 * played back when a step fails or the object is destroyed uncommitted.
 */
#include "ExtractStaging.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string _WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

} // namespace

ExtractStaging::~ExtractStaging()
{
    if (!_committed)
        _Undo();
}

bool ExtractStaging::MakeFolder(std::string const& path)
{
    std::filesystem::path const folder(_WithoutTrailingSeparators(path));
    std::error_code error;
    // The missing folders, innermost first.
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path())
    {
        // symlink_status does not follow links, so even a dangling link counts as existing and
        // ends the climb.
        if (std::filesystem::exists(std::filesystem::symlink_status(at, error)))
            break;
        missing.push_back(at);
        if (at == at.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    {
        if (::mkdir(it->c_str(), 0777) != 0)
            break;
        // Only folders that this mkdir created are recorded, so undoing leaves alone those that
        // were there before or that another process made meanwhile.
        _madeFolders.push_back(it->string());
    }
    return std::filesystem::is_directory(folder, error);
}

void ExtractStaging::MakeParentFolders(std::string const& target)
{
    std::filesystem::path const parent = std::filesystem::path(target).parent_path();
    if (!parent.empty())
        MakeFolder(parent.string());
}

ExtractTarget::PendingFile* ExtractStaging::Stage(std::string const& target, std::string const& name)
{
    auto file = std::make_unique<ExtractTarget::PendingFile>();
    if (!file->Create(target))
        return nullptr;
    _staged.push_back(std::move(file));
    _stagedNames.push_back(name);
    // The pointer stays valid while `_staged` grows, since the vector holds owners and not the
    // files themselves. It ends with a successful Commit or an undo.
    return _staged.back().get();
}

bool ExtractStaging::_SetAside(std::string const& target, std::string& setAside)
{
    setAside.clear();
    struct stat st;
    // A missing target counts as success with `setAside` left empty, which tells _Undo to delete
    // the new file rather than restore one. lstat looks at a link itself, so a link is set aside
    // as such.
    if (::lstat(target.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode))
        return false; // a folder is never replaced by a file
    std::filesystem::path const folder = std::filesystem::path(target).parent_path();
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        // A name claimed with O_EXCL, then replaced by the old file in one rename.
        std::string const path = (folder / (".trevzip-" + std::to_string(random()) + ".old")).string();
        int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        ::close(fd);
        if (::rename(target.c_str(), path.c_str()) != 0)
        {
            ::unlink(path.c_str());
            return false;
        }
        setAside = path;
        return true;
    }
    return false;
}

bool ExtractStaging::Commit(std::string& failed)
{
    auto const fail = [&](std::size_t index) {
        failed = _stagedNames[index];
        _Undo();
        return false;
    };
    // All files are closed before the first move, so a write error that shows up only on closing
    // is found while the targets are still untouched.
    for (std::size_t i = 0; i < _staged.size(); ++i)
        if (!_staged[i]->Close())
            return fail(i);
    for (std::size_t i = 0; i < _staged.size(); ++i)
    {
        Moved moved{_staged[i]->Target(), std::string()};
        if (!_SetAside(moved.target, moved.setAside))
            return fail(i);
        // Recorded before the new file moves in, so that the old one is put back even if that move
        // fails.
        _moved.push_back(moved);
        if (!_staged[i]->Commit())
            return fail(i);
    }
    for (Moved const& moved : _moved)
        if (!moved.setAside.empty())
            ::unlink(moved.setAside.c_str());
    _committed = true;
    _staged.clear();
    _stagedNames.clear();
    return true;
}

void ExtractStaging::_Undo()
{
    // Newest first, so that a target staged twice ends up as it was before the call.
    for (auto it = _moved.rbegin(); it != _moved.rend(); ++it)
    {
        if (!it->setAside.empty())
            ::rename(it->setAside.c_str(), it->target.c_str());
        else
            ::unlink(it->target.c_str());
    }
    _moved.clear();
    // The pending files must go before the folders, because rmdir removes only empty ones; the
    // folders then go innermost first.
    _staged.clear(); // removes the files not moved yet
    _stagedNames.clear();
    for (auto it = _madeFolders.rbegin(); it != _madeFolders.rend(); ++it)
        ::rmdir(it->c_str());
    _madeFolders.clear();
}
