#pragma once
// Bounding rectangles of slice stacks and the points on them that the park position is chosen from.

#include "slices/slicedata/M2DSliceXYArea.h"

#include <boost/shared_ptr.hpp>

#include <vector>

class M2DSliceStack;

namespace M2DSiceUtilities::BoundingBox
{

/// The rectangle covering the XY areas of all stacks (null entries skipped); the empty rectangle
/// (minima 2^63-1, maxima -2^63) without any.
M2DSliceXYArea GetCombinedBoundingRectangle(std::vector<boost::shared_ptr<M2DSliceStack>> const& stacks);

/// The middle of a side of `area`: when its x maximum is below its y maximum (the maxima compared,
/// not the widths) the middle of the left side (x minimum), or of the right side when `opposite`;
/// otherwise the middle of the lower side (y minimum), or of the upper side when `opposite`. The
/// halving truncates toward zero.
void GetMiddleOfTheLongestSidePoint(long& x, long& y, M2DSliceXYArea const& area, bool opposite);

/// Widens `area` by `distance` on every side; nothing for a distance of 0 or less.
void Extend(M2DSliceXYArea& area, long distance);

} // namespace M2DSiceUtilities::BoundingBox
