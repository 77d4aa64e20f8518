#include "triangles/data/mesh/MeshWorkers.h"

#include "common/threads/Manager.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace
{
// The cores this process may run on (all of the machine's unless an affinity mask narrows them).
std::size_t _UsableCores()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}
} // namespace

namespace TrevSDK::Triangles::Data
{

unsigned int WorkerThreadCount(std::size_t items, std::size_t perThread)
{
    using TrevSDK::Common::Threads::Manager;
    if (!Manager::GetThreadMode())
        return 1;
    std::size_t count = _UsableCores();
    count = std::min<std::size_t>(count, Manager::GetMaximumNumberOfThreads());
    count = std::min<std::size_t>(count, items / std::max<std::size_t>(perThread, 1));
    return static_cast<unsigned int>(std::max<std::size_t>(count, 1));
}

void RunOnWorkers(unsigned int count, std::function<void(unsigned int)> const& work)
{
    std::exception_ptr failure;
    std::mutex lock;
    auto guarded = [&](unsigned int t) {
        try
        {
            work(t);
        }
        catch (...)
        {
            std::lock_guard<std::mutex> hold(lock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(count > 0 ? count - 1 : 0);
    try
    {
        for (unsigned int t = 1; t < count; ++t)
            threads.emplace_back(guarded, t);
    }
    catch (...)
    {
        // No more threads could be started: the rest of the work runs here.
        for (unsigned int t = static_cast<unsigned int>(threads.size()) + 1; t < count; ++t)
            guarded(t);
    }
    guarded(0);
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace TrevSDK::Triangles::Data
