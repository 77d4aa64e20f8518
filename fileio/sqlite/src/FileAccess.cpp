/*
 * Probes the path with two opens; reading comes first because append mode would create a missing
 * file.
 */
#include "FileAccess.h"

#include <cstdio>

namespace FileIO::SQLite
{

bool IsFileReadOnly(std::string const& path)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    std::fclose(file);
    file = std::fopen(path.c_str(), "a");
    if (!file)
        return true;
    std::fclose(file);
    return false;
}

} // namespace FileIO::SQLite
