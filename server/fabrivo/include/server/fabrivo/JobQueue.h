#pragma once

#include "ipc/CommunicationChannel.h"
#include "server/fabrivo/jobs/IJob.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Fabrivo::Server
{

/// Runs the server's jobs one at a time, in arrival order, on a worker thread of its own. Cancel,
/// pause, resume and stop requests become flags that the running job sees at its abort checks; a
/// paused job is held inside such a check. Every report of a job goes to the channel as a
/// "Job.Status" message. Requests are single bits (two pauses count as one); requests made while no
/// job runs are cleared when the next job starts.
class JobQueue
{
public:
    /// The state word: the low byte is the queue state, the second byte the pending requests.
    enum EState : std::uint32_t
    {
        S_IDLE = 1,
        S_RUNNING = 2,
        S_PAUSED = 4,
        S_STOPPED = 8,
        S_REQUEST_STOP = 0x100,
        S_REQUEST_PAUSE = 0x200,
        S_REQUEST_RESUME = 0x400,
        S_REQUEST_CANCEL = 0x800,
    };
    using JobStartListener = std::function<void(JobType)>;
    using JobCompletionListener = std::function<void(JobStatus, JobType)>;

    /// Starts the worker. The three references must outlive the queue. Throws std::system_error
    /// ("thread constructor failed") when the thread cannot be started.
    JobQueue(TrevSDK::IPC::ICommunicationChannel& channel, Fabrivo::Printer::IPrinter& printer,
             TrevSDK::Common::Logging::ILogger& logger);
    /// Stops the worker (the running job sees the stop at its next abort check) and waits for it;
    /// jobs still queued are destroyed without running and without any message.
    ~JobQueue();
    JobQueue(JobQueue const&) = delete;
    JobQueue& operator=(JobQueue const&) = delete;

    /// Takes `job` over (the caller's pointer is left empty) and queues it.
    void StartJob(std::unique_ptr<IJob>& job);
    void CancelJob();
    void PauseJob();
    void ResumeJob();
    /// Ends the worker once the running job (if any) has returned; queued jobs never run.
    void StopProcessing();
    /// Returns once the worker has ended; at once when it has been waited for before.
    void WaitForExit();
    /// Both must be set before the first job runs; each call replaces the previous listener.
    void SetJobStartListener(JobStartListener listener);
    void SetJobCompletionListener(JobCompletionListener listener);

    /// The state word as it is now (for diagnostics and tests).
    std::uint32_t GetState() const;

private:
    void _Run();
    bool _AbortJob();
    void _SendProgressMessage(std::string const& status, JobProgress const& progress, std::string const& error);

    TrevSDK::IPC::ICommunicationChannel& _channel;
    Fabrivo::Printer::IPrinter& _printer;
    TrevSDK::Common::Logging::ILogger& _logger;
    mutable std::mutex _mutex;
    std::condition_variable _condition;
    std::uint32_t _state = S_STOPPED;
    std::deque<std::unique_ptr<IJob>> _jobs;
    JobStartListener _startListener;
    JobCompletionListener _completionListener;
    std::mutex _exitMutex;
    std::thread _worker;
};

} // namespace Fabrivo::Server
