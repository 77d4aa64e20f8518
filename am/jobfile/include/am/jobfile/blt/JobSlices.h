#pragma once

// Between a slice source and a BLT job: binary files named after the parts, blocks in the order of the
// job's sorting operator (or the generic order), numbered over the run and handed to the job's additional
// sorting; and back, the blocks' indices and vector types restored in the geometry read.

#include "am/jobfile/blt/Job.h"
#include "am/jobfile/buildjob/JobSlices.h"

#include <vector>

namespace TrevAM
{
namespace BLT
{

class JobSlicesWrite : public TrevAM::BuildJob::JobSlicesWrite
{
public:
    /// Every slice index becomes a layer, empty ones too.
    JobSlicesWrite(Job* job, ISource2DSlices const& source, std::string const& folder);

protected:
    void _GetDataBlocks(M2DSliceConstDataItems const& items,
                        TrevAM::BuildJob::DataLayer& layer) const override;
    /// Numbers the blocks, runs the additional sorting and takes the layer's scan time.
    void _FinishDataBlocks(TrevAM::BuildJob::DataLayer& layer) const override;
    void _MakeBinaryFiles(std::vector<boost::shared_ptr<TrevAM::BuildJob::BinaryFile>>& files) const override;
    /// References from the geometry's indices, Process from the part's choice for the block's type (0
    /// when none); always single vectors.
    void _UpdateDataBlock(TrevAM::BuildJob::DataBlock& block) const override;
    /// The block's model index; 0 when it has none.
    std::int64_t _GetTargetFile(TrevAM::BuildJob::DataBlock const& block) const override;

private:
    mutable std::int64_t m_nextBlockId = 0;
    Job* m_blt;
};

class JobSlicesRead : public TrevAM::BuildJob::JobSlicesRead
{
public:
    explicit JobSlicesRead(Job* job) : TrevAM::BuildJob::JobSlicesRead(job), m_blt(job) {}

protected:
    /// Part, field, ID and parameter set back into the geometry's indices, and its slice type from the
    /// set's type. A block whose Process is -1, or whose job has no sets, keeps its geometry's type; any
    /// other Process past the sets fails the read.
    void _UpdateDataBlock(TrevAM::BuildJob::DataBlock& block) override;

private:
    Job* m_blt;
};

} // namespace BLT
} // namespace TrevAM
