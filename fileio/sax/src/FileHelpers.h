#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace TrevSAX
{

struct FileCloser
{
    void operator()(std::FILE* file) const
    {
        if (file != nullptr)
            std::fclose(file);
    }
};

/// A C file closed when released (errors of that close are ignored; close
/// explicitly with fclose(release()) where they matter).
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

/// Removes `path` when it names a file; ignores every failure and empty paths.
void RemoveFileQuietly(std::string const& path);

/// A path in the folder of `target` that names no existing file: the target's
/// name with a random suffix and ".tmp". Nothing is created.
std::string MakeSiblingTemporaryPath(std::string const& target);

/// Renames `from` over `to` (an existing `to` is replaced in one step); false
/// on failure, when `from` is left in place.
bool ReplaceFile(std::string const& from, std::string const& to);

/// True when `path` names an existing file system entry.
bool PathExists(std::string const& path);

} // namespace TrevSAX
