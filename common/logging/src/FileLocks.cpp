/*
 * Keeps one mutex per path string in a map guarded by g_mutex; entries are never removed, so a
 * reference handed out stays good while others are added.
 */
#include "FileLocks.h"

#include <map>
#include <memory>

namespace TrevSDK::Common::Logging
{

namespace
{

std::mutex g_mutex;

std::map<std::string, std::unique_ptr<std::mutex>>& _FileMutexes()
{
    static std::map<std::string, std::unique_ptr<std::mutex>> mutexes;
    return mutexes;
}

} // namespace

std::mutex& GetFileMutex(std::string const& path)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    auto& mutexes = _FileMutexes();
    auto& slot = mutexes[path];
    if (!slot)
        slot = std::make_unique<std::mutex>();
    return *slot;
}

} // namespace TrevSDK::Common::Logging
