/*
 * Declares the SAX helpers that carry a Job between its tagged text form and memory. The job's
 * reader and writer extend the generic build-job pair, and smaller helpers cover the process
 * steps, the two kinds of step, the summary, the parts and the parameter sets. Readers receive
 * content tag by tag through HandleTag and fill an existing object in place, while writers emit
 * theirs through a const Write. The pointers declared here are plain and not owned, so the object
 * must outlive its helper. Reader and writer of a pair are tied only by their tag names, so a
 * renamed tag has to change in both.
 */
#pragma once

// The AdditiveIndustries job description ("AIJob"): process steps and summary before the generic
// content, its own file information, a part count, and the family's parts and parameter sets.

#include "am/jobfile/additiveindustries/Job.h"
#include "am/jobfile/buildjob/JobSax.h"

namespace TrevAM
{
namespace AdditiveIndustries
{

class JobSaxWrite : public TrevAM::BuildJob::JobSaxWrite
{
public:
    // The job goes to the generic writer and is also kept here. Without a context argument a
    // default-made one is used.
    JobSaxWrite(Job const* job, QRXFileContextWrite const& context = QRXFileContextWrite())
        : TrevAM::BuildJob::JobSaxWrite(job, context), m_ai(job)
    {
    }
    /// "ProcessSteps", "Summary", then the generic content.
    bool Write(MSAXWriter& writer) const override;
    // Replaces the generic root name; a description meant to be read back depends on it.
    std::string GetRootTag() const override { return "AIJob"; }

protected:
    bool _WritePlatformSettings(MSAXWriter& writer) const;
    /// "Version" with the job's numbers, then "Written".
    bool _WriteFileInfo(MSAXWriter& writer) const override;
    /// No general information is written.
    bool _WriteGeneralInfo(MSAXWriter& writer) const override;
    /// "Count", the number of parts.
    bool _WriteAdditionalPartsInfo(MSAXWriter& writer) const override;

private:
    // The same object the base writes, kept under its own family's type so that process steps,
    // summary and file information are reachable without a cast.
    Job const* m_ai;
};

// Fills the job it is given rather than making a new one. Construction resets nothing, so earlier
// values stay until a tag replaces them.
class JobSaxRead : public TrevAM::BuildJob::JobSaxRead
{
public:
    JobSaxRead(Job* job, QRXFileContextRead const& context = QRXFileContextRead())
        : TrevAM::BuildJob::JobSaxRead(job, context), m_ai(job)
    {
    }
    /// "ProcessSteps" and "Summary" under the root; the rest as the generic reader.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Job* m_ai;
};

class ProcessStepsSaxRead : public ISAXPersistHelper
{
public:
    // Points into the job's own ProcessSteps, so what is read lands in the job without a copy
    // back.
    explicit ProcessStepsSaxRead(Job::ProcessSteps* steps) : m_steps(steps) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Job::ProcessSteps* m_steps;
};

class ProcessStepsSaxWrite : public ISAXPersistHelper
{
public:
    explicit ProcessStepsSaxWrite(Job::ProcessSteps const* steps) : m_steps(steps) {}
    bool Write(MSAXWriter& writer) const override;

private:
    Job::ProcessSteps const* m_steps;
};

class ManufacturingSaxRead : public ISAXPersistHelper
{
public:
    // The "struct" keyword is required: ProcessSteps has a data member also called Manufacturing,
    // which hides the type's plain name.
    explicit ManufacturingSaxRead(struct Job::ProcessSteps::Manufacturing* step) : m_step(step) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    struct Job::ProcessSteps::Manufacturing* m_step;
};

class ManufacturingSaxWrite : public ISAXPersistHelper
{
public:
    explicit ManufacturingSaxWrite(struct Job::ProcessSteps::Manufacturing const* step) : m_step(step) {}
    bool Write(MSAXWriter& writer) const override;

private:
    struct Job::ProcessSteps::Manufacturing const* m_step;
};

class HeatTreatmentSaxRead : public ISAXPersistHelper
{
public:
    // Needs "struct" for the same reason, as the member HeatTreatment hides its type.
    explicit HeatTreatmentSaxRead(struct Job::ProcessSteps::HeatTreatment* step) : m_step(step) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    struct Job::ProcessSteps::HeatTreatment* m_step;
};

class HeatTreatmentSaxWrite : public ISAXPersistHelper
{
public:
    explicit HeatTreatmentSaxWrite(struct Job::ProcessSteps::HeatTreatment const* step) : m_step(step) {}
    bool Write(MSAXWriter& writer) const override;

private:
    struct Job::ProcessSteps::HeatTreatment const* m_step;
};

class SummarySaxRead : public ISAXPersistHelper
{
public:
    explicit SummarySaxRead(Job::Summary* summary) : m_summary(summary) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Job::Summary* m_summary;
};

// Not a plain mirror of the fields: a negative BuildPlateID is left out, so it does not survive a
// round trip as an element.
class SummarySaxWrite : public ISAXPersistHelper
{
public:
    explicit SummarySaxWrite(Job::Summary const* summary) : m_summary(summary) {}
    bool Write(MSAXWriter& writer) const override;

private:
    Job::Summary const* m_summary;
};

// The inherited constructors take over how the generic template receives its set; only the tags
// differ here.
class ParameterSetSaxRead : public TrevAM::BuildJob::OwnParameterSetSaxRead<ParameterSet>
{
public:
    using OwnParameterSetSaxRead::OwnParameterSetSaxRead;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
};

class ParameterSetSaxWrite : public TrevAM::BuildJob::OwnParameterSetSaxWrite<ParameterSet>
{
public:
    using OwnParameterSetSaxWrite::OwnParameterSetSaxWrite;
    // Focus, speed and power of -1.0 or less count as unset and get no element.
    bool Write(MSAXWriter& writer) const override;
};

class PartSaxRead : public TrevAM::BuildJob::PartSaxRead
{
public:
    PartSaxRead(Part* part) : TrevAM::BuildJob::PartSaxRead(part), m_ai(part) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    // The part the base also fills, in the type that has LaserIndex.
    Part* m_ai;
};

class PartSaxWrite : public TrevAM::BuildJob::PartSaxWrite
{
public:
    // The number is handed on to the generic writer and not kept here.
    PartSaxWrite(Part const* part, std::int64_t number)
        : TrevAM::BuildJob::PartSaxWrite(part, number), m_ai(part)
    {
    }
    /// "LaserIndex", then the generic part content.
    bool Write(MSAXWriter& writer) const override;

private:
    Part const* m_ai;
};

} // namespace AdditiveIndustries
} // namespace TrevAM
