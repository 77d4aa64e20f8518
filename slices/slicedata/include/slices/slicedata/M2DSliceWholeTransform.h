#pragma once

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceTransformation.h"

class M2DSliceStack;

// Transformations, translations and extremes over whole slices and stacks.
namespace M2DSliceUtilities
{
// With subdivision every layer is transformed in memory with the options; otherwise each component
// transforms itself (a layer on disk records the transformation for its next load).
void Transform(M2DSlice& slice, iTransformation const& t, TransformOptions const& options);
void Transform(M2DSliceStack& stack, iTransformation const& t, TransformOptions const& options);
// Border, vectors and points move; area contours stay.
void Translate(M2DSlice& slice, std::int64_t dx, std::int64_t dy);
// Over border, vectors and points (area contours excluded); start values 2^31-1 and -2^31.
void GetExtremes(M2DSlice const& slice, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY);
void GetExtremes(M2DSlice const& slice, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY,
                 iTransformation const& t);
void GetExtremes(M2DSlice const& slice, M2DSliceXYArea& area);
} // namespace M2DSliceUtilities
