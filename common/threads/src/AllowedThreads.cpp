/*
 * Works out a thread count by taking one minimum after another over the cores, Manager's settings,
 * the cap and the work, and applies the floor of 1 last.
 */
#include "common/threads/AllowedThreads.h"

#include "common/threads/Manager.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace TrevSDK::Common::Threads
{

std::size_t UsableCores()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    // Also reached on Linux when the mask cannot be read. hardware_concurrency may answer 0 for
    // unknown, hence the floor.
    return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

unsigned AllowedThreads(std::size_t items, std::size_t perThread, unsigned cap)
{
    if (!Manager::GetThreadMode())
        return 1;
    std::size_t count = std::min<std::size_t>(UsableCores(), Manager::GetMaximumNumberOfThreads());
    count = std::min<std::size_t>(count, cap);
    // The division rounds down: 10 items at 4 per thread allow 2 threads, and 3 items give 0,
    // which the last line lifts to 1. A `perThread` of 0 counts as 1, which avoids dividing by
    // zero.
    count = std::min<std::size_t>(count, items / std::max<std::size_t>(perThread, 1));
    return static_cast<unsigned>(std::max<std::size_t>(count, 1));
}

} // namespace TrevSDK::Common::Threads
