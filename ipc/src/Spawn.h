#pragma once
// Forks and execs a child. Everything the child needs is made before the fork, so between fork and exec
// it calls only async-signal-safe functions: another thread may hold the allocator's or stdio's lock.

#include <sys/types.h>

#include <string>
#include <vector>

namespace TrevSDK::IPC
{

struct SpawnRequest
{
    std::string path;                    ///< the executable, also argument 0
    std::vector<std::string> arguments;  ///< arguments 1 on
    std::vector<int> inherited;          ///< descriptors the child keeps open across the exec
    bool closeOthers = false;            ///< close every other descriptor above 2 in the child
    std::string beforeExec;              ///< written to the child's standard output before the exec
    std::string afterFailedExec;         ///< written there when the exec fails; the child then ends with 127
};

/// The child's process id. Throws std::system_error when the fork fails.
pid_t Spawn(SpawnRequest const& request);

/// Waits for `pid` (EINTR retried); its raw status, or -1 when it cannot be waited for.
int WaitForChild(pid_t pid);

} // namespace TrevSDK::IPC
