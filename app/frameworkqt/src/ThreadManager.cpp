#include "app/frameworkqt/ThreadManager.h"

#include <mutex>
#include <utility>
#include <vector>

namespace
{
// One record per registration, in registration order; records are never removed.
struct Registry
{
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, std::string>> keys;
    std::vector<pthread_t> threads;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}
}

char const* ThreadManager::_GetName(ThreadID id)
{
    switch (id)
    {
    case UI: return "UI";
    case Render: return "Render";
    case Worker: return "Worker";
    case Other: return "Other";
    default: return "Unknown";
    }
}

void ThreadManager::_Append(ThreadID id, std::string name)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.keys.emplace_back(id, std::move(name));
    registry.threads.push_back(pthread_self());
}

void ThreadManager::RegisterThread(ThreadID id)
{
    _Append(id, _GetName(id));
}

void ThreadManager::RegisterThread(char const* name)
{
    _Append(Other, name == nullptr ? std::string() : std::string(name));
}

bool ThreadManager::_GetThreadId(ThreadID id, pthread_t& thread)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (std::size_t i = 0; i < registry.keys.size(); ++i)
        if (registry.keys[i].first == id)
        {
            thread = registry.threads[i];
            return true;
        }
    return false;
}

bool ThreadManager::_GetThreadId(char const* name, pthread_t& thread)
{
    if (name == nullptr)
        return false;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (std::size_t i = 0; i < registry.keys.size(); ++i)
        if (registry.keys[i].second == name)
        {
            thread = registry.threads[i];
            return true;
        }
    return false;
}

bool ThreadManager::IsOnThread(ThreadID id)
{
    pthread_t thread{};
    return _GetThreadId(id, thread) && pthread_equal(thread, pthread_self()) != 0;
}

bool ThreadManager::IsOnThread(char const* name)
{
    pthread_t thread{};
    return _GetThreadId(name, thread) && pthread_equal(thread, pthread_self()) != 0;
}
