/*
 * Applies the build processor's job status reports to the jobs they name. Execute looks the job up
 * by ID in the client's job table and lets _Apply update it while the table holds its lock. The
 * result of _Apply tells the table whether to drop the job, so a job takes reports until its first
 * final status. Later reports for the same ID are logged as invalid.
 */
#include "JobStatusHandler.h"

#include "app/printer/BuildProcessorInterfaces.h"
#include "app/printer/JobTable.h"
#include "app/printer/OperationPrintJob.h"
#include "common/logging/ILogger.h"
#include "common/string/StringConversion.h"
#include "ipc/CommunicationChannel.h"

namespace Printer
{
namespace
{

using namespace TrevSDK::IPC;
using TrevSDK::Common::Logging::LogMessage;

class BP_MessageHandler_JobStatus final : public MessageHandlerBase<BP_Message_JobStatus>
{
public:
    explicit BP_MessageHandler_JobStatus(IDuzedIzirovoraContext& client) : _client(client) {}

    void Execute() override
    {
        auto const* message = GetMessage();
        if (message == nullptr)
            return;
        auto& logger = _client.GetLogger();
        logger.Trace(LogMessage("BP_MessageHandler_JobStatus received:"));
        // Read unchecked: an unknown value is logged here once, not by the message.
        int const status = message->status;
        // The warning does not end the handling: text and progress of such a report are still
        // applied, and as the status matches neither final value, _Apply returns false and the job
        // stays in the table.
        if (status < 0 || status > BP_Message_JobStatus::ECompletedWithFailure)
            logger.Warning(LogMessage("Job.Status: ") << status << " is not a job status; the job stays open");
        // IDs of 0 and below are rejected before the cast to OperationID. `known` is also false
        // when the table has the ID but the job object is gone. The lambda may capture by
        // reference because Use calls it before returning.
        bool const known = message->jobId > 0 && _client.GetJobs().Use(
            static_cast<OperationID>(message->jobId),
            [&](OperationPrintJob& job) { return _Apply(job, *message, status); });
        if (!known)
            logger.Warning(LogMessage("Error BP_Message_JobStatus::Started. Invalid JOB ID"));
    }

private:
    /// Updates `job`; true when the status is final.
    bool _Apply(OperationPrintJob& job, BP_Message_JobStatus const& message, int status)
    {
        auto& logger = _client.GetLogger();
        OperationBaseAsync::Status update;
        // ShownStatusText also remembers heating texts and may answer with the pause stage instead
        // of the reported text. The result serves as the completion message below too.
        update.text = job.ShownStatusText(StringConversion::ConvertUTF8ToNativeString(message.message));
        update.progress = static_cast<float>(message.progress);
        update.estimatedExecutionTime = static_cast<float>(message.estimated);
        update.remainingExecutionTime = static_cast<float>(message.remaining);
        update.remainingFilament = static_cast<float>(message.filament);
        logger.Trace(LogMessage("Job Status : ") << update.progress << " " << update.text);
        logger.Trace(LogMessage("remaining execution time : ")
                     << update.remainingExecutionTime << "; remaining filament " << update.remainingFilament);
        // Runs before the final statuses are looked at, so the last report's progress and
        // remaining values reach the job before it is completed.
        job.UpdateStatus(update);
        if (status == BP_Message_JobStatus::ECompletedSuccessfully)
        {
            logger.Trace(LogMessage("Job Status : completed success."));
            job.MarkComplete(update.text, true, "");
            return true;
        }
        if (status == BP_Message_JobStatus::ECompletedWithFailure)
        {
            logger.Trace(LogMessage("Job Status : completed failed."));
            job.MarkComplete(update.text, false, StringConversion::ConvertUTF8ToNativeString(message.errorMessage));
            return true;
        }
        return false;
    }

    IDuzedIzirovoraContext& _client;
};

} // namespace

void RegisterJobStatusHandler(ICommunicationChannel& channel, IDuzedIzirovoraContext& client)
{
    auto handler = std::make_unique<BP_MessageHandler_JobStatus>(client);
    channel.AddMessageHandler(handler);
}

} // namespace Printer
