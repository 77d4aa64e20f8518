/*
 * Decides the order in which a layer's vector blocks become data blocks. With sorting on,
 * _GetDataBlocks gathers the slice pointers, lets _SortByRegion or _SortByType build the ordered
 * block list, wraps each entry in a data block and passes it to _UpdateDataBlock; otherwise the
 * base class does the work. The sort settings are read from the job on each call and not cached
 * here.
 */
#include "am/jobfile/ruvo/JobSlices.h"

#include "am/jobfile/buildjob/InternalVectorType.h"
#include "am/jobfile/buildjob/PartBinaryFiles.h"

#include "../buildjob/FamilySlices.h"

#include "slices/processing/M2DSliceOperatorSortRegions.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <cmath>

namespace TrevAM
{
namespace RUVO
{

using TrevAM::BuildJob::DataBlock;
using TrevAM::BuildJob::DataLayer;
using TrevAM::BuildJob::InternalVectorTypeConversion;

namespace
{
bool Flag(M2DSliceVectorTypeInfo const& info, e2DSliceVectorTypeFlag flag)
{
    return info.GetFlag(flag);
}

// Whether block type `b` belongs to the sort-order entry `t`.
bool Matches(M2DSliceVectorTypeInfo const& t, M2DSliceVectorTypeInfo const& b)
{
    // The order of the tests matters: two supports match before the type keys are compared, so one
    // support entry takes supports of differing type keys.
    bool const tSupport = Flag(t, e2DSliceVectorTypeFlagIsSupport);
    bool const bSupport = Flag(b, e2DSliceVectorTypeFlagIsSupport);
    if (tSupport && bSupport)
        return true;
    if (b.GetTypeKey() != t.GetTypeKey())
        return false;
    // The block is no support at this point, since that pair returned above, so a support entry
    // rejects it even when the type keys agree.
    if (tSupport)
        return false;
    if (t == b)
        return true;
    // With equal keys a shared facing is enough: an up-facing entry takes an up-facing block even
    // if their core or scan pass indices differ.
    bool const tUp = Flag(t, e2DSliceVectorTypeFlagIsUpFacing);
    bool const bUp = Flag(b, e2DSliceVectorTypeFlagIsUpFacing);
    if (tUp && bUp)
        return true;
    bool const tDown = Flag(t, e2DSliceVectorTypeFlagIsDownFacing);
    bool const bDown = Flag(b, e2DSliceVectorTypeFlagIsDownFacing);
    if (tDown && bDown)
        return true;
    // Core index 0 on both sides is a match of its own; -1 on either side is not and falls through
    // to the tests below.
    std::int64_t const tCore = t.GetIndex(e2DSliceVectorTypeIndexCore3D);
    std::int64_t const bCore = b.GetIndex(e2DSliceVectorTypeIndexCore3D);
    if (tCore == 0 && bCore == 0)
        return true;
    // An entry with scan pass 0 stands for all passes: blocks of pass 0, 1 or 2 match it, a block
    // of pass -1 does not.
    std::int64_t const tPass = t.GetIndex(e2DSliceVectorTypeIndexScanPass);
    std::int64_t const bPass = b.GetIndex(e2DSliceVectorTypeIndexScanPass);
    if (tPass == 0 && bPass != -1)
        return true;
    // Reached only with t != b. It accepts plain types, with no facing and with core and scan pass
    // -1 on both sides, that differ in something not tested here.
    return !bSupport && !bUp && !tUp && !bDown && !tDown && tCore == -1 && bCore == -1 && tPass == -1 &&
           bPass == -1;
}
} // namespace

JobSlicesWrite::JobSlicesWrite(Job* job, ISource2DSlices const& source, std::string const& folder)
    : TrevAM::BuildJob::JobSlicesWrite(job, source, folder), m_ruvo(job)
{
    m_skipEmptyLayers = false;
}

void JobSlicesWrite::_MakeBinaryFiles(
    std::vector<boost::shared_ptr<TrevAM::BuildJob::BinaryFile>>& files) const
{
    TrevAM::BuildJob::MakePartNamedBinaryFiles(
        *m_ruvo, m_folder, [] { return boost::shared_ptr<TrevAM::BuildJob::BinaryFile>(new BinaryFile()); },
        files);
}

// Works greedily: the sort-order entries are taken in turn, and each claims the still free blocks
// it matches, in their original order. For the blocks hatch A, support B, hatch C and entries
// matching supports, then hatches, the result is B, A, C.
void JobSlicesWrite::_SortByType(std::vector<M2DSlice const*> slices,
                                 std::vector<M2DSliceVectorBlock const*>& blocks) const
{
    std::vector<M2DSliceVectorBlock const*> collected;
    for (M2DSlice const* slice : slices)
    {
        if (slice == nullptr)
            continue;
        for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
            collected.push_back(b);
    }
    // Matches is loose enough for a block to fit several entries; the flag gives it to the first
    // one and keeps it from being listed twice.
    std::vector<bool> taken(collected.size(), false);
    std::vector<M2DSliceVectorBlock const*> result;
    result.reserve(collected.size());
    for (M2DSliceVectorTypeInfo const& entry : m_ruvo->_GetSorting()._GetSortOrder())
        for (std::size_t i = 0; i < collected.size(); ++i)
            if (!taken[i] && Matches(entry, collected[i]->GetTypeInfo()))
            {
                taken[i] = true;
                result.push_back(collected[i]);
            }
    // Blocks that no entry matches go last in their original order, so sorting drops none.
    for (std::size_t i = 0; i < collected.size(); ++i)
        if (!taken[i])
            result.push_back(collected[i]);
    blocks = std::move(result);
}

void JobSlicesWrite::_SortByRegion(std::vector<M2DSlice const*> slices,
                                   std::vector<M2DSliceVectorBlock const*>& blocks) const
{
    Job::SortingParameters const& sorting = m_ruvo->_GetSorting();
    M2DSliceOperatorSortRegions sorter;
    sorter.SetSortingAngle(sorting.GetGasFlowAngle());
    sorter.SetSortingOrder(sorting._GetSortOrder(), true);
    sorter.Sort(slices, blocks);
}

void JobSlicesWrite::_GetDataBlocks(M2DSliceConstDataItems const& items, DataLayer& layer) const
{
    Job::SortingParameters const& sorting = m_ruvo->_GetSorting();
    if (!sorting.GetSortingEnabled() || sorting.GetSortingMode() == Job::SortingParameters::KeepOrder)
        TrevAM::BuildJob::JobSlicesWrite::_GetDataBlocks(items, layer);
    else
    {
        layer.DataBlocks.clear();
        // Z comes from the first slice alone; with no slices, or a null first one, layer.Z keeps
        // the value it had.
        if (!items.m_slices.empty() && items.m_slices.front())
            layer.Z = items.m_slices.front()->GetZArea().z;
        std::vector<M2DSlice const*> slices;
        // These pointers are borrowed: items keeps the slices, so it must stay alive while the
        // block pointers gathered below are in use.
        for (auto const& slice : items.m_slices)
            slices.push_back(slice.get());
        std::vector<M2DSliceVectorBlock const*> blocks;
        if (sorting.GetSortingMode() == Job::SortingParameters::SortByRegion)
            _SortByRegion(slices, blocks);
        else
            _SortByType(slices, blocks);
        layer.DataBlocks.reserve(blocks.size());
        for (M2DSliceVectorBlock const* block : blocks)
        {
            M2DSliceConstDataItem item;
            item.SetVectorBlock(block);
            layer.DataBlocks.emplace_back(item);
            // Called on the stored element, because the references have to end up in the layer and
            // not in a temporary.
            _UpdateDataBlock(layer.DataBlocks.back());
        }
    }
}

void JobSlicesWrite::_FinishDataBlocks(DataLayer& layer) const
{
    TrevAM::BuildJob::FamilySlices::FinishLayer(layer, m_nextBlockId, m_ruvo->_GetSorting(), *m_ruvo);
}

void JobSlicesWrite::_UpdateDataBlock(DataBlock& block) const
{
    TrevAM::BuildJob::FamilySlices::SetPartTypeReferences(*m_ruvo, block);
}

std::int64_t JobSlicesWrite::_GetTargetFile(DataBlock const& block) const
{
    return TrevAM::BuildJob::FamilySlices::ModelFile(block);
}

} // namespace RUVO
} // namespace TrevAM
