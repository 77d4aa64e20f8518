/*
 * Splits the format into one reader or writer per element, nearly all derived from the generic
 * BuildJob helper of the same name. Such a class hands its target to the generic base and, where
 * it needs RUVO members, keeps the same pointer again under its RUVO type, so its overrides need
 * no cast. Readers fill the target in place through HandleTag, and writers go through a const
 * pointer. Recoating ranges are the exception: they build directly on ISAXPersistHelper. The
 * helpers store plain pointers, so the job, part or range must outlive them.
 */
#pragma once

// The RUVO job description ("BuildJob", version 1.1): its readers and writers.

#include "am/jobfile/buildjob/JobSax.h"
#include "am/jobfile/ruvo/Job.h"

namespace TrevAM
{
namespace RUVO
{

class JobSaxWrite : public TrevAM::BuildJob::JobSaxWrite
{
public:
    JobSaxWrite(Job const* job, QRXFileContextWrite const& context = QRXFileContextWrite())
        : TrevAM::BuildJob::JobSaxWrite(job, context), m_ruvo(job)
    {
    }
    /// JobID, FileInfo, GeneralInfo, ScanFields, Lasers, Recoating, Parts, ProcessParameterSets,
    /// BinaryFiles, Layers.
    bool Write(MSAXWriter& writer) const override;
    std::string GetRootTag() const override { return "BuildJob"; }

protected:
    bool _WriteFileInfo(MSAXWriter& writer) const override;
    bool _WriteJobId(MSAXWriter& writer) const;
    bool _WriteScanFields(MSAXWriter& writer) const;
    bool _WriteLasers(MSAXWriter& writer) const;
    bool _WriteRecoatingRanges(MSAXWriter& writer) const;
    bool _WriteParts(MSAXWriter& writer) const;
    bool _WriteParameterSets(MSAXWriter& writer) const;
    bool _WriteBinaries(MSAXWriter& writer) const;
    bool _WriteLayers(MSAXWriter& writer) const;

    // Points at the same job the base constructor received; const, so writing a description cannot
    // change the job through it.
    Job const* m_ruvo;
};

class JobSaxRead : public TrevAM::BuildJob::JobSaxRead
{
public:
    JobSaxRead(Job* job, QRXFileContextRead const& context = QRXFileContextRead())
        : TrevAM::BuildJob::JobSaxRead(job, context), m_ruvo(job)
    {
    }
    /// A "Major" or "Minor" other than 1 stops the read: only version 1.1 is read.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// The block's slice type from the type of its parameter set; throws for a Process past the sets.
    void _UpdateDataBlock(TrevAM::BuildJob::DataBlock& block);

private:
    // The job being filled, not a copy: what was stored before a stopped or throwing read stays in
    // it.
    Job* m_ruvo;
};

// Takes the RUVO GeneralInfo type, so a generic info object cannot be passed by mistake.
class GeneralInfoSaxRead : public TrevAM::BuildJob::GeneralInfoSaxRead
{
public:
    GeneralInfoSaxRead(Job::GeneralInfo* info) : TrevAM::BuildJob::GeneralInfoSaxRead(info), m_ruvo(info) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Job::GeneralInfo* m_ruvo;
};

class GeneralInfoSaxWrite : public TrevAM::BuildJob::GeneralInfoSaxWrite
{
public:
    GeneralInfoSaxWrite(Job::GeneralInfo const* info)
        : TrevAM::BuildJob::GeneralInfoSaxWrite(info), m_ruvo(info)
    {
    }
    bool Write(MSAXWriter& writer) const override;

private:
    Job::GeneralInfo const* m_ruvo;
};

class PartSaxRead : public TrevAM::BuildJob::PartSaxRead
{
public:
    PartSaxRead(Part* part) : TrevAM::BuildJob::PartSaxRead(part), m_ruvo(part) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Part* m_ruvo;
};

class PartSaxWrite : public TrevAM::BuildJob::PartSaxWrite
{
public:
    // The number goes on to the generic writer only; this class keeps no copy, so code here has to
    // get it from the base.
    PartSaxWrite(Part const* part, std::int64_t number)
        : TrevAM::BuildJob::PartSaxWrite(part, number), m_ruvo(part)
    {
    }
    /// The generic part content, then "BinaryInfo".
    bool Write(MSAXWriter& writer) const override;
    bool _WriteBinaryInfo(MSAXWriter& writer) const;
    bool _WriteProcessInfo(MSAXWriter& writer) const;

private:
    Part const* m_ruvo;
};

// Adds no state: the constructors are inherited as they are, and just the handling of tags differs
// from the generic reader.
class BinaryFileSaxRead : public TrevAM::BuildJob::BinaryFileSaxRead
{
public:
    using TrevAM::BuildJob::BinaryFileSaxRead::BinaryFileSaxRead;
    /// "ID" (dropped), "Name", "CRC" with "FileSize".
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
};

class BinaryFileSaxWrite : public TrevAM::BuildJob::BinaryFileSaxWrite
{
public:
    using TrevAM::BuildJob::BinaryFileSaxWrite::BinaryFileSaxWrite;
    bool Write(MSAXWriter& writer) const override;
};

class DataBlockSaxRead : public TrevAM::BuildJob::DataBlockSaxRead
{
public:
    using TrevAM::BuildJob::DataBlockSaxRead::DataBlockSaxRead;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
};

// Like the reader above, this changes behaviour only. A field added here would be left at its
// default initializer by the inherited constructors.
class DataBlockSaxWrite : public TrevAM::BuildJob::DataBlockSaxWrite
{
public:
    using TrevAM::BuildJob::DataBlockSaxWrite::DataBlockSaxWrite;
    bool Write(MSAXWriter& writer) const override;
};

// Fills one range owned by the caller. There is no generic reader to fall back on, so HandleTag
// has to deal with the range's tags by itself.
class RecoatingRangeSaxRead : public ISAXPersistHelper
{
public:
    explicit RecoatingRangeSaxRead(RecoatingRange* range) : m_range(range) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    RecoatingRange* m_range;
};

// Counterpart of RecoatingRangeSaxRead for a single range; looping over the ranges is left to its
// user.
class RecoatingRangeSaxWrite : public ISAXPersistHelper
{
public:
    explicit RecoatingRangeSaxWrite(RecoatingRange const* range) : m_range(range) {}
    bool Write(MSAXWriter& writer) const override;

private:
    RecoatingRange const* m_range;
};

} // namespace RUVO
} // namespace TrevAM
