#pragma once
// Turns raw slices of a Concept Laser build (border, vectors, points and areas of every part) into
// scan geometry: beam-compensated border, incremental offsets, hatch area, skin and core, quadrants,
// islands and hatches, in the machine's scan order, with the post-process parameters of each part.

#include "am/buildprocessing/cl/MCLLayer.h"
#include "am/buildprocessing/cl/MCLParameterMaps.h"
#include "am/machines/cl/MCLParameters.h"
#include "slices/slicedata/M2DSliceSplit.h"

#include <boost/shared_ptr.hpp>

#include <map>
#include <memory>

class M2DSliceStack;
class MHatchLayer;

namespace TrevSDK::Common
{
class IProgressDelegate;
}

// Sends every item to the output of its part and assembly item, numbered in the order they first
// appear (border, areas, vectors, points).
class VectorTypeFilterOnModelAndComponentIndex : public M2DSliceUtilities::IVectorTypeFilterRange
{
public:
    explicit VectorTypeFilterOnModelAndComponentIndex(M2DSlice const& slice);
    unsigned long GetNumTypes() const override { return static_cast<unsigned long>(m_types.size()); }
    long GetTypeIndex(M2DSliceVectorTypeInfo const& info) const override;

private:
    void _Register(M2DSliceVectorTypeInfo const& info);
    std::map<M2DSliceVectorTypeInfo, std::uint64_t> m_types;
};

// One processor serves one pass over one build (a part's layers count from the first slice it appears
// in). Not thread-safe. Parameter values that divide or bound a loop are checked when a part's layer is
// processed: std::invalid_argument names the bad one. A part with an open border contour throws
// OpenContoursInPartException when CheckOpenContours is on.
class MCLSliceProcessor
{
public:
    struct Options
    {
        bool CheckOpenContours = false; // refuse open border contours of a part
        bool TrimPoints = false;        // trim each part's points against its offset areas
    };

    MCLSliceProcessor();
    ~MCLSliceProcessor();
    MCLSliceProcessor(MCLSliceProcessor const&) = delete;
    MCLSliceProcessor& operator=(MCLSliceProcessor const&) = delete;

    void SetOptions(Options const& options) { m_options = options; }
    void SetParameters(MCLParameters const& parameters);
    MCLParameters const& GetParameters() const { return m_parameters; }
    void SetSliceThickness(long thickness, long thicknessFine);
    // Not owned; null: every part uses the platform's post-process parameters.
    void SetMapParametersPostprocessing(MCLVectorTypeToPostprocessParameterMap const* map) { m_partParameters = map; }
    void SetInputSliceStack(boost::shared_ptr<M2DSliceStack> const& stack) { m_input = stack; }
    void SetOutputSliceStack(boost::shared_ptr<M2DSliceStack>& stack) { m_output = stack; }
    // Sets (or with extend widens) the data bounds of the platform post-process parameters.
    void UpdateProcessingBoundaries(long minX, long minY, long minZ, long maxX, long maxY, long maxZ, bool extend);

    // Processes every slice of the input stack into the output stack at the same height; progress per
    // slice, cancellable. Throws std::invalid_argument when a stack is missing.
    void Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress);
    // Processes one input slice (index: its position in its source) into the output slice.
    void OperateSingleSlice(M2DSlice& output, M2DSlice& input, unsigned long index);

    // Hatches every quadrant of the current layer, skin islands then core islands, when enabled.
    void ProcessHatching(unsigned long layerIndex, MCLHatchingParameters const& hatching);
    // Hatches one island array into the current layer's vectors.
    void ProcessHatching(MCLIslandArray& islands, unsigned long layerIndex, MCLHatchingParameters const& hatching);

    // Geometry steps on the current layer (public for the tests).
    bool _TrimPointsZavel(MCLLayer& layer);
    void _OffsetCurrentLayer();
    void _CalculateAdditionalOffsets();
    void _CreateSkinCore();
    void _ProvideQuadrantsInLayer();
    void _ProcessQuadrant(unsigned long n, MCLLayerQuadrant& quadrant, unsigned long quadrantIndex);
    void _DivideInIslands(unsigned long n, MCLIslandArray& islands, MCLLayerQuadrant const& quadrant);
    // Draws a rectangular island map over the area's extremes into map (emptied first): per cell of a
    // 2 x size grid shifted by layer n and the variant (0 to 3), one island rectangle inset by half the
    // gap and the two gap lines beside it. Throws std::invalid_argument for an island size of 0 or less.
    void _CreateRectangularMap(MCLIslandParameters const& islands, M2DSliceContourLayer& map, unsigned long n,
                               unsigned char variant, M2DSliceContourLayer const& area);
    void _ProcessLayer(MCLLayer& layer, unsigned long relativeIndex);
    void _SetCurrentParameters(MCLPostProcessParameters const* parameters) { m_current = parameters; }

private:
    void _ProcessAtHeight(M2DSlice& input, M2DSlice& output, unsigned long index, bool split);
    void _CheckParameters(MCLPostProcessParameters const& parameters) const;

    Options m_options;
    MCLLayer* m_layer = nullptr;
    MCLParameters m_parameters;
    boost::shared_ptr<M2DSliceStack> m_input;
    boost::shared_ptr<M2DSliceStack> m_output;
    MCLPostProcessParameters const* m_current = nullptr;
    MCLVectorTypeToPostprocessParameterMap const* m_partParameters = nullptr;
    MCLMapVectorTypeBasedParameters<long> m_firstLayers;
};

// Appends the hatch lines as one vector block of type Hatching to the vector layer, joined into
// meanders where neighbouring lines allow; nothing without lines.
void AddHatchLayerToVectorLayer(MHatchLayer& hatches, M2DSliceVectorLayer& vectors, MCLHatchingParameters const& hatching);
