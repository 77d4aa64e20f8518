/*
 * Runs queued jobs one after another on a single worker thread while other threads steer it
 * through one state word. The low byte says what the queue is doing and the second byte holds the
 * pending requests, so both change together under _mutex. Pause, resume and cancel set a bit and
 * notify; a running job meets it when it calls _AbortJob, which is also where a pause blocks the
 * worker. A stop ends the loop in _Run, and WaitForExit joins the thread.
 */
#include "server/fabrivo/JobQueue.h"

#include <iostream>
#include <system_error>

namespace Fabrivo::Server
{

namespace
{

// In 0x0203, for example, the queue state is 0x03 and the request bits are 0x0200.
constexpr std::uint32_t kStateMask = 0xFF;
constexpr std::uint32_t kRequestMask = 0xFF00;

// The diagnostic lines on standard error trace every request bit as it is set and cleared.
void _SetRequest(std::uint32_t& state, std::uint32_t request)
{
    std::cerr << "SB:" << static_cast<std::int32_t>(state) << std::endl;
    state |= request;
    std::cerr << "SA:" << static_cast<std::int32_t>(state) << std::endl;
}

void _ClearRequest(std::uint32_t& state)
{
    std::cerr << "CB:" << static_cast<std::int32_t>(state) << std::endl;
    // Every pending request goes, not just the one being answered; the queue state byte stays.
    state &= kStateMask;
    std::cerr << "CA:" << static_cast<std::int32_t>(state) << std::endl;
}

/// Sets the queue state byte; pending pause, resume and cancel requests go, a stop request stays.
void _EnterState(std::uint32_t& state, std::uint32_t queueState)
{
    state = queueState | (state & JobQueue::S_REQUEST_STOP);
}

} // namespace

JobQueue::JobQueue(TrevSDK::IPC::ICommunicationChannel& channel, Fabrivo::Printer::IPrinter& printer,
                   TrevSDK::Common::Logging::ILogger& logger)
    : _channel(channel), _printer(printer), _logger(logger)
{
    try {
        // The worker starts before any listener is set; a job sees only the listeners set before
        // it was taken from the queue.
        _worker = std::thread([this] { _Run(); });
    } catch (std::system_error const& e) {
        throw std::system_error(e.code(), "thread constructor failed");
    }
}

JobQueue::~JobQueue()
{
    {
        std::lock_guard lock(_mutex);
        _state |= S_REQUEST_STOP;
    }
    _condition.notify_all();
    // A running job holds this up until it returns. Without the join, destroying a joinable
    // std::thread would end the process.
    WaitForExit();
}

// The requests notify while they hold the lock: once the worker has seen a request and ended, the queue may
// be destroyed at once, and the requesting thread must be done with the condition by then.
void JobQueue::StartJob(std::unique_ptr<IJob>& job)
{
    std::lock_guard lock(_mutex);
    _jobs.push_back(std::move(job));
    _condition.notify_all();
}

void JobQueue::CancelJob()
{
    std::lock_guard lock(_mutex);
    _SetRequest(_state, S_REQUEST_CANCEL);
    _condition.notify_all();
}

void JobQueue::PauseJob()
{
    std::lock_guard lock(_mutex);
    _SetRequest(_state, S_REQUEST_PAUSE);
    _condition.notify_all();
}

void JobQueue::ResumeJob()
{
    std::lock_guard lock(_mutex);
    _SetRequest(_state, S_REQUEST_RESUME);
    _condition.notify_all();
}

void JobQueue::StopProcessing()
{
    std::lock_guard lock(_mutex);
    // The whole word is replaced, so earlier requests no longer count. The call does not wait for
    // the worker.
    _state = S_REQUEST_STOP;
    _condition.notify_all();
}

void JobQueue::WaitForExit()
{
    // The lock lets several threads wait: a later caller blocks until the first has joined, then
    // finds nothing to join. The worker itself must not call this, as it would join itself.
    std::lock_guard lock(_exitMutex);
    if (_worker.joinable())
        _worker.join();
}

void JobQueue::SetJobStartListener(JobStartListener listener)
{
    std::lock_guard lock(_mutex);
    _startListener = std::move(listener);
}

void JobQueue::SetJobCompletionListener(JobCompletionListener listener)
{
    std::lock_guard lock(_mutex);
    _completionListener = std::move(listener);
}

std::uint32_t JobQueue::GetState() const
{
    std::lock_guard lock(_mutex);
    return _state;
}

void JobQueue::_Run()
{
    {
        std::lock_guard lock(_mutex);
        _EnterState(_state, S_IDLE);
    }
    JobExecutionContext context{_printer, _logger, [this] {
                                    // This check leaves the cancel bit set, whereas _AbortJob
                                    // clears it when it answers.
                                    std::lock_guard lock(_mutex);
                                    return (_state & (S_REQUEST_STOP | S_REQUEST_CANCEL)) != 0;
                                }};
    for (;;) {
        std::unique_lock lock(_mutex);
        // Pause, resume and cancel also notify, but with no job queued they leave the worker
        // asleep.
        _condition.wait(lock, [this] { return !_jobs.empty() || (_state & S_REQUEST_STOP) != 0; });
        _logger.Trace("woke up");
        if ((_state & S_REQUEST_STOP) != 0)
            break;
        if (_jobs.empty())
            continue;
        std::unique_ptr<IJob> job = std::move(_jobs.front());
        _jobs.pop_front();
        _EnterState(_state, S_RUNNING);
        // Copied under the lock, so a listener replaced during the job takes effect with the next
        // one.
        JobStartListener startListener = _startListener;
        JobCompletionListener completionListener = _completionListener;
        // The job runs unlocked, since its callbacks take _mutex themselves and requests must get
        // in meanwhile.
        lock.unlock();

        _logger.Trace("JOB START");
        job->Execute(
            context,
            [this](JobProgressMessage const& message, JobProgress const& progress) {
                _SendProgressMessage(message.GetStatus(), progress, message.GetError());
            },
            [this] { return _AbortJob(); },
            [startListener](JobType const& type) {
                if (startListener)
                    startListener(type);
            },
            [completionListener](JobStatus const& status, JobType const& type) {
                if (completionListener)
                    completionListener(status, type);
            });
        _logger.Trace("JOB DONE");
        job.reset();

        lock.lock();
        _EnterState(_state, S_IDLE);
        if ((_state & S_REQUEST_STOP) != 0)
            break;
    }
    std::lock_guard lock(_mutex);
    _state = S_STOPPED;
    // Jobs never run at a stop go without a message.
    _jobs.clear();
}

bool JobQueue::_AbortJob()
{
    _logger.Trace("Checking Abort");
    std::unique_lock lock(_mutex);
    for (;;) {
        // The stop bit is not cleared, so _Run still finds it after the job and leaves its loop.
        if ((_state & S_REQUEST_STOP) != 0) {
            _logger.Trace("S_REQUEST_STOP");
            return true;
        }
        if ((_state & S_REQUEST_RESUME) != 0) {
            _logger.Trace("S_REQUEST_RESUME");
            _ClearRequest(_state);
            _state = S_RUNNING;
            return false;
        }
        if ((_state & S_REQUEST_CANCEL) != 0) {
            _logger.Trace("S_REQUEST_CANCEL");
            _ClearRequest(_state);
            return true;
        }
        if ((_state & S_REQUEST_PAUSE) == 0)
            return false;
        // Overwriting the word also drops the pause bit; were it left set, the wait below would
        // return at once. A second pause while paused wakes the loop, which comes back here and
        // waits again.
        _state = S_PAUSED;
        _logger.Trace("S_PAUSED");
        _condition.wait(lock, [this] { return (_state & kRequestMask) != 0; });
        _logger.Trace("resuming");
    }
}

void JobQueue::_SendProgressMessage(std::string const& status, JobProgress const& progress, std::string const& error)
{
    auto message = std::make_unique<TrevSDK::IPC::BP_Message_JobStatus>();
    message->jobId = progress.GetJobID();
    message->name = progress.GetJobName();
    message->SetStatus(progress.GetStatus());
    message->progress = progress.GetProgress();
    message->message = status;
    message->errorMessage = error;
    message->estimated = progress.GetEstimatedExecutionTime();
    message->remaining = progress.GetRemainingExecutionTime();
    message->filament = progress.GetRemainingFilament();
    std::unique_ptr<TrevSDK::IPC::IMessage> base(std::move(message));
    _channel._SendMessage(base);
}

} // namespace Fabrivo::Server
