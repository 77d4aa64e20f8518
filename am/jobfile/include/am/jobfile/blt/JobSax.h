#pragma once

// The BLT job description ("BLTJob"): the generic document with build style and material, the
// recoating time among the layers, and BLT parameter sets.

#include "am/jobfile/blt/Job.h"
#include "am/jobfile/buildjob/JobSax.h"

namespace TrevAM
{
namespace BLT
{

class JobSaxWrite : public TrevAM::BuildJob::JobSaxWrite
{
public:
    JobSaxWrite(Job const* job, QRXFileContextWrite const& context = QRXFileContextWrite())
        : TrevAM::BuildJob::JobSaxWrite(job, context), m_blt(job)
    {
    }
    std::string GetRootTag() const override { return "BLTJob"; }

protected:
    /// "LayerRecoatingTime", always.
    bool _WriteAdditionalLayersData(MSAXWriter& writer) const override;

private:
    Job const* m_blt;
};

class JobSaxRead : public TrevAM::BuildJob::JobSaxRead
{
public:
    JobSaxRead(Job* job, QRXFileContextRead const& context = QRXFileContextRead())
        : TrevAM::BuildJob::JobSaxRead(job, context), m_blt(job)
    {
    }
    /// The block's slice type from the type of its parameter set; throws for a Process past the sets.
    void _UpdateDataBlock(TrevAM::BuildJob::DataBlock& block);

protected:
    /// "LayerRecoatingTime"; anything else is refused.
    bool _ReadAdditionalLayersData(std::string const& tag, MSAXReader& reader) override;

private:
    Job* m_blt;
};

class GeneralInfoSaxRead : public TrevAM::BuildJob::GeneralInfoSaxRead
{
public:
    GeneralInfoSaxRead(Job::GeneralInfo* info) : TrevAM::BuildJob::GeneralInfoSaxRead(info), m_blt(info) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Job::GeneralInfo* m_blt;
};

class GeneralInfoSaxWrite : public TrevAM::BuildJob::GeneralInfoSaxWrite
{
public:
    GeneralInfoSaxWrite(Job::GeneralInfo const* info)
        : TrevAM::BuildJob::GeneralInfoSaxWrite(info), m_blt(info)
    {
    }
    /// "BuildStyle", "Material", then the generic content.
    bool Write(MSAXWriter& writer) const override;

private:
    Job::GeneralInfo const* m_blt;
};

class ParameterSetSaxRead : public TrevAM::BuildJob::OwnParameterSetSaxRead<ParameterSet>
{
public:
    using OwnParameterSetSaxRead::OwnParameterSetSaxRead;
    /// Laser values must be finite numbers; the set's own "ID" is refused.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
};

class ParameterSetSaxWrite : public TrevAM::BuildJob::OwnParameterSetSaxWrite<ParameterSet>
{
public:
    using OwnParameterSetSaxWrite::OwnParameterSetSaxWrite;
    bool Write(MSAXWriter& writer) const override;
};

} // namespace BLT
} // namespace TrevAM
