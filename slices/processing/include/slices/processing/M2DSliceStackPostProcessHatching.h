#pragma once
// The hatching steps of the slice-stack post-processing for one layer: fill contours and line hatch of
// the area left inside the borders, offset rings, the 3D-core and pattern split of hatch areas, the
// post-processing of hatch layers into vector blocks, the additional volume of cores, the down- and
// up-facing skins, and the split of a finished layer into scan areas. The post-processing operator
// holds one HatchingSteps, fills its context before the layers are processed and calls its steps in its
// per-layer order.

#include "slices/processing/I2DHatchLayerOperatorPostProcess.h"
#include "slices/processing/M2DSliceAreaInfo.h"
#include "slices/processing/M2DSliceMedialAxis.h"
#include "slices/processing/M2DSliceOperatorGridSplit.h"
#include "slices/processing/M2DSliceOperatorSplitScanAreas.h"
#include "slices/processing/M2DSliceStackPostProcessParameters.h"
#include "slices/processing/M2DSliceStackPostProcessStartingPoints.h"
#include "slices/processing/MHatchLayer.h"
#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace M2DSliceStackPostProcess
{
// One piece of a layer's area to hatch. Copies share the contour layer, the transformation and the hatch
// layers.
struct HatchArea
{
    boost::shared_ptr<M2DSliceContourLayer> Area;                           // the contours of the piece
    boost::shared_ptr<M2DSliceUtilities::iTransformation> Transformation;   // pattern cells: cell to slice
    bool Hatch = true;                                                      // to be hatched
    bool CoreBorder = false;                     // a border ring of a 3D core, scanned as a contour
    std::int64_t CoreIndex = -1;                 // Core3d entry whose parameters apply; -1: the main ones
    std::int64_t CellIndex = -1;                 // pattern cell number; -1: none
    std::shared_ptr<MHatchLayer> HatchX;         // lines of the first direction (may be empty)
    std::shared_ptr<MHatchLayer> HatchY;         // lines of the second direction (may be empty)
};
using HatchAreas = std::vector<HatchArea>;

// What the hatching steps take from the operator. Sources and the processor are borrowed.
struct HatchingContext
{
    Parameters const* parameters = nullptr;   // required
    std::int64_t layerThickness = 1000;       // internal units, > 0
    boost::shared_ptr<I2DHatchLayerOperatorPostProcess> hatchLayerProcessor; // may be empty
    boost::shared_ptr<IStartingPointCalculatorFactory> startingPoints;       // may be empty
    boost::shared_ptr<IContourReorderingFactory> reordering;                 // may be empty
    boost::shared_ptr<M2DSliceMedialAxis::ICalculator> medialAxis;           // may be empty
    std::vector<ISource2DSlices const*> supportSources;                      // slices subtracted from down skins
    // Per Core3d entry: the core's contours per layer, grouped and aligned with the input.
    std::vector<ISource2DSlices const*> coreSources;
    // The core slice of entry k at a layer; empty function: read from coreSources. May return null.
    std::function<boost::shared_ptr<M2DSlice const>(std::size_t core, std::uint64_t layer)> coreSlice;
    // Angle tables [set][layer] (set 0 the main records, set k + 1 Core3d entry k); empty or short tables
    // give the record's Angle.
    std::vector<std::vector<double>> hatchAngles;
    std::vector<std::vector<double>> patternAngles;
    ParametersScanAreas scanAreas;
};

// The stripe rule: the angle when it lies in the half-turn [e - 90, e + 90) about the gas-flow direction
// (turned by 90 when perpendicular), else the reversed angle.
double AdjustAngleToGasFlowStripe(double angle, double gasFlow, bool perpendicular);
// fmod(fmod(angle, 90) + gasFlow, 360).
double AdjustAngleToGasFlowChess(double angle, double gasFlow);

// Appends one vector block with the lines of the layer in slice coordinates (nothing for an empty
// layer); with meanders, neighbouring lines whose facing ends lie within the limit are joined.
void AddHatchLayerToVectorLayer(MHatchLayer const& layer, M2DSliceVectorLayer& vectors,
                                M2DSliceVectorTypeInfo const& type, bool meanders, float factor, float maxFactor);

// Makes the contour layer the union of the whole grid cells that it reaches.
class ContourLayerVoxeliser : public I2DSliceOperatorContourLayer
{
public:
    explicit ContourLayerVoxeliser(M2DSliceGridSplitParameters const& grid)
        : m_grid(std::make_unique<M2DSliceGridSplitParameters>(grid))
    {
    }
    // Always true.
    bool OperateOn(M2DSliceContourLayer& layer) const override;

private:
    std::unique_ptr<M2DSliceGridSplitParameters> m_grid;
};

class HatchingSteps
{
public:
    HatchingSteps() = default;
    explicit HatchingSteps(HatchingContext context) : m_context(std::move(context)) {}

    HatchingContext& GetContext() { return m_context; }
    HatchingContext const& GetContext() const { return m_context; }

    // Throws std::invalid_argument with the reason of Refusal when the context cannot be run (also
    // without parameters); outputs = the number of output stacks.
    void Check(std::size_t outputs) const;
    // Why the settings cannot be run, empty when they can: a total-fill skin border with a skin-border
    // distance of 0 or less, or fewer output stacks than scan areas.
    static std::string Refusal(Parameters const& p, ParametersScanAreas const& scanAreas, std::size_t outputs);

    // --- area hatching ---
    // Fill contours inside the layer's outline (area-info kind 0), then the hatch areas of `area` (rings,
    // cores, cells) hatched with lines or offset rings; appends the blocks to the output slice.
    void _FillAreaToHatch(M2DSlice const& input, M2DSliceAreaInfo const* info, std::uint64_t layer,
                          M2DSlice& output, M2DSliceContourLayer const* area) const;
    // Replaces `areas` by the incremental rings of `area`, cut by the 3D cores and split into pattern cells.
    void _SplitUpAreaToHatch(M2DSlice const& input, M2DSliceContourLayer const& area, std::uint64_t layer,
                             HatchAreas& areas, bool trimAndConnect) const;
    MHatching const* _GetHatchParameters(std::int64_t coreIndex) const;
    MPattern const* _GetPatternParameters(std::int64_t coreIndex) const;
    void _DetermineHatchingOrderAndDirection(std::uint64_t layer, std::int64_t area, bool& xFirst, bool& invertX,
                                             bool& invertY) const;

    // --- offset rings ---
    // Fills every hatched area with rings `distance` apart (nothing for a distance of 0 or less), as ring
    // layers or, with `connect`, as chains; appends the blocks to the slice.
    void _MakeOffsetHatch(HatchAreas& areas, std::int64_t distance, bool connect, bool insideOut,
                          M2DSliceVectorTypeInfo type, std::uint64_t layer, M2DSlice& slice) const;
    static double _ContourDistance(M2DSliceContour const& a, M2DSliceContour const& b);

    // --- core and pattern split ---
    // Cuts each core out of the areas of the one before; on the last layer of the core's own group adds
    // its border rings and inner area once.
    void _DoCore3dSplit(M2DSlice const& input, std::uint64_t layer, HatchAreas& areas) const;
    // Appends the grid cells of the area (angle -1: the grid's own rotation) to `result`.
    void _DoPatternSplit(M2DSlice const& input, HatchArea const& area, std::uint64_t layer, HatchAreas& result,
                         MPattern const* pattern, double angle, bool intersect) const;
    static void _RevertToGridCoordinates(HatchArea& area);

    // --- hatch layers ---
    void _SortVectorsInHatchLayer(M2DSliceContourLayer const& area, bool invertX, bool invertY, MHatchLayer* x,
                                  MHatchLayer* y, MHatching const* hatching) const;
    void _FilterVectors(MHatchLayer* x, MHatchLayer* y, MHatching const* hatching) const;
    // With a hatch-layer processor: hands it the layers of each run of areas of one core index and
    // rebuilds the list from what it returns; without one nothing happens.
    void _PostProcessHatchLayers(HatchAreas& areas, MPattern const* pattern, MHatching const* hatching) const;
    void _AddHatchLayerToVectorLayer(bool xFirst, MHatchLayer const* x, MHatchLayer const* y,
                                     M2DSliceVectorTypeInfo const& type, MHatching const* hatching,
                                     M2DSliceVectorLayer& vectors) const;
    // Distributes the slice over the outputs (brought to one entry per scan area; each entry must hold a
    // slice), each area relative to its lower-left split lines; the slice ends empty. Throws
    // std::invalid_argument when an output slice is missing.
    void _SplitScanAreas(std::vector<M2DSlice*>& outputs, M2DSlice& slice, std::int64_t layer) const;

    // --- additional volume ---
    // On the last layer of each core's group: hatches the core's parts not covered one layer above or
    // one group below.
    void _CalculateAdditionalVolumeOnCore(std::uint64_t layer, M2DSlice* output) const;
    void _MakeAdditionalVolumeHatches(M2DSliceContourLayer& area, M2DSlice* output, std::uint64_t core,
                                      std::uint64_t layer) const;

    // --- skins ---
    // The down skin, then the up skin of the layer: skin borders and skin hatch. Throws
    // std::invalid_argument for a total-fill skin border without a positive SkinBorderDistance.
    void _MakeSkinfills(M2DSliceAreaInfo const* info, M2DSlice* output, std::int64_t layer) const;
    void _CalculateSkin(M2DSliceAreaInfo const& info, M2DSlice* output, std::int64_t layer,
                        MSkinfills::MSingle const* skin, bool down) const;
    boost::shared_ptr<M2DSliceContourLayer> _FilterSkinAreaThreshold(std::int64_t width,
                                                                     M2DSliceContourLayer const& area) const;
    boost::shared_ptr<M2DSliceContourLayer> _CalculateSkinBorders(M2DSliceContourLayer const& area, M2DSlice* output,
                                                                  MSkinfills::MSingle const* skin, bool down) const;
    void _CalculateSkinFills(boost::shared_ptr<M2DSliceContourLayer> fill, M2DSlice* output, std::int64_t layer,
                             MSkinfills::MSingle const* skin, bool down) const;
    void _SubtractSupportsFromDownSkinHatches(std::int64_t z, boost::shared_ptr<M2DSliceContourLayer> fill) const;

    // --- shared helpers (the operator's border-creator forwards) ---
    boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator>
    _CreateBorderStartingPointCalculator(std::uint64_t layer, M2DSliceVectorTypeInfo const& type) const;
    boost::shared_ptr<M2DSliceUtilities::INextPointFunctor> _CreateContourReordering(std::uint64_t layer) const;
    // Eight-argument form: optional reduction, then the contours as vector blocks.
    void _AddContoursToVectorLayer(M2DSliceContourLayer& layer, M2DSliceVectorLayer& vectors,
                                   boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> start,
                                   boost::shared_ptr<M2DSliceUtilities::INextPointFunctor> next,
                                   M2DSliceContourPoint& last, std::int64_t overlap) const;
    // Two-argument form: stored point order, no overlap.
    void _AddContoursToVectorLayer(M2DSliceContourLayer& layer, M2DSliceVectorLayer& vectors) const;
    // The core slice of entry k at the layer, or null.
    boost::shared_ptr<M2DSlice const> _GetCoreSlice(std::size_t core, std::uint64_t layer) const;
    double _HatchAngle(std::int64_t coreIndex, std::uint64_t layer) const;
    double _PatternAngle(std::int64_t coreIndex, std::uint64_t layer) const;

private:
    Parameters const& P() const { return *m_context.parameters; }
    // Group position of a layer for a core's NumberOfLayers (below 1 counts as 1).
    bool _IsLastOfGroup(std::int64_t z, std::uint64_t numberOfLayers) const;
    // Hatches the area into a new layer at the angle; an empty pointer for a distance of 0 or less.
    static std::shared_ptr<MHatchLayer> _Hatch(M2DSliceContourLayer const& area, double angle, std::int64_t distance,
                                               std::int64_t startOffset, bool correct, std::int64_t correctLength);
    // Moves the vector layer's blocks to the end of the slice's vectors (transformed first when given).
    static void _MoveToSlice(M2DSliceVectorLayer& vectors, M2DSliceUtilities::iTransformation const* t,
                             M2DSlice& slice);

    HatchingContext m_context;
};
} // namespace M2DSliceStackPostProcess
