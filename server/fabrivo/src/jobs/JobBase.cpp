#include "server/fabrivo/jobs/JobBase.h"

#include "common/string/StringConversion.h"

#include <exception>

namespace Fabrivo::Server
{

JobBase::JobBase(int id, std::string name, JobType type)
    : _id(id), _name(std::move(name)), _type(type),
      _progress(id, ::StringConversion::ConvertNativeToUTF8(_name))
{
}

void JobBase::Execute(JobExecutionContext& context, ProgressCallback progress, AbortCheck abortCheck,
                      StartCallback start, CompletionCallback completion)
{
    auto const fail = [&](std::string const& status, std::string const& error, std::string const& logLine) {
        _progress.SetProgress(1);
        _progress.SetStatus(TrevSDK::IPC::BP_Message_JobStatus::ECompletedWithFailure);
        progress(JobProgressMessage(status, error), _progress);
        context.logger.Error(logLine);
    };
    try {
        start(_type);
        _Execute(context, progress, abortCheck);
        _progress.SetProgress(1);
        _progress.SetStatus(TrevSDK::IPC::BP_Message_JobStatus::ECompletedSuccessfully);
        progress(JobProgressMessage(_GetCompletionMessage(), ""), _progress);
    } catch (std::exception const& e) {
        fail("Job execution failed. ", e.what(), e.what());
    } catch (...) {
        fail("Job execution failed.", "The cause of the error could not be detected.",
             "An unknown exception occurred...");
    }
    completion(_progress.GetStatus(), _type);
}

} // namespace Fabrivo::Server
