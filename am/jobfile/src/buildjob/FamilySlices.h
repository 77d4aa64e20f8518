#pragma once

#include "am/jobfile/buildjob/InternalVectorType.h"
#include "am/jobfile/buildjob/DataBlock.h"

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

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

/// Gives a read block's type info its part, field, ID, parameter set and the slice type of the set's
/// internal vector type.
inline void ApplyReferences(M2DSliceVectorTypeInfo& info, DataBlock const& block,
                            InternalVectorType::eVectorType type)
{
    if (block.Refs.Part != -1)
        info.SetIndex(e2DSliceVectorTypeIndexModel, block.Refs.Part);
    info.SetIndex(e2DSliceVectorTypeIndexScanArea, block.Refs.Field);
    info.SetIndex(e2DSliceVectorTypeIndexArea, block.ID);
    info.SetIndex(e2DSliceVectorTypeIndexProcessParameters, block.Refs.Process);
    InternalVectorTypeConversion::SetSliceType(info, type);
}

/// The type infos that the references of read blocks give a blank info (type "General", no entries),
/// made once for each part, field and parameter set: a block's info is then a copy of its entry with
/// the block's ID put in, instead of building the same index tree again for every block.
class ReadTypeInfos
{
public:
    /// The entry for the block's part, field and parameter set (of internal vector type `type`), made
    /// when new; null once the table holds kMaxEntries others.
    M2DSliceVectorTypeInfo const* Find(DataBlock const& block, InternalVectorType::eVectorType type)
    {
        DataBlock::References const& r = block.Refs;
        for (Entry const& entry : m_entries)
            if (entry.part == r.Part && entry.field == r.Field && entry.process == r.Process &&
                entry.type == type)
                return &entry.info;
        if (m_entries.size() >= kMaxEntries)
            return nullptr;
        Entry& entry =
            m_entries.emplace_back(Entry{r.Part, r.Field, r.Process, type, M2DSliceVectorTypeInfo()});
        ApplyReferences(entry.info, block, type);
        return &entry.info;
    }
    /// Whether the info holds what a new one does: type "General" and no indices, flags or numbers.
    bool IsBlank(M2DSliceVectorTypeInfo const& info) const
    {
        return info.GetTypeKey() == m_blank.GetTypeKey() && info.GetIndices().empty() &&
               info.GetFlags().empty() && info.GetNumbers().empty();
    }

private:
    static constexpr std::size_t kMaxEntries = 64;
    struct Entry
    {
        std::int64_t part;
        std::int64_t field;
        std::int64_t process;
        InternalVectorType::eVectorType type;
        M2DSliceVectorTypeInfo info;
    };
    std::vector<Entry> m_entries;
    M2DSliceVectorTypeInfo const m_blank;
};

/// Gives the vectors of a read block its part, field, ID, parameter set and the slice type of the set's
/// internal vector type. With `infos`, a blank info becomes a copy of the table's entry for the block's
/// references (the same entries as built one by one).
template <class Set, class OwnJob>
void ApplyReadReferences(OwnJob const& job, DataBlock& block, ReadTypeInfos* infos = nullptr)
{
    auto const* set = NamedParameterSet<Set>(job, block);
    M2DSliceVectorTypeInfo const* constInfo = block.GetVectorTypeInfo();
    if (set == nullptr || constInfo == nullptr)
        return;
    // The geometry was just read into the reader's own slice.
    M2DSliceVectorTypeInfo& info = const_cast<M2DSliceVectorTypeInfo&>(*constInfo);
    if (infos != nullptr && infos->IsBlank(info))
        if (M2DSliceVectorTypeInfo const* const made = infos->Find(block, set->Type))
        {
            info = *made;
            info.SetIndex(e2DSliceVectorTypeIndexArea, block.ID);
            return;
        }
    ApplyReferences(info, block, set->Type);
}

} // namespace FamilySlices
} // namespace BuildJob
} // namespace TrevAM
