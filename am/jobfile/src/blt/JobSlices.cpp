/*
 * Builds the data blocks of a BLT job's layers for writing and restores their references on
 * reading. Blocks come from the sorting operator or from the base class, get their references one
 * by one, and are finished per layer with the job's sorting parameters. Most of the rules are
 * shared helpers in FamilySlices, called here with this family's types.
 */
#include "am/jobfile/blt/JobSlices.h"

#include "am/jobfile/buildjob/InternalVectorType.h"
#include "am/jobfile/buildjob/PartBinaryFiles.h"

#include "../buildjob/FamilySlices.h"

#include "slices/processing/M2DSliceOperatorSortRegions.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <stdexcept>

namespace TrevAM
{
namespace BLT
{

using TrevAM::BuildJob::DataBlock;
using TrevAM::BuildJob::DataLayer;
using TrevAM::BuildJob::InternalVectorTypeConversion;

JobSlicesWrite::JobSlicesWrite(Job* job, ISource2DSlices const& source, std::string const& folder)
    : TrevAM::BuildJob::JobSlicesWrite(job, source, folder), m_blt(job)
{
    m_skipEmptyLayers = false;
}

void JobSlicesWrite::_MakeBinaryFiles(
    std::vector<boost::shared_ptr<TrevAM::BuildJob::BinaryFile>>& files) const
{
    TrevAM::BuildJob::MakePartNamedBinaryFiles(
        *m_blt, m_folder, [] { return boost::shared_ptr<TrevAM::BuildJob::BinaryFile>(new BinaryFile()); },
        files);
}

void JobSlicesWrite::_GetDataBlocks(M2DSliceConstDataItems const& items, DataLayer& layer) const
{
    Job::SortingParameters const& sorting = m_blt->_GetSorting();
    std::shared_ptr<I2DSliceOperatorSort> const op = sorting.GetSortingOperator();
    // Sorting needs both the switch and an operator; an enabled sorting without an operator falls
    // back to the base class's order.
    if (!sorting.GetSortingEnabled() || !op)
        TrevAM::BuildJob::JobSlicesWrite::_GetDataBlocks(items, layer);
    else
    {
        layer.DataBlocks.clear();
        // The base class is not called in this branch, so the height is taken over here, from the
        // first slice. An empty list or a null first slice leaves layer.Z unchanged.
        if (!items.m_slices.empty() && items.m_slices.front())
            layer.Z = items.m_slices.front()->GetZArea().z;
        std::vector<M2DSlice const*> slices;
        slices.reserve(items.m_slices.size());
        for (auto const& slice : items.m_slices)
            slices.push_back(slice.get());
        std::vector<M2DSliceVectorBlock const*> blocks;
        op->Sort(slices, blocks);
        layer.DataBlocks.reserve(blocks.size());
        for (M2DSliceVectorBlock const* block : blocks)
        {
            // The operator may leave null entries in its result; they are dropped, so the layer
            // can end up with fewer blocks than were reserved.
            if (block == nullptr)
                continue;
            M2DSliceConstDataItem item;
            item.SetVectorBlock(block);
            layer.DataBlocks.emplace_back(item);
            // Works on the element inside the layer, since changes to the local item would no
            // longer reach the stored block.
            _UpdateDataBlock(layer.DataBlocks.back());
        }
    }
}

void JobSlicesWrite::_FinishDataBlocks(DataLayer& layer) const
{
    // The block ID is kept in the writer and not in the layer, so that numbering can run on from
    // one layer to the next.
    TrevAM::BuildJob::FamilySlices::FinishLayer(layer, m_nextBlockId, m_blt->_GetSorting(), *m_blt);
}

void JobSlicesWrite::_UpdateDataBlock(DataBlock& block) const
{
    TrevAM::BuildJob::FamilySlices::SetPartTypeReferences(*m_blt, block);
}

std::int64_t JobSlicesWrite::_GetTargetFile(DataBlock const& block) const
{
    return TrevAM::BuildJob::FamilySlices::ModelFile(block);
}

void JobSlicesRead::_UpdateDataBlock(DataBlock& block)
{
    // The template argument makes the helper work with this family's ParameterSet rather than the
    // shared interface.
    TrevAM::BuildJob::FamilySlices::ApplyReadReferences<ParameterSet>(*m_blt, block);
}

} // namespace BLT
} // namespace TrevAM
