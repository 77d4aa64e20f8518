#pragma once

#include <cstddef>
#include <functional>

namespace TrevSDK::Triangles::Data
{
// How many threads a step over `items` items uses: one while the process-wide thread settings allow a
// single thread, else the smallest of their maximum, the cores the process may run on and one thread per `perThread`
// items (at least one).
unsigned int WorkerThreadCount(std::size_t items, std::size_t perThread);

// Runs work(0) ... work(count - 1) at the same time, work(0) on the calling thread, and returns when all
// have ended; the first exception thrown by any of them is thrown again here.
void RunOnWorkers(unsigned int count, std::function<void(unsigned int)> const& work);
} // namespace TrevSDK::Triangles::Data
