#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

/// Calls a function again and again at a fixed interval on a thread of its
/// own, until stopped; no event loop is needed. The first call comes one
/// interval after Start; calls are an interval plus the call's own duration
/// apart. The callback runs on the timer thread without the lock held; work
/// for the UI goes through the UI update queue. The owner calls Stop before
/// it destroys the timer or anything the callback uses.
class Timer
{
public:
    /// Stores both; starts nothing. An empty callback makes the first call
    /// throw std::bad_function_call on the timer thread.
    Timer(std::function<void()> callback, unsigned long intervalMs);
    /// Stops the timer if it is still running.
    ~Timer();
    Timer(Timer const&) = delete;
    Timer& operator=(Timer const&) = delete;

    /// Starts the thread unless it runs already. Throws std::system_error
    /// ("thread constructor failed") when no thread can be made; the timer
    /// then stays stopped. Any thread may call it.
    void Start();
    /// Ends the thread and waits for it. A running interval is cut short and
    /// its call dropped; a call in progress is waited for; none follows after
    /// Stop returns. Does nothing while stopped. Any thread but the timer's
    /// own may call it.
    void Stop();

private:
    void _TimeoutThread();

    std::unique_ptr<std::thread> _thread;
    std::mutex _mutex;
    std::atomic<bool> _stop{false};
    /// Wakes the timer thread from its interval when Stop is called.
    std::condition_variable _wake;
    std::function<void()> _callback;
    unsigned long _intervalMs;
};
