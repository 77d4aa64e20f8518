/*
 * Carries out the steps by which a save replaces its target in one go. A caller first gets an
 * empty temporary from CreateTemporaryBeside, writes its content there, then lets ReplaceFile
 * rename it over the target, or RemoveFile drop it when the save fails. Nothing is kept between
 * the calls, so the caller holds the temporary's path.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace
{
std::string _FolderOf(std::string const& path)
{
    // The slash stays in the result: "out/part.gcode" gives "out/". A bare name gives an empty
    // folder, so the temporary lands in the current directory like the target.
    std::size_t const slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash + 1);
}

std::string _BaseOf(std::string const& path)
{
    std::size_t const slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

bool SliceIOFiles::CreateTemporaryBeside(std::string const& target, std::string& temporary)
{
    if (target.empty() || target.back() == '/')
        return false;
    std::random_device device;
    std::mt19937_64 random(device());
    std::string const stem = _FolderOf(target) + "." + _BaseOf(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[32];
        std::snprintf(suffix, sizeof(suffix), "%016llx.tmp", static_cast<unsigned long long>(random()));
        std::string const candidate = stem + suffix;
        // O_EXCL: never reuse a file of someone else; 0666 lets the umask decide as a plain create does.
        int const fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            ::close(fd);
            temporary = candidate;
            return true;
        }
        // Another name helps only when this one is taken; a missing folder or a denied permission
        // would fail on each attempt.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool SliceIOFiles::ReplaceFile(std::string const& temporary, std::string const& target)
{
    return std::rename(temporary.c_str(), target.c_str()) == 0;
}

void SliceIOFiles::RemoveFile(std::string const& path)
{
    if (!path.empty())
        ::unlink(path.c_str());
}
