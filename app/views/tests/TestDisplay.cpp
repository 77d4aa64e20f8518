/*
 * Runs Xvfb as a child process, learns through a pipe which display number it took, and exports
 * that in DISPLAY for this process. Construct it before anything connects to a display. On failure
 * the name stays empty and the error text is set.
 */
#include "TestDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ViewsTest
{

TestDisplay::TestDisplay()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
    {
        _error = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    _pid = fork();
    if (_pid == 0)
    {
        // The child keeps only the write end, without close-on-exec, for -displayfd.
        int const out = dup(fds[1]);
        std::string const fd = std::to_string(out);
        int const null = open("/dev/null", O_WRONLY);
        if (null >= 0)
        {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               "+extension", "GLX", "-noreset", static_cast<char*>(nullptr));
        // Skips the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    // With this copy open, read would never see end of file after the child dies.
    close(fds[1]);
    if (_pid < 0)
    {
        _error = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        return;
    }
    // Xvfb writes the display number and a newline once it accepts connections.
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    // The 20 seconds limit each wait, and the number may arrive in pieces.
    while (number.find('\n') == std::string::npos && poll(&wait, 1, 20000) > 0)
    {
        char buffer[32];
        ssize_t const n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos)
    {
        _error = "Xvfb did not report a display";
        return;
    }
    // For example, "99\n" becomes ":99".
    number.erase(number.find('\n'));
    _name = ":" + number;
    setenv("DISPLAY", _name.c_str(), 1);
}

TestDisplay::~TestDisplay()
{
    // kill with -1 would signal every process it may reach.
    if (_pid <= 0)
        return;
    kill(_pid, SIGTERM);
    int status = 0;
    waitpid(_pid, &status, 0);
}

} // namespace ViewsTest
