#pragma once
// What a thread of this process is doing, as the kernel shows it: tests wait
// until a thread they started is blocked in a given system call, which tells
// a thread held by a lock or a back-pressure wait from one that is merely slow.

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace logtest
{

/// The calling thread's kernel identifier.
inline pid_t OwnThreadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

/// The first field of /proc's syscall file of thread `tid` of this process:
/// the number of the system call it waits in, "running", or "" when the
/// kernel does not show it.
inline std::string SyscallOf(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    std::string first;
    in >> first;
    return first;
}

/// True when the kernel shows this process's threads' system calls (a test
/// waiting for one would otherwise wait for ever).
inline bool SyscallsShown()
{
    return !SyscallOf(OwnThreadId()).empty();
}

/// True while the thread `tid` of this process waits in system call `number`
/// (SYS_futex for a contended lock, SYS_clock_nanosleep for a sleep).
inline bool WaitsInSyscall(pid_t tid, long number)
{
    return SyscallOf(tid) == std::to_string(number);
}

} // namespace logtest
