/*
 * Checks in which order FileIO::ThreadPool runs tasks, that it finishes them, and what the future
 * from AddTask delivers. Where a test closes the pool's scope before its checks, the destructor is
 * what waits for the queued tasks. The variables those tasks capture by reference are therefore
 * declared before the pool and outlive it.
 */
#include "ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

namespace
{

TEST(ThreadPool, OneWorkerRunsTasksInQueueOrder)
{
    std::vector<int> order;
    std::mutex mutex;
    std::vector<std::future<void>> futures;
    {
        FileIO::ThreadPool pool(1);
        // i is captured by value, since the loop moves on while tasks are still waiting.
        for (int i = 0; i < 50; ++i)
            futures.push_back(pool.AddTask([&, i] {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }));
    }
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
}

// Tasks that wait in the queue while the only worker is busy are started in
// the order in which they were added.
TEST(ThreadPool, TasksQueuedBehindABusyWorkerRunInQueueOrder)
{
    std::vector<int> order;
    std::mutex mutex;
    std::promise<void> release;
    // A shared_future can be copied into the task, which a plain future cannot.
    auto released = release.get_future().share();
    {
        FileIO::ThreadPool pool(1);
        pool.AddTask([released] { released.wait(); });
        for (int i = 0; i < 10; ++i)
            pool.AddTask([&, i] {
                std::lock_guard lock(mutex);
                order.push_back(i);
            });
        // Has to happen before the scope ends, or the pool would wait for a worker that is never
        // released.
        release.set_value();
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(ThreadPool, StoppingPoolRunsWhatIsQueued)
{
    std::atomic<int> done{0};
    {
        FileIO::ThreadPool pool(3);
        for (int i = 0; i < 200; ++i)
            pool.AddTask([&] { ++done; });
    }
    EXPECT_EQ(done.load(), 200);
}

TEST(ThreadPool, ZeroThreadsMeansOne)
{
    FileIO::ThreadPool pool(0);
    EXPECT_EQ(pool.GetThreadCount(), 1u);
    auto future = pool.AddTask([] {});
    // Would block forever if the pool had no worker.
    future.get();
}

TEST(ThreadPool, FutureCarriesTheTaskException)
{
    FileIO::ThreadPool pool(2);
    auto future = pool.AddTask([] { throw std::runtime_error("task failed"); });
    EXPECT_THROW(future.get(), std::runtime_error);
    // The exception stays with its own future, and the pool goes on accepting tasks.
    auto next = pool.AddTask([] {});
    EXPECT_NO_THROW(next.get());
}

} // namespace
