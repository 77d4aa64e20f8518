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
} // namespace SliceIOFiles
