/*
 * Calls f for the indices below count on several threads, handing them out through an atomic
 * counter so that none is given out twice. The calling thread works too, as number 0, and the call
 * returns after the others have joined.
 */
#include "analysis/nesting/voxel/MultithreadedLoop.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace NesterImpl
{
void PerformMultithreadedLoop(std::size_t threads, std::size_t count, std::function<bool(std::size_t, std::size_t)> const& f)
{
    if (threads == 0)
        return;
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> next{0};
    std::mutex errorLock;
    std::exception_ptr error;
    auto work = [&](std::size_t thread) {
        try
        {
            while (!stop.load())
            {
                std::size_t const i = next.fetch_add(1);
                if (i >= count)
                    return;
                // A false result keeps further indices from being taken, but calls already running
                // still finish.
                if (!f(i, thread))
                    stop.store(true);
            }
        }
        catch (...)
        {
            std::lock_guard<std::mutex> lock(errorLock);
            if (!error)
                error = std::current_exception();
            stop.store(true);
        }
    };
    std::vector<std::thread> started;
    started.reserve(threads - 1);
    try
    {
        for (std::size_t t = 1; t < threads; ++t)
            started.emplace_back(work, t);
    }
    catch (std::system_error const&)
    {
        // Threads already started must be joined before the vector is destroyed, as destroying a
        // joinable thread terminates the program.
        stop.store(true);
        for (auto& t : started)
            t.join();
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread constructor failed");
    }
    work(0);
    for (auto& t : started)
        t.join();
    if (error)
        std::rethrow_exception(error);
}
} // namespace NesterImpl
