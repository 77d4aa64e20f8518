#pragma once

// Starts tools/fake_printer.py and waits for its READY line. Free of GoogleTest, so that the
// benchmark can use it as well as the tests.

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace PrinterTest
{

struct SpawnedFake
{
    pid_t pid = -1;
    std::string port;
};

// Runs `args` (interpreter, script and options) and returns the child and the port it announced.
inline SpawnedFake SpawnFakePrinter(std::vector<std::string> args)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    SpawnedFake spawned;
    pid_t const parent = ::getpid();
    spawned.pid = ::fork();
    if (spawned.pid == 0)
    {
        // A test process that ends without stopping its printer (a failed assertion, a sanitizer's halt) takes
        // the printer with it: left running, it would hold the test runner's output pipes open.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(out[1], 1);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(out[0]);
    if (line.rfind("READY ", 0) != 0)
        throw std::runtime_error("fake printer did not start: " + line);
    spawned.port = line.substr(6);
    return spawned;
}

} // namespace PrinterTest
