#pragma once

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"
#include "slices/slicedata/M2DSliceXYArea.h"

#include <cstdint>
#include <vector>

// Summary of one contour without its points.
struct M2DSliceBaseInfoContour
{
    bool outer = true;              // outer contour (false: hole)
    bool closed = true;             // closed contour
    std::uint64_t numPoints = 0;    // number of points
    M2DSliceVectorTypeInfo typeInfo; // the contour's type
    M2DSliceXYArea extent;          // extent of its points
};

// Summary of a contour layer.
struct M2DSliceBaseInfoBorder
{
    std::vector<M2DSliceBaseInfoContour> contours; // one per contour in layer order
    M2DSliceXYArea extent;                         // union of the contours' extents
};

// Summary of one vector block.
struct M2DSliceBaseInfoVectorBlock
{
    std::uint64_t numVectors = 0;    // number of vectors
    M2DSliceVectorTypeInfo typeInfo; // the block's type
    M2DSliceXYArea extent;           // extent of both ends of every vector
};

// Summary of a vector layer.
struct M2DSliceBaseInfoVectors
{
    std::vector<M2DSliceBaseInfoVectorBlock> blocks; // one per block in order
    M2DSliceXYArea extent;                           // union of the blocks' extents
};

// Summary of one point block.
struct M2DSliceBaseInfoPointBlock
{
    std::uint64_t numPoints = 0;     // number of points
    M2DSliceVectorTypeInfo typeInfo; // the block's type
    M2DSliceXYArea extent;           // extent of its points
};

// Summary of a point layer.
struct M2DSliceBaseInfoPoints
{
    std::vector<M2DSliceBaseInfoPointBlock> blocks; // one per block in order
    M2DSliceXYArea extent;                          // union of the blocks' extents
};

// Summary of a whole slice.
struct M2DSliceBaseInfo
{
    M2DSliceBaseInfoBorder border;   // the border contours
    M2DSliceBaseInfoVectors vectors; // the vector blocks
    M2DSliceBaseInfoPoints points;   // the point blocks
    M2DSliceBaseInfoBorder areas;    // the area contours
    M2DSliceXYArea extent;           // union of the four extents
};
