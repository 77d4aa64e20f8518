#pragma once

// A build job for RUVO machines: the generic job with a job ID, the build chamber's parameters, scan
// fields, lasers, recoating ranges, recoating and scan times, and the ordering of each layer's blocks.

#include "am/jobfile/buildjob/InternalVectorType.h"
#include "am/jobfile/buildjob/Job.h"
#include "am/jobfile/ruvo/AdditionalSorting.h"
#include "am/jobfile/ruvo/ParameterSet.h"

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TrevAM
{
namespace RUVO
{

struct ScanField
{
    ScanField() = default;
    ScanField(int id, std::string reference) : ID(id), Reference(std::move(reference)) {}
    std::int32_t ID = 0;
    std::string Reference;
};
struct Laser
{
    Laser() = default;
    Laser(int id, std::string reference) : ID(id), Reference(std::move(reference)) {}
    std::int32_t ID = 0;
    std::string Reference;
};
using ScanFields = std::vector<ScanField>;
using Lasers = std::vector<Laser>;

/// Recoating settings for build heights from Start (inclusive) to End (exclusive).
struct RecoatingRange
{
    float Start = 0;
    float End = 1000;
    std::int32_t NumSweeps = 1;
    std::int64_t PreDipDelay = 0;
    std::int64_t DipDelay = 0;
    std::int64_t PostDipDelay = 0;
};

class RecoatingRanges
{
public:
    std::vector<RecoatingRange> Ranges;
    /// Applies to every height no listed range covers.
    RecoatingRange Default;
    /// The first listed range holding the height; the default range when none does.
    RecoatingRange const& GetRangeForHeight(float height) const;
};

/// The binary vector file of a RUVO job ("RUVOBinaryFile").
class BinaryFile : public TrevAM::BuildJob::BinaryFile
{
protected:
    std::string _GetFixedHeader() const override { return "RUVOBinaryFile"; }
};

class Part : public TrevAM::BuildJob::Part
{
public:
    /// For each vector type, the index of the job's parameter set the part's blocks of that type use.
    std::map<TrevAM::BuildJob::InternalVectorType::eVectorType, int> ParameterSetIndices;
    std::string ProcessName;
    /// The ID of the part's binary file; set by validation.
    std::int64_t BinaryID = 0;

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
        /// The build chamber's parameters, in the machine's units.
        struct GeneralParameters
        {
            GeneralParameters() = default;
            GeneralParameters(double powderBedSurfaceTemperature, double buildPlatformTemperature,
                              double recoatingSpeed, unsigned long recoatingSweeps,
                              double oxygenConcentration)
                : PowderBedSurfaceTemperature(powderBedSurfaceTemperature),
                  BuildPlatformTemperature(buildPlatformTemperature), RecoatingSpeed(recoatingSpeed),
                  OxygenConcentration(oxygenConcentration), RecoatingSweeps(recoatingSweeps)
            {
            }
            double PowderBedSurfaceTemperature = 0;
            double BuildPlatformTemperature = 0;
            double RecoatingSpeed = 0;
            double OxygenConcentration = 0;
            std::uint64_t RecoatingSweeps = 0;
        };

        std::string BuildStyle;
        std::string Material;

        GeneralParameters& GetGeneralParameters() { return m_parameters; }
        GeneralParameters const& GetGeneralParameters() const { return m_parameters; }
        void SetGeneralParameters(GeneralParameters const& parameters) { m_parameters = parameters; }
        void SetGeneralParameters(double powderBedSurfaceTemperature, double buildPlatformTemperature,
                                  double recoatingSpeed, unsigned long recoatingSweeps,
                                  double oxygenConcentration)
        {
            m_parameters = GeneralParameters(powderBedSurfaceTemperature, buildPlatformTemperature,
                                             recoatingSpeed, recoatingSweeps, oxygenConcentration);
        }

    protected:
        std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
        std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite() const override;

    private:
        GeneralParameters m_parameters;
    };

    class SortingParameters
    {
    public:
        enum Mode : std::int32_t
        {
            SortByType = 0,
            KeepOrder = 1,
            SortByRegion = 2
        };
        /// Sorting disabled.
        SortingParameters() = default;
        /// Sorting enabled with the given values.
        SortingParameters(std::vector<M2DSliceVectorTypeInfo> order, double gasFlowAngle, Mode mode,
                          std::shared_ptr<IAdditionalSortingCreator> creator)
            : m_enabled(true), m_gasFlowAngle(gasFlowAngle), m_mode(mode), m_creator(std::move(creator)),
              m_order(std::move(order))
        {
        }
        bool GetSortingEnabled() const { return m_enabled; }
        Mode GetSortingMode() const { return m_mode; }
        std::vector<M2DSliceVectorTypeInfo> GetSortOrder() const { return m_order; }
        double GetGasFlowAngle() const { return m_gasFlowAngle; }
        std::shared_ptr<IAdditionalSortingCreator> GetAdditionalSortingCreator() const { return m_creator; }
        /// The order without a copy, for the writer.
        std::vector<M2DSliceVectorTypeInfo> const& _GetSortOrder() const { return m_order; }

    private:
        bool m_enabled = false;
        double m_gasFlowAngle = 0;
        Mode m_mode = SortByType;
        std::shared_ptr<IAdditionalSortingCreator> m_creator;
        std::vector<M2DSliceVectorTypeInfo> m_order;
    };

    Job() = default;

    std::string const& GetJobId() const { return m_jobId; }
    std::string& GetJobId() { return m_jobId; }
    void SetJobId(std::string id) { m_jobId = std::move(id); }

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

    ScanFields& GetScanFields() { return m_scanFields; }
    ScanFields const& GetScanFields() const { return m_scanFields; }
    void SetScanFields(ScanFields fields) { m_scanFields = std::move(fields); }
    Lasers& GetLasers() { return m_lasers; }
    Lasers const& GetLasers() const { return m_lasers; }
    void SetLasers(Lasers lasers) { m_lasers = std::move(lasers); }
    RecoatingRanges& GetRecoatingRanges() { return m_recoatingRanges; }
    RecoatingRanges const& GetRecoatingRanges() const { return m_recoatingRanges; }

    /// Layer Z (internal units) to the layer's scan time; layers without an entry get 0.
    void SetLayersScanTime(std::map<long, double>&& times) { m_layersScanTime = std::move(times); }
    std::map<long, double> const& GetLayersScanTime() const { return m_layersScanTime; }
    /// Written only when greater than 0.
    void SetRecoatingTime(double time) { m_recoatingTime = time; }
    double GetRecoatingTime() const { return m_recoatingTime; }

    void SetSortingParameters(SortingParameters parameters) { m_sorting = std::move(parameters); }
    /// Sorting enabled with the order and mode, gas flow angle 0, no additional sorting.
    void SetSortingParameters(std::vector<M2DSliceVectorTypeInfo> order, SortingParameters::Mode mode)
    {
        m_sorting = SortingParameters(std::move(order), 0.0, mode, nullptr);
    }
    SortingParameters GetSorting() const { return m_sorting; }
    SortingParameters const& _GetSorting() const { return m_sorting; }

    boost::shared_ptr<TrevAM::BuildJob::IGeneralInfo> _CreateGeneralInfo() override;
    boost::shared_ptr<TrevAM::BuildJob::IPart> _CreateDefaultPart() const override;
    boost::shared_ptr<TrevAM::BuildJob::IParameterSet> _CreateDefaultParameterSet() const override;
    std::unique_ptr<TrevAM::BuildJob::JobSaxRead> _CreateSaxPersistRead() override;
    std::unique_ptr<TrevAM::BuildJob::JobSaxWrite> _CreateSaxPersistWrite() const override;
    std::unique_ptr<TrevAM::BuildJob::JobSlicesRead> _CreateBinariesRead() override;
    std::unique_ptr<TrevAM::BuildJob::JobSlicesWrite> _CreateBinariesWrite(
        ISource2DSlices const& source, std::string const& folder) override;

protected:
    /// Makes the general info when missing; JobDimensions become the box of the parts whose dimensions
    /// are set (unset when none is); each part takes the ID of the binary file at its index, when there
    /// is one.
    void _OnValidate() override;

private:
    ScanFields m_scanFields;
    Lasers m_lasers;
    RecoatingRanges m_recoatingRanges;
    std::string m_jobId;
    SortingParameters m_sorting;
    double m_recoatingTime = -1.0;
    std::map<long, double> m_layersScanTime;
};

} // namespace RUVO
} // namespace TrevAM
