/*
 * Hands out unique file paths in temporary folders, one folder per root string, and removes the
 * folders at normal exit. TemporaryDirectory stores only a root and looks up the shared
 * TemporaryDirectoryImp for it in the process-wide Registry, which gains an entry on first use.
 * One non-recursive mutex guards the registry, so GetDefaultRoot has to return before GetInstance
 * is called. When the given root is not absolute or not usable, the default root inside a private
 * folder takes its place.
 */
#include "common/filesystem/TemporaryDirectory.h"

#include "TemporaryDirectoryImp.h"

#include <boost/filesystem.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <map>
#include <mutex>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>

namespace TrevSDK::FileIO::FileSystem
{
namespace
{

char const* const CreateFailure = "Could not create temporary directory";

/// Removes a folder tree if this process made it, ignoring errors.
void RemoveOwnedTree(std::string const& path, pid_t owner)
{
    // The path is empty when no folder was made. A forked child holds copies of these objects, and
    // without the pid check its exit would delete the parent's folders.
    if (path.empty() || owner != getpid())
        return;
    boost::system::error_code ignored;
    boost::filesystem::remove_all(path, ignored);
}

/// Makes a folder from a mkdtemp pattern (owner-only access); empty on failure.
std::string MakeUniqueFolder(std::string pattern)
{
    // mkdtemp overwrites the X's in place, so the pattern is a by-value copy that also serves as
    // the result.
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern;
}

/// The process-wide state: the folders per root and the private folder under
/// the system's temporary folder that holds the default root. Destroyed at
/// normal exit, which removes the folders.
class Registry
{
public:
    static Registry& Get()
    {
        static Registry registry;
        return registry;
    }

    ~Registry()
    {
        _instances.clear();
        RemoveOwnedTree(_privateFolder, _owner);
    }

    std::mutex& Mutex() { return _ctorMutex; }
    std::map<std::string, std::shared_ptr<TemporaryDirectoryImp>>& Instances() { return _instances; }

    /// "<private folder>/Trevalis"; makes the private folder on first use. The caller holds the mutex.
    std::string const& DefaultRootLocked()
    {
        if (_defaultRoot.empty())
        {
            boost::filesystem::path const system = boost::filesystem::temp_directory_path();
            std::string const made = MakeUniqueFolder((system / "Trevalis.XXXXXX").string());
            if (made.empty())
                throw std::runtime_error(CreateFailure);
            _privateFolder = made;
            _owner = getpid();
            // Set last, since a non-empty _defaultRoot is what marks the private folder as made.
            // The "Trevalis" folder itself is created later, by _EnsurePath.
            _defaultRoot = (boost::filesystem::path(made) / "Trevalis").string();
        }
        return _defaultRoot;
    }

private:
    Registry() = default;

    std::mutex _ctorMutex;
    std::map<std::string, std::shared_ptr<TemporaryDirectoryImp>> _instances;
    std::string _privateFolder;
    std::string _defaultRoot;
    pid_t _owner = 0;
};

bool IsAbsolute(std::string const& root)
{
    boost::filesystem::path const path(root);
    return path.has_root_name() || path.has_root_directory();
}

} // namespace

std::string GetDefaultRoot()
{
    Registry& registry = Registry::Get();
    std::lock_guard guard(registry.Mutex());
    return registry.DefaultRootLocked();
}

std::shared_ptr<TemporaryDirectoryImp> TemporaryDirectoryImp::GetInstance(std::string const& root)
{
    Registry& registry = Registry::Get();
    // The lock spans lookup and creation, so two threads asking for the same root get one folder.
    // If the constructor throws, nothing is stored and a later call tries again. Keys are compared
    // as text: "/data" and "/data/" count as separate roots.
    std::lock_guard guard(registry.Mutex());
    auto& instances = registry.Instances();
    auto const found = instances.find(root);
    if (found != instances.end())
        return found->second;
    auto instance = std::make_shared<TemporaryDirectoryImp>(root);
    instances.emplace(root, instance);
    return instance;
}

TemporaryDirectoryImp::TemporaryDirectoryImp(std::string const& root) : _owner(getpid())
{
    bool made = false;
    try
    {
        made = _EnsurePath(root);
    }
    catch (...)
    {
        // Any kind of failure ends in the one runtime_error below, the type that
        // TemporaryDirectory catches to fall back.
        made = false;
    }
    if (!made)
        throw std::runtime_error(CreateFailure);
}

TemporaryDirectoryImp::~TemporaryDirectoryImp()
{
    RemoveOwnedTree(_path, _owner);
}

bool TemporaryDirectoryImp::_EnsurePath(std::string const& root)
{
    boost::system::error_code error;
    if (!boost::filesystem::exists(root, error) || error)
    {
        boost::system::error_code ignored;
        // An error here needs no handling of its own: if root is still missing, mkdtemp fails next
        // and the function returns false.
        boost::filesystem::create_directories(root, ignored);
    }
    std::string const made = MakeUniqueFolder(root + "/Trevalis_XXXXXX");
    if (made.empty())
        return false;
    _path = made;
    return true;
}

std::string TemporaryDirectoryImp::GetTemporaryFilePath() const
{
    boost::uuids::random_generator generate;
    // Only a random name is made up; no file is created.
    return _path + "/" + boost::uuids::to_string(generate());
}

TemporaryDirectory::TemporaryDirectory() : _root(GetDefaultRoot())
{
    TemporaryDirectoryImp::GetInstance(_root);
}

TemporaryDirectory::TemporaryDirectory(std::string root)
{
    if (IsAbsolute(root))
    {
        try
        {
            TemporaryDirectoryImp::GetInstance(root);
            _root = std::move(root);
            return;
        }
        catch (std::runtime_error const&)
        {
            // Fall back to the default root below.
        }
    }
    _root = GetDefaultRoot();
    TemporaryDirectoryImp::GetInstance(_root);
}

std::string TemporaryDirectory::GetTemporaryFilePath() const
{
    return TemporaryDirectoryImp::GetInstance(_root)->GetTemporaryFilePath();
}

std::string const& TemporaryDirectory::GetPath() const
{
    // The returned reference outlives the temporary shared_ptr because the registry keeps the
    // instance until exit.
    return TemporaryDirectoryImp::GetInstance(_root)->GetPath();
}

} // namespace TrevSDK::FileIO::FileSystem
