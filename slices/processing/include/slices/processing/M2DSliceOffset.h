#pragma once
// Offsets of contour layers. A positive distance moves every point to the right of its contour's
// direction of travel, which shrinks areas (outer contours run clockwise with y up); a negative one grows
// them. Distances are internal units.

#include "slices/boolean/M3dBorder.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <cstdint>

namespace M2DSliceUtilities
{
// How an offset is made.
struct M2dOffsetParameters
{
    // A length; 0 means not given.
    struct Thickness
    {
        std::int64_t value = 0;
    };

    // Sharp corners, rounding length 1000, miter factor 2.0, thickness 0, double-sided flags off.
    M2dOffsetParameters() = default;
    M2dOffsetParameters(bool rounded, long length) : rounded(rounded), roundingLength(length) {}

    bool rounded = false;             // rounded corners
    bool secondFlag = false;          // not read by the offset
    std::int64_t roundingLength = 1000; // chord length of rounded corners
    double miterFactor = 2.0;         // how far a sharp corner may move, times the distance (sharp only)
    Thickness thickness;              // simplification tolerance instead of 5 % of the distance (0: default)
    bool doubleSided = false;         // offset both sides of every contour line
    bool makeDoubleSided = false;     // with doubleSided: widen the lines into bands of 2 |distance|
};

// Rounded corners, rounding length 100, miter factor 2.0, thickness 0, flags off.
M2dOffsetParameters GetDefaultOffsetParametersRounded();
// Sharp corners, rounding length 1000, miter factor 2.0, thickness 0, flags off.
M2dOffsetParameters GetDefaultOffsetParametersUnRounded();

// out = the offset of in by `distance`; the result is unified and reduced and closed contours of two
// points or fewer are dropped. A null parameters pointer means sharp corners with miter factor 2.0. out
// may be in. An empty layer gives an empty layer. True.
bool Offset2D(M2DSliceContourLayer const& in, M2DSliceContourLayer& out, long distance,
              M2dOffsetParameters const* parameters = nullptr);
// In place.
bool Offset2D(M2DSliceContourLayer& layer, long distance, M2dOffsetParameters const* parameters = nullptr);

// Turns every contour into a zero-width outline: a closed contour gets a reversed twin right after it
// (outer flag inverted); an open contour of n > 2 points runs back over its inner points; every open
// contour is then closed and outer.
void MakeBorderDoubleSided(MLongBorder& border);
} // namespace M2DSliceUtilities
