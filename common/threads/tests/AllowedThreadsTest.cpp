#include "common/threads/AllowedThreads.h"
#include "common/threads/Manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>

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
