/*
 * Checks and cleans file names and relative paths by their text alone, without looking at the file
 * system.
 */
#include "am/assemblies/SafePaths.h"

#include <cstring>

namespace TrevAM::SafePaths
{

std::string SafeBaseName(std::string const& name, std::string const& fallback)
{
    std::string base = name;
    // Both kinds of slash count as separators on every platform: "a/b\c.stl" gives "c.stl".
    std::size_t const slash = base.find_last_of("/\\");
    if (slash != std::string::npos)
        base = base.substr(slash + 1);
    for (char& c : base)
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr(":*?\"<>|", c) != nullptr)
            c = '_';
    // Catches empty names and those made only of dots and spaces, such as "..".
    if (base.find_first_not_of(". ") == std::string::npos)
        return fallback;
    return base;
}

bool IsSafeRelativePath(std::string const& path)
{
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size())
    {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // Compares whole segments, so "a/../b" is refused while "a..b/c" is accepted.
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace TrevAM::SafePaths
