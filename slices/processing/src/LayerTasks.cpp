#include "LayerTasks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace M2DSliceStackPostProcess
{
void RunLayerTasks(std::size_t threads, std::size_t count, std::function<void(std::size_t)> const& task)
{
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::size_t failedIndex = count;
    std::exception_ptr failure;
    auto loop = [&] {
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
                if (i < failedIndex)
                {
                    failedIndex = i;
                    failure = std::current_exception();
                }
                next.store(count);
            }
        }
    };
    std::vector<std::thread> workers;
    std::size_t const extra = std::min(threads, count) > 1 ? std::min(threads, count) - 1 : 0;
    workers.reserve(extra);
    for (std::size_t t = 0; t < extra; ++t)
    {
        try
        {
            workers.emplace_back(loop);
        }
        catch (std::system_error const&)
        {
            break; // the threads already started and this one share the tasks
        }
    }
    loop();
    for (std::thread& worker : workers)
        worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
} // namespace M2DSliceStackPostProcess
