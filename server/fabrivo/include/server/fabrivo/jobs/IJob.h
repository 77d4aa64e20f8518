#pragma once

#include "common/logging/ILogger.h"
#include "ipc/messages/JobMessages.h"
#include "server/fabrivo/jobs/JobProgress.h"
#include "server/printer/IPrinter.h"

#include <functional>
#include <string>

namespace Fabrivo::Server
{

/// What the job queue hands to every job; neither reference is owned.
struct JobExecutionContext
{
    Fabrivo::Printer::IPrinter& printer;
    TrevSDK::Common::Logging::ILogger& logger;
    /// True while a cancel or stop request is pending; never blocks, never clears a request (the
    /// queue clears them when the next job starts). Empty reads as false.
    std::function<bool()> abortPending = {};
};

using JobType = TrevSDK::IPC::BP_Message_JobStart::EJobType;
using JobStatus = TrevSDK::IPC::BP_Message_JobStatus::EStatus;
/// One progress report; the queue sends it as a "Job.Status" message. May be called from any thread.
using ProgressCallback = std::function<void(JobProgressMessage const&, JobProgress const&)>;
/// True: the job is to stop now. Blocks while the job is paused.
using AbortCheck = std::function<bool()>;
/// The job has started.
using StartCallback = std::function<void(JobType const&)>;
/// The job has ended with this final status.
using CompletionCallback = std::function<void(JobStatus const&, JobType const&)>;

/// One unit of work run by the job queue on its worker thread.
class IJob
{
public:
    /// Runs the job; reports through `progress`, ends with exactly one report of status 2 or 3, then
    /// calls `completion`. All four callables are non-empty.
    virtual void Execute(JobExecutionContext& context, ProgressCallback progress, AbortCheck abortCheck,
                         StartCallback start, CompletionCallback completion) = 0;
    virtual std::string GetName() const = 0;
    virtual int GetID() const = 0;
    virtual JobType GetType() const = 0;
    virtual ~IJob() = default;
};

} // namespace Fabrivo::Server
