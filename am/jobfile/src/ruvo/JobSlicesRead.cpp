#include "am/jobfile/ruvo/JobSlices.h"

#include "../buildjob/FamilySlices.h"

namespace TrevAM
{
namespace RUVO
{

void JobSlicesRead::_UpdateDataBlock(TrevAM::BuildJob::DataBlock& block)
{
    TrevAM::BuildJob::FamilySlices::ApplyReadReferences<ParameterSet>(*m_ruvo, block);
}

} // namespace RUVO
} // namespace TrevAM
