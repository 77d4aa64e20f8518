/*
 * Runs a child process with its message channel and sees to its end. _CreateProcess installs the
 * handlers and then starts the channel; the child later goes by a requested stop, by its own
 * notice that it stopped, or by a lost connection. The stop flags are shared between the receive
 * thread and the stopping thread under one mutex. Callbacks check a self slot and a generation
 * number, so late ones do not touch a stub that is gone or a newer child.
 */
#include "app/printer/ProcessStubBase.h"

#include "app/framework/UIUpdateQueue.h"
#include "common/string/StringConversion.h"
#include "ipc/CommunicationChannel.h"
#include "ipc/ProcessChanneled.h"
#include "ipc/messages/SystemMessages.h"

#include <sys/wait.h>

#include <csignal>
#include <thread>

namespace Printer
{
namespace
{

using namespace TrevSDK::IPC;

/// The shared slot handlers reach the stub through; emptied when the stub goes.
using SelfSlot = std::shared_ptr<ProcessStubBase*>;

class Handler_ClientStopped final : public MessageHandlerBase<Message_System_ClientStoppedRequest>
{
public:
    Handler_ClientStopped(IUIUpdateQueue& queue, std::function<void()> release)
        : _queue(queue), _release(std::move(release))
    {
    }
    void Execute() override { _queue.RunOnUIThread(_release); }

private:
    IUIUpdateQueue& _queue;
    std::function<void()> _release;
};

// Calls its function straight away on the receiving thread, since a thread blocked in a stop wait
// could not run queued work.
class MessageHandler_ConnectionLost final : public MessageHandlerBase<Message_System_ConnectionLost>
{
public:
    explicit MessageHandler_ConnectionLost(std::function<void()> lost) : _lost(std::move(lost)) {}
    void Execute() override { _lost(); }

private:
    std::function<void()> _lost;
};

// Refers to the stub's own mutex, signal and flag, so the channel holding it must go before they
// do.
class BP_MessageHandler_System_StopClientResponse final
    : public MessageHandlerBase<BP_Message_System_StopClientResponse>
{
public:
    BP_MessageHandler_System_StopClientResponse(std::mutex& mutex, std::condition_variable& signal,
                                                bool& stopped)
        : _mutex(mutex), _signal(signal), _stopped(stopped)
    {
    }
    bool IsQuitMessage() const override { return true; }
    void Execute() override
    {
        // Setting the flag under the waiter's mutex keeps the signal from falling between its test
        // and its sleep.
        std::lock_guard const lock(_mutex);
        _stopped = true;
        _signal.notify_one();
    }

private:
    std::mutex& _mutex;
    std::condition_variable& _signal;
    bool& _stopped;
};

/// True when the child has ended (without reaping it).
bool HasEnded(pid_t pid)
{
    // Zeroed because waitid with WNOHANG succeeds even when the child still runs, leaving si_pid
    // at 0, which differs from the pid.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return true; // not our child any more
    return info.si_pid == pid;
}

} // namespace

ProcessStubBase::ProcessStubBase(std::string applicationDirectory, IUIUpdateQueue& queue,
                                 StopSettings settings)
    : _applicationDirectory(std::move(applicationDirectory)), _queue(queue), _settings(settings),
      _self(std::make_shared<ProcessStubBase*>(this))
{
}

ProcessStubBase::~ProcessStubBase()
{
    *_self = nullptr;
    // Dropped in the body, while the mutex and the signal that its handlers use still exist.
    _process.reset();
}

void ProcessStubBase::_CreateProcess(std::string const& name)
{
    // The name is appended as it is, so the directory has to end with its separator.
    std::string const path = StringConversion::ConvertNativeToUTF8(_applicationDirectory + name);
    _process.reset();
    _process = CreateProcessChanneled(path);
    ICommunicationChannel& channel = _process->GetChannel();
    // Work queued for the previous child carries the old number: with child 2 running, a loss
    // noted for child 1 no longer matches and is dropped.
    std::uint64_t const generation = ++_generation;

    // The handlers reach the stub only while it exists and still owns this child.
    std::weak_ptr<ProcessStubBase*> const self = _self;
    auto const current = [self, generation]() -> ProcessStubBase* {
        auto slot = self.lock();
        return slot && *slot && (*slot)->_generation == generation ? *slot : nullptr;
    };
    auto stopped = std::make_unique<Handler_ClientStopped>(_queue, [current] {
        if (ProcessStubBase* stub = current())
            stub->_ReleaseProcess();
    });
    channel.AddMessageHandler(stopped);
    auto lost = std::make_unique<MessageHandler_ConnectionLost>([this, current] {
        // The receive thread: a stop wait in progress ends now; the rest runs on the UI thread.
        {
            std::lock_guard const lock(_stopMutex);
            _connectionLost = true;
            _stopSignal.notify_one();
        }
        _queue.RunOnUIThread([current] {
            if (ProcessStubBase* stub = current())
                stub->_ProcessKilled();
        });
    });
    channel.AddMessageHandler(lost);
    _RegisterMessageHandlers(channel);
    {
        // Flags left from the previous child would make the next stop skip its request.
        std::lock_guard const lock(_stopMutex);
        _stopped = false;
        _connectionLost = false;
    }
    // Started last, with the handlers registered and the flags reset.
    channel.Start();
}

void ProcessStubBase::_StopAndWaitForExit()
{
    if (!_process)
        return;
    std::unique_ptr<IProcessChanneled> released;
    // Read now, because the process pointer is moved away below.
    pid_t const pid = _GetProcessId();
    bool answered;
    {
        std::unique_lock lock(_stopMutex);
        if (!_stopped && !_connectionLost)
        {
            auto handler = std::make_unique<BP_MessageHandler_System_StopClientResponse>(
                _stopMutex, _stopSignal, _stopped);
            _process->GetChannel().AddMessageHandler(handler);
            std::unique_ptr<IMessage> request = std::make_unique<BP_Message_System_StopClientRequest>();
            _process->GetChannel()._SendMessage(request);
            // The wait gives up the lock so that the receive thread can set a flag. It ends with
            // the reply, a lost connection or the time limit.
            _stopSignal.wait_for(lock, _settings.replyWait, [this] { return _stopped || _connectionLost; });
        }
        answered = _stopped;
        // From here on the stub owns no process, so a queued loss or a second stop returns early.
        released = std::move(_process);
    }
    // The process goes outside the lock: its channel joins the receive thread, whose reply handler may
    // be waiting for that lock.
    if (!answered && pid > 0)
        _EndByForce(pid);
    _OnProcessReleased();
    released.reset();
}

void ProcessStubBase::_EndByForce(pid_t pid)
{
    auto const ended = [pid](std::chrono::milliseconds within) {
        auto const until = std::chrono::steady_clock::now() + within;
        // The child is tested before the clock, so even a limit of 0 gives one real check.
        while (!HasEnded(pid))
        {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    };
    if (ended(std::chrono::milliseconds(0)))
        return;
    ::kill(pid, SIGTERM);
    // SIGTERM leaves the child time to finish by itself; SIGKILL cannot be caught and follows only
    // when that time runs out.
    if (!ended(_settings.termWait))
        ::kill(pid, SIGKILL);
}

// Queues the stop instead of running it inside the caller, and looks the stub up again then, as it
// may be gone.
void ProcessStubBase::_ReleaseProcess()
{
    std::weak_ptr<ProcessStubBase*> const self = _self;
    _queue.RunOnUIThread([self] {
        if (auto slot = self.lock(); slot && *slot && (*slot)->_process)
            (*slot)->_StopAndWaitForExit();
    });
}

void ProcessStubBase::_ProcessKilled()
{
    if (!_process)
        return;
    // Both hooks run before the reset, so they can still use the channel.
    _OnProcessKilled();
    _OnProcessReleased();
    _process.reset();
}

// Needs a running process: the pointer is used without a test.
TrevSDK::IPC::ICommunicationChannel& ProcessStubBase::_GetChannel()
{
    return _process->GetChannel();
}

pid_t ProcessStubBase::_GetProcessId() const
{
    // No process, or one of another type, gives a null pointer here and so -1.
    auto const* channeled = dynamic_cast<ProcessChanneled const*>(_process.get());
    return channeled != nullptr ? channeled->GetProcessId() : -1;
}

} // namespace Printer
