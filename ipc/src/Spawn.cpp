#include "Spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace TrevSDK::IPC
{
namespace
{
void WriteAll(int descriptor, std::string const& text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        ssize_t const put = ::write(descriptor, text.data() + done, text.size() - done);
        if (put > 0)
            done += static_cast<std::size_t>(put);
        else if (put < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

/// Closes the descriptors from `low` to `high` (inclusive); close_range where the kernel has it.
void CloseRange(unsigned low, unsigned high, long openMax)
{
    if (low > high)
        return;
    if (::close_range(low, high, 0) == 0)
        return;
    long const last = std::min<long>(static_cast<long>(high), openMax - 1);
    for (long descriptor = low; descriptor <= last; ++descriptor)
        ::close(static_cast<int>(descriptor));
}
} // namespace

pid_t Spawn(SpawnRequest const& request)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.path.c_str()));
    for (std::string const& argument : request.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<int> keep = request.inherited;
    std::sort(keep.begin(), keep.end());
    long const openMax = std::min<long>(::sysconf(_SC_OPEN_MAX) > 0 ? ::sysconf(_SC_OPEN_MAX) : 1024, 1 << 16);

    pid_t const pid = ::fork();
    if (pid < 0)
        throw std::system_error(errno, std::generic_category(), "Critical error: couldn't fork process");
    if (pid > 0)
        return pid;

    // The child: async-signal-safe calls only from here on.
    ::signal(SIGPIPE, SIG_DFL);
    for (int descriptor : keep)
        ::fcntl(descriptor, F_SETFD, 0);
    if (request.closeOthers)
    {
        unsigned low = 3;
        for (int descriptor : keep)
        {
            if (descriptor < 3)
                continue;
            CloseRange(low, static_cast<unsigned>(descriptor) - 1, openMax);
            low = static_cast<unsigned>(descriptor) + 1;
        }
        CloseRange(low, ~0u, openMax);
    }
    WriteAll(STDOUT_FILENO, request.beforeExec);
    ::execv(request.path.c_str(), argv.data());
    WriteAll(STDOUT_FILENO, request.afterFailedExec);
    ::_exit(127);
}

int WaitForChild(pid_t pid)
{
    int status = 0;
    for (;;)
    {
        pid_t const done = ::waitpid(pid, &status, 0);
        if (done == pid)
            return status;
        if (done < 0 && errno == EINTR)
            continue;
        return -1;
    }
}

} // namespace TrevSDK::IPC
