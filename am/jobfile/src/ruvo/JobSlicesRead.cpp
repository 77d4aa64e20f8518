/*
 * Hooks into the base slice reader so that a data block passed to _UpdateDataBlock has its
 * references applied for ParameterSet, with one m_typeInfos object shared by all calls.
 */
#include "am/jobfile/ruvo/JobSlices.h"

#include "../buildjob/FamilySlices.h"

namespace TrevAM
{
namespace RUVO
{

JobSlicesRead::JobSlicesRead(Job* job)
    : TrevAM::BuildJob::JobSlicesRead(job), m_ruvo(job),
      m_typeInfos(std::make_unique<TrevAM::BuildJob::FamilySlices::ReadTypeInfos>())
{
}

JobSlicesRead::~JobSlicesRead() = default;

void JobSlicesRead::_UpdateDataBlock(TrevAM::BuildJob::DataBlock& block)
{
    TrevAM::BuildJob::FamilySlices::ApplyReadReferences<ParameterSet>(*m_ruvo, block, m_typeInfos.get());
}

} // namespace RUVO
} // namespace TrevAM
