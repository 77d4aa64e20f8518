#pragma once

#include <string>

namespace FileIO::SQLite
{

/// True when the file at `path` can be opened for reading but not for
/// appending. A missing file is not read-only. Nothing is written.
bool IsFileReadOnly(std::string const& path);

} // namespace FileIO::SQLite
