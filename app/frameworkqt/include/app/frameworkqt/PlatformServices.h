#pragma once

#include <string>

/// Whole-file operations and the user data folder. Paths are UTF-8; the
/// Boolean results are true on success; nothing logs or throws.
namespace PlatformServices
{
/// Stores the sub-folder name GetUserDataFolder(true) appends. Called once at
/// start-up, before other threads ask for the folder.
void Initialize(std::string const& subFolder);
/// The first generic application-data location, without a trailing
/// separator; with `withSubFolder`, "/" and the stored name are appended
/// (just "/" while none is stored). Nothing is created.
std::string GetUserDataFolder(bool withSubFolder);
/// True when the file can be opened for reading.
bool FileExists(std::string const& path);
/// Creates the folder and all missing parents; true also when it exists.
bool CreateDirectoryT(std::string const& path);
/// The text before the last "/" or "\"; the whole path when it has neither.
std::string GetDirectoryPart(std::string const& path);
bool DeleteFile(std::string const& path);
/// Copies `source` to `destination` (destination first). An existing
/// destination is kept without `overwrite`; with it, the copy goes to a
/// temporary file beside the destination that is renamed over it, so a
/// failed copy leaves the destination as it was.
bool CopyFile(std::string const& destination, std::string const& source, bool overwrite);
/// CopyFile, then removes the source; false when either step fails (a copy
/// whose source cannot be removed stays).
bool MoveFile(std::string const& destination, std::string const& source, bool overwrite);
}
