/*
 * Creates the default objects a job is made of and hands out the readers and writers that carry
 * the job to and from disk. The readers and writers get the job as a raw pointer, so they must not
 * outlive it. Adding a part or a parameter set returns the number under which the caller then
 * finds it.
 */
#include "am/jobfile/buildjob/Job.h"

#include "am/jobfile/buildjob/JobSax.h"
#include "am/jobfile/buildjob/JobSlices.h"

namespace TrevAM
{
namespace BuildJob
{

Job::Job() = default;

Job::~Job()
{
    m_layers.Layers.clear();
    m_parameterSets = IndexedParameterSets();
    m_binaries.clear();
    m_parts.clear();
    m_generalInfo.reset();
}

std::int64_t Job::AddDefaultPart()
{
    m_parts.push_back(_CreateDefaultPart());
    // The position of the new part: with two parts already present the third gets 2.
    return static_cast<std::int64_t>(m_parts.size()) - 1;
}

std::int64_t Job::AddDefaultParameterSet()
{
    // With false an equal set already registered is not reused, so each call adds a set.
    return m_parameterSets.RegisterParameterSet(_CreateDefaultParameterSet(), false);
}

boost::shared_ptr<IGeneralInfo> Job::_CreateGeneralInfo()
{
    return boost::shared_ptr<IGeneralInfo>(new GeneralInfo());
}

boost::shared_ptr<IPart> Job::_CreateDefaultPart() const
{
    return boost::shared_ptr<IPart>(new Part());
}

boost::shared_ptr<IParameterSet> Job::_CreateDefaultParameterSet() const
{
    return boost::shared_ptr<IParameterSet>(new ParameterSet());
}

std::unique_ptr<JobSaxRead> Job::_CreateSaxPersistRead()
{
    return std::make_unique<JobSaxRead>(this);
}

std::unique_ptr<JobSaxWrite> Job::_CreateSaxPersistWrite() const
{
    return std::make_unique<JobSaxWrite>(this);
}

std::unique_ptr<JobSlicesRead> Job::_CreateBinariesRead()
{
    return std::make_unique<JobSlicesRead>(this);
}

std::unique_ptr<JobSlicesWrite> Job::_CreateBinariesWrite(ISource2DSlices const& source,
                                                          std::string const& folder)
{
    return std::make_unique<JobSlicesWrite>(this, source, folder);
}

void Job::_OnValidate()
{
    // A general info already present is kept.
    if (!m_generalInfo)
        m_generalInfo = _CreateGeneralInfo();
}

} // namespace BuildJob
} // namespace TrevAM
