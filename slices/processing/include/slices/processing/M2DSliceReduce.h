#pragma once
// Point reduction and rescaling of slice geometry, point by point.

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <cstdint>

namespace M2DSliceUtilities
{
// How a contour is reduced.
struct ReduceParameters
{
    // Tolerance in internal units, and the switch on.
    explicit ReduceParameters(std::int64_t tolerance) : tolerance(tolerance) {}
    // 0.0005 mm in internal units (truncated: 5 at 10000 units per mm), the switch on.
    ReduceParameters();

    std::int64_t tolerance;             // largest distance of a removed point from its neighbours' line
    bool removeDegenerateContours = true; // drop closed contours left with 2 points or fewer (layers only)
};

// How a slice or layer is rescaled: x' = (x - centreX) * xFactor + centreX, likewise y, truncated.
struct ScaleParameters
{
    double xFactor = 1.0; // factor along x
    double yFactor = 1.0; // factor along y
    double centreX = 0.0; // fixed point x, internal units
    double centreY = 0.0; // fixed point y, internal units
};

// Removes repeated points and points closer than the tolerance to their neighbours' line, bounding the
// error that successive removals add up at a kept point. The first and last points of an open contour
// stay. Removed points go back to the contour's pool. Always true.
bool ReduceContour(M2DSliceContour& contour, ReduceParameters const& parameters);
// Reduces every contour; with removeDegenerateContours, closed contours of 2 points or fewer are
// unlinked and destroyed (open ones stay whatever their size). Always true.
bool ReduceContourLayer(M2DSliceContourLayer& layer, ReduceParameters const& parameters);
// The same with ReduceParameters().
bool ReduceContourLayer(M2DSliceContourLayer& layer);

// Rescales every point of every contour, both ends of every vector, every single point.
void Rescale(M2DSliceContourLayer& layer, ScaleParameters const& parameters);
void Rescale(M2DSliceVectorLayer& layer, ScaleParameters const& parameters);
void Rescale(M2DSlicePointLayer& layer, ScaleParameters const& parameters);
// Rescales the slice's contours, vectors, points and area contours in this order, each taken through its
// access and changed hooks and an update guard.
void Rescale(M2DSlice& slice, ScaleParameters const& parameters);
} // namespace M2DSliceUtilities
