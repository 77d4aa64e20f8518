#pragma once

// The Michelin job description ("MichelinJob"): the generic document with Michelin IDs on parts and
// parameter sets.

#include "am/jobfile/buildjob/JobSax.h"
#include "am/jobfile/michelin/Job.h"

namespace TrevAM
{
namespace Michelin
{

class JobSaxWrite : public TrevAM::BuildJob::JobSaxWrite
{
public:
    using TrevAM::BuildJob::JobSaxWrite::JobSaxWrite;
    std::string GetRootTag() const override { return "MichelinJob"; }
};

using JobSaxRead = TrevAM::BuildJob::JobSaxRead;

class ParameterSetSaxRead : public TrevAM::BuildJob::OwnParameterSetSaxRead<ParameterSet>
{
public:
    using OwnParameterSetSaxRead::OwnParameterSetSaxRead;
    /// "Name" and "MichelinID".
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
    PartSaxRead(Part* part) : TrevAM::BuildJob::PartSaxRead(part), m_michelin(part) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Part* m_michelin;
};

class PartSaxWrite : public TrevAM::BuildJob::PartSaxWrite
{
public:
    PartSaxWrite(Part const* part, std::int64_t number)
        : TrevAM::BuildJob::PartSaxWrite(part, number), m_michelin(part)
    {
    }
    /// The generic part with "MichelinID", when set, before the components.
    bool Write(MSAXWriter& writer) const override;

private:
    Part const* m_michelin;
};

} // namespace Michelin
} // namespace TrevAM
