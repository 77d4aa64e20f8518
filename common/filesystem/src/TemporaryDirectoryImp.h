#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

namespace TrevSDK::FileIO::FileSystem
{

/// The one temporary folder of a root in this process. Instances live in a
/// process-wide registry until exit, when each removes its folder.
class TemporaryDirectoryImp
{
public:
    /// The instance for root, made (with its folder) on first use. Safe to call
    /// from several threads. Throws std::runtime_error when the folder cannot be made.
    static std::shared_ptr<TemporaryDirectoryImp> GetInstance(std::string const& root);

    /// Makes the folder under root; throws std::runtime_error
    /// ("Could not create temporary directory") when that fails.
    explicit TemporaryDirectoryImp(std::string const& root);
    /// Removes the folder and everything in it, ignoring errors. Only the
    /// process that made the folder removes it (not a forked child).
    ~TemporaryDirectoryImp();
    TemporaryDirectoryImp(TemporaryDirectoryImp const&) = delete;
    TemporaryDirectoryImp& operator=(TemporaryDirectoryImp const&) = delete;

    std::string const& GetPath() const { return _path; }
    /// A new unique file path in the folder (see TemporaryDirectory).
    std::string GetTemporaryFilePath() const;
    /// Nothing to clean up before exit.
    void CleanUpGarbage() const {}

private:
    bool _EnsurePath(std::string const& root);

    std::string _path;
    pid_t _owner;
};

} // namespace TrevSDK::FileIO::FileSystem
