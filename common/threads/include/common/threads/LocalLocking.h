#pragma once

#include <boost/thread/recursive_mutex.hpp>

namespace StdBase
{

/// A lock of one object's own: a recursive mutex that the object's operations hold, so that callers
/// sharing the object run one at a time and a nested call from the same thread does not block.
class LocalLocking
{
public:
    /// Throws boost::thread_resource_error when the system refuses a mutex.
    LocalLocking() = default;
    /// A copy gets a mutex of its own.
    LocalLocking(LocalLocking const&) {}
    LocalLocking& operator=(LocalLocking const&) { return *this; }
    ~LocalLocking() = default;

    /// The object's mutex.
    boost::recursive_mutex& GetLocalMutex() const { return m_mutex; }

private:
    mutable boost::recursive_mutex m_mutex;
};

} // namespace StdBase
