#pragma once

// The per-layer scan-order sorting of RUVO jobs: the operator interface, the creators a job keeps in its
// sorting parameters, and the quad and super-AGF operators over the shared gas-flow sorting.

#include "am/jobfile/buildjob/GasFlowSorting.h"

#include <map>
#include <memory>
#include <vector>

namespace TrevAM
{
namespace RUVO
{

using AdditionalSortingParameters = TrevAM::BuildJob::AdditionalSortingParameters;

/// Reorders the data blocks of the layer it was made for.
class IRuvoAdditionalSorting
{
public:
    virtual ~IRuvoAdditionalSorting() = default;
    virtual void Sort() = 0;
};

/// Makes the operator of a layer, owned by the caller; null when there is nothing to sort.
class IAdditionalSortingCreator
{
public:
    virtual std::unique_ptr<IRuvoAdditionalSorting> CreateSorting(TrevAM::BuildJob::DataLayer& layer) = 0;
    virtual ~IAdditionalSortingCreator() = default;
};

class RUVOQuadSortingOperator : public IRuvoAdditionalSorting
{
public:
    RUVOQuadSortingOperator(AdditionalSortingParameters const& parameters, TrevAM::BuildJob::DataLayer& layer,
                            std::vector<M2DSliceContourLayer> const& fields)
        : m_sorting(parameters, TrevAM::BuildJob::GasFlowRules::Ruvo(), layer, fields)
    {
    }
    void Sort() override { m_sorting.Sort(); }
    TrevAM::BuildJob::GasFlowBox _GetExtendedExtrems(M2DSliceRegion const& region) const
    {
        return m_sorting._GetExtendedExtrems(region);
    }

private:
    TrevAM::BuildJob::GasFlowQuadSorting m_sorting;
};

class RUVOSuperAGFSortingOperator : public IRuvoAdditionalSorting
{
public:
    RUVOSuperAGFSortingOperator(TrevAM::BuildJob::DataLayer& layer,
                                AdditionalSortingParameters const& parameters)
        : m_sorting(parameters, TrevAM::BuildJob::GasFlowRules::Ruvo(), layer)
    {
    }
    void Sort() override { m_sorting.Sort(); }

private:
    TrevAM::BuildJob::GasFlowSuperAGFSorting m_sorting;
};

/// Quad operators for the layers whose Z (internal units) the map holds exactly; the map gives the
/// contour layers of the scan fields at that Z, one per field index.
class QuadSortingCreator : public IAdditionalSortingCreator
{
public:
    using FieldLayers = std::map<long, std::vector<M2DSliceContourLayer>>;
    QuadSortingCreator(AdditionalSortingParameters const& parameters, FieldLayers const& fields)
        : m_parameters(parameters), m_fields(fields)
    {
    }
    std::unique_ptr<IRuvoAdditionalSorting> CreateSorting(TrevAM::BuildJob::DataLayer& layer) override
    {
        auto const found = m_fields.find(static_cast<long>(layer.Z));
        if (found == m_fields.end())
            return nullptr;
        return std::make_unique<RUVOQuadSortingOperator>(m_parameters, layer, found->second);
    }

private:
    AdditionalSortingParameters m_parameters;
    FieldLayers m_fields;
};

/// Super-AGF operators for every layer.
class SuperAGFSortingCreator : public IAdditionalSortingCreator
{
public:
    explicit SuperAGFSortingCreator(AdditionalSortingParameters const& parameters) : m_parameters(parameters)
    {
    }
    std::unique_ptr<IRuvoAdditionalSorting> CreateSorting(TrevAM::BuildJob::DataLayer& layer) override
    {
        return std::make_unique<RUVOSuperAGFSortingOperator>(layer, m_parameters);
    }

private:
    AdditionalSortingParameters m_parameters;
};

} // namespace RUVO
} // namespace TrevAM
