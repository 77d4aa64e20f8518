/*
 * Checks that StaticLocking gives two classes separate recursive mutexes, by probing from other
 * threads what the main thread holds.
 */
#include "common/threads/StaticLocking.h"

#include <gtest/gtest.h>

#include <boost/thread/locks.hpp>

#include <atomic>
#include <thread>

namespace
{
struct ClassA
{
};
struct ClassB
{
};
} // namespace

TEST(StaticLocking, OneRecursiveMutexPerClass)
{
    using LockA = StdBase::StaticLocking<ClassA>;
    using LockB = StdBase::StaticLocking<ClassB>;
    EXPECT_NE(&LockA::mg_mutex, &LockB::mg_mutex);

    boost::unique_lock<boost::recursive_mutex> outer(LockA::mg_mutex);
    // The same thread takes it again without blocking.
    boost::unique_lock<boost::recursive_mutex> inner(LockA::mg_mutex);

    // Another thread finds class A's lock taken and class B's free.
    std::atomic<bool> gotA{true}, gotB{false};
    // The probe needs a thread of its own, because try_lock on the owning thread would succeed
    // again on a recursive mutex.
    std::thread other([&] {
        gotA = LockA::mg_mutex.try_lock();
        if (gotA)
            LockA::mg_mutex.unlock();
        gotB = LockB::mg_mutex.try_lock();
        if (gotB)
            LockB::mg_mutex.unlock();
    });
    other.join();
    EXPECT_FALSE(gotA);
    EXPECT_TRUE(gotB);

    // Two locks were taken, so two unlocks are needed; after the first one alone the other
    // thread's try_lock would still fail.
    inner.unlock();
    outer.unlock();
    std::thread after([&] {
        gotA = LockA::mg_mutex.try_lock();
        if (gotA)
            LockA::mg_mutex.unlock();
    });
    after.join();
    EXPECT_TRUE(gotA);
}
