#include "am/jobfile/internalsla/JobSlices.h"

#include "am/jobfile/buildjob/PartBinaryFiles.h"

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
    r.Part = r.Process = r.Component = r.LaserIndex = r.Field = -1;
    block.VectorMode = 1;
    M2DSliceVectorTypeInfo const* info = block.GetVectorTypeInfo();
    if (info == nullptr)
        return;
    r.Part = info->GetIndex(e2DSliceVectorTypeIndexModel);
    if (r.Part == -1 || r.Part < 0)
        return;
    boost::shared_ptr<Part const> const part = m_sla->GetPart(static_cast<unsigned long>(r.Part));
    if (!part)
        return;
    std::int32_t const category = CategoryOfType(info->GetTypeID());
    if (category >= 0)
        r.Process = part->LaserSettingsID[std::size_t(category)];
    if (info->GetFlag(e2DSliceVectorTypeFlagIsSupport))
        r.Process = part->LaserSettingsID[CategorySupport];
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
    std::size_t const sets = m_sla->GetNumParameterSets();
    if (process == -1 || sets == 0)
        return;
    if (process < 0 || static_cast<std::uint64_t>(process) >= sets)
        throw std::runtime_error("data block " + std::to_string(block.ID) + " names parameter set " +
                                 std::to_string(process) + ", which the job does not hold");
    auto const* set =
        dynamic_cast<ParameterSet const*>(m_sla->GetParameterSets()[std::size_t(process)].get());
    M2DSliceVectorTypeInfo const* constInfo = block.GetVectorTypeInfo();
    if (set == nullptr || constInfo == nullptr)
        return;
    // The geometry was just read into the reader's own slice.
    M2DSliceVectorTypeInfo& info = const_cast<M2DSliceVectorTypeInfo&>(*constInfo);
    if (block.Refs.Part != -1)
        info.SetIndex(e2DSliceVectorTypeIndexModel, block.Refs.Part);
    info.SetIndex(e2DSliceVectorTypeIndexProcessParameters, process);
    if (set->Type >= 0 && set->Type < CategorySupport)
        info.SetType(TypeOfCategory[set->Type]);
    else if (set->Type == CategorySupport)
        info.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
}

} // namespace InternalSLA
} // namespace TrevAM
