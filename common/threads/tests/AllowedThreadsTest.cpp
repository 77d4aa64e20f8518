#include "common/threads/AllowedThreads.h"
#include "common/threads/Manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>

#if defined(__linux__)
#include <sched.h>
#endif

using TrevSDK::Common::Threads::AllowedThreads;
using TrevSDK::Common::Threads::Manager;
using TrevSDK::Common::Threads::UsableCores;

namespace
{
constexpr std::size_t kMany = std::numeric_limits<std::size_t>::max();
}

// The settings are process-wide: the cases run in order from the initial ones and end where they began.
TEST(AllowedThreads, FollowTheSettingsTheCoresTheCapAndTheWork)
{
    unsigned const cores = static_cast<unsigned>(UsableCores());
    ASSERT_GE(cores, 1u);

    struct Case
    {
        std::size_t items, perThread;
        unsigned cap, expected;
    };
    Case const unlimited[] = {
        {kMany, 1, std::numeric_limits<unsigned>::max(), cores},
        {kMany, 1, 3, std::min(cores, 3u)},
        {10, 4, 100, std::min(cores, 2u)},
        {3, 4, 100, 1},  // less work than one thread's share
        {0, 1, 100, 1},  // no work at all
        {4, 1, 100, std::min(cores, 4u)}, // one item each
        {2, 0, 100, std::min(cores, 2u)}, // a share of 0 is one item
        {kMany, 0, 1, 1} // a share of 0 counts as 1; the cap holds
    };
    for (Case const& c : unlimited)
        EXPECT_EQ(AllowedThreads(c.items, c.perThread, c.cap), c.expected) << c.items << " / " << c.perThread;

    Manager::SetMaximumNumberOfThreads(2);
    EXPECT_EQ(AllowedThreads(kMany, 1), std::min(cores, 2u));
    Manager::SetThreadMode(false);
    EXPECT_EQ(AllowedThreads(kMany, 1), 1u);
    Manager::SetThreadMode(true);
    Manager::SetMaximumNumberOfThreads(std::numeric_limits<unsigned long>::max());
    EXPECT_EQ(AllowedThreads(kMany, 1), cores);
}

#if defined(__linux__)
// The cores counted are those this thread may run on, not those of the machine.
TEST(AllowedThreads, UsableCoresFollowTheAffinityOfTheCaller)
{
    cpu_set_t saved;
    CPU_ZERO(&saved);
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &saved))
        ++first;
    ASSERT_LT(first, CPU_SETSIZE);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    std::size_t const usable = UsableCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
    EXPECT_EQ(usable, 1u);
}
#endif
