#pragma once

#include <cstddef>
#include <functional>

namespace NesterImpl
{
/// Runs f(index, thread) for index 0 .. count - 1 on `threads` threads (the caller is thread 0), handing
/// out indices one at a time in increasing order. A false answer stops the loop after the calls in
/// progress. An exception thrown by f on any thread stops the loop too; once every thread has been
/// joined, the first exception is rethrown on the caller's thread. A thread that cannot be started stops
/// and joins the others and raises std::system_error. With 0 threads nothing is called.
void PerformMultithreadedLoop(std::size_t threads, std::size_t count, std::function<bool(std::size_t, std::size_t)> const& f);
} // namespace NesterImpl
