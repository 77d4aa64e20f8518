/*
 * Compares the path's end with the extension, last character first, so "A.STL" matches ".stl".
 */
#include "FileErrors.h"

#include <algorithm>
#include <cctype>

namespace TrevBuilder::Operations
{

bool HasFileExtension(std::string const& path, std::string const& extension)
{
    // Also keeps std::equal from running past the path's start.
    if (path.size() < 4 || path.size() < extension.size())
        return false;
    return std::equal(extension.rbegin(), extension.rend(), path.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace TrevBuilder::Operations
