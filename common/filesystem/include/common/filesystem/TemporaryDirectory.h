#pragma once

#include <string>

namespace TrevSDK::FileIO::FileSystem
{

/// The default root of temporary folders: a folder "Trevalis" inside a private
/// folder (owner-only access) that this process makes once under the system's
/// temporary folder (TMPDIR, TMP, TEMP or TEMPDIR, else "/tmp") and removes at
/// normal exit. Throws std::runtime_error when the private folder cannot be
/// made, and Boost's filesystem_error when there is no system temporary folder.
std::string GetDefaultRoot();

/// A cheap handle on the temporary folder of a root. All handles of one root
/// (compared as strings) share one folder per process, named
/// "<root>/Trevalis_XXXXXX" and made on first use with owner-only access; it is
/// removed with its contents at normal process exit, not when a handle goes.
/// Handles may be copied and used from any thread.
class TemporaryDirectory
{
public:
    /// Uses the default root. Throws as GetDefaultRoot, or std::runtime_error
    /// ("Could not create temporary directory") when its folder cannot be made.
    TemporaryDirectory();
    /// Uses root when it is absolute, else the default root. When the folder
    /// under root cannot be made, falls back to the default root; only a
    /// failure there throws (as the default constructor).
    explicit TemporaryDirectory(std::string root);

    /// A new unique path inside the shared folder: the folder, "/" and a random
    /// version-4 UUID in lower-case text. No file is created.
    std::string GetTemporaryFilePath() const;
    /// The shared folder; stable until the process ends.
    std::string const& GetPath() const;
    /// The root this handle uses (after any fallback).
    std::string const& GetRoot() const { return _root; }

private:
    std::string _root;
};

} // namespace TrevSDK::FileIO::FileSystem
