/*
 * Plugs the AdditiveIndustries types into the generic job: the generic code calls the _Create
 * functions and works with the results through base pointers. Parts and parameter sets in turn
 * create their own readers and writers, so the family's format is reached without the generic code
 * knowing it. The typed getters go the other way and cast the stored base objects back. Readers
 * and writers get a raw "this" and must not outlive the object that made them.
 */
#include "am/jobfile/additiveindustries/Job.h"

#include "am/jobfile/additiveindustries/JobSax.h"
#include "am/jobfile/additiveindustries/JobSlices.h"
#include "am/jobfile/ruvo/ParameterSet.h"

#include "../buildjob/FamilyJob.h"

namespace TrevAM
{
namespace AdditiveIndustries
{

std::unique_ptr<ISAXPersistHelper> Part::_CreateSaxPersistRead()
{
    return std::make_unique<PartSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> Part::_CreateSaxPersistWrite(std::int64_t number) const
{
    return std::make_unique<PartSaxWrite>(this, number);
}

std::unique_ptr<ISAXPersistHelper> ParameterSet::_CreateSaxPersistRead()
{
    return std::make_unique<ParameterSetSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> ParameterSet::_CreateSaxPersistWrite(std::int64_t number) const
{
    return std::make_unique<ParameterSetSaxWrite>(this, number);
}

int ParameterSet::_Compare(TrevAM::BuildJob::IParameterSet const& otherSet) const
{
    auto const* other = dynamic_cast<ParameterSet const*>(&otherSet);
    if (other == nullptr)
        return -1;
    // Two comparisons rather than a subtraction, whose result could wrap for IDs far apart. The
    // later fields count only while c is still 0: ID 2 comes before ID 5 whatever their names are.
    int c = ID < other->ID ? -1 : (other->ID < ID ? 1 : 0);
    if (c == 0)
        c = Name.compare(other->Name);
    // CompareDoubles instead of "<", because a NaN would compare as neither less nor greater and
    // upset the order; here it sorts after every number.
    if (c == 0)
        c = TrevAM::RUVO::CompareDoubles(LaserFocus, other->LaserFocus);
    if (c == 0)
        c = TrevAM::RUVO::CompareDoubles(LaserSpeed, other->LaserSpeed);
    if (c == 0)
        c = TrevAM::RUVO::CompareDoubles(LaserPower, other->LaserPower);
    return c < 0 ? -1 : 1;
}

boost::shared_ptr<GeneralInfo> Job::GetGeneralInfo()
{
    return TrevAM::BuildJob::Job::GetGeneralInfo<GeneralInfo>();
}

// Creates nothing: the result is null when the job has no general info yet or holds one of another
// type, so callers must check it.
boost::shared_ptr<GeneralInfo const> Job::GetGeneralInfo() const
{
    return boost::dynamic_pointer_cast<GeneralInfo const>(GetGeneralInfoIfAny());
}

boost::shared_ptr<Part const> Job::GetPart(unsigned long index) const
{
    return TrevAM::BuildJob::FamilyJob::ItemAt<Part const>(GetParts(), index);
}

boost::shared_ptr<Part> Job::GetPart(unsigned long index)
{
    return TrevAM::BuildJob::FamilyJob::ItemAt<Part>(GetParts(), index);
}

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

std::unique_ptr<TrevAM::BuildJob::JobSaxRead> Job::_CreateSaxPersistRead()
{
    return std::make_unique<JobSaxRead>(this);
}

std::unique_ptr<TrevAM::BuildJob::JobSaxWrite> Job::_CreateSaxPersistWrite() const
{
    return std::make_unique<JobSaxWrite>(this);
}

// Takes the job non-const, unlike the description writer above, which sees it as const.
std::unique_ptr<TrevAM::BuildJob::JobSlicesWrite> Job::_CreateBinariesWrite(ISource2DSlices const& source,
                                                                            std::string const& folder)
{
    return std::make_unique<JobSlicesWrite>(this, source, folder);
}

void Job::_OnValidate()
{
    // The result is dropped because the call is made for its effect, giving a job without general
    // info one. It has to be the non-const overload, as the const one only looks.
    if (!GetGeneralInfoIfAny())
        GetGeneralInfo();
}

} // namespace AdditiveIndustries
} // namespace TrevAM
