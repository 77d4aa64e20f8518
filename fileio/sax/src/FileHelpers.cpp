/*
 * Small file operations on top of Boost.Filesystem, using its error_code overloads so that a
 * failure shows in the return value or is dropped, not thrown.
 */
#include "FileHelpers.h"

#include <boost/filesystem.hpp>

#include <random>

namespace TrevSAX
{

void RemoveFileQuietly(std::string const& path)
{
    if (path.empty())
        return;
    boost::system::error_code error;
    boost::filesystem::remove(path, error);
}

std::string MakeSiblingTemporaryPath(std::string const& target)
{
    std::random_device device;
    char const* const digits = "0123456789abcdef";
    for (;;)
    {
        std::string candidate = target + ".";
        // Each digit takes four random bits, so a.db becomes something like a.db.3f09c2d1.tmp; a
        // name already taken leads to another try.
        for (int i = 0; i < 8; ++i)
            candidate += digits[device() & 15u];
        candidate += ".tmp";
        if (!PathExists(candidate))
            return candidate;
    }
}

bool ReplaceFile(std::string const& from, std::string const& to)
{
    if (from == to)
        return true;
    boost::system::error_code error;
    boost::filesystem::rename(from, to, error);
    return !error;
}

bool PathExists(std::string const& path)
{
    boost::system::error_code error;
    return boost::filesystem::exists(path, error) && !error;
}

} // namespace TrevSAX
