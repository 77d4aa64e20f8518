/*
 * Checks Manager's process-wide thread settings, in sequence and under concurrent calls, and the
 * shared base lock. The first test expects untouched defaults, so it has to run before the second
 * changes the maximum.
 */
#include "common/threads/BaseLocking.h"
#include "common/threads/Manager.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using TrevSDK::Common::Threads::Manager;

// One test, because the settings are process-wide and the steps build on each other.
TEST(ThreadSettings, ModeAndMaximumFollowTheirRules)
{
    EXPECT_TRUE(Manager::GetThreadMode());
    EXPECT_EQ(Manager::GetMaximumNumberOfThreads(), 18446744073709551615ul);

    Manager::SetMaximumNumberOfThreads(4);
    EXPECT_EQ(Manager::GetMaximumNumberOfThreads(), 4ul);

    Manager::SetThreadMode(false);
    EXPECT_FALSE(Manager::GetThreadMode());
    EXPECT_EQ(Manager::GetMaximumNumberOfThreads(), 1ul);
    Manager::SetMaximumNumberOfThreads(8);
    EXPECT_EQ(Manager::GetMaximumNumberOfThreads(), 1ul);

    Manager::SetThreadMode(true);
    // Neither the earlier 4 nor the 8 set while the mode was off comes back; the maximum stays 1
    // until it is set again.
    EXPECT_EQ(Manager::GetMaximumNumberOfThreads(), 1ul);
    Manager::SetMaximumNumberOfThreads(8);
    EXPECT_EQ(Manager::GetMaximumNumberOfThreads(), 8ul);
}

TEST(ThreadSettings, SettingsAreSafeFromManyThreads)
{
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (unsigned i = 0; i < 1000; ++i)
            {
                Manager::SetMaximumNumberOfThreads(t + 2);
                // Another thread may store its value between the two calls, so only the lower
                // bound holds: the writers store 2 to 9.
                EXPECT_GE(Manager::GetMaximumNumberOfThreads(), 2ul);
            }
        });
    for (auto& thread : threads)
        thread.join();
}

TEST(ThreadSettings, BaseLockIsOneRecursiveMutex)
{
    auto& mutex = StdBase::_BaseLocking::GetMutex();
    EXPECT_EQ(&mutex, &StdBase::_BaseLocking::GetMutex());
    boost::recursive_mutex::scoped_lock outer(mutex);
    // With a non-recursive mutex this second lock on the same thread would block forever.
    boost::recursive_mutex::scoped_lock inner(mutex);
    SUCCEED();
}
