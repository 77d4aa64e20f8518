#include "am/jobfile/blt/JobSlices.h"

#include "am/jobfile/buildjob/InternalVectorType.h"
#include "am/jobfile/buildjob/PartBinaryFiles.h"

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
    if (!sorting.GetSortingEnabled() || !op)
        TrevAM::BuildJob::JobSlicesWrite::_GetDataBlocks(items, layer);
    else
    {
        layer.DataBlocks.clear();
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
            if (block == nullptr)
                continue;
            M2DSliceConstDataItem item;
            item.SetVectorBlock(block);
            layer.DataBlocks.emplace_back(item);
            _UpdateDataBlock(layer.DataBlocks.back());
        }
    }
    for (DataBlock& block : layer.DataBlocks)
        block.ID = m_nextBlockId++;
    if (std::shared_ptr<IAdditionalSortingCreator> const creator = sorting.GetAdditionalSortingCreator())
        if (std::unique_ptr<IBLTAdditionalSorting> const additional = creator->CreateSorting(layer))
            additional->Sort();
    auto const& times = m_blt->GetLayersScanTime();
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
            if (boost::shared_ptr<Part const> const part = m_blt->GetPart(static_cast<unsigned long>(r.Part)))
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

void JobSlicesRead::_UpdateDataBlock(DataBlock& block)
{
    std::int64_t const process = block.Refs.Process;
    std::size_t const sets = m_blt->GetNumParameterSets();
    if (process == -1 || sets == 0)
        return;
    if (process < 0 || static_cast<std::uint64_t>(process) >= sets)
        throw std::runtime_error("data block " + std::to_string(block.ID) + " names parameter set " +
                                 std::to_string(process) + ", which the job does not hold");
    auto const* set =
        dynamic_cast<ParameterSet const*>(m_blt->GetParameterSets()[std::size_t(process)].get());
    M2DSliceVectorTypeInfo const* constInfo = block.GetVectorTypeInfo();
    if (set == nullptr || constInfo == nullptr)
        return;
    // The geometry was just read into the reader's own slice.
    M2DSliceVectorTypeInfo& info = const_cast<M2DSliceVectorTypeInfo&>(*constInfo);
    if (block.Refs.Part != -1)
        info.SetIndex(e2DSliceVectorTypeIndexModel, block.Refs.Part);
    info.SetIndex(e2DSliceVectorTypeIndexScanArea, block.Refs.Field);
    info.SetIndex(e2DSliceVectorTypeIndexArea, block.ID);
    info.SetIndex(e2DSliceVectorTypeIndexProcessParameters, process);
    InternalVectorTypeConversion::SetSliceType(info, set->Type);
}

} // namespace BLT
} // namespace TrevAM
