// The hatching steps of a post-processed layer: area hatching, additional volume, skins and the split
// into scan areas, run by the operator's HatchingSteps with this run's context.

#include "slices/processing/M2DSliceStackPostProcessOperator.h"

namespace M2DSliceStackPostProcess
{
// Packs this run's settings, sources and angles into a new HatchingSteps. Operate calls it after
// the core sources and angle tables are rebuilt, because the context refers to the objects of the
// current run.
void Operator::_MakeHatchingSteps()
{
    HatchingContext c;
    c.parameters = m_parameters;
    c.layerThickness = m_layer_thickness;
    c.hatchLayerProcessor = m_hatch_layer_processor;
    c.startingPoints = m_starting_point_calculator_factory;
    c.reordering = m_contour_reordering_factory;
    c.medialAxis = m_medial_axis_calculator;
    c.supportSources = m_support_sources;
    if (m_core_slices)
    {
        // Raw pointers: m_core_slices keeps the ownership and must live as long as the hatching
        // steps use them.
        for (auto const& s : m_core_slices->m_sources)
            c.coreSources.push_back(s.get());
        tCoreSlices const* window = m_core_slices.get();
        // Finds a core's slice for an absolute layer number, first in the buffer and then in the
        // source. An unknown core or a layer past the end gives null.
        c.coreSlice = [window](std::size_t core, std::uint64_t layer) -> boost::shared_ptr<M2DSlice const> {
            if (core >= window->m_slices.size())
                return {};
            // With m_first_layer 8 and a buffer of 4, layer 9 is entry 1, while layers 7 and 12
            // give -1 and 4 and are read from the source instead.
            std::int64_t const at = std::int64_t(layer) - window->m_first_layer;
            auto const& slices = window->m_slices[core];
            if (at >= 0 && std::size_t(at) < slices.size())
                return slices[std::size_t(at)];
            ISource2DSlices const& source = *window->m_sources[core];
            return layer < source.GetNumSlices() ? source.GetSlice(static_cast<unsigned long>(layer))
                                                 : boost::shared_ptr<M2DSlice const>();
        };
    }
    if (m_angles)
    {
        c.hatchAngles = m_angles->m_hatch_angles;
        c.patternAngles = m_angles->m_pattern_angles;
    }
    c.scanAreas = m_scan_area_parameters;
    m_hatching = std::make_unique<HatchingSteps>(std::move(c));
}

// Does nothing without hatching steps or an input slice. The test for a negative index comes
// before the cast, which would turn -1 into a huge layer number.
void Operator::_FillAreaToHatch(M2DSlice const* input, M2DSliceAreaInfo const* info, std::int64_t layerIndex,
                                M2DSlice& slice, M2DSliceContourLayer const& area) const
{
    if (m_hatching && input != nullptr && layerIndex >= 0)
        m_hatching->_FillAreaToHatch(*input, info, std::uint64_t(layerIndex), slice, &area);
}

void Operator::_CalculateAdditionalVolumeOnCore(std::int64_t layerIndex, M2DSlice& slice) const
{
    if (m_hatching && layerIndex >= 0)
        m_hatching->_CalculateAdditionalVolumeOnCore(std::uint64_t(layerIndex), &slice);
}

// Both skins come through here, told apart by down. The SkinFills switch is tested here, so
// callers need not check it.
void Operator::_CalculateSkin(M2DSliceAreaInfo const* info, M2DSlice& slice, std::int64_t layerIndex,
                              MSkinfills::MSingle const& skin, bool down) const
{
    if (m_hatching && info != nullptr && m_parameters->SkinFills.Enabled)
        m_hatching->_CalculateSkin(*info, &slice, layerIndex, &skin, down);
}

// Without hatching steps there is no split: the whole slice goes to the first output and the
// others receive nothing.
void Operator::_SplitScanAreas(std::vector<M2DSlice*>& outputs, M2DSlice& slice, std::int64_t layerIndex) const
{
    if (m_hatching)
        m_hatching->_SplitScanAreas(outputs, slice, layerIndex);
    else if (!outputs.empty() && outputs.front() != nullptr)
        outputs.front()->Add(slice, true);
}
} // namespace M2DSliceStackPostProcess
