#pragma once

// From a slice source to an AdditiveIndustries job: every slice index a layer, blocks in the job's
// sorting order when it has one, numbered over the run, each after the first waiting on a randomly chosen
// earlier block; hatches of registered vector sequences as single vectors, everything else as chains.

#include "am/jobfile/additiveindustries/Job.h"
#include "am/jobfile/buildjob/JobSlices.h"

#include <random>

namespace TrevAM
{
namespace AdditiveIndustries
{

class JobSlicesWrite : public TrevAM::BuildJob::JobSlicesWrite
{
public:
    /// Every slice index becomes a layer, empty ones too.
    JobSlicesWrite(Job* job, ISource2DSlices const& source, std::string const& folder);

protected:
    void _GetDataBlocks(M2DSliceConstDataItems const& items,
                        TrevAM::BuildJob::DataLayer& layer) const override;
    void _MakeBinaryFiles(std::vector<boost::shared_ptr<TrevAM::BuildJob::BinaryFile>>& files) const override;
    void _UpdateDataBlock(TrevAM::BuildJob::DataBlock& block) const override;
    /// The block's model index; 0 when it has none.
    std::int64_t _GetTargetFile(TrevAM::BuildJob::DataBlock const& block) const override;
    /// The seed of one layer's generator: from the random device, or from the job's seed when it has one.
    /// Throws when the device cannot be opened or read.
    std::uint32_t _LayerSeed() const;

private:
    Job* m_ai;
    mutable std::uint64_t m_blockCounter = 0;
    mutable std::mt19937 m_seeds;
};

} // namespace AdditiveIndustries
} // namespace TrevAM
