#pragma once

#include <string>

// The file-system steps of an atomic save: a fresh temporary file in the target's folder, the rename over
// the target, and the removal of a temporary left behind.
namespace SliceIOFiles
{
// Creates a new empty file in the folder of `target` (created with the permissions a plain create gives)
// and returns its path in `temporary`. False when none could be created.
bool CreateTemporaryBeside(std::string const& target, std::string& temporary);
// Renames `temporary` over `target` (atomic on one file system). False when the rename failed.
bool ReplaceFile(std::string const& temporary, std::string const& target);
// Removes the file; a missing one is no failure.
void RemoveFile(std::string const& path);
// Whether something already stands at `path` (a save there replaces it).
bool Exists(std::string const& path);
// Starts writing bytes [from, to) of the file at `path` back to its disk and returns without waiting. A
// rename over an existing file makes file systems such as ext4 push all of the new file's data to disk at
// the rename; begun while the file is still being written, that work runs alongside the writing instead of
// being waited for at the end. Only a hint: where it cannot be given, nothing happens.
void StartWriteBack(std::string const& path, long long from, long long to);
} // namespace SliceIOFiles
