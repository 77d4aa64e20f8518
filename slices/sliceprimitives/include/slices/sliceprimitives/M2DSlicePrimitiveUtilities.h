#pragma once

#include <cstdint>

class M2DSliceContour;
class M2DSliceStack;
class M2DSliceVectorBlock;

namespace M2DSliceUtilities
{
class iTransformation;

// The options of CreateLargeSliceStack; the millimetre defaults are converted with the internal units
// in force at construction (rounded half away from zero).
struct OptionsCreateLargeSliceStack
{
    OptionsCreateLargeSliceStack();
    std::int64_t xMin, xMax, yMin, yMax; // the square border and hatch area (10 to 20 mm)
    std::int64_t zMin, zMax;             // heights of the first and the last layer (10 and 20 mm)
    std::uint64_t vectorsPerBlock = 1000;
    std::uint64_t blocksPerLayer = 5;
    std::uint64_t layers = 1000;
};

// Empties the contour and fills it with n points on the circle of the radius about (cx, cy), starting
// at (cx + radius, cy) and running clockwise (truncated toward zero), closed and outer. With a radius
// <= 0 the contour is only emptied.
void CreateCircle(M2DSliceContour& contour, std::int64_t radius, std::uint64_t pointCount, std::int64_t centreX,
                  std::int64_t centreY);
// Empties the contour and fills it with (x1, y1), (x1, y2), (x2, y2), (x2, y1), closed and outer
// (clockwise when x1 < x2 and y1 < y2).
void CreateRectangle(M2DSliceContour& contour, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
// Makes the block exactly n parallel vectors from (x, y1) to (x, y2), x spread evenly from x1 to x2 (one
// vector at x1 when n is 1), then moves them through the transformation when one is given.
void CreateVectorBlock(M2DSliceVectorBlock& block, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                       std::uint64_t count, iTransformation const* transformation);
// Fills the stack with test layers: each a square border and rotated blocks of hatch vectors. One layer
// lies at z minimum.
void CreateLargeSliceStack(M2DSliceStack& stack, OptionsCreateLargeSliceStack const& options);
} // namespace M2DSliceUtilities
