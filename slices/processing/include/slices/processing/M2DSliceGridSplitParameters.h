#pragma once
// The grid by which an area is cut into pattern cells; a plain value record.

#include <cstdint>

class M2DSliceGridSplitParameters
{
public:
    bool operator==(M2DSliceGridSplitParameters const&) const = default;

    enum MShape : std::int32_t
    {
        Rectangular = 0,
        Diamond = 1,
        Hexagonal = 2,
        Stripe = 3,
        StripeHexagons = 4,
        StripeSquares = 5,
        StripeBricks = 6,
    };

    MShape Type = Hexagonal;
    std::int64_t Size = 0;
    std::int64_t Overlap = 0;
    std::int64_t IntergridThickness = 0;
    std::uint64_t ShiftFactor = 1;
    double Rotation = 0.0;
    double RotationIncrement = 0.0;
    bool MergeCells = false; // neighbouring cells too small on their own are merged
};
