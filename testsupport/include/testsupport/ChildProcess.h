#pragma once
// Runs part of a test in a forked child under a resource limit, for checks that a write fails cleanly when
// the disk refuses it or that hostile input stays within bounded memory.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "testsupport/Sanitizers.h"

namespace TrevTest
{

/// Forks; the child sets `resource` (RLIMIT_FSIZE, RLIMIT_AS, ...) to `limit` bytes unless `limit` is 0,
/// ignores SIGXFSZ (so writes past a file-size limit fail with EFBIG instead of killing it), runs `body`
/// and exits with the int it returns. Returns the child's exit status, or 100 + the signal that ended it.
template <typename Body> int RunInLimitedChild(int resource, rlim_t limit, Body&& body)
{
    pid_t const child = fork();
    if (child == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        if (limit > 0)
        {
            rlimit const bounds{limit, limit};
            setrlimit(resource, &bounds);
        }
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 100 + WTERMSIG(status);
}

} // namespace TrevTest
