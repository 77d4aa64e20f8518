#pragma once

// A build job for the maker's own stereolithography machines: the generic job with recoating ranges, a
// build style, a job identifier, parameter sets per category of scan vectors, and per part the set of
// each category.

#include "am/jobfile/buildjob/Job.h"
#include "am/jobfile/ruvo/Job.h"

#include <array>
#include <cstdint>
#include <string>

namespace TrevAM
{
namespace InternalSLA
{

// The same recoating settings as the RUVO family's.
using RecoatingRange = TrevAM::RUVO::RecoatingRange;
using RecoatingRanges = TrevAM::RUVO::RecoatingRanges;

/// The categories of scan vectors a parameter set serves.
enum Category : std::int32_t
{
    CategoryBorder = 0,
    CategoryBorderDown = 1,
    CategoryBorderUp = 2,
    CategoryBorderAdditional = 3,
    CategoryHatching = 4,
    CategoryHatchingDown = 5,
    CategoryHatchingUp = 6,
    CategorySupport = 7,
    CategoryCount = 8
};

/// The category's text; empty for a value outside the categories.
std::string CategoryToString(std::int32_t category);
/// The category of a text; 0 (Border) for any other text.
std::int32_t StringToCategory(std::string const& text);

/// The binary vector file of an InternalSLA job ("InternalSLABinaryFile").
class BinaryFile : public TrevAM::BuildJob::BinaryFile
{
protected:
    std::string _GetFixedHeader() const override { return "InternalSLABinaryFile"; }
};

class ParameterSet : public TrevAM::BuildJob::IParameterSet
{
public:
    std::string Name;
    std::int32_t Type = CategoryBorder;
    double OverCure = 0;
    double Width = 0;
    /// -1 leaves the element out of the description.
    double LaserPower = 100.0;
    double LaserFocus = 0.1;

protected:
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite(std::int64_t number) const override;
    /// By name, type, over-cure, width, power, focus (doubles in a total order, NaN above every number);
    /// sets equal in all six, or of another class, as the interface compares them.
    int _Compare(TrevAM::BuildJob::IParameterSet const& other) const override;
};

class Part : public TrevAM::BuildJob::Part
{
public:
    std::string ProcessName;
    /// The ID of the part's binary file; set by validation.
    std::int64_t BinaryId = 0;
    /// Per category, the index of the job's parameter set the part's blocks use; -1 for none.
    std::array<std::int64_t, CategoryCount> LaserSettingsID{-1, -1, -1, -1, -1, -1, -1, -1};

protected:
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite(std::int64_t number) const override;
};

class Job : public TrevAM::BuildJob::Job
{
public:
    class GeneralInfo : public TrevAM::BuildJob::GeneralInfo
    {
    public:
        std::string BuildStyle;

    protected:
        std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
        std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite() const override;
    };

    Job() = default;

    /// Not stored in the description.
    std::string GetJobId() { return m_jobId; }
    std::string const& GetJobId() const { return m_jobId; }
    void SetJobId(std::string id) { m_jobId = std::move(id); }
    RecoatingRanges& GetRecoatingRanges() { return m_recoatingRanges; }
    RecoatingRanges const& GetRecoatingRanges() const { return m_recoatingRanges; }

    /// Made on first use.
    boost::shared_ptr<GeneralInfo> GetGeneralInfo();
    /// Null when there is none (or it is of another family).
    boost::shared_ptr<GeneralInfo const> GetGeneralInfo() const;
    /// Null when the index is past the parts or the part is of another family.
    boost::shared_ptr<Part> GetPart(unsigned long index);
    boost::shared_ptr<Part const> GetPart(unsigned long index) const;
    /// Null when the set is of another family; throws std::logic_error "parameter set index out of
    /// range" when the index is past the sets.
    boost::shared_ptr<ParameterSet> GetParameterSet(unsigned long index);
    boost::shared_ptr<ParameterSet const> GetParameterSet(unsigned long index) const;

    boost::shared_ptr<TrevAM::BuildJob::IGeneralInfo> _CreateGeneralInfo() override;
    boost::shared_ptr<TrevAM::BuildJob::IPart> _CreateDefaultPart() const override;
    boost::shared_ptr<TrevAM::BuildJob::IParameterSet> _CreateDefaultParameterSet() const override;
    std::unique_ptr<TrevAM::BuildJob::JobSaxRead> _CreateSaxPersistRead() override;
    std::unique_ptr<TrevAM::BuildJob::JobSaxWrite> _CreateSaxPersistWrite() const override;
    std::unique_ptr<TrevAM::BuildJob::JobSlicesRead> _CreateBinariesRead() override;
    std::unique_ptr<TrevAM::BuildJob::JobSlicesWrite> _CreateBinariesWrite(
        ISource2DSlices const& source, std::string const& folder) override;

protected:
    /// Makes the general info when missing; JobDimensions become the box of the InternalSLA parts whose
    /// dimensions are set (unset when none is); each such part takes the ID of the binary file at its
    /// index, when there is one.
    void _OnValidate() override;

private:
    RecoatingRanges m_recoatingRanges;
    std::string m_jobId;
};

} // namespace InternalSLA
} // namespace TrevAM
