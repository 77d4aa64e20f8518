#pragma once
// Child processes joined to this one by two pipes, and the child's side of such a link.

#include "ipc/CommunicationChannel.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace TrevSDK::IPC
{

/// A running child process with the host's side of its channel.
class IProcessChanneled
{
public:
    virtual ~IProcessChanneled() = default;
    virtual ICommunicationChannel& GetChannel() = 0;
};

/// Owns the child and the host's channel. Destruction stops the channel (closing the host's ends, so the
/// child meets end of file), waits a short while for the child to end, then kills it; the child is
/// always reaped.
class ProcessChanneled final : public IProcessChanneled
{
public:
    /// Starts the executable at `path` (UTF-8) with the read end of the host-to-child pipe and the write
    /// end of the child-to-host pipe as its arguments 1 and 2, in decimal. Throws std::system_error
    /// when a pipe or the fork fails. A failed exec ends the child with status 127, which the host sees
    /// as a lost connection.
    explicit ProcessChanneled(std::string const& path);
    ~ProcessChanneled() override;
    ProcessChanneled(ProcessChanneled const&) = delete;
    ProcessChanneled& operator=(ProcessChanneled const&) = delete;

    ICommunicationChannel& GetChannel() override { return *_channel; }
    /// The child's process id.
    pid_t GetProcessId() const { return _pid; }

    /// How long destruction waits for the child before it kills it.
    static constexpr int ExitWaitMilliseconds = 1000;

private:
    pid_t _pid = -1;
    std::unique_ptr<CommunicationChannel> _channel;
};

/// The child started and its channel made but not started, so the caller can register its handlers
/// first. Throws std::system_error when a pipe or the fork fails.
std::unique_ptr<IProcessChanneled> CreateProcessChanneled(std::string const& path);

/// The child's channel (not started) over the descriptors given as its arguments 1 and 2 (read end
/// first). Empty, with "client connect failed" logged, when an argument is not a plain decimal number
/// or names a descriptor that is not open.
std::unique_ptr<ICommunicationChannel> ConnectClient(char const* readArgument, char const* writeArgument);

/// A child process started without pipes.
class IProcess
{
public:
    virtual ~IProcess() = default;
};

class Process final : public IProcess
{
public:
    /// Starts `path` with `arguments`; with `wait`, returns once that child has ended (its status goes
    /// to the log). Throws std::system_error when the fork fails.
    Process(std::string const& path, std::vector<std::string> const& arguments, bool wait);
    /// Reaps the child if it has ended and was not waited for.
    ~Process() override;
    Process(Process const&) = delete;
    Process& operator=(Process const&) = delete;

private:
    pid_t _pid = -1;
};

/// Starts `path` with `arguments` and, when `wait` is true, waits for that child (not for other
/// children of the caller).
std::unique_ptr<IProcess> CreateNewProcess(std::string const& path, std::vector<std::string> const& arguments,
                                           bool wait);

} // namespace TrevSDK::IPC
