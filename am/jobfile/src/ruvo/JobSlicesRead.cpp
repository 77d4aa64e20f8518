#include "am/jobfile/ruvo/JobSlices.h"

#include "am/jobfile/buildjob/InternalVectorType.h"

#include <stdexcept>

namespace TrevAM
{
namespace RUVO
{

void JobSlicesRead::_UpdateDataBlock(TrevAM::BuildJob::DataBlock& block)
{
    std::int64_t const process = block.Refs.Process;
    std::size_t const sets = m_ruvo->GetNumParameterSets();
    if (process == -1 || sets == 0)
        return;
    if (process < 0 || static_cast<std::uint64_t>(process) >= sets)
        throw std::runtime_error("data block " + std::to_string(block.ID) + " names parameter set " +
                                 std::to_string(process) + ", which the job does not hold");
    auto const* set = dynamic_cast<ParameterSet const*>(m_ruvo->GetParameterSets()[std::size_t(process)].get());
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
    TrevAM::BuildJob::InternalVectorTypeConversion::SetSliceType(info, set->Type);
}

} // namespace RUVO
} // namespace TrevAM
