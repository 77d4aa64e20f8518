/*
 * Exercises the queue made by CreateUIUpdateManager through its two interfaces: messages enter
 * through IUIUpdateQueue and run when the test thread, acting as the UI thread, calls
 * ProcessMessages on IUIUpdateManager. The wake-up callback at most counts or signals; draining is
 * left to the test. The first tests fix order, ownership and behaviour after an exception on small
 * queues, and the last two repeat the order and ownership checks with four posting threads.
 */
#include "app/framework/UIUpdateQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

// One queue seen through both of its interfaces. The counter is declared before the manager
// because the callback writes to it, so it is built earlier and destroyed later.
class Queue
{
public:
    Queue() : manager(CreateUIUpdateManager([this] { ++wakeUps; })), queue(*dynamic_cast<IUIUpdateQueue*>(manager.get()))
    {
    }
    std::atomic<int> wakeUps{0};
    std::unique_ptr<IUIUpdateManager> manager;
    // Refers to the object that manager owns, so it is valid only as long as manager holds it.
    IUIUpdateQueue& queue;
};

std::unique_ptr<IUIMessage> Message(std::function<void()> function)
{
    return std::make_unique<UIMessageBase>(std::move(function));
}

TEST(UIUpdateQueueTest, PostWaitsForTheDrainEvenOnTheUIThread)
{
    Queue q;
    std::vector<std::string> runs;
    q.queue.Post(Message([&runs] { runs.push_back("posted"); }));
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(q.wakeUps, 1);
    // On the UI thread this bypasses the queue, so it overtakes the message posted earlier.
    q.queue.RunOnUIThread([&runs] { runs.push_back("at once"); });
    EXPECT_EQ(runs, (std::vector<std::string>{"at once"}));
    q.manager->ProcessMessages();
    EXPECT_EQ(runs, (std::vector<std::string>{"at once", "posted"}));
    q.manager->ProcessMessages(); // an empty queue returns at once
    EXPECT_EQ(runs.size(), 2u);
}

TEST(UIUpdateQueueTest, MessagesPostedDuringADrainRunInTheSameDrain)
{
    Queue q;
    std::vector<int> runs;
    q.queue.Post(Message([&runs] { runs.push_back(1); }));
    // When this message runs, 3 is already queued, so the 4 it posts goes behind it; one
    // ProcessMessages call must still reach it.
    q.queue.Post(Message(
        [&]
        {
            runs.push_back(2);
            q.queue.Post(Message([&runs] { runs.push_back(4); }));
        }));
    q.queue.Post(Message([&runs] { runs.push_back(3); }));
    q.manager->ProcessMessages();
    EXPECT_EQ(runs, (std::vector<int>{1, 2, 3, 4}));
}

TEST(UIUpdateQueueTest, RunOnUIThreadFromAnotherThreadQueues)
{
    Queue q;
    bool ran = false;
    // The join makes the plain bool safe to read here: the other thread has finished before the
    // check.
    std::thread([&] { q.queue.RunOnUIThread([&ran] { ran = true; }); }).join();
    EXPECT_FALSE(ran);
    q.manager->ProcessMessages();
    EXPECT_TRUE(ran);
}

/// A message that counts its runs and its destruction.
class CountingMessage final : public IUIMessage
{
public:
    CountingMessage(int& runs, int& destroyed) : _runs(runs), _destroyed(destroyed) {}
    ~CountingMessage() override { ++_destroyed; }
    void Execute() override { ++_runs; }

private:
    int& _runs;
    int& _destroyed;
};

TEST(UIUpdateQueueTest, DestroyingTheQueueDestroysPendingMessagesWithoutRunningThem)
{
    // Both counters live outside the block because the destructors of the pending messages still
    // write to them when the queue goes.
    int runs = 0;
    int destroyed = 0;
    {
        Queue q;
        q.queue.Post(std::make_unique<CountingMessage>(runs, destroyed));
        q.manager->ProcessMessages();
        q.queue.Post(std::make_unique<CountingMessage>(runs, destroyed));
        q.queue.Post(std::make_unique<CountingMessage>(runs, destroyed));
        EXPECT_EQ(destroyed, 1); // each message is destroyed right after it ran
    }
    // Of three messages one ran before the queue was destroyed; the other two add only to the
    // destroyed count, giving 1 and 3.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(destroyed, 3);
}

TEST(UIUpdateQueueTest, AThrowingMessageLeavesTheQueueUsable)
{
    Queue q;
    int runs = 0;
    q.queue.Post(Message([] { throw std::runtime_error("bad message"); }));
    q.queue.Post(Message([&runs] { ++runs; }));
    // The exception reaches the caller of ProcessMessages. The next drain must neither meet the
    // throwing message again nor have lost the one behind it.
    EXPECT_THROW(q.manager->ProcessMessages(), std::runtime_error);
    q.manager->ProcessMessages();
    EXPECT_EQ(runs, 1);
}

