#pragma once

// The per-layer scan-order sorting of a family whose gas-flow rules Rules() gives: the operator interface,
// the creators a job keeps in its sorting parameters, and the quad and super-AGF operators over the shared
// gas-flow sorting.

#include "am/jobfile/buildjob/GasFlowSorting.h"

#include <map>
#include <memory>
#include <vector>

namespace TrevAM
{
namespace BuildJob
{

template <GasFlowRules (*Rules)()>
struct FamilySorting
{
    /// Reorders the data blocks of the layer it was made for.
    class ISorting
    {
    public:
        virtual ~ISorting() = default;
        virtual void Sort() = 0;
    };

    /// Makes the operator of a layer, owned by the caller; null when there is nothing to sort.
    class ICreator
    {
    public:
        virtual std::unique_ptr<ISorting> CreateSorting(DataLayer& layer) = 0;
        virtual ~ICreator() = default;
    };

    class QuadOperator : public ISorting
    {
    public:
        /// The regions of the fields come from `cache` where it holds them (a new cache when null).
        QuadOperator(AdditionalSortingParameters const& parameters, DataLayer& layer,
                     std::vector<M2DSliceContourLayer> const& fields,
                     std::shared_ptr<GasFlowFieldRegions> cache = nullptr)
            : m_sorting(parameters, Rules(), layer, fields, std::move(cache))
        {
        }
        void Sort() override { m_sorting.Sort(); }
        GasFlowBox _GetExtendedExtrems(M2DSliceRegion const& region) const
        {
            return m_sorting._GetExtendedExtrems(region);
        }

    private:
        GasFlowQuadSorting m_sorting;
    };

    class SuperAGFOperator : public ISorting
    {
    public:
        SuperAGFOperator(DataLayer& layer, AdditionalSortingParameters const& parameters)
            : m_sorting(parameters, Rules(), layer)
        {
        }
        void Sort() override { m_sorting.Sort(); }

    private:
        GasFlowSuperAGFSorting m_sorting;
    };

    /// Quad operators for the layers whose Z (internal units) the map holds exactly; the map gives the
    /// contour layers of the scan fields at that Z, one per field index. Layers with equal outlines share
    /// the outlines' regions, which the creator keeps while it lives.
    class QuadCreator : public ICreator
    {
    public:
        using FieldLayers = std::map<long, std::vector<M2DSliceContourLayer>>;
        QuadCreator(AdditionalSortingParameters const& parameters, FieldLayers const& fields)
            : m_parameters(parameters), m_fields(fields)
        {
        }
        std::unique_ptr<ISorting> CreateSorting(DataLayer& layer) override
        {
            auto const found = m_fields.find(static_cast<long>(layer.Z));
            if (found == m_fields.end())
                return nullptr;
            return std::make_unique<QuadOperator>(m_parameters, layer, found->second, m_regions);
        }

    private:
        AdditionalSortingParameters m_parameters;
        FieldLayers m_fields;
        std::shared_ptr<GasFlowFieldRegions> m_regions = std::make_shared<GasFlowFieldRegions>();
    };

    /// Super-AGF operators for every layer.
    class SuperAGFCreator : public ICreator
    {
    public:
        explicit SuperAGFCreator(AdditionalSortingParameters const& parameters) : m_parameters(parameters) {}
        std::unique_ptr<ISorting> CreateSorting(DataLayer& layer) override
        {
            return std::make_unique<SuperAGFOperator>(layer, m_parameters);
        }

    private:
        AdditionalSortingParameters m_parameters;
    };
};

} // namespace BuildJob
} // namespace TrevAM
