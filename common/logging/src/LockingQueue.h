#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace TrevSDK::Common::Logging
{

/// A double-ended queue behind a mutex; every operation takes the mutex.
template <typename T> class LockingQueue
{
public:
    /// Appends `value` at the back.
    void push(T value)
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _queue.push_back(std::move(value));
    }

    /// Moves the front element into `value` and returns true; returns false
    /// and leaves `value` alone when the queue is empty.
    bool try_pop(T& value)
    {
        std::lock_guard<std::mutex> guard(_mutex);
        if (_queue.empty())
            return false;
        value = std::move(_queue.front());
        _queue.pop_front();
        return true;
    }

    /// True when no element is queued.
    bool empty() const
    {
        std::lock_guard<std::mutex> guard(_mutex);
        return _queue.empty();
    }

    /// The number of queued elements.
    std::size_t size() const
    {
        std::lock_guard<std::mutex> guard(_mutex);
        return _queue.size();
    }

private:
    mutable std::mutex _mutex;
    std::deque<T> _queue;
};

} // namespace TrevSDK::Common::Logging
