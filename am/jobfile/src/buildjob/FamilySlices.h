#pragma once

#include "am/jobfile/buildjob/InternalVectorType.h"
#include "am/jobfile/buildjob/DataBlock.h"

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace TrevAM
{
namespace BuildJob
{
namespace FamilySlices
{

/// The binary file of a block: the model index of its vectors, 0 when it has none.
inline std::int64_t ModelFile(DataBlock const& block)
{
    M2DSliceVectorTypeInfo const* info = block.GetVectorTypeInfo();
    std::int64_t const model = info != nullptr ? info->GetIndex(e2DSliceVectorTypeIndexModel) : -1;
    return model < 0 ? 0 : model;
}

/// Numbers the layer's blocks on from nextBlockId, runs the additional sorting of the sorting parameters
/// if they make one for the layer, and takes the layer's scan time from the job (0 when it has none).
template <class Sorting, class OwnJob, class Id>
void FinishLayer(DataLayer& layer, Id& nextBlockId, Sorting const& sorting, OwnJob const& job)
{
    for (DataBlock& block : layer.DataBlocks)
        block.ID = nextBlockId++;
    if (auto const creator = sorting.GetAdditionalSortingCreator())
        if (auto const additional = creator->CreateSorting(layer))
            additional->Sort();
    auto const& times = job.GetLayersScanTime();
    auto const found = times.find(static_cast<long>(layer.Z));
    layer.LayerScanTime = found != times.end() ? found->second : 0.0;
}

/// The references of a written block: its indices, the process of its part for its internal vector type
/// (0 when the part names none), vector mode 0.
template <class OwnJob>
void SetPartTypeReferences(OwnJob const& job, DataBlock& block)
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
            if (auto const part = job.GetPart(static_cast<unsigned long>(r.Part)))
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

/// The parameter set a read block names, as Set; null when it names none, the job holds none or the set
/// is of another type. Throws for a set past the job's.
template <class Set, class OwnJob>
Set const* NamedParameterSet(OwnJob const& job, DataBlock const& block)
{
    std::int64_t const process = block.Refs.Process;
    std::size_t const sets = job.GetNumParameterSets();
    if (process == -1 || sets == 0)
        return nullptr;
    if (process < 0 || static_cast<std::uint64_t>(process) >= sets)
        throw std::runtime_error("data block " + std::to_string(block.ID) + " names parameter set " +
                                 std::to_string(process) + ", which the job does not hold");
    return dynamic_cast<Set const*>(job.GetParameterSets()[std::size_t(process)].get());
}

/// Gives the vectors of a read block its part, field, ID, parameter set and the slice type of the set's
/// internal vector type.
template <class Set, class OwnJob>
void ApplyReadReferences(OwnJob const& job, DataBlock& block)
{
    auto const* set = NamedParameterSet<Set>(job, block);
    M2DSliceVectorTypeInfo const* constInfo = block.GetVectorTypeInfo();
    if (set == nullptr || constInfo == nullptr)
        return;
    // The geometry was just read into the reader's own slice.
    M2DSliceVectorTypeInfo& info = const_cast<M2DSliceVectorTypeInfo&>(*constInfo);
    if (block.Refs.Part != -1)
        info.SetIndex(e2DSliceVectorTypeIndexModel, block.Refs.Part);
    info.SetIndex(e2DSliceVectorTypeIndexScanArea, block.Refs.Field);
    info.SetIndex(e2DSliceVectorTypeIndexArea, block.ID);
    info.SetIndex(e2DSliceVectorTypeIndexProcessParameters, block.Refs.Process);
    InternalVectorTypeConversion::SetSliceType(info, set->Type);
}

} // namespace FamilySlices
} // namespace BuildJob
} // namespace TrevAM
