#pragma once

// Between a slice source and an InternalSLA job: every slice index a layer, each block with its part's
// parameter set for the block's category and stored as chains; and back, the vector types restored from
// the blocks' parameter sets.

#include "am/jobfile/buildjob/JobSlices.h"
#include "am/jobfile/internalsla/Job.h"

namespace TrevAM
{
namespace InternalSLA
{

class JobSlicesWrite : public TrevAM::BuildJob::JobSlicesWrite
{
public:
    /// Every slice index becomes a layer, empty ones too.
    JobSlicesWrite(Job* job, ISource2DSlices const& source, std::string const& folder);

protected:
    void _MakeBinaryFiles(std::vector<boost::shared_ptr<TrevAM::BuildJob::BinaryFile>>& files) const override;
    void _UpdateDataBlock(TrevAM::BuildJob::DataBlock& block) const override;
    /// The block's model index; 0 when it has none.
    std::int64_t _GetTargetFile(TrevAM::BuildJob::DataBlock const& block) const override;

private:
    Job* m_sla;
};

class JobSlicesRead : public TrevAM::BuildJob::JobSlicesRead
{
public:
    explicit JobSlicesRead(Job* job) : TrevAM::BuildJob::JobSlicesRead(job), m_sla(job) {}

protected:
    /// Model and parameter-set indices back into the geometry, and its type from the set's category. A
    /// block whose Process is -1, or whose job has no sets, keeps its geometry's type; any other Process
    /// past the sets fails the read.
    void _UpdateDataBlock(TrevAM::BuildJob::DataBlock& block) override;

private:
    Job* m_sla;
};

} // namespace InternalSLA
} // namespace TrevAM
