#pragma once

// The InternalSLA job description ("InternalSLAJob"): the generic document with a build style, the
// family's parameter sets and parts, and the recoating ranges last.

#include "am/jobfile/buildjob/JobSax.h"
#include "am/jobfile/internalsla/Job.h"
#include "am/jobfile/ruvo/JobSax.h"

namespace TrevAM
{
namespace InternalSLA
{

using RecoatingRangeSaxRead = TrevAM::RUVO::RecoatingRangeSaxRead;
using RecoatingRangeSaxWrite = TrevAM::RUVO::RecoatingRangeSaxWrite;

class JobSaxWrite : public TrevAM::BuildJob::JobSaxWrite
{
public:
    JobSaxWrite(Job const* job, QRXFileContextWrite const& context = QRXFileContextWrite())
        : TrevAM::BuildJob::JobSaxWrite(job, context), m_sla(job)
    {
    }
    /// The generic content, then "Recoating".
    bool Write(MSAXWriter& writer) const override;
    std::string GetRootTag() const override { return "InternalSLAJob"; }

private:
    Job const* m_sla;
};

class JobSaxRead : public TrevAM::BuildJob::JobSaxRead
{
public:
    JobSaxRead(Job* job, QRXFileContextRead const& context = QRXFileContextRead())
        : TrevAM::BuildJob::JobSaxRead(job, context), m_sla(job)
    {
    }
    /// "Recoating" under the root, appending to the job's ranges; the rest as the generic reader.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Job* m_sla;
};

class GeneralInfoSaxRead : public TrevAM::BuildJob::GeneralInfoSaxRead
{
public:
    GeneralInfoSaxRead(Job::GeneralInfo* info) : TrevAM::BuildJob::GeneralInfoSaxRead(info), m_sla(info) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Job::GeneralInfo* m_sla;
};

class GeneralInfoSaxWrite : public TrevAM::BuildJob::GeneralInfoSaxWrite
{
public:
    GeneralInfoSaxWrite(Job::GeneralInfo const* info)
        : TrevAM::BuildJob::GeneralInfoSaxWrite(info), m_sla(info)
    {
    }
    /// "BuildStyle", then the generic content.
    bool Write(MSAXWriter& writer) const override;

private:
    Job::GeneralInfo const* m_sla;
};

class ParameterSetSaxRead : public TrevAM::BuildJob::OwnParameterSetSaxRead<ParameterSet>
{
public:
    using OwnParameterSetSaxRead::OwnParameterSetSaxRead;
    /// Cure and laser values must be finite numbers.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
};

class ParameterSetSaxWrite : public TrevAM::BuildJob::OwnParameterSetSaxWrite<ParameterSet>
{
public:
    using OwnParameterSetSaxWrite::OwnParameterSetSaxWrite;
    bool Write(MSAXWriter& writer) const override;
};

class PartSaxRead : public TrevAM::BuildJob::PartSaxRead
{
public:
    PartSaxRead(Part* part) : TrevAM::BuildJob::PartSaxRead(part), m_sla(part) {}
    /// The generic part, "BinaryInfo" and the eight "ProcessInfo" pairs.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Part* m_sla;
    std::size_t m_settings = 0;
};

class PartSaxWrite : public TrevAM::BuildJob::PartSaxWrite
{
public:
    PartSaxWrite(Part const* part, std::int64_t number)
        : TrevAM::BuildJob::PartSaxWrite(part, number), m_sla(part)
    {
    }
    /// The generic part content, "BinaryInfo", "ProcessInfo".
    bool Write(MSAXWriter& writer) const override;

private:
    Part const* m_sla;
};

} // namespace InternalSLA
} // namespace TrevAM
