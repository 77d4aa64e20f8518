/*
 * Walks the process-wide thread registry through one fixed sequence: nothing registered, a role, a
 * repeated role, an unknown role, then a free name. Every step relies on what the earlier ones
 * registered, so the order matters.
 */
#include "app/frameworkqt/ThreadManager.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
template <typename F>
bool OnOtherThread(F query)
{
    // Starts as true, the answer the caller does not expect, so a query that never ran cannot pass
    // as a no. The join makes reading the result race-free.
    bool answer = true;
    std::thread([&] { answer = query(); }).join();
    return answer;
}
}

// One test: the registry lives for the whole process, so the cases build on each other.
TEST(ThreadManagerTest, FirstRecordOfARoleOrNameIsTheAnswer)
{
    auto const unknown = static_cast<ThreadManager::ThreadID>(7);
    EXPECT_FALSE(ThreadManager::IsOnThread(ThreadManager::Worker)) << "nothing registered yet";
    EXPECT_FALSE(ThreadManager::IsOnThread(unknown));
    EXPECT_FALSE(ThreadManager::IsOnThread("some other thread"));
    // The cast selects the overload that takes a name; a null name matches no thread.
    EXPECT_FALSE(ThreadManager::IsOnThread(static_cast<char const*>(nullptr)));

    ThreadManager::RegisterThread(ThreadManager::Worker);
    EXPECT_TRUE(ThreadManager::IsOnThread(ThreadManager::Worker));
    EXPECT_TRUE(ThreadManager::IsOnThread("Worker")) << "a role registers under its name";
    EXPECT_FALSE(ThreadManager::IsOnThread("worker"));
    EXPECT_FALSE(OnOtherThread([] { return ThreadManager::IsOnThread(ThreadManager::Worker); }));

    // A second registration from another thread leaves the first as the answer.
    std::thread([] { ThreadManager::RegisterThread(ThreadManager::Worker); }).join();
    EXPECT_TRUE(ThreadManager::IsOnThread(ThreadManager::Worker));

    ThreadManager::RegisterThread(unknown);
    EXPECT_TRUE(ThreadManager::IsOnThread(unknown));
    EXPECT_TRUE(ThreadManager::IsOnThread("Unknown")) << "an unknown role is named Unknown";

    bool on_named = false;
    bool on_other_role = false;
    std::thread([&] {
        ThreadManager::RegisterThread("some other thread");
        // Asked on the new thread itself, because the answer depends on the calling thread. The
        // results are carried out and checked after the join.
        on_named = ThreadManager::IsOnThread("some other thread");
        on_other_role = ThreadManager::IsOnThread(ThreadManager::Other);
    }).join();
    EXPECT_TRUE(on_named);
    EXPECT_TRUE(on_other_role) << "a named thread is the first of the role Other";
    // The name now belongs to the thread that has ended, not to the one running the test.
    EXPECT_FALSE(ThreadManager::IsOnThread("some other thread"));
    EXPECT_FALSE(ThreadManager::IsOnThread("Some Other Thread"));
}
