#pragma once

// Running outside tools from tests: one shell command with its output, and whether a tool is installed.

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>

namespace TrevTest
{

/// Runs `command` through the shell and returns its exit status (-1 when it could not be started or did
/// not exit normally). What it writes on stdout goes to `output` when given; add " 2>&1" for stderr too.
inline int RunCommand(std::string const& command, std::string* output = nullptr)
{
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    int const status = ::pclose(pipe);
    if (output != nullptr)
        *output = std::move(text);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// What `command` writes on stdout, whatever its exit status.
inline std::string CommandOutput(std::string const& command)
{
    std::string output;
    RunCommand(command, &output);
    return output;
}

/// True when the shell finds the tool `name`; tests skip with a message otherwise.
inline bool HaveTool(std::string const& name)
{
    return RunCommand("command -v '" + name + "' >/dev/null 2>&1") == 0;
}

} // namespace TrevTest
