#pragma once
// The borders of one post-processed layer: the first border on the beam-compensated contour, further
// borders offset inward from it, each corrected where the offset swallowed narrow areas, split into or
// trimmed by the skin areas, started and directed per layer and appended to the layer's vectors.

#include "slices/processing/M2DSliceAdditionalBorders.h"
#include "slices/processing/M2DSliceAreaInfo.h"
#include "slices/processing/M2DSliceMedialAxis.h"
#include "slices/processing/M2DSliceStackPostProcessParameters.h"
#include "slices/processing/M2DSliceStackPostProcessStartingPoints.h"
#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSlice.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace M2DSliceStackPostProcess
{
class IBorderCreator
{
public:
    struct Context
    {
        M2DSlice* slice = nullptr;                // receives the border vector blocks at its end
        M2DSliceAreaInfo const* areaInfo = nullptr; // the layer's areas (kind 0: beam-compensated contours)
        MBorders const* borders = nullptr;        // the ordinary or a skin's own border parameters
        std::int64_t layerThickness = 0;          // internal units
        std::int64_t layerIndex = 0;              // from 0
        std::int64_t z = 0;                       // the layer's z, internal units
    };

    virtual ~IBorderCreator() = default;
    virtual void Operate(Context const& context) = 0;
};

class BorderCreator : public IBorderCreator
{
public:
    // Keeps the addresses of the parameters and of the extra border source (may be null: the second
    // border is then never trimmed); the factories are needed, the calculator may be empty (no blocked
    // paths are inserted then).
    BorderCreator(Parameters const* parameters, ISource2DSlices const* extraBorderSource,
                  boost::shared_ptr<IStartingPointCalculatorFactory> startingPoints,
                  boost::shared_ptr<IContourReorderingFactory> reordering,
                  boost::shared_ptr<M2DSliceMedialAxis::ICalculator> medialAxis);

    // Does nothing without a slice, an area info or border parameters.
    void Operate(Context const& context) override;

    void _CreateBorders(M2DSlice& slice, M2DSliceAreaInfo const* info, MBorders const& borders,
                        std::int64_t layerThickness, std::int64_t layerIndex, std::int64_t z) const;
    // Reduces the contours when the accuracy asks for it and appends them as vector blocks; `last`
    // receives the start of the last contour converted.
    void _AddContoursToVectorLayer(M2DSliceContourLayer& layer, M2DSliceVectorLayer& vectors,
                                   boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> startPoints,
                                   boost::shared_ptr<M2DSliceUtilities::INextPointFunctor> nextPoint,
                                   M2DSliceContourPoint& last, std::int64_t overlap, Accuracy const& accuracy,
                                   bool newBlockPerContour) const;
    // As above with the contours' own starts and order, no overlap, and the parameters' accuracy and
    // block grouping.
    void _AddContoursToVectorLayer(M2DSliceContourLayer& layer, M2DSliceVectorLayer& vectors) const;
    boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator>
    _CreateBorderStartingPointCalculator(std::uint64_t layerIndex, M2DSliceVectorTypeInfo const& type,
                                         std::int64_t layerThickness) const;
    boost::shared_ptr<M2DSliceUtilities::INextPointFunctor> _CreateContourReordering(std::uint64_t layerIndex) const;
    // Three-point blocked paths into a corner and back (first and last point at one place) lose the end
    // that does not join the path before them (or the one after), so the scan starts at the tip.
    void _ScanFromTipOfCorner(boost::shared_ptr<M2DSliceContourLayer>& layer) const;

private:
    Parameters const* m_parameters;
    ISource2DSlices const* m_extraBorderSource;
    boost::shared_ptr<IStartingPointCalculatorFactory> m_startingPoints;
    boost::shared_ptr<IContourReorderingFactory> m_reordering;
    boost::shared_ptr<M2DSliceMedialAxis::ICalculator> m_medialAxis;
};

// The references of the intermediate offset correction: without explicit offsets, explicit offsets of
// `first` for border 0 and i x spacing + first offset + spacing / 2 for border i; explicit offsets are
// copied unchanged. A count below 1 gives an empty list.
void AdjustParametersForIntermediateOffsetCorrection(M2DSliceUtilities::AdditionalBordersParameters const& in,
                                                     M2DSliceUtilities::AdditionalBordersParameters& out,
                                                     std::int64_t first);
} // namespace M2DSliceStackPostProcess
