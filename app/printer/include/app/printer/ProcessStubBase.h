#pragma once
// The main program's side of a child process joined to it by a message channel: starting the child, the
// orderly stop, a stop the child asks for and the loss of its pipe.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class IUIUpdateQueue;

namespace TrevSDK::IPC
{
class ICommunicationChannel;
class IProcessChanneled;
} // namespace TrevSDK::IPC

namespace Printer
{

/// How long the stop handshake waits before it ends a child by force.
struct StopSettings
{
    /// Wait for "System.StopClient.Response" this long, then send the child SIGTERM.
    std::chrono::milliseconds replyWait{5000};
    /// After SIGTERM wait this long, then send SIGKILL.
    std::chrono::milliseconds termWait{2000};
};

/// The base of the clients of the child programs. Runs on the UI thread, except for the channel's
/// handlers, which hand their work to it through the UI queue.
class ProcessStubBase
{
public:
    /// No process yet. `applicationDirectory` holds the executables; `queue` must outlive the stub.
    ProcessStubBase(std::string applicationDirectory, IUIUpdateQueue& queue, StopSettings settings = {});
    /// Releases a child that is still owned, without the handshake.
    virtual ~ProcessStubBase();
    ProcessStubBase(ProcessStubBase const&) = delete;
    ProcessStubBase& operator=(ProcessStubBase const&) = delete;

protected:
    /// Registers the subclass's handlers on a fresh channel, before it starts.
    virtual void _RegisterMessageHandlers(TrevSDK::IPC::ICommunicationChannel& channel) = 0;
    /// Runs on the UI thread when the child's connection was lost; nothing by default.
    virtual void _OnProcessKilled() {}
    /// Runs on the UI thread just before an owned child's channel is destroyed, whichever way the child
    /// went (stop, a stop it asked for, lost connection); nothing by default.
    virtual void _OnProcessReleased() {}

    /// Starts the executable at the application directory followed by `name` ("/Fabrivo"), replacing
    /// and releasing a previous child. Throws std::system_error when the process cannot be made.
    void _CreateProcess(std::string const& name);
    /// The stop handshake: sends "System.StopClient.Request" unless the child already answered and waits
    /// for the reply, at most the reply wait; a lost pipe ends the wait too. A child that has not
    /// answered then gets SIGTERM and, after the term wait, SIGKILL. The child is reaped and the
    /// process released before this returns. Nothing when no child is owned.
    void _StopAndWaitForExit();
    /// Runs the handshake on the UI thread when a child is owned.
    void _ReleaseProcess();
    /// On the UI thread: when a child is owned, `_OnProcessKilled`, then the child is released without a
    /// handshake.
    void _ProcessKilled();
    /// The owned child's channel; only while a child is owned.
    TrevSDK::IPC::ICommunicationChannel& _GetChannel();
    bool _HasProcess() const { return _process != nullptr; }
    /// The owned child's process id, or -1.
    pid_t _GetProcessId() const;

private:
    /// Sends SIGTERM, then SIGKILL after the term wait, to a child that is still there; reaps nothing.
    void _EndByForce(pid_t pid);

    std::unique_ptr<TrevSDK::IPC::IProcessChanneled> _process;
    std::mutex _stopMutex;
    std::condition_variable _stopSignal;
    bool _stopped = false;
    bool _connectionLost = false; // guarded by _stopMutex; ends a stop wait early
    std::string _applicationDirectory;
    IUIUpdateQueue& _queue;
    StopSettings _settings;
    /// Counts the children started, so that work a released child's handlers posted leaves a newer child
    /// alone.
    std::uint64_t _generation = 0;
    /// Lets the handlers of a released channel know that the stub has gone.
    std::shared_ptr<ProcessStubBase*> _self;
};

} // namespace Printer
