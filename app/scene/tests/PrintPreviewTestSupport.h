#pragma once
// Slices made by hand for the preview's tests: contours, typed vector blocks and stacks in internal units
// (10 000 a millimetre).

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceContour.h"
#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace PreviewTest
{

using Point = std::pair<std::int64_t, std::int64_t>;

/// One closed contour through `points`.
inline void AddContour(M2DSlice& slice, std::vector<Point> const& points)
{
    auto border = slice.GetBorderUpdate();
    M2DSliceContour* contour = border->AddNewContour();
    for (auto [x, y] : points)
        contour->AppendPoint(x, y);
    contour->SetClosed(true);
}

struct Segment
{
    std::int64_t x1, y1, x2, y2;
};

inline void AddBlock(M2DSlice& slice, std::vector<Segment> const& segments, e2DSliceVectorType type,
                     bool support = false)
{
    auto vectors = slice.GetVectorsUpdate();
    M2DSliceVectorBlock* block = vectors->AddNewBlock();
    M2DSliceVectorTypeInfo info(type);
    if (support)
        info.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    block->SetTypeInfo(info);
    for (Segment const& s : segments)
        block->emplace_back(s.x1, s.y1, s.x2, s.y2);
}

/// The square of side `side` at (x, y), as four points.
inline std::vector<Point> Square(std::int64_t x, std::int64_t y, std::int64_t side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

/// A stack with a square contour of side `side` at (x, y) and one chained infill block at each height.
inline M2DSliceStack* SquareStack(std::vector<long> const& heights, std::int64_t x, std::int64_t y,
                                  std::int64_t side)
{
    auto* stack = new M2DSliceStack(e2DSliceStackCachingNoTempFiles);
    for (long z : heights)
    {
        M2DSlice* slice = stack->AddSlicePosition(z);
        AddContour(*slice, Square(x, y, side));
        AddBlock(*slice, {{x, y, x + side, y + side}, {x + side, y + side, x + side, y}},
                 e2DSliceVectorTypeHatching);
    }
    return stack;
}

} // namespace PreviewTest
