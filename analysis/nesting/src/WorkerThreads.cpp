/*
 * Runs a function over the indices 0 to count - 1 on a fixed set of threads that sleep between
 * jobs. Run publishes a job under the lock, works on it as thread 0 and waits until every worker
 * has reported back. The job state is shared, so only one Run may be active at a time.
 */
#include "analysis/nesting/voxel/WorkerThreads.h"

#include <system_error>

namespace NesterImpl
{
WorkerThreads::WorkerThreads(std::size_t threads)
{
    if (threads == 0)
        threads = 1;
    // One fewer than asked for, because the thread calling Run does its share.
    m_threads.reserve(threads - 1);
    try
    {
        for (std::size_t t = 1; t < threads; ++t)
            m_threads.emplace_back([this, t] { _Wait(t); });
    }
    catch (std::system_error const&)
    {
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread ends the program, so the threads already started are joined here.
        _Stop();
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread constructor failed");
    }
}

WorkerThreads::~WorkerThreads()
{
    _Stop();
}

void WorkerThreads::_Stop()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        t.join();
    m_threads.clear();
}

void WorkerThreads::Run(std::size_t count, Function const& f)
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_job = &f;
        m_count = count;
        m_next.store(0);
        m_stop.store(false);
        m_error = nullptr;
        // Counts workers, not indices: even a worker that finds no index left must report back.
        m_busy = m_threads.size();
        ++m_generation;
    }
    m_wake.notify_all();
    _Drain(0);
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> g(m_lock);
        // The job is held as a pointer to the caller's function, so Run must not return while a
        // worker may still use it.
        m_done.wait(g, [this] { return m_busy == 0; });
        m_job = nullptr;
        error = m_error;
        m_error = nullptr;
    }
    if (error)
        std::rethrow_exception(error);
}

void WorkerThreads::_Wait(std::size_t thread)
{
    std::uint64_t seen = 0;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> g(m_lock);
            // Comparing generations keeps a spurious wake-up from repeating a job, and lets a
            // worker that was not yet waiting at the notification still find it.
            m_wake.wait(g, [&] { return m_quit || m_generation != seen; });
            if (m_quit)
                return;
            seen = m_generation;
        }
        _Drain(thread);
        bool last = false;
        {
            std::lock_guard<std::mutex> g(m_lock);
            last = --m_busy == 0;
        }
        if (last)
            m_done.notify_one();
    }
}

void WorkerThreads::_Drain(std::size_t thread)
{
    try
    {
        while (!m_stop.load())
        {
            // The atomic increment gives each index to exactly one thread.
            std::size_t const i = m_next.fetch_add(1);
            if (i >= m_count)
                return;
            // A false result stops the handing out of further indices; calls already running on
            // other threads still finish.
            if (!(*m_job)(i, thread))
                m_stop.store(true);
        }
    }
    catch (...)
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Only the first exception is kept for Run to rethrow.
        if (!m_error)
            m_error = std::current_exception();
        m_stop.store(true);
    }
}
} // namespace NesterImpl
