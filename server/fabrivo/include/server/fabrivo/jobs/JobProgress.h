#pragma once

#include "ipc/messages/JobMessages.h"

#include <exception>
#include <string>

namespace Fabrivo::Server
{

/// The progress record of one job. The progress never goes back; times and filament read -1 until
/// set. It has no lock: while the worker waits, the threads it waits on write it.
class JobProgress
{
public:
    using EStatus = TrevSDK::IPC::BP_Message_JobStatus::EStatus;

    JobProgress(int jobId, std::string jobName) : _jobId(jobId), _jobName(std::move(jobName)) {}

    int GetJobID() const { return _jobId; }
    std::string const& GetJobName() const { return _jobName; }
    /// Fraction 0 to 1.
    float GetProgress() const { return _progress; }
    /// Stores `value` only when it is not below the stored progress.
    void SetProgress(float value)
    {
        if (value >= _progress)
            _progress = value;
    }
    std::string const& GetMessage() const { return _message; }
    void SetMessage(std::string message) { _message = std::move(message); }
    EStatus GetStatus() const { return _status; }
    void SetStatus(EStatus status) { _status = status; }
    /// Seconds; -1 while unknown.
    double GetEstimatedExecutionTime() const { return _estimated; }
    void SetEstimatedExecutionTime(double seconds) { _estimated = seconds; }
    double GetRemainingExecutionTime() const { return _remaining; }
    void SetRemainingExecutionTime(double seconds) { _remaining = seconds; }
    /// Remaining filament; -1 while unknown.
    double GetRemainingFilament() const { return _filament; }
    void SetRemainingFilament(double value) { _filament = value; }

private:
    int _jobId;
    std::string _jobName;
    float _progress = 0;
    std::string _message;
    EStatus _status = TrevSDK::IPC::BP_Message_JobStatus::ERunning;
    double _estimated = -1;
    double _remaining = -1;
    double _filament = -1;
};

/// A sub-job's view of its job's progress: the share it covers and where it starts. SetProgress
/// passes the value on unchanged; the sub-job computes start + fraction × its own completion.
class SubJobProgress
{
public:
    SubJobProgress(JobProgress& jobProgress, float fraction, float start)
        : _job(jobProgress), _fraction(fraction), _start(start)
    {
    }

    float GetProgressFraction() const { return _fraction; }
    float GetProgressStart() const { return _start; }
    JobProgress& GetJobProgress() { return _job; }
    float GetProgress() const { return _job.GetProgress(); }
    void SetProgress(float value) { _job.SetProgress(value); }
    std::string const& GetMessage() const { return _job.GetMessage(); }
    void SetMessage(std::string message) { _job.SetMessage(std::move(message)); }
    double GetEstimatedExecutionTime() const { return _job.GetEstimatedExecutionTime(); }
    void SetEstimatedExecutionTime(double seconds) { _job.SetEstimatedExecutionTime(seconds); }
    double GetRemainingExecutionTime() const { return _job.GetRemainingExecutionTime(); }
    void SetRemainingExecutionTime(double seconds) { _job.SetRemainingExecutionTime(seconds); }
    double GetRemainingFilament() const { return _job.GetRemainingFilament(); }
    void SetRemainingFilament(double value) { _job.SetRemainingFilament(value); }

private:
    JobProgress& _job;
    float _fraction;
    float _start;
};

/// The two texts of one progress report, both UTF-8.
class JobProgressMessage
{
public:
    JobProgressMessage(std::string statusText, std::string errorText)
        : _status(std::move(statusText)), _error(std::move(errorText))
    {
    }
    std::string const& GetStatus() const { return _status; }
    std::string const& GetError() const { return _error; }

private:
    std::string _status;
    std::string _error;
};

/// Thrown by a job or sub-job whose abort check returned true.
class AbortJobException : public std::exception
{
public:
    char const* what() const noexcept override { return "Job was manually aborted."; }
};

} // namespace Fabrivo::Server
