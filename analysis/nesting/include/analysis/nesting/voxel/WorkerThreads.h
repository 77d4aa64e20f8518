#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace NesterImpl
{
/// Threads kept for many loops of one search, so that a loop does not start and join threads each time.
/// `Run` has the contract of PerformMultithreadedLoop on the pool's thread count: f(index, thread) for
/// index 0 .. count - 1, the caller as thread 0, indices handed out one at a time in increasing order; a
/// false answer stops the loop after the calls in progress; an exception on any thread stops it too and
/// is rethrown on the caller's thread once every thread has left the loop. A thread that cannot be
/// started makes the constructor join the others and raise std::system_error. Run is called from one
/// thread at a time; the destructor joins the threads.
class WorkerThreads
{
public:
    using Function = std::function<bool(std::size_t, std::size_t)>;

    explicit WorkerThreads(std::size_t threads);
    ~WorkerThreads();
    WorkerThreads(WorkerThreads const&) = delete;
    WorkerThreads& operator=(WorkerThreads const&) = delete;

    std::size_t GetThreadCount() const { return m_threads.size() + 1; }
    void Run(std::size_t count, Function const& f);

private:
    void _Wait(std::size_t thread);
    void _Drain(std::size_t thread);
    void _Stop();

    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::uint64_t m_generation = 0; // one more for every loop handed out
    std::size_t m_busy = 0;         // workers still in the current loop
    bool m_quit = false;
    Function const* m_job = nullptr;
    std::size_t m_count = 0;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::exception_ptr m_error;
};
} // namespace NesterImpl
