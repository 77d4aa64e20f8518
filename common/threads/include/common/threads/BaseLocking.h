#pragma once

#include <boost/thread/recursive_mutex.hpp>

namespace StdBase
{

/// The process-wide recursive lock of the older SDK classes.
class _BaseLocking
{
public:
    /// One recursive mutex for the whole process, created on first use
    /// (thread-safely) and destroyed at exit. Throws
    /// boost::thread_resource_error when the system refuses a mutex.
    static boost::recursive_mutex& GetMutex();
};

} // namespace StdBase
