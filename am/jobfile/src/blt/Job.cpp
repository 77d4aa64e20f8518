/*
 * Plugs the BLT types into the shared job classes: the factory overrides create this family's
 * objects under their base types, and the typed getters hand them back as what they are. On
 * validation the job's dimensions are worked out from its parts.
 */
#include "am/jobfile/blt/Job.h"

#include "am/jobfile/blt/JobSax.h"
#include "am/jobfile/blt/JobSlices.h"

#include "../buildjob/FamilyJob.h"

namespace TrevAM
{
namespace BLT
{

boost::shared_ptr<Job::GeneralInfo> Job::GetGeneralInfo()
{
    return TrevAM::BuildJob::Job::GetGeneralInfo<GeneralInfo>();
}

// Gives null when the job has no general info or holds one of another type, so callers must test
// the result.
boost::shared_ptr<Job::GeneralInfo const> Job::GetGeneralInfo() const
{
    return boost::dynamic_pointer_cast<GeneralInfo const>(GetGeneralInfoIfAny());
}

boost::shared_ptr<Part> Job::GetPart(unsigned long index)
{
    return TrevAM::BuildJob::FamilyJob::ItemAt<Part>(GetParts(), index);
}

boost::shared_ptr<Part const> Job::GetPart(unsigned long index) const
{
    return TrevAM::BuildJob::FamilyJob::ItemAt<Part const>(GetParts(), index);
}

boost::shared_ptr<ParameterSet> Job::GetParameterSet(unsigned long index)
{
    return TrevAM::BuildJob::FamilyJob::ParameterSetAt<ParameterSet>(GetParameterSets(), index);
}

boost::shared_ptr<ParameterSet const> Job::GetParameterSet(unsigned long index) const
{
    return TrevAM::BuildJob::FamilyJob::ParameterSetAt<ParameterSet const>(GetParameterSets(), index);
}

// Has to create this family's GeneralInfo, or the cast in the const GetGeneralInfo would find
// nothing.
boost::shared_ptr<TrevAM::BuildJob::IGeneralInfo> Job::_CreateGeneralInfo()
{
    return boost::shared_ptr<TrevAM::BuildJob::IGeneralInfo>(new GeneralInfo());
}

boost::shared_ptr<TrevAM::BuildJob::IPart> Job::_CreateDefaultPart() const
{
    return boost::shared_ptr<TrevAM::BuildJob::IPart>(new Part());
}

boost::shared_ptr<TrevAM::BuildJob::IParameterSet> Job::_CreateDefaultParameterSet() const
{
    return boost::shared_ptr<TrevAM::BuildJob::IParameterSet>(new ParameterSet());
}

// The reader gets a bare pointer to this job and fills the job through it, so the job must outlive
// the reader. The same holds for the other readers and writers created below.
std::unique_ptr<TrevAM::BuildJob::JobSaxRead> Job::_CreateSaxPersistRead()
{
    return std::make_unique<JobSaxRead>(this);
}

std::unique_ptr<TrevAM::BuildJob::JobSaxWrite> Job::_CreateSaxPersistWrite() const
{
    return std::make_unique<JobSaxWrite>(this);
}

std::unique_ptr<TrevAM::BuildJob::JobSlicesRead> Job::_CreateBinariesRead()
{
    return std::make_unique<JobSlicesRead>(this);
}

std::unique_ptr<TrevAM::BuildJob::JobSlicesWrite> Job::_CreateBinariesWrite(ISource2DSlices const& source,
                                                                            std::string const& folder)
{
    return std::make_unique<JobSlicesWrite>(this, source, folder);
}

void Job::_OnValidate()
{
    boost::shared_ptr<GeneralInfo> const info = GetGeneralInfo();
    if (!info)
        return; // a general info of another family: nothing of ours to complete
    // Replaces whatever dimensions were set or read before. The callback is empty because only the
    // box is wanted here, with no change to the single parts.
    info->JobDimensions = TrevAM::BuildJob::FamilyJob::PartsBox<Part>(*this, [](std::size_t, Part&) {});
}

} // namespace BLT
} // namespace TrevAM
