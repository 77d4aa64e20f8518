/*
 * Runs tasks on a fixed set of threads that share one queue and a stop flag under one mutex.
 * AddTask wraps a task so that its outcome reaches the returned future, and workers leave only
 * once stopping is set and the queue is empty.
 */
#include "ThreadPool.h"

namespace FileIO
{

ThreadPool::ThreadPool(std::size_t threads)
{
    if (threads == 0)
        threads = 1;
    _threads.reserve(threads);
    try
    {
        for (std::size_t i = 0; i < threads; ++i)
            _threads.emplace_back([this] { _WorkerLoop(); });
    }
    catch (...)
    {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread would end the program.
        for (auto& thread : _threads)
            thread.join();
        throw;
    }
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex so that a worker about to sleep cannot miss the wake-up.
        _stop = true;
    }
    _wake.notify_all();
    for (auto& thread : _threads)
        thread.join();
}

std::future<void> ThreadPool::AddTask(std::function<void()> task)
{
    std::packaged_task<void()> packaged(std::move(task));
    auto future = packaged.get_future();
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(packaged));
    }
    _wake.notify_one();
    return future;
}

void ThreadPool::_WorkerLoop()
{
    for (;;)
    {
        std::packaged_task<void()> task;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return !_queue.empty() || _stop; });
            if (_queue.empty())
                return;
            task = std::move(_queue.front());
            _queue.pop_front();
        }
        // Runs without the lock, so other workers can take tasks meanwhile. An exception goes into
        // the future and does not end the thread.
        task();
    }
}

} // namespace FileIO
