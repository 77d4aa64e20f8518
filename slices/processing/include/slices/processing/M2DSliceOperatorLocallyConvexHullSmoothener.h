#pragma once
// Smoothing of closed contours towards their locally convex hull: a dent whose opening a chord of limited
// length can bridge loses its points, and the chord becomes part of the outline. Dents wider than the
// limit stay. Outer contours run clockwise and holes counter-clockwise (y up), so the material lies on the
// right of the direction of travel; a hole therefore loses its bulges into the material.

#include "slices/slicedata/M2DSliceLayers.h"

#include <cstdint>

class M2DSliceOperatorLocallyConvexHullSmoothener
{
public:
    struct Parameters
    {
        // 1 mm in internal units.
        Parameters();
        std::int64_t distance; // the chord limit (internal units); below 1 switches the smoothing off
    };

    // The cursor of one contour pass.
    struct LocalState
    {
        M2DSliceContour* contour = nullptr;      // the contour being smoothed
        M2DSliceContourPoint* start = nullptr;   // where the pass stops
        M2DSliceContourPoint* point = nullptr;   // the current point p
        M2DSliceContourPoint* target = nullptr;  // the far end of the chord found for p
    };

    M2DSliceOperatorLocallyConvexHullSmoothener() = default;
    // Releases nothing: the layer is not owned.
    virtual ~M2DSliceOperatorLocallyConvexHullSmoothener() = default;

    // Smooths every contour of `layer` in place, in order, when the chord limit is at least 1; a null
    // layer does nothing.
    void Operate();

    // Smooths one contour in place; open contours and contours of fewer than 4 points stay as they are.
    // Every point is visited once in ring order from the first point, and each bridges to the farthest
    // point within the chord limit for which every point in between lies strictly on the material side of
    // the chord (a point on the chord blocks it). Removed points go back to the contour's pool.
    void _ProcessContour(M2DSliceContour* contour);
    // Sets `target` to the chord end of `point`, when there is one; leaves it unchanged otherwise.
    void _FindTarget(LocalState& state) const;
    // Removes the points strictly between `point` and `target`; a removed `start` moves on to the point
    // after it.
    void _RemoveIntermediatePoints(LocalState& state) const;

    M2DSliceContourLayer* layer = nullptr; // the layer to smooth, not owned
    Parameters parameters;
};
