#pragma once

#include "server/fabrivo/jobs/IJob.h"

namespace Fabrivo::Server
{

/// Runs a job's own work and turns its success and every failure into one final report: status 2
/// with the completion text, or status 3 with "Job execution failed. " and the failure's text (an
/// abort reads "Job was manually aborted."). Failures are also logged at error level.
class JobBase : public IJob
{
public:
    JobBase(int id, std::string name, JobType type);

    void Execute(JobExecutionContext& context, ProgressCallback progress, AbortCheck abortCheck,
                 StartCallback start, CompletionCallback completion) override;
    std::string GetName() const override { return _name; }
    int GetID() const override { return _id; }
    JobType GetType() const override { return _type; }

protected:
    /// The job's own work; throws on failure (AbortJobException when the abort check says so).
    virtual void _Execute(JobExecutionContext& context, ProgressCallback progress, AbortCheck abortCheck) = 0;
    /// The status text of the success report.
    virtual std::string _GetCompletionMessage() const = 0;

    JobProgress& _GetJobProgress() { return _progress; }

private:
    int _id;
    std::string _name;
    JobType _type;
    JobProgress _progress;
};

} // namespace Fabrivo::Server
