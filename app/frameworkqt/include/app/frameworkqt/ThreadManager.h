#pragma once

#include <pthread.h>

#include <cstdint>
#include <string>

/// Which long-lived thread the calling code runs on. Threads record
/// themselves once under a role or a name; the first record of a role or name
/// stays its answer for the life of the process. Every operation is
/// thread-safe and none throws.
class ThreadManager
{
public:
    enum ThreadID : std::uint32_t
    {
        UI = 1,
        Render = 2,
        Worker = 3,
        Other = 4,
    };

    /// Records the calling thread under `id` (any value; unknown ones are named "Unknown").
    static void RegisterThread(ThreadID id);
    /// Records the calling thread under the role Other with a copy of `name`.
    static void RegisterThread(char const* name);
    /// True when the calling thread is the first one recorded under `id`.
    static bool IsOnThread(ThreadID id);
    /// True when the calling thread is the first one recorded under `name` (exact comparison).
    static bool IsOnThread(char const* name);

private:
    /// The thread of the first record of `id` or `name`; false when there is none.
    static bool _GetThreadId(ThreadID id, pthread_t& thread);
    static bool _GetThreadId(char const* name, pthread_t& thread);
    static char const* _GetName(ThreadID id);
    static void _Append(ThreadID id, std::string name);
};
