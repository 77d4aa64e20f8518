#pragma once

// A build job for AdditiveIndustries machines: the generic job with the build's process steps, a summary
// and file information in place of the general information, laser values per parameter set and a laser
// index per part; each layer's blocks optionally in a caller's order, numbered over the run, each after
// the first waiting on one randomly chosen earlier block.

#include "am/jobfile/buildjob/Job.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>

class I2DSliceOperatorSort;

namespace TrevAM
{
namespace AdditiveIndustries
{

/// The binary vector file of an AdditiveIndustries job ("AdditiveIndustriesBinaryFile").
class BinaryFile : public TrevAM::BuildJob::BinaryFile
{
protected:
    std::string _GetFixedHeader() const override { return "AdditiveIndustriesBinaryFile"; }
};

/// Holds nothing: the job's process steps, summary and file information take its place.
class GeneralInfo : public TrevAM::BuildJob::IGeneralInfo
{
protected:
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite() const override;
};

class Part : public TrevAM::BuildJob::Part
{
public:
    std::int64_t LaserIndex = 0;

protected:
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite(std::int64_t number) const override;
};

class ParameterSet : public TrevAM::BuildJob::IParameterSet
{
public:
    std::string Name;
    std::uint64_t ID = 0;
    /// -1.0 or less: not set, and not written.
    double LaserFocus = -1.0;
    double LaserSpeed = -1.0;
    double LaserPower = -1.0;

protected:
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite(std::int64_t number) const override;
    /// By ID, name, focus, speed, power (doubles in a total order, NaN above every number); sets equal
    /// in all five are the same set. A set of another class always orders after this one.
    int _Compare(TrevAM::BuildJob::IParameterSet const& other) const override;
};

class Job : public TrevAM::BuildJob::Job
{
public:
    struct ProcessSteps
    {
        struct Manufacturing
        {
            std::string Order = "Default Order Name";
            bool AutoStartAllowed = true;
            double OxygenLevel = 0.0001;
            double RelativePressure = 0.001;
            double InertGasFlowRate = 0.1;
            double BuildPlateTemperature = 0.1;
            std::int64_t RecoatingSpeed = 1;
            std::int64_t RecoatNumberOfSwipes = 1;
            bool PowderBedInspectionEnabled = false;
            bool CalibrationEnabled = false;
            std::int64_t ExtractionRecipeId = 0;
            std::int64_t JobDuration = 1;
            bool operator==(Manufacturing const&) const = default;
        };
        struct HeatTreatment
        {
            std::string Order = "Default Order Name";
            bool AutoStartAllowed = true;
            std::int64_t RecipeId = 0;
            double OxygenLevel = 0.0001;
            bool operator==(HeatTreatment const&) const = default;
        };
        struct Manufacturing Manufacturing;
        struct HeatTreatment HeatTreatment;
        bool operator==(ProcessSteps const&) const = default;
    };

    struct Summary
    {
        struct Point
        {
            double X = 0;
            double Y = 0;
            double Z = 0;
        };
        std::string JobID = "Default Job ID";
        std::string JobName = "Default Job Name";
        std::string MaterialType = "Default Material Type";
        std::string ImagePath = "Default Image Path";
        double MaxTempOxidationAtmosphere = 0;
        std::int64_t NumberOfLayers = 0;
        Point CenterOfGravity;
        double Mass = 0;
        TrevAM::BuildJob::Dimensions Dimensions;
        bool PowderRequired = false;
        std::string BuildPlateType = "Default Build Plate Type";
        /// Written only when 0 or more.
        std::int64_t BuildPlateID = 0;
    };

    struct FileInfo
    {
        std::int32_t Major = -1;
        std::int32_t Minor = -1;
        std::string WrittenBy = "Administrator";
        /// Seconds since the epoch, written as UTC; the element stays empty while unset.
        std::optional<std::time_t> WrittenWhen;
    };

    /// (part index, up-facing, down-facing).
    using VectorSequence = std::tuple<std::int64_t, bool, bool>;

    Job() = default;

    ProcessSteps const& GetProcessSteps() const { return m_processSteps; }
    ProcessSteps& GetProcessSteps() { return m_processSteps; }
    void SetProcessSteps(ProcessSteps const& steps) { m_processSteps = steps; }
    Summary const& GetSummary() const { return m_summary; }
    Summary& GetSummary() { return m_summary; }
    void SetSummary(Summary const& summary) { m_summary = summary; }
    FileInfo const& GetFileInfo() const { return m_fileInfo; }
    void SetFileInfo(FileInfo const& info) { m_fileInfo = info; }

    /// The operator that chooses and orders each layer's vector blocks; none keeps the generic order.
    void SetSorting(std::shared_ptr<I2DSliceOperatorSort> sorting) { m_sorting = std::move(sorting); }
    std::shared_ptr<I2DSliceOperatorSort> GetSorting() const { return m_sorting; }

    /// Hatches of a registered (part, up, down) are written as single vectors, not chains.
    void SetIsVectorSequence(long part, bool up, bool down) { m_vectorSequences.emplace(part, up, down); }
    bool GetIsVectorSequence(long part, bool up, bool down) const
    {
        return m_vectorSequences.count(VectorSequence(part, up, down)) != 0;
    }
    /// Whether any (part, up, down) is registered.
    bool HasVectorSequences() const { return !m_vectorSequences.empty(); }

    /// Without a seed each layer's dependencies come from the system's random device; with one, the
    /// layers' seeds follow from it, so a write can be repeated exactly.
    void SetDependencySeed(std::optional<std::uint32_t> seed) { m_seed = seed; }
    std::optional<std::uint32_t> GetDependencySeed() const { return m_seed; }

    /// Made on first use.
    boost::shared_ptr<GeneralInfo> GetGeneralInfo();
    boost::shared_ptr<GeneralInfo const> GetGeneralInfo() const;
    /// Null when the index is past the parts or the part is of another family.
    boost::shared_ptr<Part const> GetPart(unsigned long index) const;
    boost::shared_ptr<Part> GetPart(unsigned long index);

    boost::shared_ptr<TrevAM::BuildJob::IGeneralInfo> _CreateGeneralInfo() override;
    boost::shared_ptr<TrevAM::BuildJob::IPart> _CreateDefaultPart() const override;
    boost::shared_ptr<TrevAM::BuildJob::IParameterSet> _CreateDefaultParameterSet() const override;
    std::unique_ptr<TrevAM::BuildJob::JobSaxRead> _CreateSaxPersistRead() override;
    std::unique_ptr<TrevAM::BuildJob::JobSaxWrite> _CreateSaxPersistWrite() const override;
    std::unique_ptr<TrevAM::BuildJob::JobSlicesWrite> _CreateBinariesWrite(
        ISource2DSlices const& source, std::string const& folder) override;

protected:
    /// Makes the general info when missing.
    void _OnValidate() override;

private:
    ProcessSteps m_processSteps;
    Summary m_summary;
    FileInfo m_fileInfo;
    std::shared_ptr<I2DSliceOperatorSort> m_sorting;
    std::set<VectorSequence> m_vectorSequences;
    std::optional<std::uint32_t> m_seed;
};

} // namespace AdditiveIndustries
} // namespace TrevAM
