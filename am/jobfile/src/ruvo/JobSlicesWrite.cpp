#include "am/jobfile/ruvo/JobSlices.h"

#include "am/jobfile/buildjob/InternalVectorType.h"
#include "am/jobfile/buildjob/PartBinaryFiles.h"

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
    bool const tSupport = Flag(t, e2DSliceVectorTypeFlagIsSupport);
    bool const bSupport = Flag(b, e2DSliceVectorTypeFlagIsSupport);
    if (tSupport && bSupport)
        return true;
    if (b.GetTypeKey() != t.GetTypeKey())
        return false;
    if (tSupport)
        return false;
    if (t == b)
        return true;
    bool const tUp = Flag(t, e2DSliceVectorTypeFlagIsUpFacing);
    bool const bUp = Flag(b, e2DSliceVectorTypeFlagIsUpFacing);
    if (tUp && bUp)
        return true;
    bool const tDown = Flag(t, e2DSliceVectorTypeFlagIsDownFacing);
    bool const bDown = Flag(b, e2DSliceVectorTypeFlagIsDownFacing);
    if (tDown && bDown)
        return true;
    std::int64_t const tCore = t.GetIndex(e2DSliceVectorTypeIndexCore3D);
    std::int64_t const bCore = b.GetIndex(e2DSliceVectorTypeIndexCore3D);
    if (tCore == 0 && bCore == 0)
        return true;
    std::int64_t const tPass = t.GetIndex(e2DSliceVectorTypeIndexScanPass);
    std::int64_t const bPass = b.GetIndex(e2DSliceVectorTypeIndexScanPass);
    if (tPass == 0 && bPass != -1)
        return true;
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
        if (!items.m_slices.empty() && items.m_slices.front())
            layer.Z = items.m_slices.front()->GetZArea().z;
        std::vector<M2DSlice const*> slices;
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
            _UpdateDataBlock(layer.DataBlocks.back());
        }
    }
    for (DataBlock& block : layer.DataBlocks)
        block.ID = m_nextBlockId++;
    if (std::shared_ptr<IAdditionalSortingCreator> const creator = sorting.GetAdditionalSortingCreator())
        if (std::unique_ptr<IRuvoAdditionalSorting> const op = creator->CreateSorting(layer))
            op->Sort();
    auto const& times = m_ruvo->GetLayersScanTime();
    auto const found = times.find(static_cast<long>(layer.Z));
    layer.LayerScanTime = found != times.end() ? found->second : 0.0;
}

void JobSlicesWrite::_UpdateDataBlock(DataBlock& block) const
{
    DataBlock::References& r = block.Refs;
    r.Process = r.Part = r.Component = r.Field = -1;
    if (M2DSliceVectorTypeInfo const* info = block.GetVectorTypeInfo())
    {
        r.Process = info->GetIndex(e2DSliceVectorTypeIndexProcessParameters);
        r.Part = info->GetIndex(e2DSliceVectorTypeIndexModel);
        r.Component = info->GetIndex(e2DSliceVectorTypeIndexAssemblyItem);
        r.Field = info->GetIndex(e2DSliceVectorTypeIndexScanArea);
        if (r.Part >= 0)
            if (boost::shared_ptr<Part const> const part =
                    m_ruvo->GetPart(static_cast<unsigned long>(r.Part)))
            {
                auto const type = InternalVectorTypeConversion::GetTypeFromSliceTypeInfo(*info);
                auto const found = part->ParameterSetIndices.find(type);
                r.Process = found != part->ParameterSetIndices.end() ? found->second : -1;
            }
    }
    if (r.Process == -1)
        r.Process = 0;
    block.VectorMode = 0;
}

std::int64_t JobSlicesWrite::_GetTargetFile(DataBlock const& block) const
{
    M2DSliceVectorTypeInfo const* info = block.GetVectorTypeInfo();
    std::int64_t const model = info != nullptr ? info->GetIndex(e2DSliceVectorTypeIndexModel) : -1;
    return model < 0 ? 0 : model;
}

} // namespace RUVO
} // namespace TrevAM
