#pragma once
// A channel that keeps every "Job.Status" it is handed, and a scripted job whose steps the test drives.

#include "ipc/CommunicationChannel.h"
#include "ipc/MessageFactory.h"
#include "server/fabrivo/jobs/JobBase.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace FabrivoTest
{

/// Keeps copies of the job status messages sent through it; safe from any thread.
class RecordingChannel : public TrevSDK::IPC::ICommunicationChannel
{
public:
    struct Status
    {
        int jobId;
        int status;
        double progress;
        std::string message;
        std::string error;
        double filament;
        double estimated;
        double remaining;
    };

    void Start() override {}
    void _SendMessage(std::unique_ptr<TrevSDK::IPC::IMessage>& message) override
    {
        std::unique_ptr<TrevSDK::IPC::IMessage> taken = std::move(message);
        {
            std::lock_guard lock(_mutex);
            _kept.push_back(std::move(taken));
        }
        auto const* status = dynamic_cast<TrevSDK::IPC::BP_Message_JobStatus const*>(Last());
        if (status == nullptr)
            return;
        std::lock_guard lock(_mutex);
        _statuses.push_back({status->jobId, status->status, status->progress, status->message,
                             status->errorMessage, status->filament, status->estimated, status->remaining});
    }
    void _AddMessageHandler(std::string, std::unique_ptr<TrevSDK::IPC::IMessageHandler>&) override {}
    TrevSDK::IPC::IMessageFactory& _GetMessageFactory() override { return _factory; }

    /// Every message sent, in order; the pointers stay valid while the channel lives.
    std::vector<TrevSDK::IPC::IMessage const*> Messages() const
    {
        std::lock_guard lock(_mutex);
        std::vector<TrevSDK::IPC::IMessage const*> all;
        for (auto const& m : _kept)
            all.push_back(m.get());
        return all;
    }

    std::vector<Status> Statuses() const
    {
        std::lock_guard lock(_mutex);
        return _statuses;
    }

private:
    TrevSDK::IPC::IMessage const* Last() const
    {
        std::lock_guard lock(_mutex);
        return _kept.back().get();
    }

    mutable std::mutex _mutex;
    std::vector<std::unique_ptr<TrevSDK::IPC::IMessage>> _kept;
    std::vector<Status> _statuses;
    TrevSDK::IPC::MessageFactory _factory;
};

/// A one-shot signal between test and worker threads.
class Latch
{
public:
    void Open()
    {
        {
            std::lock_guard lock(_mutex);
            _open = true;
        }
        _condition.notify_all();
    }
    bool WaitOpen(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(_mutex);
        return _condition.wait_for(lock, limit, [this] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _condition;
    bool _open = false;
};

/// A job whose body is given by the test: it receives the progress record and the abort check.
class ScriptedJob : public Fabrivo::Server::JobBase
{
public:
    using Body = std::function<void(Fabrivo::Server::JobProgress&, Fabrivo::Server::AbortCheck const&)>;

    ScriptedJob(int id, Body body)
        : JobBase(id, "job " + std::to_string(id), TrevSDK::IPC::BP_Message_JobStart::EGenerateFile),
          _body(std::move(body))
    {
    }

protected:
    void _Execute(Fabrivo::Server::JobExecutionContext&, Fabrivo::Server::ProgressCallback,
                  Fabrivo::Server::AbortCheck abortCheck) override
    {
        _body(_GetJobProgress(), abortCheck);
    }
    std::string _GetCompletionMessage() const override { return "done"; }

private:
    Body _body;
};

/// Throws the abort exception when the check says so, as the real sub-jobs do.
inline void CheckAbort(Fabrivo::Server::AbortCheck const& abortCheck)
{
    if (abortCheck())
        throw Fabrivo::Server::AbortJobException();
}

} // namespace FabrivoTest