// Four threads post numbered messages while the UI thread drains whenever it is woken. Every message must
// run exactly once, each thread's in its posting order.
TEST(UIUpdateQueueThreadsTest, ConcurrentPostsRunOnceInEachThreadsOrder)
{
    constexpr int kThreads = 4;
    constexpr int kMessages = 10000;
    std::mutex wakeMutex;
    std::condition_variable woken;
    // Guarded by wakeMutex. It remembers a wake-up that comes while the UI thread is draining and
    // nobody waits on the condition variable; a bare notify would be lost then.
    bool pending = false;
    auto manager = CreateUIUpdateManager(
        [&]
        {
            std::lock_guard<std::mutex> const lock(wakeMutex);
            pending = true;
            woken.notify_one();
        });
    IUIUpdateQueue& queue = dynamic_cast<IUIUpdateQueue&>(*manager);

    std::vector<std::vector<int>> received(kThreads); // touched on the UI thread only
    std::vector<std::thread> posters;
    // Each poster copies t, since the loop variable changes while the threads run; the messages
    // copy t and n for the same reason.
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back(
            [&queue, &received, t]
            {
                for (int n = 0; n < kMessages; ++n)
                    queue.Post(Message([&received, t, n] { received[static_cast<std::size_t>(t)].push_back(n); }));
            });

    std::size_t total = 0;
    while (total < static_cast<std::size_t>(kThreads * kMessages))
    {
        {
            std::unique_lock<std::mutex> lock(wakeMutex);
            woken.wait(lock, [&pending] { return pending; });
            // Cleared before the drain, so a wake-up during the drain sets it again and causes
            // another round. Clearing it afterwards could erase that wake-up and leave the loop
            // waiting with messages still queued.
            pending = false;
        }
        manager->ProcessMessages();
        total = 0;
        for (auto const& list : received)
            total += list.size();
    }
    for (auto& poster : posters)
        poster.join();
    // Everything has been counted by now, so this drain should find nothing; a message delivered
    // twice would show up as a list longer than 10000.
    manager->ProcessMessages();

    for (int t = 0; t < kThreads; ++t)
    {
        auto const& list = received[static_cast<std::size_t>(t)];
        ASSERT_EQ(list.size(), static_cast<std::size_t>(kMessages)) << "thread " << t;
        // With the size already checked, finding n at position n rules out lost, repeated and
        // reordered messages at once.
        for (int n = 0; n < kMessages; ++n)
            ASSERT_EQ(list[static_cast<std::size_t>(n)], n) << "thread " << t;
    }
}

/// Records its run on the UI thread and its destruction, run or not.
class TrackedMessage final : public IUIMessage
{
public:
    TrackedMessage(std::vector<int>& runs, std::atomic<int>& destroyed, int number)
        : _runs(runs), _destroyed(destroyed), _number(number)
    {
    }
    ~TrackedMessage() override { ++_destroyed; }
    void Execute() override { _runs.push_back(_number); }

private:
    std::vector<int>& _runs;
    // Atomic, so the count holds whichever thread a message is destroyed on.
    std::atomic<int>& _destroyed;
    int _number;
};

// Four threads post while the UI thread drains part of the stream and then destroys the queue: what ran
// ran once and in each thread's order, and what was still queued is destroyed without running.
TEST(UIUpdateQueueThreadsTest, DestroyingTheQueueMidStreamRunsNothingMore)
{
    constexpr int kThreads = 4;
    constexpr int kMessages = 10000;
    std::atomic<int> destroyed{0};
    std::vector<std::vector<int>> received(kThreads); // touched on the UI thread only
    // No wake-up is needed, as the loop below polls ProcessMessages.
    auto manager = CreateUIUpdateManager([] {});
    IUIUpdateQueue& queue = dynamic_cast<IUIUpdateQueue&>(*manager);

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back(
            [&queue, &received, &destroyed, t]
            {
                for (int n = 0; n < kMessages; ++n)
                    queue.Post(std::make_unique<TrackedMessage>(received[static_cast<std::size_t>(t)], destroyed, n));
            });
    std::size_t ran = 0;
    // Stops once at least 20000 of the 40000 messages ran. The count may end higher, because a
    // drain also runs messages posted while it is under way.
    while (ran < static_cast<std::size_t>(kThreads * kMessages / 2))
    {
        manager->ProcessMessages();
        ran = 0;
        for (auto const& list : received)
            ran += list.size();
    }
    // The posters use the queue by reference, so they must finish before it is destroyed. What
    // they post after the last drain stays queued for the destruction to deal with.
    for (auto& poster : posters)
        poster.join();
    manager.reset();

    std::size_t total = 0;
    for (int t = 0; t < kThreads; ++t)
    {
        // Each list must be an unbroken start of its thread's sequence: one of 5000 entries holds
        // 0 to 4999. The lengths may differ between threads.
        auto const& list = received[static_cast<std::size_t>(t)];
        for (std::size_t n = 0; n < list.size(); ++n)
            ASSERT_EQ(list[n], static_cast<int>(n)) << "thread " << t;
        total += list.size();
    }
    EXPECT_EQ(total, ran); // nothing ran after the last drain, the destruction included
    EXPECT_EQ(destroyed, kThreads * kMessages); // every message destroyed once, run or not
}

} // namespace
