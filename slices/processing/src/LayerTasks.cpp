/*
 * Hands out task indices from one shared counter to the threads running the loop, and rethrows a
 * failure only after the loop has ended on all of them.
 */
#include "LayerTasks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

namespace M2DSliceStackPostProcess
{
void LayerTasks::Run(std::size_t count, std::function<void(std::size_t)> const& task)
{
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::size_t failedIndex = count;
    std::exception_ptr failure;
    auto loop = [&](unsigned int) {
        for (;;)
        {
            std::size_t const i = next.fetch_add(1);
            if (i >= count)
                return;
            try
            {
                task(i);
            }
            catch (...)
            {
                std::lock_guard<std::mutex> hold(lock);
                // Indices are taken in order, so when one fails all lower ones have already begun
                // and will finish. The lowest failing index is therefore the same on every run,
                // whatever the timing.
                if (i < failedIndex)
                {
                    failedIndex = i;
                    failure = std::current_exception();
                }
                next.store(count);
            }
        }
    };
    std::size_t const threads = std::min(_threads, count);
    if (threads <= 1)
        loop(0);
    else
        _group.Run(static_cast<unsigned int>(threads), loop);
    if (failure)
        std::rethrow_exception(failure);
}
} // namespace M2DSliceStackPostProcess
