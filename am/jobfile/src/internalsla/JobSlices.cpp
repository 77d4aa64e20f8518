/*
 * Turns slice vector types into block references on writing, and references back into vector types
 * on reading. The writer takes the part index from a block's type info and picks the process from
 * that part's laser settings by the category of the type; the reader finds the parameter set of
 * the block and puts the matching type back. Both directions depend on the same category
 * numbering, so the switch and the table below must change together.
 */
#include "am/jobfile/internalsla/JobSlices.h"

#include "am/jobfile/buildjob/PartBinaryFiles.h"

#include "../buildjob/FamilySlices.h"

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <stdexcept>

namespace TrevAM
{
namespace InternalSLA
{

using TrevAM::BuildJob::DataBlock;

namespace
{
// The category of a slice vector type from Border to HatchingUp; -1 for the others.
std::int32_t CategoryOfType(std::int32_t type)
{
    // Both additional border types share one category, so the table below cannot give the outside
    // type back on reading.
    switch (type)
    {
    case e2DSliceVectorTypeBorder:
        return CategoryBorder;
    case e2DSliceVectorTypeBorderDown:
        return CategoryBorderDown;
    case e2DSliceVectorTypeBorderUp:
        return CategoryBorderUp;
    case e2DSliceVectorTypeBorderAdditional:
    case e2DSliceVectorTypeBorderAdditionalOutside:
        return CategoryBorderAdditional;
    case e2DSliceVectorTypeHatching:
        return CategoryHatching;
    case e2DSliceVectorTypeHatchingDown:
        return CategoryHatchingDown;
    case e2DSliceVectorTypeHatchingUp:
        return CategoryHatchingUp;
    default:
        return -1;
    }
}

// Indexed by category, so the entries must stand in the order of the category values and cover
// those below CategorySupport.
e2DSliceVectorType const TypeOfCategory[] = {e2DSliceVectorTypeBorder,    e2DSliceVectorTypeBorderDown,
                                             e2DSliceVectorTypeBorderUp,  e2DSliceVectorTypeBorderAdditional,
                                             e2DSliceVectorTypeHatching,  e2DSliceVectorTypeHatchingDown,
                                             e2DSliceVectorTypeHatchingUp};
} // namespace

JobSlicesWrite::JobSlicesWrite(Job* job, ISource2DSlices const& source, std::string const& folder)
    : TrevAM::BuildJob::JobSlicesWrite(job, source, folder), m_sla(job)
{
    m_skipEmptyLayers = false;
}

void JobSlicesWrite::_MakeBinaryFiles(
    std::vector<boost::shared_ptr<TrevAM::BuildJob::BinaryFile>>& files) const
{
    TrevAM::BuildJob::MakePartNamedBinaryFiles(
        *m_sla, m_folder, [] { return boost::shared_ptr<TrevAM::BuildJob::BinaryFile>(new BinaryFile()); },
        files);
}

void JobSlicesWrite::_UpdateDataBlock(DataBlock& block) const
{
    DataBlock::References& r = block.Refs;
    // -1 stands for no reference, so a block without type info leaves with none of them set.
    r.Part = r.Process = r.Component = r.LaserIndex = r.Field = -1;
    block.VectorMode = 1;
    M2DSliceVectorTypeInfo const* info = block.GetVectorTypeInfo();
    if (info == nullptr)
        return;
    r.Part = info->GetIndex(e2DSliceVectorTypeIndexModel);
    if (r.Part == -1 || r.Part < 0)
        return;
    boost::shared_ptr<Part const> const part = m_sla->GetPart(static_cast<unsigned long>(r.Part));
    // A part index with no part behind it stays in r.Part, but the block gets no process.
    if (!part)
        return;
    std::int32_t const category = CategoryOfType(info->GetTypeID());
    if (category >= 0)
        r.Process = part->LaserSettingsID[std::size_t(category)];
    // Tested last because the support flag outranks the type: a Hatching block with the flag ends
    // with the support settings, not the hatching ones.
    if (info->GetFlag(e2DSliceVectorTypeFlagIsSupport))
        r.Process = part->LaserSettingsID[CategorySupport];
}

std::int64_t JobSlicesWrite::_GetTargetFile(DataBlock const& block) const
{
    return TrevAM::BuildJob::FamilySlices::ModelFile(block);
}

void JobSlicesRead::_UpdateDataBlock(DataBlock& block)
{
    auto const* set = TrevAM::BuildJob::FamilySlices::NamedParameterSet<ParameterSet>(*m_sla, block);
    M2DSliceVectorTypeInfo const* constInfo = block.GetVectorTypeInfo();
    if (set == nullptr || constInfo == nullptr)
        return;
    // The geometry was just read into the reader's own slice.
    M2DSliceVectorTypeInfo& info = const_cast<M2DSliceVectorTypeInfo&>(*constInfo);
    if (block.Refs.Part != -1)
        info.SetIndex(e2DSliceVectorTypeIndexModel, block.Refs.Part);
    info.SetIndex(e2DSliceVectorTypeIndexProcessParameters, block.Refs.Process);
    // A support set changes just the flag and leaves the vector type as it was read; a Type
    // outside the known categories changes neither.
    if (set->Type >= 0 && set->Type < CategorySupport)
        info.SetType(TypeOfCategory[set->Type]);
    else if (set->Type == CategorySupport)
        info.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
}

} // namespace InternalSLA
} // namespace TrevAM
