#pragma once

#include <string>

namespace TrevAM::SafePaths
{

// A name made fit to be used as a file name: no folders, no drive, no characters that file systems refuse;
// `fallback` when nothing usable is left.
std::string SafeBaseName(std::string const& name, std::string const& fallback);

// A path from a file that stays inside the folder it is resolved against: not empty, not absolute, no
// backslash, no drive letter or other colon, no ".." component.
bool IsSafeRelativePath(std::string const& path);

} // namespace TrevAM::SafePaths
