#pragma once
// Border steps shared by the border creator and the hatch fill: offset correction along blocked paths,
// contours into vector blocks after an optional point reduction, borders split into their down- and
// up-skin pieces and split borders rebuilt into loops cut where their flags change.

#include "slices/processing/M2DSliceAreaInfo.h"
#include "slices/processing/M2DSliceMedialAxis.h"
#include "slices/processing/M2DSliceSplitAndMerge.h"
#include "slices/processing/M2DSliceStackPostProcessParameters.h"
#include "slices/processing/M2DSliceStackPostProcessStartingPoints.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace M2DSliceStackPostProcessUtilities
{
using M2DSliceStackPostProcess::IStartingPointCalculatorFactory;

// Cuts a contour where the blocked-path or facing flags of the type infos that its points reference
// change (only the flags whose switch is set are compared); every piece takes its first point's type.
class SplitContourPredicateReorderSplitBorder : public M2DSliceUtilities::ISplitContourPredicate
{
public:
    SplitContourPredicateReorderSplitBorder(bool blocked, bool down, bool up)
        : m_blocked(blocked), m_down(down), m_up(up)
    {
    }
    bool IsSplitPoint(M2DSliceContourPoint const& point) override;
    void OnNewContour(M2DSliceContourPoint const& start, M2DSliceContour& piece) override;

private:
    bool m_blocked;
    bool m_down;
    bool m_up;
};

// Types the border and its contours, then inserts blocked paths where the offset from `reference` by
// `distance` lost narrow areas and corrects the border in place.
void CorrectOffsetWithBlockedPaths(M2DSliceAreaInfo const* info, M2DSliceContourLayer& border,
                                   M2DSliceContourLayer const& reference, std::int64_t distance,
                                   M2DSliceStackPostProcess::OffsetCorrection const& parameters,
                                   M2DSliceVectorTypeInfo const& type,
                                   boost::shared_ptr<M2DSliceContourLayer>& unused, bool firstBorder,
                                   boost::shared_ptr<M2DSliceMedialAxis::ICalculator> calculator);

// Every point's data slot references its contour's type info (valid while the contours live).
void StoreVectorTypeInfoInPointElements(M2DSliceContourLayer& layer);
// Each contour takes the blocked-path and facing flags set in the type info its first point references
// (never clearing one); every point's data slot is cleared.
void RetrieveVectorTypeInfoFromPointElements(M2DSliceContourLayer& layer);

// Optionally reduces the contours, then appends them as vector blocks; `last` receives the start point of
// the last contour converted (unchanged when there was none).
void ReduceAndAddContours(M2DSliceContourLayer& layer, M2DSliceVectorLayer& vectors,
                          boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> startPoints,
                          boost::shared_ptr<M2DSliceUtilities::INextPointFunctor> nextPoint,
                          M2DSliceContourPoint& last, std::int64_t overlap,
                          M2DSliceStackPostProcess::Accuracy const& accuracy, bool newBlockPerContour);

// Replaces the border by its rest and its down- and up-skin pieces (typed and flagged), rebuilt into
// loops when any piece carries a blocked path.
void SplitUpBorderInDownAndUp(boost::shared_ptr<M2DSliceContourLayer>& border, std::uint64_t layerIndex,
                              M2DSliceAreaInfo const* info, M2DSliceVectorTypeInfo const& type,
                              M2DSliceStackPostProcess::MSkinfills const& skins, std::int64_t beamCompensation,
                              std::int64_t layerThickness,
                              boost::shared_ptr<IStartingPointCalculatorFactory> factory);

// Joins the pieces of a split border into loops, restarts closed loops at the factory's starting points
// and cuts them again where their flags change.
void ReconstructSplitBorder(boost::shared_ptr<M2DSliceContourLayer>& border, std::uint64_t layerIndex,
                            std::int64_t layerThickness, boost::shared_ptr<IStartingPointCalculatorFactory> factory);
} // namespace M2DSliceStackPostProcessUtilities
