#pragma once

// Between a slice source and a RUVO job: binary files named after the parts, blocks ordered by type, by
// region or as given, numbered over the run and handed to the job's additional sorting; and back, the
// blocks' indices and vector types restored in the geometry read.

#include "am/jobfile/buildjob/JobSlices.h"
#include "am/jobfile/ruvo/Job.h"

#include <memory>
#include <vector>

namespace TrevAM
{
namespace BuildJob::FamilySlices
{
class ReadTypeInfos;
}
namespace RUVO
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
    void _UpdateDataBlock(TrevAM::BuildJob::DataBlock& block) const override;
    /// The block's model index; 0 when it has none.
    std::int64_t _GetTargetFile(TrevAM::BuildJob::DataBlock const& block) const override;

    void _SortByType(std::vector<M2DSlice const*> slices,
                     std::vector<M2DSliceVectorBlock const*>& blocks) const;
    void _SortByRegion(std::vector<M2DSlice const*> slices,
                       std::vector<M2DSliceVectorBlock const*>& blocks) const;

private:
    mutable std::int64_t m_nextBlockId = 0;
    Job* m_ruvo;
};

class JobSlicesRead : public TrevAM::BuildJob::JobSlicesRead
{
public:
    explicit JobSlicesRead(Job* job);
    ~JobSlicesRead() override;

protected:
    /// Part, field, ID and parameter set back into the geometry's indices, and its slice type from the
    /// set's type. A block whose Process is -1, or whose job has no sets, keeps its geometry's type; any
    /// other Process past the sets fails the read.
    void _UpdateDataBlock(TrevAM::BuildJob::DataBlock& block) override;

private:
    Job* m_ruvo;
    std::unique_ptr<TrevAM::BuildJob::FamilySlices::ReadTypeInfos> m_typeInfos;
};

} // namespace RUVO
} // namespace TrevAM
