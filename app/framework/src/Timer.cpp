#include "app/framework/Timer.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <system_error>

namespace
{

// The interval as a sleep: nothing for 0 (or a value that reads as negative),
// saturated to "until stopped" where a deadline of now plus the interval could
// overflow nanoseconds.
std::chrono::nanoseconds _Sleep(unsigned long intervalMs)
{
    auto const ms = static_cast<std::int64_t>(intervalMs);
    if (ms <= 0)
        return std::chrono::nanoseconds::zero();
    constexpr auto most = std::numeric_limits<std::chrono::nanoseconds::rep>::max() / 2000000;
    if (ms >= most)
        return std::chrono::nanoseconds::max();
    return std::chrono::milliseconds(ms);
}

} // namespace

Timer::Timer(std::function<void()> callback, unsigned long intervalMs)
    : _callback(std::move(callback)), _intervalMs(intervalMs)
{
}

Timer::~Timer()
{
    Stop();
}

void Timer::Start()
{
    std::lock_guard lock(_mutex);
    if (_thread)
        return;
    _stop = false;
    try
    {
        _thread = std::make_unique<std::thread>(&Timer::_TimeoutThread, this);
    }
    catch (std::system_error const& error)
    {
        throw std::system_error(error.code(), "thread constructor failed");
    }
}

void Timer::Stop()
{
    std::unique_lock lock(_mutex);
    if (!_thread)
        return;
    _stop = true;
    _wake.notify_all();
    lock.unlock();
    _thread->join();
    lock.lock();
    _thread.reset();
}

void Timer::_TimeoutThread()
{
    auto const sleep = _Sleep(_intervalMs);
    auto const stopped = [this] { return _stop.load(); };
    std::unique_lock lock(_mutex);
    while (!_stop)
    {
        // The interval is waited for on the condition so that Stop, which needs the
        // lock, can always get in and end the wait at once.
        if (sleep == std::chrono::nanoseconds::max())
        {
            _wake.wait(lock, stopped);
            break;
        }
        if (sleep > std::chrono::nanoseconds::zero() && _wake.wait_for(lock, sleep, stopped))
            break;
        lock.unlock();
        _callback();
        lock.lock();
    }
}
