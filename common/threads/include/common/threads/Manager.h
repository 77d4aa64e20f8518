#pragma once

#include <boost/thread/mutex.hpp>

namespace TrevSDK::Common::Threads
{

/// The process-wide thread settings: whether the libraries may use several
/// threads, and at most how many. Every operation takes the settings' lock,
/// so any thread may call them.
class Manager
{
public:
    /// Stores the mode. Turning it off also sets the maximum to 1; turning it
    /// on leaves the maximum as it is.
    static void SetThreadMode(bool multiThreaded);
    /// True when several threads are allowed (the initial state).
    static bool GetThreadMode();
    /// The maximum number of threads; 18446744073709551615 (no limit) at first.
    static unsigned long GetMaximumNumberOfThreads();
    /// Stores the maximum while the thread mode is on; ignored while it is off.
    static void SetMaximumNumberOfThreads(unsigned long const& maximum);
};

/// The singleton behind Manager, created on first use and destroyed at exit.
class ManagerImplemenation
{
public:
    /// The instance, created on first use under a file-static lock.
    static ManagerImplemenation& _Instance();

    /// The instance side of Manager's operations, with the same rules; each
    /// holds the instance's lock.
    void _SetThreadMode(bool const& multiThreaded);
    bool _GetThreadMode() const;
    unsigned long _GetMaximumNumberOfThreads() const;
    void _SetMaximumNumberOfThreads(unsigned long const& maximum);

private:
    ManagerImplemenation() = default;

    bool _threadMode = true;
    mutable boost::mutex _lock;
    unsigned long _maximumNumberOfThreads = static_cast<unsigned long>(-1);
};

} // namespace TrevSDK::Common::Threads
