#pragma once

// From a slice source to a Michelin job: files for the parts that are not skipped, references from the
// model, assembly-item and post-process indices, borders as chains, blocks to the file the job's map names.

#include "am/jobfile/buildjob/JobSlices.h"
#include "am/jobfile/michelin/Job.h"

namespace TrevAM
{
namespace Michelin
{

class JobSlicesWrite : public TrevAM::BuildJob::JobSlicesWrite
{
public:
    JobSlicesWrite(Job* job, ISource2DSlices const& source, std::string const& folder)
        : TrevAM::BuildJob::JobSlicesWrite(job, source, folder), m_michelin(job)
    {
    }

protected:
    void _MakeBinaryFiles(std::vector<boost::shared_ptr<TrevAM::BuildJob::BinaryFile>>& files) const override;
    void _UpdateDataBlock(TrevAM::BuildJob::DataBlock& block) const override;
    /// The position the job's map gives the block's model index; 0 when it gives none.
    std::int64_t _GetTargetFile(TrevAM::BuildJob::DataBlock const& block) const override;

private:
    Job* m_michelin;
};

/// Reads as the generic reader does.
class JobSlicesRead : public TrevAM::BuildJob::JobSlicesRead
{
public:
    using TrevAM::BuildJob::JobSlicesRead::JobSlicesRead;
};

} // namespace Michelin
} // namespace TrevAM
