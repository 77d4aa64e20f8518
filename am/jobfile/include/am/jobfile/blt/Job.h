#pragma once

// A build job for BLT machines: the generic job with build style and material, BLT laser parameter sets,
// a recoating time, a scan time per layer, each part's choice of parameter set per vector type, and a
// caller's ordering of each layer's blocks.

#include "am/jobfile/blt/AdditionalSorting.h"
#include "am/jobfile/buildjob/InternalVectorType.h"
#include "am/jobfile/buildjob/Job.h"

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class I2DSliceOperatorSort;

namespace TrevAM
{
namespace BLT
{

/// The binary vector file of a BLT job ("BLTBinaryFile").
class BinaryFile : public TrevAM::BuildJob::BinaryFile
{
protected:
    std::string _GetFixedHeader() const override { return "BLTBinaryFile"; }
};

/// Written and read as a generic part; the parameter-set choice stays with the caller's job.
class Part : public TrevAM::BuildJob::Part
{
public:
    /// For each vector type, the index of the job's parameter set the part's blocks of that type use.
    std::map<TrevAM::BuildJob::InternalVectorType::eVectorType, int> ParameterSetIndices;
};

class ParameterSet : public TrevAM::BuildJob::IParameterSet
{
public:
    std::string Name;
    TrevAM::BuildJob::InternalVectorType::eVectorType Type = TrevAM::BuildJob::InternalVectorType::Border;
    /// Not stored in the description; they only take part in ordering sets.
    double ExtraValue1 = 0.0;
    std::int64_t Laser_Number = 1;
    double Laser_Diameter = 0.1;
    /// -1.0 leaves the element out of the description.
    double Laser_Power = 100.0;
    double ExtraValue2 = 0.1;
    double Laser_Speed = 100.0;

protected:
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite(std::int64_t number) const override;
    /// Sets with greater values order first (type, extra 1, laser number, diameter, power, extra 2,
    /// speed; doubles in a total order, NaN above every number); sets differing only in name are
    /// equivalent. A set of another class always orders after this one.
    int _Compare(TrevAM::BuildJob::IParameterSet const& other) const override;
};

class Job : public TrevAM::BuildJob::Job
{
public:
    class GeneralInfo : public TrevAM::BuildJob::GeneralInfo
    {
    public:
        std::string BuildStyle;
        std::string Material;

    protected:
        std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
        std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite() const override;
    };

    class SortingParameters
    {
    public:
        /// Sorting disabled.
        SortingParameters() = default;
        /// Sorting enabled with the given values.
        SortingParameters(std::vector<M2DSliceVectorTypeInfo> order, std::shared_ptr<I2DSliceOperatorSort> op,
                          std::shared_ptr<IAdditionalSortingCreator> creator)
            : m_enabled(true), m_creator(std::move(creator)), m_operator(std::move(op)),
              m_order(std::move(order))
        {
        }
        bool GetSortingEnabled() const { return m_enabled; }
        std::shared_ptr<I2DSliceOperatorSort> GetSortingOperator() const { return m_operator; }
        /// Kept for the caller; the writer leaves the order to the sorting operator.
        std::vector<M2DSliceVectorTypeInfo> GetSortOrder() const { return m_order; }
        std::shared_ptr<IAdditionalSortingCreator> GetAdditionalSortingCreator() const { return m_creator; }

    private:
        bool m_enabled = false;
        std::shared_ptr<IAdditionalSortingCreator> m_creator;
        std::shared_ptr<I2DSliceOperatorSort> m_operator;
        std::vector<M2DSliceVectorTypeInfo> m_order;
    };

    Job() = default;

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

    void SetSortingParameters(SortingParameters parameters) { m_sorting = std::move(parameters); }
    /// Sorting enabled with the order, without an operator: layers keep the generic order.
    void SetSortingParameters(std::vector<M2DSliceVectorTypeInfo> order)
    {
        m_sorting = SortingParameters(std::move(order), nullptr, nullptr);
    }
    SortingParameters GetSorting() const { return m_sorting; }
    SortingParameters const& _GetSorting() const { return m_sorting; }

    /// Layer Z (internal units) to the layer's scan time; layers without an entry get 0.
    void SetLayersScanTime(std::map<long, double>&& times) { m_layersScanTime = std::move(times); }
    std::map<long, double> const& GetLayersScanTime() const { return m_layersScanTime; }
    /// Always written.
    void SetRecoatingTime(double time) { m_recoatingTime = time; }
    double GetRecoatingTime() const { return m_recoatingTime; }

    boost::shared_ptr<TrevAM::BuildJob::IGeneralInfo> _CreateGeneralInfo() override;
    boost::shared_ptr<TrevAM::BuildJob::IPart> _CreateDefaultPart() const override;
    boost::shared_ptr<TrevAM::BuildJob::IParameterSet> _CreateDefaultParameterSet() const override;
    std::unique_ptr<TrevAM::BuildJob::JobSaxRead> _CreateSaxPersistRead() override;
    std::unique_ptr<TrevAM::BuildJob::JobSaxWrite> _CreateSaxPersistWrite() const override;
    std::unique_ptr<TrevAM::BuildJob::JobSlicesRead> _CreateBinariesRead() override;
    std::unique_ptr<TrevAM::BuildJob::JobSlicesWrite> _CreateBinariesWrite(
        ISource2DSlices const& source, std::string const& folder) override;

protected:
    /// Makes the general info when missing; JobDimensions become the box of the BLT parts whose
    /// dimensions are set (unset when none is).
    void _OnValidate() override;

private:
    SortingParameters m_sorting;
    double m_recoatingTime = -1.0;
    std::map<long, double> m_layersScanTime;
};

} // namespace BLT
} // namespace TrevAM
