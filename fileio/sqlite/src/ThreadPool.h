#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace FileIO
{

/// A fixed set of worker threads that run queued tasks first in, first out
/// (several at once on several workers). A stopping pool still runs what is
/// queued before its threads end.
class ThreadPool
{
public:
    /// Starts `threads` workers (0 is taken as 1).
    explicit ThreadPool(std::size_t threads);
    /// Sets the stop flag, wakes every worker and joins them after the queue is empty.
    ~ThreadPool();
    ThreadPool(ThreadPool const&) = delete;
    ThreadPool& operator=(ThreadPool const&) = delete;

    /// Queues `task` at the back and wakes one worker. The future becomes
    /// ready when the task has run and carries an exception it threw.
    std::future<void> AddTask(std::function<void()> task);

    /// Number of worker threads.
    std::size_t GetThreadCount() const { return _threads.size(); }

private:
    void _WorkerLoop();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::packaged_task<void()>> _queue;
    bool _stop = false;
    std::vector<std::thread> _threads;
};

} // namespace FileIO
